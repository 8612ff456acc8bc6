#pragma once

#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <cstdint>

// Keeps the sound handed out in step with the pictures shown when they go at another speed than
// the sound. The listener (a sound card, or a caller feeding one) plays the sound in real time:
// what it holds is reckoned from what it was given and when. At normal speed the sound heard
// runs ahead of (or behind) the picture shown by some lead, which is measured. At another speed
// the pictures go faster or slower than the sound: sound that would be heard after its pictures
// is skipped, sound that would be heard before them waits, so that the lead heard stays; back at
// normal speed the same holds until the sound is in step again (the listener still holds sound
// given for the other speed), and then the lead is measured anew. Used by a player's audio
// thread.
class SoundLead
{
public:
    enum class Step { HandOut, Skip, Wait };

    // Whether a buffer must be looked at (At) before it is handed out.
    bool Gated(bool normalSpeed) const { return !normalSpeed || !m_inStep; }
    // A buffer of stream time time_ms lasting duration_ms was handed out at tick; the picture of
    // shown_ms is shown (0: none since a reset). At normal speed, in step, the lead is measured
    // from it.
    void HandedOut(uint64_t time_ms, uint64_t duration_ms, uint64_t tick, uint64_t shown_ms, bool normalSpeed)
    {
        m_heardEnd_tick = (m_heardEnd_tick > tick ? m_heardEnd_tick : tick) + duration_ms;
        m_inStep = normalSpeed;
        if (!normalSpeed || shown_ms == 0 || Apart(time_ms, shown_ms))
            return;
        // What is heard now: the sound given less what the listener still holds.
        const int64_t heard_ms = static_cast<int64_t>(time_ms + duration_ms) - Held_ms(tick);
        m_lead_ms = heard_ms - static_cast<int64_t>(shown_ms);
    }
    // At speedIndex, at tick: what becomes of a buffer of stream time time_ms lasting
    // duration_ms. It would be heard once the listener has played what it holds, when the
    // pictures have gone on by as much at their speed. Sound and pictures on clocks of their own
    // (a jump of the stamps, a reset) are not held together.
    Step At(uint64_t time_ms, uint64_t duration_ms, uint64_t tick, uint64_t shown_ms, int speedIndex) const
    {
        if (shown_ms == 0 || Apart(time_ms, shown_ms))
            return Step::HandOut;
        const uint64_t held_ms = static_cast<uint64_t>(Held_ms(tick));
        const uint64_t picturesOn_ms = speedIndex > kSpeedIndexNormal ? held_ms << (speedIndex - kSpeedIndexNormal)
                                                                      : held_ms >> (kSpeedIndexNormal - speedIndex);
        const int64_t due_ms = static_cast<int64_t>(shown_ms + picturesOn_ms) + m_lead_ms;
        if (static_cast<int64_t>(time_ms + duration_ms) <= due_ms)
            return Step::Skip;
        if (static_cast<int64_t>(time_ms) > due_ms)
            return Step::Wait;
        return Step::HandOut;
    }

private:
    static bool Apart(uint64_t time_ms, uint64_t shown_ms)
    {
        return time_ms >= shown_ms + kTimeJumpMs || shown_ms >= time_ms + kTimeJumpMs;
    }
    // How much of what the listener was given it has yet to play at tick.
    int64_t Held_ms(uint64_t tick) const
    {
        return m_heardEnd_tick > tick ? static_cast<int64_t>(m_heardEnd_tick - tick) : 0;
    }

    uint64_t m_heardEnd_tick = 0; // when the listener will have played all it was given
    int64_t m_lead_ms = 0;
    bool m_inStep = true; // at normal speed, the sound handed out as the lead has it
};
