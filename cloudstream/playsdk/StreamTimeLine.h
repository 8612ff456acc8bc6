#pragma once

#include <algorithm>
#include <cstdint>

// Time stamps that jump: back (a new encode after an HLS discontinuity, a publisher that started
// again, a wrapped clock), or forward past a hole of kTimeJumpMs or more beyond where the last
// frame ends. Pictures, their pacing, a recording's pictures and its sound all take a jump for a
// new time line that goes on from where they were; a shorter hole is the stream's own pause and
// is kept. One rule for all of them, measured from the end of the last frame, so that a stream
// whose pictures and sound skip the same hole is taken the same way on both.
constexpr uint64_t kTimeJumpMs = 5000;

// previous_ms: the last frame's time stamp; length_ms: how long it lasts (a picture's step, a
// sound buffer's duration).
inline bool IsTimeJump(uint64_t previous_ms, uint64_t length_ms, uint64_t next_ms)
{
    return next_ms < previous_ms || next_ms >= previous_ms + length_ms + kTimeJumpMs;
}

// The time stamps of a picture stream in order: the last one, and the step between pictures
// learnt from the last gap that was not a jump (a picture lasts until the next).
class PictureTimeLine
{
public:
    // A step is at most this long: a pause in the pictures is not their pace.
    static constexpr uint64_t kLongestStep_ms = 1000;
    static constexpr uint64_t kDefaultStep_ms = 40;

    bool started() const { return m_started; }
    uint64_t last_ms() const { return m_last_ms; }
    uint64_t step_ms() const { return m_step_ms; }
    // True when next_ms jumps from the last time stamp.
    bool Jumps(uint64_t next_ms) const { return m_started && IsTimeJump(m_last_ms, m_step_ms, next_ms); }
    // The next time stamp; true when it jumped.
    bool Advance(uint64_t next_ms)
    {
        const bool jumped = Jumps(next_ms);
        if (m_started && !jumped && next_ms > m_last_ms)
            m_step_ms = std::min(next_ms - m_last_ms, kLongestStep_ms);
        m_started = true;
        m_last_ms = next_ms;
        return jumped;
    }

private:
    bool m_started = false;
    uint64_t m_last_ms = 0;
    uint64_t m_step_ms = kDefaultStep_ms;
};

// The callers' interface carries times as int: a time from 2^31 ms on (a stream live for 24.8
// days) is given modulo 2^31, as FFmpeg's FLV writer counts it, never as a negative time.
inline int CallbackTime_ms(uint64_t time_ms)
{
    return static_cast<int>(time_ms & 0x7FFFFFFFu);
}
