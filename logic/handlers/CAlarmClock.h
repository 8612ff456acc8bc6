#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Time as the alarm handler measures its heap trims by: the quiet after a burst and the end of
// the pop-up video the burst opened. Tests replace it, so that those periods pass when the test
// says and not when the machine happens to schedule the threads.
class CAlarmClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~CAlarmClock() = default;

    // Any thread.
    virtual TimePoint Now();
    // The handler's thread, holding lock: waits for wake until woken() holds or the deadline has
    // come, letting go of lock meanwhile; whether woken() held.
    virtual bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                           const std::function<bool()>& woken);
};
