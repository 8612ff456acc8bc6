#pragma once

#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <cstdint>

// Paces sound that has no pictures to keep step with (a stream of sound alone): a listener that
// takes every buffer at once (a caller without a sound card) would otherwise be handed the whole
// recording in a moment. Each buffer is due when its stamp comes on a clock that starts with the
// first one, at the speed in force, and is handed out up to kAhead_ms before then, so that a
// sound card never runs short. The clock starts again after a jump of the stamps, a reset (a
// seek), a change of speed, a pause, and when the listener has kept the sound back so long that
// it is more than kBehind_ms late. Used by a player's audio thread.
class SoundAloneClock
{
public:
    static constexpr uint64_t kAhead_ms = 200;
    static constexpr uint64_t kBehind_ms = 1000;

    // How long the buffer of stream time time_ms must wait at tick before it is handed out; 0 when
    // it may go now. resets: the player's resets when the buffer was taken.
    uint64_t Wait_ms(uint64_t time_ms, uint64_t tick, int speedIndex, uint64_t resets)
    {
        if (!m_started || resets != m_resets || speedIndex != m_speedIndex ||
            IsTimeJump(m_last_ms, m_length_ms, time_ms))
            Start(time_ms, tick, speedIndex, resets);
        uint64_t due = m_startTick + ScaleBySpeed(time_ms - m_start_ms, speedIndex);
        if (due + kBehind_ms < tick) {
            Start(time_ms, tick, speedIndex, resets);
            due = tick;
        }
        return due > tick + kAhead_ms ? due - tick - kAhead_ms : 0;
    }
    // The buffer of time_ms lasting length_ms was handed out.
    void HandedOut(uint64_t time_ms, uint64_t length_ms)
    {
        m_last_ms = time_ms;
        m_length_ms = length_ms;
    }
    // Paused: the clock starts again with the next buffer.
    void Stop() { m_started = false; }

private:
    void Start(uint64_t time_ms, uint64_t tick, int speedIndex, uint64_t resets)
    {
        m_started = true;
        m_startTick = tick;
        m_start_ms = time_ms;
        m_speedIndex = speedIndex;
        m_resets = resets;
        m_last_ms = time_ms;
        m_length_ms = 0;
    }

    bool m_started = false;
    uint64_t m_startTick = 0;
    uint64_t m_start_ms = 0;
    int m_speedIndex = kSpeedIndexNormal;
    uint64_t m_resets = 0;
    uint64_t m_last_ms = 0;
    uint64_t m_length_ms = 0;
};
