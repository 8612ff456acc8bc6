/*
 * Translates device, organisation and video channel records to XML attributes and back. The
 * readers return 0, or kMissingAttribute when a required attribute cannot be read, and may then
 * have filled part of the record. Passwords are decoded on the way in and enciphered on the way
 * out; EncipherPlainPassword does the latter directly on an element. ReadDeviceElementKeys is a
 * lighter reader that takes only the fields identifying a device, and is quickest when the
 * attributes stand in the order WriteDeviceElement gives them.
 */
#include "DeviceXmlElements.h"

#include "DeviceCounts.h"
#include "FixedText.h"
#include "StoredSecret.h"
#include "XmlValues.h"

#include <tinyxml2.h>

#include <cstring>
#include <iterator>

using tinyxml2::XMLElement;

namespace {

constexpr int kMissingAttribute = -401;

// Required attributes of a "Device", in the order they are looked for.
constexpr const char* kRequiredDeviceAttributes[] = {
    DataXml::kId, "bIp", "Port", "TotalChannel", "DigitChannel", "AlarmChannel", "DevFac", "DevType", "OrgID",
};

} // namespace

int ReadDeviceElement(const XMLElement* element, DEVICEINFO& device)
{
    int bIp = 0;
    int devFac = 0;
    int devType = 0;
    // The record's own fields keep what was read when a later attribute is missing; the kinds
    // are taken only from a complete element.
    int* const targets[] = {
        &device.ID,           &bIp,    &device.Port, &device.TotalChannel, &device.DigitChannel,
        &device.AlarmChannel, &devFac, &devType,     &device.OrgID,
    };
    // Names and targets are paired by position. The assertion compares only their lengths, so a
    // reordering of one list must be repeated in the other by hand.
    static_assert(std::size(targets) == std::size(kRequiredDeviceAttributes));
    bool complete = true;
    // Stops at the first attribute that cannot be read. If Port is missing, ID has been filled in
    // already, while the channel counts and OrgID are not looked at.
    for (std::size_t i = 0; complete && i < std::size(targets); ++i)
        complete = QueryXmlDecimal(element, kRequiredDeviceAttributes[i], *targets[i]);
    // A count beyond what the client holds (a damaged or hand-made file) would have the trees
    // build channels without end; a negative one means nothing.
    for (int* count : {&device.TotalChannel, &device.DigitChannel})
        *count = BoundedChannelCount(*count);
    device.AlarmChannel = BoundedAlarmInputCount(device.AlarmChannel);
    if (!complete)
        return kMissingAttribute;
    device.bIp = bIp;
    device.DevFac = devFac;
    device.DevType = devType;
    CopyFixedText(device.DevName, XmlAttributeText(element, "DevName"));
    CopyFixedText(device.Adress, XmlAttributeText(element, "Adress"));
    CopyFixedText(device.MAC, XmlAttributeText(element, "MAC"));
    CopyFixedText(device.UserName, XmlAttributeText(element, "UserName"));
    const QString password = DecodeStoredSecret(QString::fromUtf8(XmlAttributeText(element, "PassWord")));
    CopyFixedText(device.PassWord, password.toUtf8());
    // The count starts at 0 whatever record was passed in, so this must not be used on a record
    // that others hold references to.
    device.RefCount.store(0);
    return 0;
}

// Goes through the attributes once instead of searching the element for each name, and leaves the
// password undecoded. When a required attribute is missing, only the complete flag, then false,
// has been set.
DeviceElementKeys ReadDeviceElementKeys(const XMLElement* element)
{
    // Every attribute a writer puts on a "Device", in its order; a file written by this store
    // matches each name at the first try.
    enum {
        kId,
        kBIp,
        kMac,
        kDevName,
        kAdress,
        kPort,
        kUserName,
        kPassWord,
        kTotal,
        kDigit,
        kAlarm,
        kDevFac,
        kDevType,
        kOrgId,
        kCount
    };
    // Must stay in the order of the enum above, whose values index both this table and the values
    // found.
    static constexpr const char* kNames[kCount] = {
        DataXml::kId, "bIp",          "MAC",          "DevName",      "Adress", "Port",    "UserName",
        "PassWord",   "TotalChannel", "DigitChannel", "AlarmChannel", "DevFac", "DevType", "OrgID",
    };
    // Null marks an attribute that is not there. The texts found belong to the XML document.
    const char* values[kCount] = {};
    int expected = 0;
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        // Tries the name that should come next and searches the whole table only when that fails.
        // If MAC is left out, DevName misses at position 2 and is found at 3; the expected
        // position becomes 4, so Adress matches at once again.
        int index = expected < kCount && std::strcmp(attribute->Name(), kNames[expected]) == 0 ? expected : -1;
        for (int i = 0; index < 0 && i < kCount; ++i)
            index = std::strcmp(attribute->Name(), kNames[i]) == 0 ? i : -1;
        // An unknown attribute is passed over and leaves the expected position alone, so the one
        // after it can still match at the first try.
        if (index >= 0) {
            values[index] = attribute->Value();
            expected = index + 1;
        }
    }
    DeviceElementKeys keys;
    keys.complete = true;
    // The same nine attributes that ReadDeviceElement requires, but tested only for being present.
    // The texts MAC, DevName, Adress, UserName and PassWord may be missing.
    for (int required : {kId, kBIp, kPort, kTotal, kDigit, kAlarm, kDevFac, kDevType, kOrgId})
        keys.complete = keys.complete && values[required];
    if (!keys.complete)
        return keys;
    keys.ID = ParseXmlDecimal(values[kId]);
    keys.bIp = ParseXmlDecimal(values[kBIp]);
    keys.Port = ParseXmlDecimal(values[kPort]);
    keys.OrgID = ParseXmlDecimal(values[kOrgId]);
    keys.Adress = values[kAdress] ? values[kAdress] : "";
    keys.MAC = values[kMac] ? values[kMac] : "";
    return keys;
}

// True only when the element was changed, which tells the caller whether the document differs from
// what was loaded.
bool EncipherPlainPassword(XMLElement* element)
{
    const QString stored = QString::fromUtf8(XmlAttributeText(element, "PassWord"));
    // A value that is already enciphered must be left alone: enciphering it again would make the
    // stored text decode to cipher text instead of the password.
    if (stored.isEmpty() || IsEncipheredSecret(stored))
        return false;
    // A value too long to encipher stays as it is rather than be lost.
    const QString enciphered = EncodeStoredSecret(stored);
    if (enciphered.isEmpty())
        return false;
    element->SetAttribute("PassWord", enciphered.toUtf8().constData());
    return true;
}

// Keep the attribute order in step with kNames in ReadDeviceElementKeys. Another order is still
// read correctly, but costs a table search wherever it departs.
void WriteDeviceElement(XMLElement* element, const DEVICEINFO& device)
{
    SetXmlUnsigned(element, DataXml::kId, device.ID);
    element->SetAttribute("bIp", device.bIp);
    element->SetAttribute("MAC", FixedText(device.MAC).constData());
    element->SetAttribute("DevName", FixedText(device.DevName).constData());
    element->SetAttribute("Adress", FixedText(device.Adress).constData());
    SetXmlUnsigned(element, "Port", device.Port);
    element->SetAttribute("UserName", FixedText(device.UserName).constData());
    const QString password = EncodeStoredSecret(QString::fromUtf8(FixedText(device.PassWord)));
    element->SetAttribute("PassWord", password.toUtf8().constData());
    element->SetAttribute("TotalChannel", device.TotalChannel);
    element->SetAttribute("DigitChannel", device.DigitChannel);
    element->SetAttribute("AlarmChannel", device.AlarmChannel);
    element->SetAttribute("DevFac", device.DevFac);
    element->SetAttribute("DevType", device.DevType);
    SetXmlUnsigned(element, "OrgID", device.OrgID);
}

// ID and OrgID are required, and the name and type are optional. ID may already have been
// overwritten when OrgID turns out to be missing.
int ReadOrgElement(const XMLElement* element, ORGINFO& org)
{
    if (!QueryXmlDecimal(element, DataXml::kId, org.ID) || !QueryXmlDecimal(element, "OrgID", org.OrgID))
        return kMissingAttribute;
    CopyFixedText(org.OrgName, XmlAttributeText(element, "OrgName"));
    // Set before the query, whose result is ignored, so that an element without a type does not
    // keep the one from an earlier use of the record.
    org.OrgType = 0;
    QueryXmlDecimal(element, "OrgType", org.OrgType);
    return 0;
}

void WriteOrgElement(XMLElement* element, const ORGINFO& org)
{
    SetXmlUnsigned(element, DataXml::kId, org.ID);
    SetXmlUnsigned(element, "OrgID", org.OrgID);
    element->SetAttribute("OrgName", FixedText(org.OrgName).constData());
    element->SetAttribute("OrgType", org.OrgType);
}

int ReadVideoElement(const XMLElement* element, ORGCHANNELINFO& video)
{
    // The chain stops at the first failure, leaving the later fields as they were, so the record
    // is usable only when 0 is returned.
    const bool complete = QueryXmlDecimal(element, DataXml::kId, video.ID) &&
                          QueryXmlDecimal(element, "ChannelNo", video.ChannelNo) &&
                          QueryXmlDecimal(element, "OrgID", video.OrgID);
    return complete ? 0 : kMissingAttribute;
}

void WriteVideoElement(XMLElement* element, const ORGCHANNELINFO& video)
{
    SetXmlUnsigned(element, DataXml::kId, video.ID);
    element->SetAttribute("ChannelNo", video.ChannelNo);
    SetXmlUnsigned(element, "OrgID", video.OrgID);
}
