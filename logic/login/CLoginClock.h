#pragma once

#include <cstdint>

class CStopEvent;

// The workers of the device-login module.
enum class LoginWorker { Relogin, Alarm, Sweep, StatePoll };

// Time as the device-login module sees it: the wall clock of alarm starts and ends, and the
// pauses of its workers between passes. Tests replace it to run hold times and retry cadences
// without waiting them out.
class CLoginClock
{
public:
    virtual ~CLoginClock() = default;

    // Seconds since 1970.
    virtual uint32_t Now();
    // Pauses the calling worker; returns true at once when its stop event is set meanwhile.
    virtual bool Pause(LoginWorker worker, unsigned long duration_ms, CStopEvent& stop);
};
