/*
 * Notes the requested length of each worker pause under a mutex, then waits on the worker's stop
 * event for a millisecond, or an hour if the worker is parked. Loops therefore turn fast while
 * their intended cadence stays readable.
 */
#include "TestLoginClock.h"

#include "CStopEvent.h"

#include <QDeadlineTimer>

namespace {
constexpr int kWaitLimit_ms = 20000;
constexpr unsigned long kParked_ms = 3600 * 1000;
} // namespace

bool TestLoginClock::Pause(LoginWorker worker, unsigned long duration_ms, CStopEvent& stop)
{
    // Copied out under the lock because the wait runs without it; holding the mutex there would
    // block other workers and the test's reads.
    bool parked = false;
    {
        QMutexLocker lock(&m_mutex);
        m_pauses[worker].push_back(duration_ms);
        const auto it = m_parked.find(worker);
        parked = it != m_parked.end() && it->second;
    }
    m_paused.wakeAll();
    return stop.Wait(parked ? kParked_ms : kShortPause_ms);
}

void TestLoginClock::Park(LoginWorker worker)
{
    QMutexLocker lock(&m_mutex);
    m_parked[worker] = true;
}

std::vector<unsigned long> TestLoginClock::Pauses(LoginWorker worker) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_pauses.find(worker);
    return it == m_pauses.end() ? std::vector<unsigned long>() : it->second;
}

int TestLoginClock::PauseCount(LoginWorker worker) const
{
    return static_cast<int>(Pauses(worker).size());
}

bool TestLoginClock::WaitForPauses(LoginWorker worker, int count) const
{
    QDeadlineTimer deadline(kWaitLimit_ms);
    QMutexLocker lock(&m_mutex);
    while (true) {
        const auto it = m_pauses.find(worker);
        if (it != m_pauses.end() && static_cast<int>(it->second.size()) >= count)
            return true;
        // The wait frees the mutex; a wake may come from another worker's pause, so the count is
        // looked up again.
        if (!m_paused.wait(&m_mutex, deadline))
            return false;
    }
}
