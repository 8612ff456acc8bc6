#pragma once

#include <ctime>

// The local date and time of a moment: month 1-12, day 1-31.
void TimeToFields(time_t time, int* year, int* month, int* day, int* hour, int* minute, int* second);

// The moment of a local date and time; daylight saving as the zone had it then.
time_t FieldsToTime(int year, int month, int day, int hour, int minute, int second);
