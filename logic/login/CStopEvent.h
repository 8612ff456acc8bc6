#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A worker's stop flag that also wakes the worker from its pause, so a stop never waits out a
// long pause.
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

    // Waits up to duration_ms; true when the event is (or becomes) set.
    bool Wait(unsigned long duration_ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(duration_ms), [this] { return m_bSet; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};
