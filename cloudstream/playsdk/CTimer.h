#pragma once

#include "COSThread.h"

#include <atomic>
#include <mutex>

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

    // Any thread: starts the thread unless it was started or stopped; nothing on the thread itself
    // (a callback resuming its player).
    void Start();
    // Any thread: sets the stop flag and waits for the thread, except on the thread itself.
    void Stop();
    bool started() const;
    bool IsCurrentThread() const;
    static bool IsAnyRenderThread();

private:
    void Run();

    H264VideoRender& m_owner;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_threadLock; // start and join, one at a time
    COSThread m_thread;
};
