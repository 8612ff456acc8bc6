#include "RecordTimes.h"

time_t FromShortTime(const NetSdkShortTime& time)
{
    struct tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;
    return mktime(&local);
}

NetSdkLongTime ToLongTime(time_t time)
{
    struct tm local = {};
    localtime_r(&time, &local);
    NetSdkLongTime record{};
    record.year = local.tm_year + 1900;
    record.month = local.tm_mon + 1;
    record.day = local.tm_mday;
    record.hour = local.tm_hour;
    record.minute = local.tm_min;
    record.second = local.tm_sec;
    return record;
}
