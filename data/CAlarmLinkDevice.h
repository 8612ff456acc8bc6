#pragma once

#include "CAlarmLinkChannel.h"

#include <cstdint>
#include <map>
#include <memory>

// The alarm linkage of one source: a (device, channel, channel type) with one record per alarm
// kind, ordered by kind. Channel type: 0 video channel, 1 alarm input, 2 the device as a whole.
class CAlarmLinkDevice
{
public:
    CAlarmLinkDevice(int devId, int channel, int channelType);
    CAlarmLinkDevice(const CAlarmLinkDevice&) = delete;
    CAlarmLinkDevice& operator=(const CAlarmLinkDevice&) = delete;

    int GetDevID() const { return m_devId; }
    int GetChannel() const { return m_channel; }
    int GetChannelType() const { return m_channelType; }

    CAlarmLinkChannel* GetAlarm(int kind) const;
    bool HasAlarm(int kind) const { return GetAlarm(kind) != nullptr; }
    // A new record with its defaults, replacing any record of that kind.
    CAlarmLinkChannel* AddAlarm(int kind);
    int DeleteAlarm(int kind);
    void ClearAlarms() { m_alarms.clear(); }

    // Takes DevID, Channel and a clone of every kind record; the channel type stays. -1 for null.
    int CopyFrom(const CAlarmLinkDevice* other);
    std::unique_ptr<CAlarmLinkDevice> Clone() const;
    // The highest device id of the source and of every link of its kinds.
    int HighestDeviceId() const;

private:
    void CloneAlarmsFrom(const CAlarmLinkDevice& other);

    int32_t m_devId = 0;
    int16_t m_channel = 0;
    int16_t m_channelType = 0;
    std::map<int16_t, std::unique_ptr<CAlarmLinkChannel>> m_alarms;
};
