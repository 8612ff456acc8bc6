#pragma once

#include "CMyThread.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// A worker thread that runs one step per period until it is stopped or the step asks to end.
// Its sleep wakes at once on Stop, so stopping never waits out a period.
class CPeriodicThread
{
public:
    // StepFirst: step, then wait (a poll that acts at once); WaitFirst: wait, then step.
    enum Order { StepFirst, WaitFirst };
    // Returns false to end the thread.
    using Step = std::function<bool()>;

    CPeriodicThread(Step step, int period_ms, Order order);
    // Stops the thread and waits for it.
    ~CPeriodicThread();
    CPeriodicThread(const CPeriodicThread&) = delete;
    CPeriodicThread& operator=(const CPeriodicThread&) = delete;

    // Starts the thread when it is not running; true when this call started it. Safe from any
    // thread, also while a thread that ended itself is still winding down.
    bool Start();
    // Asks the thread to end and waits for it without limit.
    void Stop();
    bool IsRunning() const;

private:
    static void Run(void* self);
    // False when stopped while waiting.
    bool Wait();

    const Step m_step;
    const int m_nPeriod_ms;
    const Order m_order;

    // Start and Stop never run at once.
    std::mutex m_controlMutex;
    mutable std::mutex m_stateMutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    bool m_bRunning = false;
    CMyThread m_thread;
};
