#pragma once

#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

// Keeps the sound handed out in step with the pictures shown when they go at another speed than
// the sound, and brings it back in step when they return to normal speed. The listener (a sound
// card, or a caller feeding one) plays the sound in real time: what it holds is reckoned from
// what it was given and when. At normal speed the sound heard runs ahead of (or behind) the
// pictures by some lead, which is measured against the pictures' clock (ShownPictureClock). At
// another speed, and back at normal speed until the sound is in step again (the listener still
// holds sound given for the other speed), each buffer is placed where that lead puts it against
// the pictures when it will be heard: sound the pictures will have passed is skipped, to the
// millisecond within a buffer, and sound they will not have reached yet waits; so the lead heard
// is the one measured before the change. Once a buffer is handed out in step at normal speed,
// the sound runs on whole and the lead is measured anew. Used by a player's audio thread.
class SoundLead
{
public:
    enum class Step { HandOut, Skip, Wait };
    struct Decision
    {
        Step step = Step::HandOut;
        uint64_t trim_ms = 0; // HandOut: this much of the buffer's front is skipped
        uint64_t wait_ms = 0; // Wait: until the buffer is due, at the pictures' speed now
    };
    // The lead is the median of the measurements of the last second (at most this many): a
    // picture shown late, or a buffer handed out late, moves some of them. Fewer, at 48 kHz a
    // fifth of a second, a few late pictures of a busy machine could move it by a picture.
    static constexpr size_t kMeasurements = 64;
    static constexpr uint64_t kMeasuredSpan_ms = 1000;
    // At another speed the listener is given sound only while it holds less than this: what it
    // holds when the speed returns to normal was placed for the other speed, and must be played
    // out, then waited out or skipped, before the sound is in step again (four times as fast,
    // three times as long as it holds).
    static constexpr uint64_t kHeldAtOtherSpeed_ms = 100;

    // The speed the pictures go at now: at another one the sound is out of step until it is
    // placed again at normal speed, whether any was handed out meanwhile or not.
    void SeeSpeed(bool normalSpeed)
    {
        if (!normalSpeed)
            m_inStep = false;
    }
    // Whether a buffer must be looked at (At) before it is handed out.
    bool Gated(bool normalSpeed) const { return !normalSpeed || !m_inStep; }

    // At speedIndex, at tick: what becomes of a buffer of stream time time_ms lasting
    // duration_us, the pictures standing at pictures_ms (none shown since a reset). It will be
    // heard once the listener has played what it holds, when the pictures have gone on by as
    // much at their speed. Sound and pictures on clocks of their own (a jump of the stamps, a
    // reset) are not held together; nor is sound waiting for pictures that are not to come.
    Decision At(uint64_t time_ms, uint64_t duration_us, uint64_t tick, std::optional<uint64_t> pictures_ms,
                int speedIndex, bool picturesToCome) const
    {
        if (!pictures_ms)
            return Decision{};
        const uint64_t held_ms = Held_us(tick) / 1000;
        // Where the pictures will stand when the buffer is heard: four times as fast, the
        // listener's sound puts it seconds ahead of them, on their clock all the same.
        const uint64_t heardWith_ms = *pictures_ms + MediaAtSpeed(held_ms, speedIndex);
        if (Apart(time_ms, *pictures_ms) && Apart(time_ms, heardWith_ms))
            return Decision{};
        const int64_t due_ms = static_cast<int64_t>(heardWith_ms) + m_lead_ms;
        const int64_t start_ms = static_cast<int64_t>(time_ms);
        if (start_ms + static_cast<int64_t>(duration_us / 1000) <= due_ms)
            return Decision{Step::Skip, 0, 0};
        if (speedIndex != kSpeedIndexNormal && held_ms > kHeldAtOtherSpeed_ms && picturesToCome)
            return Decision{Step::Wait, 0, held_ms - kHeldAtOtherSpeed_ms};
        if (start_ms <= due_ms)
            return Decision{Step::HandOut, static_cast<uint64_t>(due_ms - start_ms), 0};
        if (!picturesToCome)
            return Decision{};
        // Until the listener has played what it holds the buffer's place stays where it is; then
        // the pictures move towards it.
        return Decision{Step::Wait, 0, held_ms + ScaleBySpeed(static_cast<uint64_t>(start_ms - due_ms), speedIndex)};
    }

    // A buffer of stream time time_ms lasting duration_us was handed out at tick, the pictures
    // standing at pictures_ms. At normal speed it is in step from now on, and the lead is
    // measured from it.
    void HandedOut(uint64_t time_ms, uint64_t duration_us, uint64_t tick, std::optional<uint64_t> pictures_ms,
                   bool normalSpeed)
    {
        m_heardEnd_us = std::max(m_heardEnd_us, tick * 1000) + duration_us;
        if (normalSpeed && !m_inStep)
            m_count = 0; // measured anew from the sound placed in step
        m_inStep = normalSpeed;
        if (!normalSpeed || !pictures_ms || Apart(time_ms, *pictures_ms))
            return;
        // What is heard now: the sound given less what the listener still holds.
        const int64_t heard_us = static_cast<int64_t>(time_ms * 1000 + duration_us - Held_us(tick));
        m_measured[m_count % kMeasurements] = Measurement{tick, heard_us / 1000 - static_cast<int64_t>(*pictures_ms)};
        ++m_count;
        std::array<int64_t, kMeasurements> recent{};
        size_t n = 0;
        for (size_t i = 0; i < std::min(m_count, kMeasurements); ++i)
            if (m_measured[i].tick + kMeasuredSpan_ms >= tick)
                recent[n++] = m_measured[i].lead_ms;
        std::nth_element(recent.begin(), recent.begin() + static_cast<long>(n / 2), recent.begin() + static_cast<long>(n));
        m_lead_ms = recent[n / 2];
    }

    int64_t lead_ms() const { return m_lead_ms; }

private:
    static bool Apart(uint64_t time_ms, uint64_t pictures_ms)
    {
        return time_ms >= pictures_ms + kTimeJumpMs || pictures_ms >= time_ms + kTimeJumpMs;
    }
    // How much of what the listener was given it has yet to play at tick.
    uint64_t Held_us(uint64_t tick) const { return m_heardEnd_us > tick * 1000 ? m_heardEnd_us - tick * 1000 : 0; }

    uint64_t m_heardEnd_us = 0; // when the listener will have played all it was given
    int64_t m_lead_ms = 0;
    struct Measurement
    {
        uint64_t tick = 0;
        int64_t lead_ms = 0;
    };
    std::array<Measurement, kMeasurements> m_measured{};
    size_t m_count = 0;
    bool m_inStep = true; // at normal speed, the sound handed out as the lead has it
};
