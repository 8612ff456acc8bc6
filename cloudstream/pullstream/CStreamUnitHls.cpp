// The HLS side of a stream unit: its thread feeds the blocks of a playlist to the player or to
// the caller's stream callback.
#include "CStreamUnit.h"

#include "CHlsClient.h"
#include "CStreamMdl.h"
#include "PullLogTag.h"
#include "SdkLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool CStreamUnit::StartHls(int port, const char* url, int startPosition_ms, unsigned long window)
{
    m_nPort = port;
    m_strUrl = url ? url : "";
    m_window = window;
    m_bHls = true;
    m_nRealtime = 0;
    if (startPosition_ms >= 0)
        m_nPendingSeek = startPosition_ms;
    m_pHlsClient = std::make_unique<CHlsClient>([this](Corv_Play_Frame* frame) { return OnHLSFrame(frame); });
    m_pHlsClient->SetStopFlag(&m_bStop);
    if (!m_pRegistry->GetStreamCallBack(nullptr, nullptr)) {
        m_nPlayerHandle = Corv_Play_OpenStream(0, window);
        m_pRegistry->AddPlayerHandle(m_nPlayerHandle, m_nPort, m_pCallbacks);
    }
    if (!StartWorkerThread(&CStreamUnit::HlsThreadFunc))
        SdkLog(4, kPullLogTag, "port=%d, the HLS thread could not be started", m_nPort);
    return true;
}

int CStreamUnit::OnHLSFrame(Corv_Play_Frame* frame)
{
    if (m_bStop || SeekWaiting())
        return -2;
    if (!frame->isVideo && (frame->data == nullptr || frame->size <= 0))
        return 0;
    if (m_bUserPaused)
        return -1;
    if (frame->isVideo)
        m_bVideoHandedOn = true;
    if (CallbackMode()) {
        Corv_Stream_StreamCallBack callback = nullptr;
        void* user = nullptr;
        if (!m_pRegistry->GetStreamCallBack(&callback, &user))
            return -1;
        Corv_Stream_FrameInfo info = {};
        info.isAudio = frame->isVideo ? 0 : 1;
        info.codec = frame->isVideo ? frame->encType : 0;
        info.keyFrame = frame->keyFrame;
        info.data = frame->data;
        info.len = frame->size;
        info.timestamp = static_cast<uint32_t>(frame->timeStamp);
        if (!frame->isVideo) {
            info.bitsPerSample = frame->bitsPerSample;
            info.samplesPerSec = frame->samplesPerSec;
            info.channels = frame->channels;
        }
        bool taken = false;
        if (!m_pCallbacks->Pass([&] { taken = callback(m_nPort, &info, user); }))
            return -2; // stopped
        return taken ? 0 : -1;
    }
    return InputToPlayer(*frame) ? 0 : -1;
}

bool CStreamUnit::PlayHlsSegment(CHlsClient& client)
{
    const int segment = client.CurrentSegment();
    if (client.PlaySegment(segment) != CHlsClient::kSegmentSkipped) {
        m_nHlsSegmentsSkippedInARow = 0;
        m_bHlsSegmentPlayed = true;
        return true;
    }
    m_bHlsSegmentSkipped = true;
    // The caller learns of the pictures lost; several blocks in a row lost, of a recording that
    // cannot go on.
    char text[256] = {};
    const int len = snprintf(text, sizeof(text), "hls segment %d skipped: %s", segment, client.SegmentFailure().c_str());
    SdkLog(4, kPullLogTag, "port=%d, %s", m_nPort, text);
    RaiseEvent(CORV_EVENT_DECODE_ERRORS, text, std::min<int>(len, sizeof(text) - 1));
    if (++m_nHlsSegmentsSkippedInARow < kHlsSegmentsLostInARow)
        return true;
    SdkLog(4, kPullLogTag, "port=%d, %d hls segments in a row could not be read: the recording is lost", m_nPort,
           m_nHlsSegmentsSkippedInARow);
    // What came is shown whole, as at the recording's end.
    EndPlayerStream();
    RaiseEvent(CORV_EVENT_STREAM_LOST);
    return false;
}

void CStreamUnit::HlsThreadFunc()
{
    CHlsClient& client = *m_pHlsClient;
    if (client.Open(m_strUrl) != 0) {
        // A recording that cannot be opened is told as such, not as one played to its end.
        if (!m_bStop) {
            const std::string text = "hls open failed: " + client.OpenFailure();
            SdkLog(4, kPullLogTag, "port=%d, %s", m_nPort, text.c_str());
            RaiseEvent(CORV_EVENT_RTMP_OPEN_FAILED, text.c_str(), static_cast<int>(text.size()));
        }
        return;
    }
    bool first = true;
    bool ended = false;     // the player was told that the recording ends
    bool completed = false; // and the caller that it played to its end
    while (!m_bStop) {
        // The seek and its position in one step: one made from here on (event 4's callback, a
        // page scrubbing) stays pending for the next pass.
        const int seekTarget_ms = m_nPendingSeek.exchange(-1);
        if (seekTarget_ms >= 0) {
            Corv_Play_Reset(m_nPlayerHandle);
            ForgetHeldFrames();
            client.Seek(seekTarget_ms);
            first = true;
            ended = false;
            completed = false;
            m_nHlsSegmentsSkippedInARow = 0;
            m_bHlsSegmentPlayed = false;
            m_bHlsSegmentSkipped = false;
            RaiseEvent(CORV_EVENT_SEEK_DONE);
            continue;
        }
        if (completed) {
            // Played to its end, the recording stays for a seek back, as over RTMP.
            Sleep(kHlsIdleSleep_ms);
            continue;
        }
        if (m_bUserPaused) {
            Sleep(kHlsIdleSleep_ms);
            continue;
        }
        if (CallbackMode()) {
            if (!first)
                client.NextSegment();
        } else {
            const int remain = Corv_Play_GetRemainFrameCount(m_nPlayerHandle);
            if (remain < kHlsRefillBelowFrames) {
                if (!first && !client.PastLastSegment()) {
                    client.NextSegment();
                    SdkLog(3, kPullLogTag, "hls remain buffer count = [%d], need play next block", remain);
                }
            } else if (!first) {
                Sleep(kHlsIdleSleep_ms);
                continue;
            }
        }
        SdkLog(3, kPullLogTag, "port=%d, hls play", m_nPort);
        if (client.PastLastSegment()) {
            if (!ended) {
                EndPlayerStream();
                ended = true;
            }
            if (CallbackMode() || Corv_Play_GetRemainFrameCount(m_nPlayerHandle) <= 0) {
                // A seek made since this pass began emptied the player for its position, which
                // plays on: the seek is stored before that reset, so it is seen here.
                if (SeekWaiting())
                    continue;
                SdkLog(3, kPullLogTag, "hls play over");
                if (client.VideoRead()) {
                    m_bVideoCame = true; // video none of which became a frame is told too
                } else if (m_bHlsSegmentSkipped && !m_bHlsSegmentPlayed) {
                    // Every segment skipped is a recording that could not be played, not one
                    // that had no pictures.
                    m_bVideoCame = true;
                    m_strVideoDropWhy = "every hls segment of it was skipped";
                }
                RaiseEndOfStream();
                completed = true;
                continue;
            }
            Sleep(kHlsIdleSleep_ms);
        } else if (client.TakeSeekInBlock()) {
            SdkLog(2, kPullLogTag, "seek play in current block");
            m_bHlsSegmentPlayed = true;
            client.PlayFrames();
        } else {
            client.CloseBlock();
            if (!PlayHlsSegment(client))
                return;
        }
        first = false;
    }
}
