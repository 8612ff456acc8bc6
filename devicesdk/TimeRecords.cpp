/*
 * Converts between time_t and the library's time records through the shared field helpers, and
 * reduces a record to plain numbers for comparing.
 */
#include "TimeRecords.h"

#include "TimeFields.h"

namespace TimeRecords {

NetSdkShortTime ShortTime(time_t time)
{
    // Zeroed first, so any field that TimeToFields does not set is 0.
    NetSdkShortTime record{};
    TimeToFields(time, &record.year, &record.month, &record.day, &record.hour, &record.minute, &record.second);
    return record;
}

NetSdkLongTime LongTime(time_t time)
{
    NetSdkLongTime record{};
    TimeToFields(time, &record.year, &record.month, &record.day, &record.hour, &record.minute, &record.second);
    return record;
}

time_t FromLongTime(const NetSdkLongTime& time)
{
    return FieldsToTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

int TimeOfDay(const NetSdkLongTime& time)
{
    // 13:05:09 gives 46800 + 300 + 9 = 47109.
    return time.hour * 3600 + time.minute * 60 + time.second;
}

int DateNumber(const NetSdkLongTime& time)
{
    // 7 March 2024 gives 20240307, so a later date is a larger number.
    return time.year * 10000 + time.month * 100 + time.day;
}

} // namespace TimeRecords
