/*
 * Converts between the library's date records and time_t, passing the single fields through the
 * shared TimeFields helpers.
 */
#include "RecordTimes.h"

#include "TimeFields.h"

time_t FromShortTime(const NetSdkShortTime& time)
{
    return FieldsToTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

NetSdkLongTime ToLongTime(time_t time)
{
    NetSdkLongTime record{};
    TimeToFields(time, &record.year, &record.month, &record.day, &record.hour, &record.minute, &record.second);
    return record;
}
