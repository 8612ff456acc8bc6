#pragma once

#include <cstdint>

// Record types of the record plan, as bits of a period's Type; 0 marks a free period.
constexpr int kRecordRegular = 4;
constexpr int kRecordMD = 2;
constexpr int kRecordAlarm = 1;
constexpr int kRecordAllTypes = kRecordRegular | kRecordMD | kRecordAlarm;

constexpr int kRecordPeriodsPerDay = 6;
constexpr int kRecordPlanDays = 7;
constexpr int kSecondsPerRecordDay = 24 * 3600;

// One period of a record-plan day. EndHour 24 (minutes and seconds 0) ends at midnight. A free
// period holds 00:00:00 to 23:59:59 with Type 0, as every new one does.
struct Record_Period_t
{
    int32_t BeginHour = 0;
    int32_t BeginMin = 0;
    int32_t BeginSec = 0;
    int32_t EndHour = 23;
    int32_t EndMin = 59;
    int32_t EndSec = 59;
    int32_t Type = 0;

    constexpr int BeginSeconds() const { return BeginHour * 3600 + BeginMin * 60 + BeginSec; }
    constexpr int EndSeconds() const { return EndHour * 3600 + EndMin * 60 + EndSec; }
    constexpr bool IsFree() const { return Type == 0; }

    // 86400 becomes 24:00:00.
    static constexpr Record_Period_t FromSeconds(int beginSec, int endSec, int type)
    {
        return Record_Period_t{beginSec / 3600,    beginSec % 3600 / 60, beginSec % 60, endSec / 3600,
                               endSec % 3600 / 60, endSec % 60,          type};
    }
};

// Seven packed 32-bit fields, as the day dialog and the week editor copy them.
static_assert(sizeof(Record_Period_t) == 28);
