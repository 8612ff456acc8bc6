#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A worker's stop flag that also wakes the worker from its pause, so a stop never waits out a
// long pause. Wake() ends the worker's pause without stopping it, for new work.
class CStopEvent
{
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bSet = true;
        }
        m_changed.notify_all();
    }

    // Ends the current pause, or the next one when the worker is not pausing now, so work handed
    // over just before a pause is not left waiting for it.
    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bWoken = true;
        }
        m_changed.notify_all();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSet = false;
    }

    bool IsSet() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bSet;
    }

    // Waits up to duration_ms or until woken; true when the event is (or becomes) set.
    bool Wait(unsigned long duration_ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(duration_ms), [this] { return m_bSet || m_bWoken; });
        m_bWoken = false;
        return m_bSet;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
    bool m_bWoken = false;
};
