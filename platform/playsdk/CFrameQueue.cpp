/*
 * Hands frames from one thread to another in the order pushed, with a running byte count under the
 * same mutex.
 */
#include "CFrameQueue.h"

#include "NyStreamFormat.h"

#include <chrono>

static_assert(CFrameQueue::kHeader_bytes == sizeof(NyFrameHeader), "frames are counted with their header");

size_t CFrameQueue::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

void CFrameQueue::Push(NyMediaFrame&& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes += kHeader_bytes + frame.payload.size();
        m_frames.push_back(std::move(frame));
    }
    m_ready.notify_one();
}

bool CFrameQueue::Pop(NyMediaFrame& frame, int wait_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return !m_frames.empty() || m_woken; });
    // A Wake that came before the wait is still seen here, because the flag stays set until a Pop
    // clears it. A waiting frame is returned even then.
    m_woken = false;
    if (m_frames.empty())
        return false;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    // The payload has already moved into frame, so its size is taken from there to subtract what
    // Push added.
    m_bytes -= kHeader_bytes + frame.payload.size();
    return true;
}

void CFrameQueue::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_ready.notify_all();
}

void CFrameQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_bytes = 0;
}
