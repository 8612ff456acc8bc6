#include "CTimer.h"

#include "H264VideoRender.h"

#include <chrono>
#include <exception>

CTimer::~CTimer()
{
    Stop();
}

void CTimer::Start()
{
    m_thread.Start([this] { Run(); });
}

void CTimer::Stop()
{
    if (m_stop.exchange(true))
        return;
    Wake();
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

void CTimer::Rest(uint64_t rest_ms)
{
    std::unique_lock<std::mutex> lock(m_restLock);
    m_restEnded.wait_for(lock, std::chrono::milliseconds(rest_ms), [this] { return m_woken || m_stop.load(); });
    m_woken = false;
}

void CTimer::Run()
{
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
