#pragma once

#include "NetSdkModule.h"

#include <ctime>

// The library's time records and time_t, both in the computer's local time.
time_t FromShortTime(const NetSdkShortTime& time);
NetSdkLongTime ToLongTime(time_t time);
