/*
 * Converts between time_t and calendar fields in the local zone through struct tm, which counts
 * years from 1900 and months from 0.
 */
#include "TimeFields.h"

void TimeToFields(time_t time, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    struct tm local = {};
    localtime_r(&time, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
    *hour = local.tm_hour;
    *minute = local.tm_min;
    *second = local.tm_sec;
}

time_t FieldsToTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value has mktime work out daylight saving itself.
    local.tm_isdst = -1;
    return mktime(&local);
}
