#pragma once

#include <cstdint>

// One period of a day. A period whose begin equals its end (counted in seconds of the day) is
// empty. A week schedule is an array of kWeekSections periods: 7 days, Sunday first, 6 periods
// a day, day d period p at d x 6 + p. The alarm-linkage model keeps its arming schedules in
// this layout and the week editors change such arrays in place.
struct Time_Section_t
{
    int32_t BeginHour = 0;
    int32_t BeginMin = 0;
    int32_t BeginSec = 0;
    int32_t EndHour = 0;
    int32_t EndMin = 0;
    int32_t EndSec = 0;

    constexpr int BeginSeconds() const { return BeginHour * 3600 + BeginMin * 60 + BeginSec; }
    constexpr int EndSeconds() const { return EndHour * 3600 + EndMin * 60 + EndSec; }
    constexpr bool IsEmpty() const { return BeginSeconds() == EndSeconds(); }
};

constexpr int kSectionsPerDay = 6;
constexpr int kScheduleDays = 7;
constexpr int kWeekSections = kSectionsPerDay * kScheduleDays;

// Other libraries and the files rely on six packed 32-bit fields.
static_assert(sizeof(Time_Section_t) == 24);
