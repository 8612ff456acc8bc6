/*
 * Reads the system clock, and pauses on the stop event so that a stop ends the pause early.
 */
#include "CLoginClock.h"

#include "CStopEvent.h"

#include <ctime>

uint32_t CLoginClock::Now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

bool CLoginClock::Pause(LoginWorker, unsigned long duration_ms, CStopEvent& stop)
{
    return stop.Wait(duration_ms);
}
