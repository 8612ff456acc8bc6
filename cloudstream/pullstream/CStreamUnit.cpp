/*
 * Runs the stream of one port: it opens the player and the receiving thread, joins a P2P link
 * where a session is given, and carries the caller's operations to the player, the RTMP connection
 * or that link. Which of them serves a call depends on the state: HLS or not, live (m_nRealtime 1)
 * or recording, P2P connected or not, and whether a stream callback replaces the player. Stop
 * closes the callback door and ends waits without waiting itself; Close then takes everything down
 * in an order that keeps the player alive until its users are gone.
 */
#include "CStreamUnit.h"

#include "CAacDecoder.h"
#include "CHlsClient.h"
#include "CStreamMdl.h"
#include "CTalkPacketizer.h"
#include "PullLogTag.h"
#include "RtmpStatusCommand.h"
#include "ScopedSigpipeBlock.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <cstring>

CStreamUnit::CStreamUnit(CStreamMdl* registry)
    : m_pRegistry(registry), m_frameBuffer(kFrameBufferBytes)
{
}

CStreamUnit::~CStreamUnit()
{
    // The thread's body runs on this object's members, so it must have ended before they are
    // destroyed.
    m_recvThread.Join();
}

void CStreamUnit::SetKeys(const uint8_t* iv, const uint8_t* key)
{
    memcpy(m_iv, iv, sizeof(m_iv));
    memcpy(m_key, key, sizeof(m_key));
    m_bEncrypted = true;
}

int CStreamUnit::Start(const char* deviceId, int port, const char* url, int realtime, unsigned long window)
{
    // Nothing to pull: neither a relay URL nor a P2P link.
    if ((!url || !*url) && m_nP2pConnection == 0)
        return -1;
    m_nPort = port;
    m_strUrl = url ? url : "";
    m_nRealtime = realtime;
    m_window = window;
    m_strDeviceId = deviceId ? deviceId : "";
    // With a stream callback stored no player is opened. Otherwise the handle is registered before
    // the receiving thread starts, so the player's callbacks already find their port and door.
    if (!m_pRegistry->GetStreamCallBack(nullptr, nullptr)) {
        m_nPlayerHandle = Corv_Play_OpenStream(realtime, window);
        m_pRegistry->AddPlayerHandle(m_nPlayerHandle, m_nPort, m_pCallbacks);
    }
    if (!m_recvThread.started() && !StartWorkerThread(&CStreamUnit::RecvThreadFunc)) {
        if (m_nPlayerHandle > 0) {
            Corv_Play_CloseStream(m_nPlayerHandle);
            m_pRegistry->ForgetPlayerHandle(m_nPlayerHandle);
        }
        // Zeroed so that nothing later uses the handle of the player just closed.
        m_nPlayerHandle = 0;
        return -1;
    }
    return 0;
}

bool CStreamUnit::StartWorkerThread(void (CStreamUnit::*body)())
{
    return m_recvThread.Start([this, body] {
        // Stored by the new thread itself before the body runs, so the body can rely on it.
        m_workerThread = std::this_thread::get_id();
        (this->*body)();
    });
}

int CStreamUnit::StartP2p(const char* deviceId, int port, const CorvP2PServerRecord* server, const char* url,
                          int realtime, unsigned long window)
{
    m_strDeviceId = deviceId ? deviceId : "";
    m_nPort = port;
    // Without a session no link is made and the handle stays 0, so Start then needs a URL.
    if (server && server->session[0] != '\0') {
        PeerConnServer block;
        memset(&block, 0, sizeof(block));
        // Copies stop one byte short of the zeroed field, so the text stays terminated even when
        // it fills the record.
        memcpy(block.host, server->host, sizeof(block.host) - 1);
        block.port = server->port;
        memcpy(block.key, server->key, sizeof(block.key) - 1);
        char session[sizeof(server->session)] = {};
        memcpy(session, server->session, sizeof(session) - 1);
        m_nP2pConnection = Ali_peerConn_connect(&block, session, port);
        m_nP2pConnectTime_ms = SdkGetTickMs();
        SdkLog(2, kPullLogTag, "peerConn_connect, handle=%d, time=%llu", m_nP2pConnection.load(),
               static_cast<unsigned long long>(m_nP2pConnectTime_ms.load()));
    }
    return Start(m_strDeviceId.c_str(), port, url, realtime, window);
}

void CStreamUnit::Stop()
{
    m_pCallbacks->Close();
    SdkLog(2, kPullLogTag, "port=%d, close", m_nPort);
    // Set before the waits are ended, so a thread woken by EndWaits finds the stop already asked
    // for.
    m_bStop = true;
    // Ends the receive thread's wait for data, and any wait to send; the receive thread resumes
    // a paused recording on its way out (if the server takes it at once), so that only one
    // thread at a time drives the connection.
    std::lock_guard<std::mutex> guard(m_socketLock);
    if (m_pSocket)
        m_pSocket->EndWaits();
}

int CStreamUnit::Close()
{
    // Closing a connection may still write to a socket whose other end is gone; an unblocked
    // SIGPIPE would by default end the process.
    const ScopedSigpipeBlock noSigpipe;
    Stop();
    m_pCallbacks->AwaitRunning();
    if (m_recvThread.started())
        m_recvThread.Join();
    // Taking the handle out in one step keeps a repeated Close from closing the link twice.
    const int connection = m_nP2pConnection.exchange(0);
    if (connection > 0)
        Ali_peerConn_close(connection);
    {
        // The picture a caller holds stays until the hold ends; a caller that closes the stream
        // while it holds the picture itself lets go of it.
        std::unique_lock<std::mutex> hold(m_bufferHoldLock);
        m_bufferReleased.wait(hold, [this] { return !m_bBufferHeld || m_bufferHolder == std::this_thread::get_id(); });
        // Still held after the wait means this very thread is the holder.
        if (m_bBufferHeld)
            Corv_Play_ReleaseBuffer(m_nPlayerHandle);
        m_bBufferHeld = false;
    }
    if (!CallbackMode()) {
        Corv_Play_CloseStream(m_nPlayerHandle);
        // Forgotten only after the player has closed, so a callback made while it closes still
        // meets the closed door.
        m_pRegistry->ForgetPlayerHandle(m_nPlayerHandle);
    }
    CloseRtmp();
    return 0;
}

void CStreamUnit::RaiseEvent(int code, const char* text, int len)
{
    m_pCallbacks->Pass([&] { m_pRegistry->RaiseEvent(m_nPort, code, text, len); });
}

// True only when the seek was sent over the P2P link; false for HLS, live and relay does not mean
// that it failed.
bool CStreamUnit::Seek(int position_ms)
{
    m_bCompletePending = false;
    m_bSourceEnded = false; // the server plays on from the new position
    m_bPlayerShowedNoPicture = false; // the player tells of the new position anew
    m_nLastSeek = position_ms;
    const bool relay = !m_bHls && m_nRealtime != 1 && !m_bP2pConnected;
    {
        // The pending position and the player's reset change under one lock, so no data can be fed
        // between the two.
        std::lock_guard<std::mutex> feed(m_feedLock); // see InputToPlayer
        // The worker thread carries the seek out: an HLS unit's, or a recording's receiving
        // thread, also while a lost connection is being opened again.
        if (m_bHls || relay)
            m_nPendingSeek = position_ms;
        ResetPlayerForSeek();
    }
    if (m_bHls || m_nRealtime == 1)
        return false;
    if (!CallbackMode())
        Corv_Play_Pause(m_nPlayerHandle, 0);
    if (relay)
        return false;
    // A recording carried by the P2P link seeks there, also after the relay was closed.
    char text[64] = {};
    snprintf(text, sizeof(text), "playback:seek:%d", position_ms);
    Ali_peerConn_sendData(m_nP2pConnection, text, 0);
    return true;
}

int CStreamUnit::Position() const
{
    // While a reset is owed the player's clock still belongs to the old position, so the last seek
    // target is reported instead, as it is for a clock at 0.
    const int current = m_bSeekResetOwed ? 0 : Corv_Play_GetCurTime(m_nPlayerHandle);
    if (current == 0)
        return m_nLastSeek.load();
    if (m_bHls || m_nRealtime == 1 || !m_bStartKnown)
        return current;
    // The player's clock counts the stream's time modulo 2^31; the caller's counts from the start.
    const uint64_t time_ms =
        RtmpTimeUnwrap::NearestTime(static_cast<uint32_t>(current), RtmpTimeUnwrap::kWrap31_ms, m_nLatest_ms);
    const uint64_t start_ms = m_nStart_ms;
    return time_ms > start_ms ? static_cast<int>(std::min<uint64_t>(time_ms - start_ms, INT32_MAX)) : 0;
}

uint8_t* CStreamUnit::LockAndGetBuffer(int* width, int* height)
{
    {
        std::unique_lock<std::mutex> hold(m_bufferHoldLock);
        // Waits for a hold of the same thread too, so a thread must release its picture before it
        // asks for another.
        m_bufferReleased.wait(hold, [this] { return !m_bBufferHeld; });
        m_bBufferHeld = true;
        m_bufferHolder = std::this_thread::get_id();
    }
    // Called without the lock, as the flag alone keeps others out. The hold stands even when the
    // player returns no picture.
    return Corv_Play_LockAndGetBuffer(m_nPlayerHandle, width, height);
}

// Checks that a hold exists, not whose it is; the registry keeps the holds by thread.
bool CStreamUnit::ReleaseBuffer()
{
    std::lock_guard<std::mutex> hold(m_bufferHoldLock);
    if (!m_bBufferHeld)
        return false;
    Corv_Play_ReleaseBuffer(m_nPlayerHandle);
    m_bBufferHeld = false;
    // Both Close and another LockAndGetBuffer may be waiting, with different conditions, so waking
    // just one could pick the wrong one.
    m_bufferReleased.notify_all();
    return true;
}

bool CStreamUnit::Pause(bool pause)
{
    SdkLog(2, kPullLogTag, "port=%d, pause=[%d]", m_nPort, pause ? 1 : 0);
    // A live stream ignores the pause but reports success.
    if (m_nRealtime == 1)
        return true;
    m_bUserPaused = pause;
    if (CallbackMode()) {
        PauseSource(pause);
        return true;
    }
    if (!pause)
        RestartSilence();
    Corv_Play_Pause(m_nPlayerHandle, pause ? 1 : 0);
    return true;
}

double CStreamUnit::GetDuration()
{
    if (m_bHls)
        return static_cast<double>(m_pHlsClient->GetDuration());
    std::lock_guard<std::mutex> guard(m_rtmpLock);
    if (m_nRealtime != 0 || !m_pRtmp)
        return 0.0;
    // librtmp keeps seconds: 12.5 becomes 12500 ms.
    return m_pRtmp->m_fDuration * 1000.0;
}

bool CStreamUnit::StartConvMp4(const char* path)
{
    const bool started = Corv_Play_StartConvMp4(m_nPlayerHandle, path) != 0;
    // Cleared before the recording is marked as running, so a loss noted from then on counts
    // against this recording.
    m_bRecordingSoundLost = false;
    m_bRecording = started;
    if (m_bP2pConnected) {
        Ali_peerConn_sendData(m_nP2pConnection, "realplay:forceIFrame", 0);
    } else {
        const BoundedRtmpUse use(*this, kRtmpSendBound, "a send to force a key picture");
        if (m_pRtmp) {
            static const char kCode[] = "NetStream.ForceIFrame.Start";
            SendStatusCommand(m_pRtmp, kCode, static_cast<int>(sizeof(kCode) - 1), false);
        }
    }
    return started;
}

bool CStreamUnit::StopConvMp4()
{
    const bool whole = Corv_Play_StopConvMp4(m_nPlayerHandle);
    m_bRecording = false;
    // Reads and clears the mark in one step. Lost sound makes the result false even when the
    // player finished the file whole.
    if (!m_bRecordingSoundLost.exchange(false))
        return whole;
    SdkLog(3, kPullLogTag, "port=%d, the recording left out sound that could not be played", m_nPort);
    return false;
}

// The format comes last here but first in the registry's function; all are ints, so a mix-up would
// compile.
bool CStreamUnit::SetTalkFormat(int bitsPerSample, int samplesPerSec, int channels, int format)
{
    std::lock_guard<std::mutex> guard(m_rtmpLock);
    if (!m_pRtmp)
        return false;
    // The old packetizer goes first, so after a refused format SendTalkData returns false until a
    // valid one is set.
    m_pTalk.reset();
    CorvTalkConfig config;
    if (format == 1)
        config.soundFormat = 7;
    else if (format == 2)
        config.soundFormat = 10;
    else {
        SdkLog(4, kPullLogTag, "Not support audio_format=%d", format);
        return false;
    }
    if (bitsPerSample != 8 && bitsPerSample != 16) {
        SdkLog(4, kPullLogTag, "Not support bits_per_sample=%d", bitsPerSample);
        return false;
    }
    config.soundSize = bitsPerSample == 16 ? 1 : 0;
    if (channels != 1 && channels != 2) {
        SdkLog(4, kPullLogTag, "Not support audio_channel=%d", channels);
        return false;
    }
    config.soundType = channels - 1;
    if (samplesPerSec != 8000 && samplesPerSec != 16000) {
        SdkLog(4, kPullLogTag, "Not support samples_per_sec=%d", samplesPerSec);
        return false;
    }
    // MPEG-4 sampling frequency indexes. 16 bits, two channels at 16000 give soundSize 1,
    // soundType 1 and samplingIndex 8.
    config.samplingIndex = samplesPerSec == 8000 ? 11 : 8;
    if (m_bEncrypted) {
        config.encrypted = 1;
        memcpy(config.iv, m_iv, sizeof(config.iv));
        memcpy(config.key, m_key, sizeof(config.key));
    }
    m_pTalk = std::make_unique<CTalkPacketizer>();
    m_pTalk->Configure(config);
    return true;
}

bool CStreamUnit::SendTalkData(const void* data, int len, uint32_t time_ms)
{
    const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of talk");
    if (!m_pTalk || !m_pRtmp)
        return false;
    // Talk that comes before the unit is ready is dropped, yet the call returns true; false means
    // no format or no connection.
    if (m_bTalkReady)
        m_pTalk->Send(m_pRtmp, static_cast<const uint8_t*>(data), len, time_ms);
    return true;
}

void CStreamUnit::p2pOnConnect_Imp(int result)
{
    SdkLog(2, kPullLogTag, "p2pOnConnect_Imp, result = %d\n", result);
    if (result < 0)
        return;
    // Set before the event, so a seek made from its callback already takes the P2P path.
    m_bP2pConnected = true;
    RaiseEvent(CORV_EVENT_P2P_CONNECTED);
}

