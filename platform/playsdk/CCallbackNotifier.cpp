/*
 * Queues functions from any thread and runs them one at a time, in the order posted, on a single
 * thread.
 */
#include "CCallbackNotifier.h"

CCallbackNotifier& CCallbackNotifier::Instance()
{
    // Never destroyed: its thread waits for notices as long as the process lives.
    static CCallbackNotifier* notifier = new CCallbackNotifier;
    return *notifier;
}

// m_thread is declared last, so the mutex, condition and queue exist before Run uses them.
CCallbackNotifier::CCallbackNotifier()
    : m_thread(&CCallbackNotifier::Run, this)
{
}

void CCallbackNotifier::Post(std::function<void()> notice)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(std::move(notice));
    }
    m_ready.notify_one();
}

void CCallbackNotifier::Run()
{
    for (;;) {
        std::function<void()> notice;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_notices.empty(); });
            notice = std::move(m_notices.front());
            m_notices.pop_front();
        }
        // Runs without the lock, so a notice may itself call Post.
        notice();
    }
}
