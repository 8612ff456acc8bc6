#pragma once

#include "NetSdkModule.h"

#include <ctime>

// The device library's time records, in the computer's local time.
namespace TimeRecords {

NetSdkShortTime ShortTime(time_t time);
NetSdkLongTime LongTime(time_t time);
time_t FromLongTime(const NetSdkLongTime& time);
// Seconds since midnight, and the date as one comparable number.
int TimeOfDay(const NetSdkLongTime& time);
int DateNumber(const NetSdkLongTime& time);

} // namespace TimeRecords
