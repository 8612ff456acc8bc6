#pragma once

#include "StreamTimeLine.h"

#include <cstdint>

// Where the sound handed out ends on the stream's clock, so that a hole in the sound (a stream
// whose stamps skip less than a jump, as its pictures then wait too) is waited out rather than
// closed up, which put the sound ahead of the pictures by the hole for good. Holes shorter than
// kShortestHole_ms are the stamps' jitter. Used by a player's audio thread.
class SoundHoles
{
public:
    static constexpr uint64_t kShortestHole_ms = 200;

    // The tick until which a buffer of stream time time_ms waits: the sound before it played out
    // and the hole after it. 0 for no hole, a jump, the first sound, or the first after a reset
    // (resets: the player's count when it was taken).
    uint64_t WaitUntil(uint64_t time_ms, uint64_t resets) const
    {
        if (!m_started || resets != m_resets || IsTimeJump(m_last_ms, m_duration_ms, time_ms))
            return 0;
        const uint64_t end_ms = m_last_ms + m_duration_ms;
        if (time_ms < end_ms + kShortestHole_ms)
            return 0;
        return m_handedOutTick + m_duration_ms + (time_ms - end_ms);
    }
    // A buffer of stream time time_ms lasting duration_ms was handed out at tick.
    void HandedOut(uint64_t time_ms, uint64_t duration_ms, uint64_t resets, uint64_t tick)
    {
        m_started = true;
        m_last_ms = time_ms;
        m_duration_ms = duration_ms;
        m_resets = resets;
        m_handedOutTick = tick;
    }

private:
    bool m_started = false;
    uint64_t m_last_ms = 0;
    uint64_t m_duration_ms = 0;
    uint64_t m_resets = 0;
    uint64_t m_handedOutTick = 0;
};
