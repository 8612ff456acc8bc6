/*
 * Repeats a step on a worker thread, steered by two flags under the state mutex: Stop raises one
 * to end the loop, and the loop clears the other as it ends, which lets Start run it again.
 */
#include "CPeriodicThread.h"

#include <chrono>

CPeriodicThread::CPeriodicThread(Step step, int period_ms, Order order)
    : m_step(std::move(step))
    , m_nPeriod_ms(period_ms)
    , m_order(order)
{
    m_thread.SetThreadFunc(&CPeriodicThread::Run, this);
}

CPeriodicThread::~CPeriodicThread()
{
    Stop();
}

bool CPeriodicThread::Start()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_bRunning)
            return false;
        // Left set by an earlier Stop, the flag would end the new run at its first wait.
        m_bStop = false;
        m_bRunning = true;
    }
    // A thread that ended itself may still be returning from its function.
    m_thread.wait();
    m_thread.start(QThread::InheritPriority);
    return true;
}

void CPeriodicThread::Stop()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Set under the mutex, so Wait cannot miss it between its check and its sleep.
        m_bStop = true;
    }
    m_wake.notify_all();
    // The state lock is released by now, as Run needs it to clear m_bRunning.
    m_thread.wait();
}

bool CPeriodicThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_bRunning;
}

bool CPeriodicThread::Wait()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(m_nPeriod_ms), [this] { return m_bStop; });
}

void CPeriodicThread::Run(void* self)
{
    auto* const thread = static_cast<CPeriodicThread*>(self);
    bool going = true;
    while (going) {
        if (thread->m_order == WaitFirst && !thread->Wait())
            break;
        going = thread->m_step();
        // StepFirst sees a stop only here, so a step runs even when Stop came before it.
        if (going && thread->m_order == StepFirst)
            going = thread->Wait();
    }
    std::lock_guard<std::mutex> lock(thread->m_stateMutex);
    thread->m_bRunning = false;
}
