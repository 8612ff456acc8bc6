#pragma once

#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

// Where the pictures stand on the stream's clock at a given tick: the picture shown last, and the
// time that has passed since it was shown, at the pictures' speed, up to the step to the next
// picture (a picture late, or none to come, stops the clock there). Read between pictures it
// runs on smoothly, so the sound can be measured against it to the millisecond rather than to a
// picture. Threads: the thread showing a picture (Shown), the caller's of a reset (Clear), the
// audio thread (At).
class ShownPictureClock
{
public:
    void Shown(uint64_t time_ms, uint64_t tick)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shown && time_ms > m_time_ms && !IsTimeJump(m_time_ms, m_step_ms, time_ms))
            m_step_ms = std::min(time_ms - m_time_ms, PictureTimeLine::kLongestStep_ms);
        m_shown = true;
        m_time_ms = time_ms;
        m_tick = tick;
    }
    // A reset: no picture of the new position is shown yet.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shown = false;
    }
    // Where the pictures going at speedIndex stand at tick; none before a picture.
    std::optional<uint64_t> At(uint64_t tick, int speedIndex) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_shown)
            return std::nullopt;
        const uint64_t elapsed = tick > m_tick ? tick - m_tick : 0;
        return m_time_ms + std::min(MediaAtSpeed(elapsed, speedIndex), m_step_ms);
    }

private:
    mutable std::mutex m_lock;
    bool m_shown = false;
    uint64_t m_time_ms = 0;
    uint64_t m_tick = 0;
    uint64_t m_step_ms = PictureTimeLine::kDefaultStep_ms;
};
