#pragma once

#include <cstdint>

// Alarm type codes of device alarms, alarm events and the alarm list.
enum alarm_type {
    ALARM_INPUT = 0,
    ALARM_MOTION = 1,
    ALARM_VIDEO_BLIND = 2,
    ALARM_VIDEO_LOSS = 3,
    ALARM_DISK_FULL = 4,
    ALARM_DISK_ERROR = 5,
    ALARM_SOUND = 6,
    ALARM_DISCONNECT = 7,
    ALARM_VIDEO_ANALYSIS = 8,
    ALARM_SYSTEM = 10, // the system alarm of the sound settings; 9 and 10 have no alarm-list text
    ALARM_FACE = 11,
    ALARM_HUMAN = 12,
};

// An alarm that passed the arming checks, parked by the alarm handler until the device handler
// takes it. The channel's alarm-linkage copy made for this alarm travels as a CHandleRegistry
// key registered as owned: whoever takes the record releases the key, which deletes the copy.
struct Alarm_Event_t
{
    int32_t nKey;
    int32_t nDevId;
    int32_t nChannel;
    int32_t nAlarmType;  // alarm_type
    int32_t nLinkageKey; // 0: no linkage copy
};
static_assert(sizeof(Alarm_Event_t) == 20);
