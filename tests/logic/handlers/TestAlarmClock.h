#pragma once

#include "CAlarmClock.h"

#include <optional>

// The alarm handler's clock for tests: time stands still until the test moves it, so a quiet
// period or the end of a pop-up video comes when the test says, however long the machine keeps
// either thread from running. The handler's waits are seen: the test can wait for the handler to
// wait, and move the time to the end of that wait.
class TestAlarmClock : public CAlarmClock
{
public:
    TimePoint Now() override;
    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& woken) override;

    // The time since the clock was made.
    std::chrono::milliseconds Elapsed();
    void Advance(std::chrono::milliseconds by);
    // Moves the time to the end of the handler's wait, if it waits for one; whether it did.
    bool PassDeadline();
    // Returns once the handler waits until that time (false after a generous limit).
    bool AwaitWaitUntil(TimePoint deadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_waitBegun;
    const TimePoint m_start = std::chrono::steady_clock::now();
    TimePoint m_now = m_start;
    std::optional<TimePoint> m_deadline; // of the handler's wait under way
};
