/*
 * Lets a test drive a waiting thread's time. The wait publishes its deadline under m_mutex, the
 * test moves m_now, and the waiter notices by polling; the deadline is cleared once the wait ends.
 */
#include "TestAlarmClock.h"

namespace {
// How often a wait looks at the time the test moves.
constexpr std::chrono::milliseconds kLook{1};
constexpr std::chrono::seconds kAwait{10};
} // namespace

CAlarmClock::TimePoint TestAlarmClock::Now()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_now;
}

bool TestAlarmClock::WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                               const std::function<bool()>& woken)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_deadline = deadline;
    }
    m_waitBegun.notify_all();
    // Moving the time doesn't notify wake, hence the short real waits. Now() locks m_mutex, so it
    // must not be held here.
    while (!woken() && Now() < deadline)
        wake.wait_for(lock, kLook);
    std::lock_guard<std::mutex> locker(m_mutex);
    m_deadline.reset();
    return woken();
}

std::chrono::milliseconds TestAlarmClock::Elapsed()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now() - m_start);
}

void TestAlarmClock::Advance(std::chrono::milliseconds by)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_now += by;
}

bool TestAlarmClock::PassDeadline()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (!m_deadline)
        return false;
    // Never backwards: a deadline already passed leaves the time as it is.
    m_now = std::max(m_now, *m_deadline);
    return true;
}

bool TestAlarmClock::AwaitWaitUntil(TimePoint deadline)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return m_waitBegun.wait_for(locker, kAwait, [&] { return m_deadline == deadline; });
}
