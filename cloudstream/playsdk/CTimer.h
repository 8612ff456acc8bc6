#pragma once

#include "COSThread.h"

#include <atomic>

class H264VideoRender;

// The render thread: runs its owner's render steps until stopped, resting 5 ms after a step
// that had nothing to do.
class CTimer
{
public:
    static constexpr int kIdleSleepMs = 5;

    explicit CTimer(H264VideoRender& owner)
        : m_owner(owner)
    {
    }
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;
    virtual ~CTimer();

    // Caller's thread: starts the thread unless it was started.
    void Start();
    // Caller's thread: sets the stop flag and waits for the thread.
    void Stop();
    bool started() const { return m_thread.started(); }

private:
    void Run();

    H264VideoRender& m_owner;
    std::atomic<bool> m_stop{false};
    COSThread m_thread;
};
