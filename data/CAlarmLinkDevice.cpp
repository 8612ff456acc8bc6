/*
 * Owns the alarm records of one source in a map keyed by the 16-bit kind. Pointers handed out
 * belong to the map and end when their record is replaced, deleted, cleared or copied over.
 * Copying clones each record, so two sources never share one.
 */
#include "CAlarmLinkDevice.h"

#include <algorithm>

CAlarmLinkDevice::CAlarmLinkDevice(int devId, int channel, int channelType)
    : m_devId(devId)
    , m_channel(static_cast<int16_t>(channel))
    , m_channelType(static_cast<int16_t>(channelType))
{
}

CAlarmLinkChannel* CAlarmLinkDevice::GetAlarm(int kind) const
{
    // Uses find because operator[] would insert a null record, which the clone and id walks would
    // then dereference.
    const auto found = m_alarms.find(static_cast<int16_t>(kind));
    return found == m_alarms.end() ? nullptr : found->second.get();
}

CAlarmLinkChannel* CAlarmLinkDevice::AddAlarm(int kind)
{
    auto& slot = m_alarms[static_cast<int16_t>(kind)];
    slot = std::make_unique<CAlarmLinkChannel>(kind);
    return slot.get();
}

int CAlarmLinkDevice::DeleteAlarm(int kind)
{
    return m_alarms.erase(static_cast<int16_t>(kind)) ? 0 : -1;
}

int CAlarmLinkDevice::CopyFrom(const CAlarmLinkDevice* other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    m_devId = other->m_devId;
    m_channel = other->m_channel;
    CloneAlarmsFrom(*other);
    return 0;
}

std::unique_ptr<CAlarmLinkDevice> CAlarmLinkDevice::Clone() const
{
    // The channel type goes in through the constructor because CopyFrom does not carry it.
    auto clone = std::make_unique<CAlarmLinkDevice>(m_devId, m_channel, m_channelType);
    clone->CloneAlarmsFrom(*this);
    return clone;
}

void CAlarmLinkDevice::CloneAlarmsFrom(const CAlarmLinkDevice& other)
{
    m_alarms.clear();
    for (const auto& [kind, alarm] : other.m_alarms)
        m_alarms.emplace(kind, alarm->Clone());
}

int CAlarmLinkDevice::HighestDeviceId() const
{
    int highest = m_devId;
    for (const auto& [kind, alarm] : m_alarms)
        highest = std::max(highest, alarm->HighestDeviceId());
    return highest;
}
