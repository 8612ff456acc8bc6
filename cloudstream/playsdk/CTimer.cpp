#include "CTimer.h"

#include "H264VideoRender.h"
#include "SdkTick.h"

#include <chrono>
#include <exception>

namespace {

// The render thread's own timer: set by that thread alone.
thread_local const CTimer* t_currentTimer = nullptr;

} // namespace

CTimer::~CTimer()
{
    Stop();
}

void CTimer::Start()
{
    if (IsCurrentThread())
        return;
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (!m_stop.load())
        m_thread.Start([this] { Run(); });
}

void CTimer::Stop()
{
    m_stop.store(true);
    if (IsCurrentThread())
        return;
    Wake();
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_thread.Join();
}

void CTimer::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_restLock);
        m_woken = true;
    }
    m_restEnded.notify_one();
}

void CTimer::WakeBy(uint64_t dueTick_ms)
{
    {
        std::lock_guard<std::mutex> lock(m_restLock);
        if (m_restUntil_ms != 0 && dueTick_ms >= m_restUntil_ms)
            return;
        m_woken = true;
    }
    m_restEnded.notify_one();
}

bool CTimer::started() const
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    return m_thread.started();
}

bool CTimer::IsCurrentThread() const
{
    return t_currentTimer == this;
}

bool CTimer::IsAnyRenderThread()
{
    return t_currentTimer != nullptr;
}

void CTimer::Rest(uint64_t rest_ms)
{
    std::unique_lock<std::mutex> lock(m_restLock);
    m_restUntil_ms = SdkGetTickMs() + rest_ms;
    m_restEnded.wait_for(lock, std::chrono::milliseconds(rest_ms), [this] { return m_woken || m_stop.load(); });
    m_restUntil_ms = 0;
    m_woken = false;
}

void CTimer::Run()
{
    t_currentTimer = this;
    while (!m_stop.load()) {
        int result = -1;
        try {
            result = m_owner.RenderStep();
        } catch (const std::exception&) {
            result = -1;
        }
        if (result < 0)
            Rest(m_owner.RestMs());
    }
}
