#pragma once

#include <functional>
#include <thread>

// Holder of one worker thread, embedded by its owner. Start and Join are called by the owner's
// start and stop code only (one thread at a time); stopping is the owner's business: it sets its
// own stop flag, then joins.
class COSThread
{
public:
    COSThread() = default;
    COSThread(const COSThread&) = delete;
    COSThread& operator=(const COSThread&) = delete;
    // Joins a thread the owner left running: a std::thread must not be destroyed joinable.
    virtual ~COSThread();

    // Starts body on a new thread unless one is started; false when none was started by this
    // call (already running, or the system refused a thread: the next call tries again).
    bool Start(std::function<void()> body);
    // Waits without time limit for a started thread, then clears the holder.
    void Join();
    bool started() const { return m_started; }

private:
    std::thread m_thread;
    bool m_started = false;
};
