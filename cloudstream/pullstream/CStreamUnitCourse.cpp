// A recording's course on its server, as the receive thread steers it: where the server is asked
// to play from (the caller's seek, a resume, a reopened connection, the reposition's asks), how
// far ahead it sends (pacing and flow control), and when its silence is a lost link.
#include "CStreamUnit.h"

#include "PullLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <librtmp/rtmp.h>

#include <algorithm>

namespace {

// The user control event that asks the peer to answer with its stamp.
constexpr short kPingRequest = 6;

} // namespace

void CStreamUnit::SendCallersSeek(RTMP* rtmp, int position_ms)
{
    const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of a seek");
    RestartPacing();
    NoteSeekAsked(rtmp);
    RTMP_SendSeek(rtmp, position_ms);
    // The server's silence before its answer counts from the ask.
    RestartSilence();
    // What comes next is the new position, earlier or not; what was held is left, and so is a
    // resume whose notification has not come yet. The caller counts it from the recording's
    // start; the frames come with the stream's time, which may start anywhere and goes on across
    // a wrap.
    m_reposition.Seek(m_nStart_ms + static_cast<uint64_t>(std::max(0, position_ms)));
    m_bAwaitingUnpause = false;
    DropKept();
    ForgetHeldFrames();
}

uint64_t CStreamUnit::StreamTime(uint32_t stamp_ms)
{
    const uint64_t time_ms = m_rtmpTime.Unwrap(stamp_ms);
    if (!m_bStartKnown) {
        m_nStart_ms = time_ms;
        m_bStartKnown = true;
    }
    m_nLatest_ms = m_rtmpTime.Latest_ms();
    return time_ms;
}

uint32_t CStreamUnit::ServerPosition(uint64_t time_ms) const
{
    const uint64_t start_ms = m_nStart_ms;
    return time_ms > start_ms ? static_cast<uint32_t>(std::min<uint64_t>(time_ms - start_ms, INT32_MAX)) : 0;
}

bool CStreamUnit::CallersSeekDue() const
{
    return m_nPendingSeek >= 0 && m_nRealtime != 1 && m_bStartKnown;
}

void CStreamUnit::AskServerIfDue()
{
    if (m_reposition.TakeAsk())
        AskServerFrom(m_reposition.AskFrom());
}

void CStreamUnit::PauseSource(bool pause)
{
    if (m_bP2pConnected) {
        Ali_peerConn_sendData(m_nP2pConnection, pause ? "playback:pause" : "playback:resume", 0);
        return;
    }
    // A server that has ended the recording would take a resume as a new play of it.
    if (m_bSourceEnded)
        return;
    const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of a pause");
    if (!m_pRtmp)
        return;
    if (pause) {
        const int channel = m_pRtmp->m_mediaChannel;
        m_pRtmp->m_pauseStamp = channel < m_pRtmp->m_channelsAllocatedIn && m_pRtmp->m_channelTimestamp
                                    ? m_pRtmp->m_channelTimestamp[channel]
                                    : 0;
    } else {
        // The server's stamp, which counts modulo 2^32, as the stream's time.
        m_nResumeFrom_ms = RtmpTimeUnwrap::NearestTime(static_cast<uint32_t>(m_pRtmp->m_pauseStamp),
                                                       RtmpTimeUnwrap::kWrap32_ms, m_nLatest_ms);
        m_bAwaitingUnpause = true;
        RestartPacing();
    }
    RTMP_SendPause(m_pRtmp, pause ? 1 : 0, m_pRtmp->m_pauseStamp);
}

void CStreamUnit::RestartPacing()
{
    if (!PlayerRecording())
        return;
    m_pacer.Restart();
    if (m_pRtmp && m_pRtmp->m_nBufferMS != 0) {
        m_pRtmp->m_nBufferMS = 0;
        RTMP_UpdateBufferMS(m_pRtmp);
    }
}

void CStreamUnit::PaceSource()
{
    if (m_bSourceEnded || m_bP2pConnected)
        return;
    const uint64_t now = SdkGetTickMs();
    uint64_t lead_ms = kPaceLead_ms; // frames are being skipped: as fast as they come
    if (!m_reposition.Active()) {
        const int queued = QueuedFrames();
        if (queued >= kPaceFrames) {
            lead_ms = 0;
            // The server holds back because the player has enough: its silence is no loss.
            RestartSilence();
        } else {
            lead_ms = std::min(kPaceLead_ms, static_cast<uint64_t>(kPaceFrames - queued) * m_reposition.FrameStep());
        }
    }
    uint32_t length_ms = 0;
    if (!m_pacer.Steer(now, lead_ms, &length_ms))
        return;
    const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of the buffer length");
    if (!m_pRtmp)
        return;
    m_pRtmp->m_nBufferMS = static_cast<int>(length_ms);
    RTMP_UpdateBufferMS(m_pRtmp);
    SdkLog(1, kPullLogTag, "port=%d, buffer length %u ms", m_nPort, length_ms);
}

void CStreamUnit::AskServerFrom(uint64_t position_ms)
{
    SdkLog(2, kPullLogTag, "port=%d, ask the server from %llu ms", m_nPort,
           static_cast<unsigned long long>(position_ms));
    const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of a seek");
    if (!m_pRtmp)
        return;
    RestartPacing();
    NoteSeekAsked(m_pRtmp);
    RTMP_SendSeek(m_pRtmp, static_cast<int>(ServerPosition(position_ms)));
}

void CStreamUnit::NoteSeekAsked(RTMP* rtmp)
{
    // Seeks that follow one another before the server answers are waited for together.
    if (!(rtmp->m_read.flags & RTMP_READ_SEEKING))
        m_nSeekAsked_ms = SdkGetTickMs();
}

bool CStreamUnit::SeekUnanswered(RTMP* rtmp) const
{
    const uint64_t waited_ms = SdkGetTickMs() - m_nSeekAsked_ms;
    if (!(rtmp->m_read.flags & RTMP_READ_SEEKING) || waited_ms <= static_cast<uint64_t>(kRtmpSeekAnswerBound.count()))
        return false;
    SdkLog(3, kPullLogTag, "port=%d, a seek unanswered for %llu ms", m_nPort, static_cast<unsigned long long>(waited_ms));
    return true;
}

void CStreamUnit::FlowControl(const char* logText)
{
    if (!m_bSourcePaused && !m_bSourceEnded && QueuedFrames() >= kPauseAtFrames) {
        PauseSource(true);
        m_bSourcePaused = true;
        SdkLog(1, kPullLogTag, logText, m_nPort);
    }
}

void CStreamUnit::ResumeSourceIfDrained(const char* logText)
{
    if (m_bSourcePaused && !m_bSourceEnded && QueuedFrames() <= kResumeAtFrames) {
        PauseSource(false);
        m_bSourcePaused = false;
        RestartSilence(); // the server's silence while paused was no loss
        SdkLog(2, kPullLogTag, logText, m_nPort);
    }
}

int CStreamUnit::QueuedFrames() const
{
    return Corv_Play_GetRemainFrameCount(m_nPlayerHandle) + m_nHeldVideoFrames;
}

bool CStreamUnit::SilentServerMayBeAlive(RTMP* rtmp)
{
    const uint64_t now = SdkGetTickMs();
    if (m_pacer.SilentPastTheWrap(now)) {
        SdkLog(3, kPullLogTag, "port=%d, silent past the wrap of the stamps: the server is stuck", m_nPort);
        return false;
    }
    // Any message since the last ping (its answer too) restarted the silence.
    if (m_nPingSent_ms <= m_nLastRecvTime_ms) {
        SdkLog(2, kPullLogTag, "port=%d, silent for %llu ms, ping", m_nPort,
               static_cast<unsigned long long>(now - m_nLastRecvTime_ms));
        const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of a ping");
        m_nPingSent_ms = now;
        return RTMP_SendCtrl(rtmp, kPingRequest, static_cast<unsigned>(now), 0) != 0;
    }
    return now - m_nPingSent_ms < kPingAnswer_ms;
}

void CStreamUnit::RestartSilence(bool media)
{
    const uint64_t now = SdkGetTickMs();
    m_nLastRecvTime_ms = now;
    if (media)
        m_nLastMediaTime_ms = now;
}

bool CStreamUnit::RecordingMovedOnSinceLastReopen()
{
    const uint64_t from_ms = m_reposition.ResumePoint();
    if (from_ms != m_nLastReopenFrom_ms) {
        m_nLastReopenFrom_ms = from_ms;
        m_nReopensWithoutProgress = 0;
    }
    return ++m_nReopensWithoutProgress <= kRecordingReopenAttempts;
}

bool CStreamUnit::ReopenRecording()
{
    for (int attempt = 0; attempt < kRecordingReopenAttempts && !m_bStop; ++attempt) {
        if (attempt > 0)
            SleepUnlessStopped(kRetrySleep_ms);
        if (m_bStop)
            break;
        CloseRtmp();
        const uint64_t from_ms = m_reposition.ReopenFrom();
        SdkLog(3, kPullLogTag, "port=%d, reopen the recording at %llu ms", m_nPort,
               static_cast<unsigned long long>(from_ms));
        if (OpenRtmp(ServerPosition(from_ms)) < 0)
            continue;
        m_reposition.Resume(from_ms);
        // A new connection plays at once: what was paused or resumed on the old one is gone.
        m_bSourcePaused = false;
        m_bAwaitingUnpause = false;
        return true;
    }
    return false;
}
