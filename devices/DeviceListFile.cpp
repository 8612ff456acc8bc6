/*
 * Exports the store's devices to an XML document and reads such a document back into records,
 * without adding them to the store. Both directions use the same attribute names, so a name
 * changed in WriteDevice has to change in ReadDevice too. The user name takes part in the
 * password's cipher, which is why it is read before the password. A device that does not fit is
 * counted and left out while the rest are still read; a file that cannot be opened, parsed or
 * recognised by its root gives an invalid result with no devices.
 */
#include "DeviceListFile.h"

#include "CDataCenter.h"
#include "DeviceRef.h"
#include "FileReplace.h"
#include "FixedText.h"
#include "PasswordCipher.h"
#include "XmlValues.h"

#include <QFile>
#include <QtDebug>

#include <tinyxml2.h>

#include <cstring>

namespace {

constexpr char kRoot[] = "DeviceList";
constexpr char kDevice[] = "Device";
// The longest password text a record can give: 63 bytes of password and 63 of user name with
// their padding, 128 bytes as hex.
constexpr int kMaxPasswordDigits = 256;
constexpr int kMaxPasswordBytes = kMaxPasswordDigits / 2;

int NumberOr(const tinyxml2::XMLElement* element, const char* name, int missing)
{
    int value = missing;
    return QueryXmlDecimal(element, name, value) ? value : missing;
}

// Copies the text whole into the field; false (field untouched) when it does not fit.
template <std::size_t N>
bool CopyWhole(char (&field)[N], const QByteArray& text)
{
    // One byte is kept for the terminating zero: a 64-byte field takes at most 63 bytes. A zero
    // inside the text would end the field early, so such a text counts as not fitting.
    if (text.size() >= static_cast<int>(N) || text.contains('\0'))
        return false;
    CopyFixedText(field, text);
    return true;
}

// On false the record may be partly filled, and the caller drops it. A missing number becomes -1
// and does not reject the device.
bool ReadDevice(const tinyxml2::XMLElement* element, DEVICEFIELDS& device)
{
    device.bIp = NumberOr(element, "Model", -1);
    device.DevFac = NumberOr(element, "devcFac", -1);
    device.DevType = NumberOr(element, "devcType", -1);
    device.Port = NumberOr(element, "dwPort", -1);
    const QByteArray user = XmlAttributeText(element, "szUserName");
    if (!CopyWhole(device.MAC, XmlAttributeText(element, "szMac")) ||
        !CopyWhole(device.DevName, XmlAttributeText(element, "szDevName")) ||
        !CopyWhole(device.Adress, XmlAttributeText(element, "szDevIP")) || !CopyWhole(device.UserName, user))
        return false;
    const QByteArray cipherText = XmlAttributeText(element, "szPassWord");
    // An overlong cipher text rejects the whole device, whereas one of permitted length that fails
    // to decipher costs it only the password.
    if (cipherText.size() > kMaxPasswordDigits)
        return false;
    QByteArray password;
    // A text that cannot be deciphered leaves the password empty.
    if (!DecryptPasswordUpTo(cipherText, password, user, kMaxPasswordBytes))
        return true;
    return CopyWhole(device.PassWord, password);
}

void WriteDevice(tinyxml2::XMLElement* element, const DEVICEFIELDS& device)
{
    element->SetAttribute("Model", device.bIp);
    element->SetAttribute("devcFac", device.DevFac);
    element->SetAttribute("devcType", device.DevType);
    // Each FixedText temporary lives until the end of its statement, which is long enough because
    // SetAttribute copies the string.
    element->SetAttribute("szMac", FixedText(device.MAC).constData());
    element->SetAttribute("szDevName", FixedText(device.DevName).constData());
    element->SetAttribute("szDevIP", FixedText(device.Adress).constData());
    element->SetAttribute("dwPort", static_cast<unsigned>(device.Port));
    element->SetAttribute("szUserName", FixedText(device.UserName).constData());
    QByteArray cipherText;
    EncryptPassword(FixedText(device.PassWord), cipherText, FixedText(device.UserName));
    element->SetAttribute("szPassWord", cipherText.constData());
}

} // namespace

bool WriteDeviceListFile(CDataCenter* store, const QString& path)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = document.NewElement(kRoot);
    document.InsertEndChild(root);
    // A null device ends the walk. With no devices the file holds the root alone, which reads back
    // as valid and empty.
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        WriteDevice(root->InsertNewChildElement(kDevice), *device);

    // The byte array handed to the write only points into the printer's buffer, so the printer has
    // to outlive that call.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, which does not belong in the file.
    const qint64 size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    // The passwords are only enciphered: the file is for its owner alone.
    const FileReplaceError error = ReplaceFileContents(path, QByteArray::fromRawData(printer.CStr(), size),
                                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        qWarning("The device list cannot be exported to %s (%s)", qPrintable(path), qPrintable(error));
    return error.isEmpty();
}

DeviceListContents ReadDeviceListFile(const QString& path)
{
    DeviceListContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    const QByteArray bytes = file.readAll();
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes.constData(), static_cast<size_t>(bytes.size())) != tinyxml2::XML_SUCCESS)
        return contents;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), kRoot) != 0)
        return contents;
    contents.valid = true;
    // Only direct children named "Device" are visited; other elements are passed over and not
    // counted as skipped.
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(kDevice); element;
         element = element->NextSiblingElement(kDevice)) {
        DEVICEFIELDS device;
        if (ReadDevice(element, device))
            contents.devices.push_back(device);
        else
            ++contents.skipped;
    }
    return contents;
}
