#include "CTimer.h"

#include "H264VideoRender.h"

#include <chrono>
#include <exception>
#include <thread>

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
    m_thread.Join();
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
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
}
