#include "CTimer.h"

#include "H264VideoRender.h"
#include "SdkTick.h"

#include <chrono>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The render thread's own timer: set by that thread alone.
thread_local const CTimer* t_currentTimer = nullptr;

} // namespace

CTimer::CTimer(H264VideoRender& owner)
    : m_owner(owner)
{
    if (pipe2(m_wakePipe, O_CLOEXEC) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
}

CTimer::~CTimer()
{
    Stop();
    for (int fd : m_wakePipe)
        if (fd >= 0)
            close(fd);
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
    WakeBy(0);
}

void CTimer::WakeBy(uint64_t dueTick_ms)
{
    bool write = false;
    {
        std::lock_guard<std::mutex> lock(m_restLock);
        if (m_restUntil_ms != 0 && dueTick_ms >= m_restUntil_ms)
            return;
        m_woken = true;
        write = m_restUntil_ms != 0 && !m_pipeSignalled && m_wakePipe[1] >= 0;
        m_pipeSignalled = m_pipeSignalled || write;
    }
    // Outside the lock: the woken thread may run on this core at once and takes the lock first.
    if (write) {
        const char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
    } else if (m_wakePipe[1] < 0) {
        m_restEnded.notify_one();
    }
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
    if (m_wakePipe[0] < 0) {
        m_restUntil_ms = SdkGetTickMs() + rest_ms;
        m_restEnded.wait_for(lock, std::chrono::milliseconds(rest_ms), [this] { return m_woken || m_stop.load(); });
    } else if (!m_woken && !m_stop.load()) {
        m_restUntil_ms = SdkGetTickMs() + rest_ms;
        lock.unlock();
        pollfd readable = {m_wakePipe[0], POLLIN, 0};
        poll(&readable, 1, static_cast<int>(rest_ms));
        lock.lock();
        // A wake that marked the pipe has written its byte, or is about to: read it, so that no
        // byte is left to cut the next rest short.
        if (m_pipeSignalled) {
            char byte = 0;
            (void)!::read(m_wakePipe[0], &byte, 1);
            m_pipeSignalled = false;
        }
    }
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
