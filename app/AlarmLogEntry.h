#pragma once

#include <cstdint>

// One row of the alarm list. The key is given once when the entry is first allocated and kept
// when a recycled entry is used again.
struct Alarm_Log_Entry_t
{
    int32_t nKey;
    int32_t nDevId;
    uint8_t nChannel;   // from 0; shown plus 1
    uint8_t nAlarmType; // alarm_type
    uint8_t bActive;    // 1 when filed
    uint8_t bHandled;   // 0 when filed, 1 once recycled
    int64_t nAlarmTime; // seconds since 1970
};
