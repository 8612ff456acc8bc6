#pragma once

#include "NyMediaFrame.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// Frames waiting between InputData and the port's decode thread. Bytes() counts them as they
// arrived, header included, so it matches what the caller put in.
class CFrameQueue
{
public:
    static constexpr size_t kHeader_bytes = 32;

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
