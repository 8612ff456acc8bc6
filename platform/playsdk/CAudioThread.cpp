#include "CAudioThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <future>

namespace {

std::mutex g_instanceMutex;
CAudioThread* g_instance = nullptr;
bool g_ended = false;

} // namespace

CAudioThread* CAudioThread::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance || g_ended || !QCoreApplication::instance())
        return g_instance;
    g_instance = new CAudioThread;
    qAddPostRoutine(&CAudioThread::ShutdownAtExit);
    return g_instance;
}

CAudioThread::CAudioThread()
{
    m_thread.setObjectName(QStringLiteral("NyPlaySDK audio"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

bool CAudioThread::Post(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return false;
    QMetaObject::invokeMethod(m_context, std::move(function), Qt::QueuedConnection);
    return true;
}

bool CAudioThread::Call(const std::function<void()>& function)
{
    if (QThread::currentThread() == &m_thread) {
        function();
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running)
        return false;
    RunAndWait(lock, function);
    return true;
}

void CAudioThread::RunAndWait(std::unique_lock<std::mutex>& lock, const std::function<void()>& function)
{
    // Posted like any other call, so it runs after the calls posted before it; the wait happens
    // without the lock so those may still be posted.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        m_context,
        [function, done] {
            function();
            done->set_value();
        },
        Qt::QueuedConnection);
    lock.unlock();
    finished.wait();
}

void CAudioThread::AddShutdownStep(std::function<void()> step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shutdownSteps.push_back(std::move(step));
}

void CAudioThread::ShutdownAtExit()
{
    CAudioThread* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_ended = true;
    }
    if (instance)
        instance->Shutdown();
}

void CAudioThread::Shutdown()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Refused from here on, so the shutdown steps run after every call posted so far and
    // nothing reopens a sink or a capture behind them.
    m_running = false;
    std::vector<std::function<void()>> steps;
    steps.swap(m_shutdownSteps);
    RunAndWait(lock, [&steps] {
        for (const auto& step : steps)
            step();
    });
    m_thread.quit();
    m_thread.wait();
}
