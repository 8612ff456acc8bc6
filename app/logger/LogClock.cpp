/*
 * Reads the time through an atomic function pointer, so SetLogClock can swap clocks while other
 * threads call LogClockNow.
 */
#include "LogClock.h"

#include <atomic>
#include <ctime>

namespace {

LogTime RealClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    LogTime time;
    time.seconds = now.tv_sec;
    // Rounds down: 1999999 ns gives 1 ms.
    time.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}

std::atomic<LogClockFunc> g_clock{&RealClock};

} // namespace

LogTime LogClockNow()
{
    return g_clock.load()();
}

void SetLogClock(LogClockFunc clock)
{
    g_clock.store(clock ? clock : &RealClock);
}
