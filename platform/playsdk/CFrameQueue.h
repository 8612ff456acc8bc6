#pragma once

#include "NyMediaFrame.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// Frames waiting between InputData and the port's decode thread, bounded in payload bytes.
class CFrameQueue
{
public:
    size_t Bytes() const;
    void Push(NyMediaFrame&& frame);
    // Waits up to wait_ms for a frame; false on time-out or after Wake().
    bool Pop(NyMediaFrame& frame, int wait_ms);
    void Wake();
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<NyMediaFrame> m_frames;
    size_t m_bytes = 0;
    bool m_woken = false;
};
