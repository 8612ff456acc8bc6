#include "RecordingReposition.h"

#include <algorithm>

void RecordingReposition::Seek(uint64_t target_ms)
{
    m_mode = Mode::Seeking;
    m_bAwaitingRestart = true;
    m_bSeekRestarted = false;
    m_bHolding = false;
    m_nTarget_ms = target_ms;
    m_nAskFrom_ms = target_ms;
    // What was handed on belongs to the position left.
    m_bAnyVideo = false;
    m_nStepBack_ms = std::max(kFirstStepBack_ms, 2 * m_nKeyInterval_ms);
}

void RecordingReposition::Resume(uint64_t from_ms)
{
    m_bAwaitingRestart = false;
    m_bFirstVideo = true;
    m_nAskFrom_ms = from_ms;
    // A seek goes on to its target wherever the server restarts.
    if (m_mode == Mode::Seeking) {
        m_bHolding = false;
        return;
    }
    // Nothing handed on yet: whatever comes is new.
    if (!m_bAnyVideo)
        return;
    m_mode = Mode::Resuming;
    m_nStepBack_ms = std::max(kFirstStepBack_ms, 2 * m_nKeyInterval_ms);
}

bool RecordingReposition::Restarted()
{
    if (!m_bAwaitingRestart)
        return false;
    m_bAwaitingRestart = false;
    m_bFirstVideo = true;
    m_bHolding = false;
    if (m_mode != Mode::Seeking || m_bSeekRestarted)
        return false;
    m_bSeekRestarted = true;
    return true;
}

bool RecordingReposition::Ended()
{
    const bool flush = m_mode == Mode::Seeking && m_bHolding;
    m_mode = Mode::Idle;
    m_bHolding = false;
    return flush;
}

uint64_t RecordingReposition::ResumePoint() const
{
    if (m_mode == Mode::Seeking)
        return m_nAskFrom_ms;
    return m_bAnyVideo ? m_nLastVideo_ms : 0;
}

uint64_t RecordingReposition::ReopenFrom() const
{
    if (m_mode == Mode::Seeking)
        return m_nAskFrom_ms;
    if (!m_bAnyVideo || m_nLastKeyPassed_ms == 0)
        return 0;
    // Half a group back: a key-frame index's times may lie a little off the stamps (ffmpeg's
    // start from 0 where the first stamp is later).
    const uint64_t back_ms = std::max<uint64_t>(1, m_nKeyInterval_ms / 2);
    return m_nLastKeyPassed_ms > back_ms ? m_nLastKeyPassed_ms - back_ms : 0;
}

RecordingReposition::Step RecordingReposition::AskEarlier()
{
    m_nAskFrom_ms = m_nAskFrom_ms > m_nStepBack_ms ? m_nAskFrom_ms - m_nStepBack_ms : 0;
    m_nStepBack_ms *= 2;
    m_bAwaitingRestart = true;
    m_bHolding = false;
    m_bAskDue = true;
    return Step::AskAgain;
}

bool RecordingReposition::TakeAsk()
{
    const bool due = m_bAskDue;
    m_bAskDue = false;
    return due;
}

void RecordingReposition::PassedVideo(uint64_t decode_ms, bool key)
{
    if (m_bAnyVideo && decode_ms > m_nLastVideo_ms)
        m_nFrameStep_ms = decode_ms - m_nLastVideo_ms;
    if (key || !m_bAnyVideo)
        m_nLastKeyPassed_ms = key ? decode_ms : 0;
    m_bAnyVideo = true;
    m_nLastVideo_ms = decode_ms;
}

bool RecordingReposition::Jumped(uint64_t decode_ms) const
{
    return decode_ms > m_nLastVideo_ms + m_nFrameStep_ms + m_nFrameStep_ms / 2;
}

RecordingReposition::Step RecordingReposition::OnVideo(uint64_t decode_ms, bool key)
{
    if (key) {
        if (m_bAnyKey && decode_ms > m_nLastKey_ms)
            m_nKeyInterval_ms = decode_ms - m_nLastKey_ms;
        m_bAnyKey = true;
        m_nLastKey_ms = decode_ms;
    }
    if (m_bAwaitingRestart)
        return Step::Skip;
    switch (m_mode) {
    case Mode::Idle:
        PassedVideo(decode_ms, key);
        return Step::Pass;
    case Mode::Resuming:
        if (m_bFirstVideo) {
            m_bFirstVideo = false;
            // Started past the frames still to come: some would be missing.
            if (Jumped(decode_ms) && m_nAskFrom_ms > 0)
                return AskEarlier();
        }
        if (decode_ms <= m_nLastVideo_ms)
            return Step::Skip;
        m_mode = Mode::Idle;
        PassedVideo(decode_ms, key);
        return Step::Pass;
    case Mode::Seeking:
        break;
    }
    m_bFirstVideo = false;
    // Kept from the last key picture at or before the target, up to the first frame decoded past
    // it. A position is a decode time stamp, as the server's seek and key-frame index take it: a
    // key picture of B-frames is shown a little after its stamp, and is still the one the target
    // names.
    if (key && decode_ms <= m_nTarget_ms) {
        PassedVideo(decode_ms, key);
        m_bHolding = true;
        return Step::HoldAnew;
    }
    if (m_bHolding) {
        PassedVideo(decode_ms, key);
        if (decode_ms <= m_nTarget_ms)
            return Step::Hold;
        m_mode = Mode::Idle;
        m_bHolding = false;
        return Step::Flush;
    }
    // Nothing can be shown before a key picture.
    if (!key)
        return Step::Skip;
    // A key picture past the target, none kept before it. Asked from the start: the recording's
    // first key picture lies past the target.
    if (m_nAskFrom_ms == 0) {
        m_mode = Mode::Idle;
        PassedVideo(decode_ms, key);
        return Step::Pass;
    }
    return AskEarlier();
}

RecordingReposition::Step RecordingReposition::OnAudio(uint64_t time_ms)
{
    if (m_bAwaitingRestart)
        return Step::Skip;
    switch (m_mode) {
    case Mode::Seeking:
        if (!m_bHolding)
            return Step::Skip;
        m_nLastAudio_ms = time_ms;
        return Step::Hold;
    case Mode::Resuming:
        if (time_ms <= m_nLastAudio_ms)
            return Step::Skip;
        // Before the restart's first picture is judged: sound past the frames still to come
        // belongs to a start that is asked for again.
        if (m_bFirstVideo && Jumped(time_ms))
            return Step::Skip;
        break;
    case Mode::Idle:
        break;
    }
    m_nLastAudio_ms = time_ms;
    return Step::Pass;
}
