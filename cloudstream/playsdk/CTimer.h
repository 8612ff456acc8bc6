#pragma once

#include "COSThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class H264VideoRender;

// The render thread: runs its owner's render steps until stopped. After a step that had nothing
// to do it rests until the owner's next frame is due, at most its longest rest, or until woken
// (a frame came, the player resumed): a rest in short fixed steps cost each of many players a
// wake-up every few milliseconds. The rest waits on a pipe rather than a condition variable: a
// pipe wakes its reader synchronously (the waker is about to sleep), and the render thread then
// wakes about once per picture where the condition variable woke it nearly one and a half
// times. Without a pipe (no descriptors left) it rests on the condition variable.
class CTimer
{
public:

    explicit CTimer(H264VideoRender& owner);
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;
    virtual ~CTimer();

    // Any thread: starts the thread unless it was started or stopped; nothing on the thread itself
    // (a callback resuming its player).
    void Start();
    // Any thread: sets the stop flag and waits for the thread, except on the thread itself.
    void Stop();
    // Any thread: ends the current rest at once.
    void Wake();
    // Any thread, for something due at dueTick_ms (SdkGetTickMs): ends the current rest unless it
    // ends by then anyway. A frame queued behind others, or due after the rest, then costs no
    // wake-up of its own.
    void WakeBy(uint64_t dueTick_ms);
    bool started() const;
    bool IsCurrentThread() const;
    static bool IsAnyRenderThread();

private:
    void Run();
    // Render thread.
    void Rest(uint64_t rest_ms);

    H264VideoRender& m_owner;
    std::atomic<bool> m_stop{false};
    std::mutex m_restLock;
    std::condition_variable m_restEnded;
    bool m_woken = false;        // under m_restLock
    uint64_t m_restUntil_ms = 0; // under m_restLock: the tick the current rest ends at, 0 when not resting
    bool m_pipeSignalled = false; // under m_restLock: a byte for the current rest is (about to be) in the pipe
    int m_wakePipe[2] = {-1, -1}; // read end polled by the rest, written by a wake; -1 without a pipe
    mutable std::mutex m_threadLock; // start and join, one at a time
    COSThread m_thread;
};
