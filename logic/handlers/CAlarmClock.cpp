/*
 * Supplies the real steady clock and condition wait behind the virtual calls that tests override.
 */
#include "CAlarmClock.h"

CAlarmClock::TimePoint CAlarmClock::Now()
{
    return std::chrono::steady_clock::now();
}

bool CAlarmClock::WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                            const std::function<bool()>& woken)
{
    return wake.wait_until(lock, deadline, woken);
}
