#pragma once

#include "CLoginClock.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <map>
#include <vector>

// The login module's clock for tests: the wall clock is whatever the test sets, and every
// worker pause is recorded and then lasts a short real time, or, for a parked worker, until the
// worker stops. The recorded pauses show each worker's cadence.
class TestLoginClock : public CLoginClock
{
public:
    static constexpr uint32_t kStartTime = 1700000000;
    static constexpr unsigned long kShortPause_ms = 1;

    uint32_t Now() override { return m_now.load(); }
    bool Pause(LoginWorker worker, unsigned long duration_ms, CStopEvent& stop) override;

    void SetNow(uint32_t seconds) { m_now.store(seconds); }
    void Advance(uint32_t seconds) { m_now.fetch_add(seconds); }
    // Before the module starts: the worker pauses until it is stopped.
    void Park(LoginWorker worker);

    std::vector<unsigned long> Pauses(LoginWorker worker) const;
    int PauseCount(LoginWorker worker) const;
    // Returns once the worker has paused count times in all (false after a generous limit).
    bool WaitForPauses(LoginWorker worker, int count) const;

private:
    std::atomic<uint32_t> m_now{kStartTime};
    std::map<LoginWorker, bool> m_parked;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_paused;
    std::map<LoginWorker, std::vector<unsigned long>> m_pauses;
};
