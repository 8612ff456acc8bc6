#pragma once

#include <cstdint>

struct LogTime
{
    int64_t seconds = 0; // since 1970
    int milliseconds = 0;
};

// The wall clock that stamps records and names log files. Tests put their own clock in place
// to name files and records deterministically; nullptr brings the real clock back.
using LogClockFunc = LogTime (*)();
LogTime LogClockNow();
void SetLogClock(LogClockFunc clock);
