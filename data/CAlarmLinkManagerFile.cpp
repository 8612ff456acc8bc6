// Reading and writing alarmlink.xml.
#include "AlarmLinkKinds.h"
#include "AlarmPeriodMerge.h"
#include "CAlarmLinkManager.h"
#include "XmlFile.h"
#include "XmlValues.h"

#include <tinyxml2.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Stores the value in the field's own width, so 65537 in a 16-bit field becomes 1. A failed query
// leaves the field as it was, which is how an optional attribute keeps its default.
template <typename Field>
bool ReadField(const XMLElement& element, const char* name, Field& field)
{
    int value = 0;
    if (!QueryXmlDecimal(&element, name, value))
        return false;
    field = static_cast<Field>(value);
    return true;
}

// The attributes are stored one by one, so a missing one leaves those before it in the record.
bool ReadSettings(const XMLElement& element, CAlarmLinkChannel& alarm)
{
    // The chain stops at the first failure: without TimeAfter, AlarmRecord and TimeBefore come
    // from the file while Emap and the rest keep their defaults.
    return ReadField(element, "AlarmRecord", alarm.AlarmRecord) && ReadField(element, "TimeBefore", alarm.TimeBefore) &&
           ReadField(element, "TimeAfter", alarm.TimeAfter) && ReadField(element, "Emap", alarm.Emap) &&
           ReadField(element, "Capture", alarm.Capture) && ReadField(element, "Sound", alarm.Sound) &&
           ReadField(element, "WndCount", alarm.WndCount) && ReadField(element, "Open", alarm.Open);
}

// The order of Time elements matters to the merge: 12:00-18:00 followed by 08:00-12:00 gives one
// period, 08:00-18:00, while the reverse order leaves two. A day outside the week still counts as
// read, so the load goes on.
bool ReadPeriod(const XMLElement& element, CAlarmLinkChannel& alarm)
{
    int day = 0;
    // Filled locally first, so an incomplete element never reaches the schedule.
    Time_Section_t period;
    if (!(ReadField(element, "Week", day) && ReadField(element, "BeginHour", period.BeginHour) &&
          ReadField(element, "BeginMin", period.BeginMin) && ReadField(element, "BeginSec", period.BeginSec) &&
          ReadField(element, "EndHour", period.EndHour) && ReadField(element, "EndMin", period.EndMin) &&
          ReadField(element, "EndSec", period.EndSec)))
        return false;
    // The schedule has seven days; a period of any other day has no place in it.
    if (day >= 0 && day < kScheduleDays)
        MergeAlarmPeriod(alarm.week + day * kSectionsPerDay, period);
    return true;
}

bool ReadLink(const XMLElement& element, CAlarmLinkChannel& alarm)
{
    // Appended only once its required attributes are read. A repeated (device, channel) is
    // appended too, and lookups then find the first.
    ALARMLINKITEM link;
    if (!(ReadField(element, "DevID", link.DevID) && ReadField(element, "Channel", link.Channel) &&
          ReadField(element, "window", link.window) && ReadField(element, "stayTime", link.stayTime) &&
          ReadField(element, "Prepoint", link.Prepoint) && ReadField(element, "Decoder", link.Decoder) &&
          ReadField(element, "Stream", link.Stream)))
        return false;
    // Optional: files of older writers lack it, and -1 ("no decoder channel") must survive.
    ReadField(element, "DecoderChanner", link.DecoderChanner);
    alarm.AddLink(link);
    return true;
}

// Expects a record fresh from AddAlarm: its schedule is empty, so the file's periods merge only
// with each other. On false, the settings, periods and links stored so far stay in the record.
bool ReadAlarm(const XMLElement& element, CAlarmLinkChannel& alarm)
{
    if (!ReadSettings(element, alarm))
        return false;
    // Time and Policy elements are walked separately, so they may be mixed in the file.
    for (const XMLElement* time = element.FirstChildElement("Time"); time; time = time->NextSiblingElement("Time")) {
        if (!ReadPeriod(*time, alarm))
            return false;
    }
    for (const XMLElement* policy = element.FirstChildElement("Policy"); policy;
         policy = policy->NextSiblingElement("Policy")) {
        if (!ReadLink(*policy, alarm))
            return false;
    }
    return true;
}

void WritePeriods(XMLElement& element, const CAlarmLinkChannel& alarm)
{
    for (int day = 0; day < kScheduleDays; ++day) {
        for (int index = 0; index < kSectionsPerDay; ++index) {
            const Time_Section_t& period = alarm.week[day * kSectionsPerDay + index];
            // Skips unused slots and periods that do not end after they begin. A day with nothing
            // else gets no Time element and loads back empty.
            if (period.BeginSeconds() >= period.EndSeconds())
                continue;
            XMLElement* time = element.InsertNewChildElement("Time");
            time->SetAttribute("Week", day);
            time->SetAttribute("BeginHour", period.BeginHour);
            time->SetAttribute("BeginSec", period.BeginSec);
            time->SetAttribute("BeginMin", period.BeginMin);
            time->SetAttribute("EndHour", period.EndHour);
            time->SetAttribute("EndSec", period.EndSec);
            time->SetAttribute("EndMin", period.EndMin);
        }
    }
}

void WriteLinks(XMLElement& element, const CAlarmLinkChannel& alarm)
{
    for (const auto& link : alarm.Links()) {
        XMLElement* policy = element.InsertNewChildElement("Policy");
        SetXmlUnsigned(policy, "DevID", link->DevID);
        policy->SetAttribute("Channel", link->Channel);
        policy->SetAttribute("window", link->window);
        policy->SetAttribute("Prepoint", link->Prepoint);
        policy->SetAttribute("stayTime", link->stayTime);
        SetXmlUnsigned(policy, "Decoder", link->Decoder);
        // Written even when it is -1; the signed value comes out as -1 for the next load.
        policy->SetAttribute("DecoderChanner", link->DecoderChanner);
        policy->SetAttribute("Stream", link->Stream);
    }
}

// Writes each attribute that ReadSettings requires, under the same name; leaving one out would
// make the next Load stop with kMissingAttribute. Their order is free, as the reader looks them up
// by name.
void WriteAlarm(XMLElement& element, const CAlarmLinkChannel& alarm)
{
    element.SetAttribute("AlarmRecord", alarm.AlarmRecord);
    element.SetAttribute("TimeBefore", alarm.TimeBefore);
    element.SetAttribute("TimeAfter", alarm.TimeAfter);
    element.SetAttribute("Emap", alarm.Emap);
    element.SetAttribute("Capture", alarm.Capture);
    element.SetAttribute("Sound", alarm.Sound);
    element.SetAttribute("WndCount", alarm.WndCount);
    element.SetAttribute("Open", alarm.Open);
    WritePeriods(element, alarm);
    WriteLinks(element, alarm);
}

} // namespace

int CAlarmLinkManager::Load(const char* path)
{
    if (!path)
        return kNoPath;
    const QString filePath = QString::fromUtf8(path);
    XMLDocument document;
    QString keptAs;
    const XmlLoadResult loaded = LoadXmlFile(document, filePath, keptAs);
    // Set anew by each load that has a path, so any result but Corrupt lifts the block on saving.
    m_keptBrokenFile = loaded == XmlLoadResult::Corrupt ? filePath : QString();
    if (loaded != XmlLoadResult::Loaded)
        return kFileError;

    // Cleared only after the document has parsed, so a failed read keeps the old model. This also
    // ends a running walk.
    ClearDevices();
    const XMLElement* root = document.FirstChildElement("AlarmLink");
    if (!root)
        return kNoRoot;
    for (const XMLElement* element = root->FirstChildElement("AlarmDevice"); element;
         element = element->NextSiblingElement("AlarmDevice")) {
        // The key attributes go into locals first, so a device lacking one is never added.
        int devId = 0;
        int channel = 0;
        int channelType = 0;
        if (!(ReadField(*element, "DevID", devId) && ReadField(*element, "Channel", channel) &&
              ReadField(*element, "ChannelType", channelType)))
            return kMissingAttribute;
        // A later element with the same key replaces the earlier record with all its kinds; the
        // two are not merged.
        CAlarmLinkDevice* device = AddAlarmDevice(devId, channel, channelType);
        for (const AlarmLinkKindElement& kind : kAlarmLinkFileKinds) {
            const XMLElement* alarmElement = element->FirstChildElement(kind.element);
            // The null test comes first so that AddAlarm makes no record for an absent kind. A
            // record that lacks an attribute stays in the model partly filled, and the devices
            // after it are not read.
            if (alarmElement && !ReadAlarm(*alarmElement, *device->AddAlarm(kind.kind)))
                return kMissingAttribute;
        }
    }
    return 0;
}

int CAlarmLinkManager::Save(const char* path) const
{
    if (!path)
        return kNoPath;
    const QString filePath = QString::fromUtf8(path);
    // Only the blocked path is refused; the model can still be saved under another one.
    if (!m_keptBrokenFile.isEmpty() && filePath == m_keptBrokenFile)
        return kFileError;

    XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    XMLElement* root = document.NewElement("AlarmLink");
    document.InsertEndChild(root);
    for (const auto& [key, device] : m_devices) {
        // A device without alarm records still gets its element, so it survives a save and load.
        XMLElement* element = root->InsertNewChildElement("AlarmDevice");
        SetXmlUnsigned(element, "DevID", device->GetDevID());
        element->SetAttribute("Channel", device->GetChannel());
        element->SetAttribute("ChannelType", device->GetChannelType());
        // The same table drives Load, so a kind outside it is neither written nor read back.
        for (const AlarmLinkKindElement& kind : kAlarmLinkFileKinds) {
            if (const CAlarmLinkChannel* alarm = device->GetAlarm(kind.kind))
                WriteAlarm(*element->InsertNewChildElement(kind.element), *alarm);
        }
    }
    return WriteXmlFile(document, filePath) ? 0 : kFileError;
}
