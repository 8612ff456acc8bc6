// The receive thread of a stream unit: the relay connection, its packets, reopening, and the
// hand-over to and supervision of the P2P link.
#include "CStreamUnit.h"

#include "AmfStatusMessage.h"
#include "CStreamMdl.h"
#include "CloudAuthRecord.h"
#include "CorvaneGetUrl.h"
#include "PullLogTag.h"
#include "RtmpChunkGuard.h"
#include "RtmpSocketConnect.h"
#include "RtmpStatusCommand.h"
#include "ScopedSigpipeBlock.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<uint64_t> s_silenceLimit_ms{CStreamUnit::kSilenceLimit_ms};
std::atomic<uint64_t> s_mediaSilenceLimit_ms{CStreamUnit::kRecordingMediaSilence_ms};

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Short steps, so that a close is not kept waiting.
constexpr int kStopCheckStep_ms = 20;
// The message type some devices send their sound in, beside the protocol's own.
constexpr int kDeviceAudioType = 24;

bool IsMediaMessage(int type)
{
    return type == RTMP_PACKET_TYPE_VIDEO || type == RTMP_PACKET_TYPE_AUDIO || type == kDeviceAudioType;
}

// A media message with a picture or sound in it, not a codec's configuration alone (which a
// server may send a player that joins a stream whose publisher has gone).
bool CarriesAFrame(const RTMPPacket& packet)
{
    constexpr int kAvc = 7;
    constexpr int kHevc = 12;
    constexpr int kAac = 10;
    const auto* body = reinterpret_cast<const uint8_t*>(packet.m_body);
    if (packet.m_packetType == kDeviceAudioType)
        return packet.m_nBodySize > 0;
    if (packet.m_nBodySize < 2)
        return false;
    if (packet.m_packetType == RTMP_PACKET_TYPE_VIDEO) {
        const int codec = body[0] & 0x0F;
        return (codec != kAvc && codec != kHevc) || body[1] == 1;
    }
    return packet.m_packetType == RTMP_PACKET_TYPE_AUDIO && ((body[0] >> 4) != kAac || body[1] == 1);
}

const char kPlayComplete[] = "NetStream.Play.Complete";
const char kSeekNotify[] = "NetStream.Seek.Notify";

// A status or data message, of the method given: see AmfStatusCode.
bool StatusCode(const RTMPPacket& packet, const char* method, int objectIndex, std::string& code)
{
    return AmfStatusCode(reinterpret_cast<const uint8_t*>(packet.m_body), packet.m_nBodySize, method, objectIndex,
                         code);
}

// A message the library decodes as AMF (a status, a call's answer, metadata) is handed to it only
// when whole and small enough to decode at once: see AmfBodyDecodable.
bool AmfDecodableIfAny(const RTMPPacket& packet)
{
    const auto* body = reinterpret_cast<const uint8_t*>(packet.m_body);
    switch (packet.m_packetType) {
    case RTMP_PACKET_TYPE_FLEX_STREAM_SEND:
    case RTMP_PACKET_TYPE_FLEX_MESSAGE:
        // One byte ahead of the AMF0 values.
        return packet.m_nBodySize >= 1 && AmfBodyDecodable(body + 1, packet.m_nBodySize - 1);
    case RTMP_PACKET_TYPE_INFO:
    case RTMP_PACKET_TYPE_INVOKE:
        return AmfBodyDecodable(body, packet.m_nBodySize);
    default:
        return true;
    }
}

// librtmp sets up its process-wide TLS context at the first RTMP_Init, without a lock.
void InitRtmp(RTMP* rtmp)
{
    static std::once_flag s_libraryReady;
    std::call_once(s_libraryReady, [rtmp] { RTMP_Init(rtmp); });
    RTMP_Init(rtmp);
}

// The URL without its query (tokens, keys), for the log.
std::string LoggableUrl(const std::string& url)
{
    return url.substr(0, url.find('?'));
}

// librtmp keeps pointers into the URL it was set up with: each connection owns its copy.
struct RtmpWithUrl
{
    RTMP rtmp;
    char url[1];
};

} // namespace

void CStreamUnit::SetSilenceLimit(uint64_t limit_ms)
{
    s_silenceLimit_ms = limit_ms;
}

void CStreamUnit::SetMediaSilenceLimit(uint64_t limit_ms)
{
    s_mediaSilenceLimit_ms = limit_ms;
}

int CStreamUnit::OpenRtmp(uint32_t seekTime_ms)
{
    SdkLog(2, kPullLogTag, "port=%d, open rtmp, time=%llu", m_nPort, LogTime_ms());
    // One block holds the connection and the URL it points into, freed together by CloseRtmp.
    auto* block = static_cast<RtmpWithUrl*>(calloc(1, sizeof(RtmpWithUrl) + m_strUrl.size()));
    if (!block)
        return -1;
    RTMP* rtmp = &block->rtmp;
    memcpy(block->url, m_strUrl.c_str(), m_strUrl.size() + 1);
    InitRtmp(rtmp);
    // A recording for a player is paced from its first frame on (PaceSource); anything else may
    // come as fast as the server sends it.
    rtmp->m_nBufferMS = PlayerRecording() ? 0 : 3600000;
    rtmp->Link.timeout = 8;
    rtmp->m_nBWCheckCounter = 1;
    if (!RTMP_SetupURL(rtmp, block->url)) {
        free(block);
        return -1;
    }
    SdkLog(2, kPullLogTag, "port=%d, rtmp connect %s", m_nPort, LoggableUrl(m_strUrl).c_str());
    // A recording's play carries where it is to start (a live one's -1000 would have the server
    // play it from its start on every reopen).
    if (m_nRealtime == 1)
        rtmp->Link.lFlags |= RTMP_LF_LIVE;
    // Stop can end the connect, the handshake and the stream's set-up (see Stop), and the watch
    // ends a set-up that runs past its bound.
    const int tcpSocket = ConnectRtmpSocket(rtmp, m_bStop);
    bool connected = tcpSocket >= 0;
    if (connected) {
        auto socket = std::make_shared<RtmpWatchedSocket>(tcpSocket);
        socket->Arm(kRtmpSetupBound);
        if (!m_pRegistry->SocketWatch().Watch(socket))
            SdkLog(4, kPullLogTag, "port=%d, no thread to bound the rtmp set-up", m_nPort);
        std::lock_guard<std::mutex> guard(m_socketLock);
        connected = !m_bStop;
        if (connected)
            m_pSocket = std::move(socket);
    }
    const auto fail = [&](const char* logText) {
        const bool pastBound = m_pSocket && m_pSocket->Expired();
        RTMP_Close(rtmp);
        free(block);
        {
            std::lock_guard<std::mutex> guard(m_socketLock);
            m_pSocket.reset();
        }
        SdkLog(4, kPullLogTag, logText, m_nPort);
        if (pastBound)
            SdkLog(4, kPullLogTag, "port=%d, rtmp set-up not done within %lld ms", m_nPort,
                   static_cast<long long>(kRtmpSetupBound.count()));
        return -1;
    };
    if (!connected || !RTMP_Connect1(rtmp, nullptr))
        return fail("port=%d, rtmp connect failed.");
    if (m_nRealtime == 1) {
        SdkLog(2, kPullLogTag, "port=%d, request audio type g711a", m_nPort);
        static const char kCode[] = "NetStream.RequestAudioType";
        SendStatusCommand(rtmp, kCode, static_cast<int>(sizeof(kCode) - 1), true);
    }
    SdkLog(2, kPullLogTag, "port=%d, rtmp connect stream", m_nPort);
    if (!ConnectStream(rtmp, seekTime_ms))
        return fail("port=%d, rtmp connect stream failed.");
    SdkLog(2, kPullLogTag, "port=%d, rtmp connect stream ok.", m_nPort);
    if (m_nRealtime != 1) {
        timeval timeout = {kRecordingReceiveTimeout_ms / 1000, (kRecordingReceiveTimeout_ms % 1000) * 1000};
        setsockopt(rtmp->m_sb.sb_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    RestartSilence();
    std::lock_guard<std::mutex> guard(m_rtmpLock);
    m_pRtmp = rtmp;
    RestartPacing(); // still within the set-up's bound
    m_pSocket->Disarm();
    return 0;
}

bool CStreamUnit::ConnectStream(RTMP* rtmp, uint32_t seekTime_ms)
{
    // As RTMP_ConnectStream, but for the messages the library decodes as AMF: only whole ones.
    if (seekTime_ms > 0)
        rtmp->Link.seekTime = static_cast<int32_t>(seekTime_ms);
    rtmp->m_mediaChannel = 0;
    RTMPPacket packet;
    memset(&packet, 0, sizeof(packet));
    while (!rtmp->m_bPlaying && RTMP_IsConnected(rtmp)) {
        // What the library does not free or keep itself was freed below.
        memset(&packet, 0, sizeof(packet));
        if (!RtmpNextChunkSound(rtmp) || !RTMP_ReadPacket(rtmp, &packet)) {
            // A later chunk of a message that failed to read left the body with the library.
            if (packet.m_nBytesRead > 0)
                packet.m_body = nullptr;
            break;
        }
        if (!RTMPPacket_IsReady(&packet))
            continue;
        // Media before the play has begun is none of the stream's.
        const bool media = packet.m_packetType == RTMP_PACKET_TYPE_AUDIO ||
                           packet.m_packetType == RTMP_PACKET_TYPE_VIDEO || packet.m_packetType == RTMP_PACKET_TYPE_INFO;
        if (packet.m_nBodySize > 0 && !media && AmfDecodableIfAny(packet))
            RTMP_ClientPacket(rtmp, &packet);
        RTMPPacket_Free(&packet);
    }
    RTMPPacket_Free(&packet);
    return rtmp->m_bPlaying != 0;
}

CStreamUnit::BoundedRtmpUse::BoundedRtmpUse(CStreamUnit& unit, std::chrono::milliseconds bound, const char* what)
    : m_guard(unit.m_rtmpLock), m_unit(unit), m_pSocket(unit.m_pRtmp ? unit.m_pSocket.get() : nullptr),
      m_bound(bound), m_what(what), m_bExpiredBefore(m_pSocket && m_pSocket->Expired())
{
    if (m_pSocket)
        m_pSocket->Arm(bound);
}

CStreamUnit::BoundedRtmpUse::~BoundedRtmpUse()
{
    if (!m_pSocket)
        return;
    m_pSocket->Disarm();
    if (!m_bExpiredBefore && m_pSocket->Expired())
        SdkLog(3, kPullLogTag, "port=%d, %s not done within %lld ms: the connection is shut down", m_unit.m_nPort,
               m_what, static_cast<long long>(m_bound.count()));
}

void CStreamUnit::CloseRtmp()
{
    {
        std::lock_guard<std::mutex> guard(m_rtmpLock);
        if (m_pRtmp) {
            // The library's last words to the server go if it takes them at once.
            m_pSocket->StopWaitingToSend();
            RTMP_Close(m_pRtmp);
            free(reinterpret_cast<RtmpWithUrl*>(m_pRtmp));
            m_pRtmp = nullptr;
        }
    }
    std::lock_guard<std::mutex> guard(m_socketLock);
    m_pSocket.reset();
}

bool CStreamUnit::RequestLiveUrl(CorvLiveUrlResult* result)
{
    const CorvAuthRecord auth = CloudAuthRecord(*m_pRegistry);
    memset(result, 0, sizeof(*result));
    Corvane_GetLiveUrl(&auth, m_strDeviceId.c_str(), result);
    return result->code == 200;
}

int CStreamUnit::ReopenRtmp()
{
    CloseRtmp();
    if (m_strDeviceId.empty())
        return m_strUrl.empty() ? -2 : OpenRtmp();
    CorvLiveUrlResult result;
    if (RequestLiveUrl(&result)) {
        m_strUrl.assign(result.url, strnlen(result.url, sizeof(result.url)));
        SetKeys(result.iv, result.key);
        return OpenRtmp();
    }
    if (result.code == 401) {
        SdkLog(4, kPullLogTag, "!Auth Error");
        const int len = static_cast<int>(strnlen(result.message, sizeof(result.message) - 1));
        m_pRegistry->RaiseAuthFailed(result.message, len);
    }
    return -1;
}

void CStreamUnit::SleepUnlessStopped(int ms) const
{
    for (int slept_ms = 0; slept_ms < ms && !m_bStop; slept_ms += kStopCheckStep_ms)
        SleepMs(std::min(kStopCheckStep_ms, ms - slept_ms));
}

int CStreamUnit::ReconnectP2p()
{
    const int connection = m_nP2pConnection.exchange(0);
    if (connection > 0)
        Ali_peerConn_close(connection);
    if (m_strDeviceId.empty())
        return -2;
    CorvLiveUrlResult result;
    if (!RequestLiveUrl(&result))
        return -3;
    char session[128] = {};
    sscanf(result.signalUrl, "%*[^&]&session=%127s", session);
    PeerConnServer block;
    memset(&block, 0, sizeof(block));
    sscanf(result.stunUrl, "%63[^:]:%d?key=%31s", block.host, &block.port, block.key);
    m_nP2pConnection = Ali_peerConn_connect(&block, session, m_nPort);
    m_nP2pConnectTime_ms = SdkGetTickMs();
    return 0;
}

bool CStreamUnit::SilentTooLong(RTMP* rtmp)
{
    const uint64_t now = SdkGetTickMs();
    const uint64_t silent_ms = now - m_nLastRecvTime_ms;
    if (m_nRealtime == 1)
        return silent_ms > static_cast<uint64_t>(kLiveReceiveTimeout_ms);
    // A recording's server silent after its end, or while paused, has lost nothing: the
    // connection stays for a seek back.
    if (m_bUserPaused || m_bCompletePending || m_bSourceEnded || m_bSourcePaused)
        return false;
    // A caller's resume may restart it after now was read.
    const uint64_t media_ms = m_nLastMediaTime_ms;
    const uint64_t mediaSilent_ms = now > media_ms ? now - media_ms : 0;
    if (mediaSilent_ms > s_mediaSilenceLimit_ms) {
        SdkLog(3, kPullLogTag, "port=%d, no sound or picture for %llu ms: pings and statuses alone keep no recording",
               m_nPort, static_cast<unsigned long long>(mediaSilent_ms));
        return true;
    }
    return silent_ms > s_silenceLimit_ms && (RtmpUnfinishedBytes(rtmp) > 0 || !SilentServerMayBeAlive(rtmp));
}

void CStreamUnit::NoteWholeMessage(RTMP* rtmp, int type)
{
    // A server's other messages (a ping's answer, its own pings, statuses) show it alive only
    // while it keeps no message unfinished, and they keep no live stream.
    const bool media = IsMediaMessage(type);
    if (media || (m_nRealtime != 1 && RtmpUnfinishedBytes(rtmp) == 0))
        RestartSilence(media);
}

bool CStreamUnit::ReadPacket(RTMP* rtmp, RTMPPacket* packet)
{
    // Wait for data outside the RTMP lock, so that talk and control messages go out meanwhile;
    // Close ends the wait by shutting the socket down. A wait as long as the library's own
    // receive time-out fails like a timed-out read. For a recording in a player, and while the
    // server has ended a recording, the wait is cut into short ones, between which the held
    // frames are offered, the server is paced and resumed as the player drains, and the end
    // raised once it has been shown.
    int left_ms = m_nRealtime == 1 ? kLiveReceiveTimeout_ms : kRecordingReceiveTimeout_ms;
    const bool playerRecording = PlayerRecording();
    while (rtmp->m_sb.sb_size <= 0) {
        // The caller's seek goes out at once, not after the silent server's time-out.
        if (playerRecording && CallersSeekDue())
            return false;
        const bool held = !OfferHeldFrames();
        if (playerRecording) {
            ResumeSourceIfDrained("port=%d, pause 0");
            PaceSource();
        }
        RaiseCompleteOnceShown();
        pollfd readable = {m_pSocket->Descriptor(), POLLIN, 0};
        const bool shortWaits = held || playerRecording || m_bSourcePaused || m_bCompletePending;
        const int wait_ms = shortWaits ? std::min(left_ms, kIdleSleep_ms) : left_ms;
        const int ready = poll(&readable, 1, wait_ms);
        if (ready < 0 || m_bStop)
            return false;
        if (ready > 0)
            break;
        left_ms -= wait_ms;
        if (left_ms <= 0)
            return false;
    }
    // A chunk that trickles in keeps the library reading: the watch ends such a read.
    const BoundedRtmpUse use(*this, kRtmpReadBound, "a read of the server's message");
    // What the library does not free or keep itself the caller has freed.
    memset(packet, 0, sizeof(*packet));
    if (RtmpNextChunkSound(rtmp) && RTMP_ReadPacket(rtmp, packet))
        return true;
    // A later chunk of a message that failed to read left the body with the library, which
    // keeps it for the message's channel and frees it on close.
    if (packet->m_nBytesRead > 0)
        packet->m_body = nullptr;
    return false;
}

bool CStreamUnit::ClientPacket(RTMP* rtmp, RTMPPacket* packet)
{
    // The library answers some messages (pings, the server's calls).
    const BoundedRtmpUse use(*this, kRtmpSendBound, "an answer to the server");
    return RTMP_ClientPacket(rtmp, packet) != 0;
}

void CStreamUnit::RecvThreadFunc()
{
    const ScopedSigpipeBlock noSigpipe;
    if (OpenRtmp() < 0) {
        while (SdkGetTickMs() - m_nP2pConnectTime_ms < kP2pConnectTimeout_ms && !m_bStop) {
            if (m_bP2pConnected) {
                SdkLog(3, kPullLogTag, "port=%d, RecvThreadFunc_Imp, wait p2p ok", m_nPort);
                CloseRtmp();
                return;
            }
            SleepMs(kP2pWaitStep_ms);
        }
        if (m_bP2pConnected) {
            SdkLog(3, kPullLogTag, "port=%d, RecvThreadFunc_Imp, wait p2p ok", m_nPort);
            CloseRtmp();
            return;
        }
        if (!m_bStop)
            RaiseEvent(CORV_EVENT_RTMP_OPEN_FAILED);
        return;
    }
    RaiseEvent(CORV_EVENT_RTMP_OPEN);
    bool reopenNeeded = false;
    bool lostReported = false;

    if (m_pRegistry->DumpEnabled()) {
        const std::string path = m_pRegistry->GetDumpDir() + "/" + std::to_string(m_nPort) + ".video";
        m_pDumpFile = fopen(path.c_str(), "wb");
    }

    RTMPPacket packet;
    memset(&packet, 0, sizeof(packet));
    while (!m_bStop && !m_bP2pFirstIFrame) {
        // a. The P2P link gets 5000 ms to connect.
        if (m_nP2pConnection > 0 && !m_bP2pConnected) {
            if (SdkGetTickMs() - m_nP2pConnectTime_ms > kP2pConnectTimeout_ms) {
                SdkLog(4, kPullLogTag, "port=%d, p2p timeout,close it", m_nPort);
                Ali_peerConn_close(m_nP2pConnection.exchange(0));
                if (reopenNeeded) {
                    RaiseEvent(CORV_EVENT_STREAM_LOST);
                    break;
                }
            } else if (reopenNeeded) {
                SleepMs(kRetrySleep_ms);
                continue;
            }
        }
        RTMP* rtmp = m_pRtmp; // only this thread replaces the connection
        if (rtmp) {
            // c. A seek asked for by the caller.
            if (CallersSeekDue())
                SendCallersSeek(rtmp, m_nPendingSeek.exchange(-1));
            // d. One packet, or one chunk of it.
            if (ReadPacket(rtmp, &packet)) {
                if (RTMPPacket_IsReady(&packet)) {
                    NoteWholeMessage(rtmp, packet.m_packetType);
                    // A lost live stream is told again only once it has come back.
                    if (CarriesAFrame(packet))
                        lostReported = false;
                    switch (packet.m_packetType) {
                    case RTMP_PACKET_TYPE_VIDEO:
                        if (ClientPacket(rtmp, &packet)) {
                            Corv_Play_Frame frame = {};
                            frame.isVideo = 1;
                            frame.timeStamp = StreamTime(packet.m_nTimeStamp);
                            m_pacer.Received(SdkGetTickMs(), frame.timeStamp, packet.m_nTimeStamp);
                            OnVideoTag(reinterpret_cast<uint8_t*>(packet.m_body),
                                       static_cast<int>(packet.m_nBodySize), frame);
                            AskServerIfDue();
                        } else {
                            SdkLog(1, kPullLogTag, "pc.type=%d, time=%llu", packet.m_packetType, LogTime_ms());
                        }
                        break;
                    case RTMP_PACKET_TYPE_AUDIO:
                    case kDeviceAudioType:
                        if (ClientPacket(rtmp, &packet)) {
                            SdkLog(1, kPullLogTag, "port=%d, audio rtmp packet, bodyLen=%u, dts=%u, time=%llu", m_nPort,
                                   packet.m_nBodySize, packet.m_nTimeStamp, LogTime_ms());
                            Corv_Play_Frame frame = {};
                            frame.timeStamp = StreamTime(packet.m_nTimeStamp);
                            m_pacer.Received(SdkGetTickMs(), frame.timeStamp, packet.m_nTimeStamp);
                            OnAudioTag(reinterpret_cast<uint8_t*>(packet.m_body),
                                       static_cast<int>(packet.m_nBodySize), frame);
                        } else {
                            SdkLog(1, kPullLogTag, "pc.type=%d, time=%llu", packet.m_packetType, LogTime_ms());
                        }
                        break;
                    case RTMP_PACKET_TYPE_INFO:
                        if (!AmfDecodableIfAny(packet))
                            // A whole one left out is worth a warning: its metadata is lost.
                            SdkLog(AmfBodyWhole(reinterpret_cast<const uint8_t*>(packet.m_body), packet.m_nBodySize)
                                       ? 3
                                       : 1,
                                   kPullLogTag,
                                   "port=%d, a data message of %u bytes not decoded: cut short, or over %zu bytes or "
                                   "%zu values",
                                   m_nPort, packet.m_nBodySize, kAmfDecodableLimit_bytes, kAmfDecodableValuesLimit);
                        else if (ClientPacket(rtmp, &packet))
                            SdkLog(1, kPullLogTag, "port=%d, pc.type=%d, time=%llu, bodyLen=%u", m_nPort,
                                   packet.m_packetType, LogTime_ms(), packet.m_nBodySize);
                        else
                            SdkLog(1, kPullLogTag, "pc.type=%d, time=%llu", packet.m_packetType, LogTime_ms());
                        HandlePlayStatus(packet);
                        break;
                    case RTMP_PACKET_TYPE_INVOKE:
                        HandleStatus(&packet);
                        break;
                    default:
                        // Control messages (chunk size, acknowledgements, pings) keep the
                        // connection working.
                        if (packet.m_packetType >= RTMP_PACKET_TYPE_CHUNK_SIZE &&
                            packet.m_packetType <= RTMP_PACKET_TYPE_CLIENT_BW)
                            ClientPacket(rtmp, &packet);
                        SdkLog(1, kPullLogTag, "pc.type=%d, time=%llu", packet.m_packetType, LogTime_ms());
                        break;
                    }
                    RTMPPacket_Free(&packet);
                    if (PlayerRecording())
                        PaceSource();
                }
                if (SilentTooLong(rtmp)) {
                    // Bytes come, but nothing that keeps the stream: a server trickling a
                    // message, sending garbage, or only pings and statuses.
                    SdkLog(3, kPullLogTag, "port=%d, no whole message for a long time", m_nPort);
                    reopenNeeded = true;
                } else if (SeekUnanswered(rtmp)) {
                    reopenNeeded = true;
                }
            } else {
                RTMPPacket_Free(&packet);
                // e. Nothing read.
                if (m_bStop) {
                    SdkLog(3, kPullLogTag, "port=%d, rtmp read interrupted", m_nPort);
                    break;
                }
                if (m_nRealtime == 1) {
                    reopenNeeded = true;
                } else if (SeekUnanswered(rtmp)) {
                    // Seeks that follow one another keep no silent server.
                    reopenNeeded = true;
                } else if (CallersSeekDue()) {
                    continue; // the wait was cut short for the caller's seek
                } else {
                    SdkLog(1, kPullLogTag, "port=%d, no packet", m_nPort);
                    if (SilentTooLong(rtmp)) {
                        SdkLog(3, kPullLogTag, "port=%d, not recv data for a long time", m_nPort);
                        reopenNeeded = true;
                    }
                }
                // f. The server or the library closed the connection.
                if (!reopenNeeded && !RTMP_IsConnected(rtmp)) {
                    SdkLog(3, kPullLogTag, "port=%d, is_connect=%d", m_nPort, 0);
                    reopenNeeded = true;
                }
                if (!reopenNeeded)
                    SleepMs(kIdleSleep_ms);
            }
        }
        // g.
        if (!reopenNeeded)
            continue;
        // h. Reopen, or hand over to the P2P link.
        if (m_nRealtime == 1 && m_nP2pConnection > 0 && !m_bP2pLost) {
            SdkLog(3, kPullLogTag, "port=%d, rtmp read error, try p2p", m_nPort);
            SleepMs(kIdleSleep_ms);
            continue;
        }
        // A recording the server has ended is not lost with its connection.
        if (m_bCompletePending)
            break;
        if (m_nRealtime != 1) {
            // A recording goes on from after the last frame handed on, over a new connection.
            if (m_bStop || m_bSourceEnded)
                break;
            // A server that fails again before the recording has moved on (at one place of the
            // file, or silent after each new play) is given up after a few reopens, not retried
            // for ever.
            if (RecordingMovedOnSinceLastReopen() && ReopenRecording()) {
                reopenNeeded = false;
                SdkLog(3, kPullLogTag, "port=%d, rtmp reopen ok", m_nPort);
                continue;
            }
            // A caller that closed the stream meanwhile lost nothing.
            if (!m_bStop) {
                SdkLog(3, kPullLogTag, "port=%d, the recording cannot be opened again from %llu ms", m_nPort,
                       static_cast<unsigned long long>(m_reposition.ResumePoint()));
                if (!m_bVideoHandedOn) {
                    static const char kWhy[] = "the recording was lost without a picture: no video frame of it came";
                    RaiseEvent(CORV_EVENT_DECODE_ERRORS, kWhy, static_cast<int>(sizeof(kWhy) - 1));
                }
                RaiseEvent(CORV_EVENT_STREAM_LOST);
            }
            break;
        }
        if (!lostReported && !m_bStop) {
            // What came is shown whole while the stream is opened again: a reopened stream
            // starts at a key picture of its own.
            EndPlayerStream();
            RaiseEvent(CORV_EVENT_STREAM_LOST);
            lostReported = true;
        }
        if (m_bStop)
            break;
        const int reopened = ReopenRtmp();
        if (reopened == -2)
            break;
        if (reopened < 0) {
            SleepMs(kRetrySleep_ms);
            continue;
        }
        reopenNeeded = false;
        SdkLog(3, kPullLogTag, "port=%d, rtmp reopen ok", m_nPort);
    }
    RTMPPacket_Free(&packet);
    // Nothing more comes over the relay: the player shows what its decoder still holds (a lost
    // live stream's was shown as it was lost).
    if (!m_bStop && !m_bP2pFirstIFrame && !lostReported)
        EndPlayerStream();
    {
        // A recording paused for flow control is resumed before the connection goes.
        const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of a resume");
        if (m_bStop && m_nRealtime != 1 && m_bSourcePaused && !m_bSourceEnded && m_pRtmp && RTMP_IsConnected(m_pRtmp))
            RTMP_SendPause(m_pRtmp, 0, m_pRtmp->m_pauseStamp);
    }
    CloseRtmp();
    while (!m_bStop && (!OfferHeldFrames() || m_bCompletePending)) {
        RaiseCompleteOnceShown();
        SleepMs(kIdleSleep_ms);
    }
    if (m_pDumpFile) {
        fclose(m_pDumpFile);
        m_pDumpFile = nullptr;
    }
    if (m_bP2pConnected && !m_bStop)
        SuperviseP2p();
    SdkLog(2, kPullLogTag, "port=%d, RecvThreadFunc exit", m_nPort);
}

void CStreamUnit::SuperviseP2p()
{
    while (!m_bStop) {
        if (m_nRealtime != 1) {
            if (!CallbackMode())
                ResumeSourceIfDrained("port=%d, resume");
        } else {
            if (m_bP2pLost) {
                m_bP2pConnected = false;
                const int result = ReconnectP2p();
                if (result == -2)
                    break;
                if (result == -3) {
                    SdkLog(2, kPullLogTag, "port=%d, get p2p service error", m_nPort);
                    SleepMs(kRetrySleep_ms);
                } else {
                    m_bP2pLost = false;
                }
            }
            if (!m_bP2pConnected && !m_bP2pLost &&
                SdkGetTickMs() - m_nP2pConnectTime_ms > kP2pConnectTimeout_ms) {
                SdkLog(2, kPullLogTag, "port=%d, get p2p service error", m_nPort);
                m_bP2pLost = true;
            }
        }
        SleepMs(kIdleSleep_ms);
    }
}

void CStreamUnit::HandleStatus(RTMPPacket* packet)
{
    SdkLog(1, kPullLogTag, "port=%d, pc.type=%d, bodyLen=%u", m_nPort, packet->m_packetType, packet->m_nBodySize);
    RTMP* rtmp = m_pRtmp;
    std::string code;
    if (!StatusCode(*packet, "onStatus", 3, code))
        return;
    // The library is told of the seek's answer alone: it closes the connection on a
    // "NetStream.Play.Stop", which a server sends for the position left when it ended it before
    // the seek came.
    if ((rtmp->m_read.flags & RTMP_READ_SEEKING) && code == kSeekNotify && AmfDecodableIfAny(*packet)) {
        ClientPacket(rtmp, packet);
        if (!(rtmp->m_read.flags & RTMP_READ_SEEKING)) {
            SdkLog(1, kPullLogTag, "NetStream.seek.notify");
            {
                const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of the buffer length");
                RestartPacing();
            }
            // The caller's seek resets the player and is reported once; the unit's own asks from
            // further back that may follow are not.
            if (m_reposition.Restarted()) {
                if (!CallbackMode())
                    Corv_Play_Reset(m_nPlayerHandle);
                RaiseEvent(CORV_EVENT_SEEK_DONE);
            }
            return;
        }
    }
    SdkLog(1, kPullLogTag, "port=%d, onStatus: code=%s", m_nPort, code.c_str());
    if (code == "NetStream.TalkReady") {
        SdkLog(1, kPullLogTag, "port=%d, NetStream.TalkReady received, _talk_ready=true", m_nPort);
        m_bTalkReady = true;
        RaiseEvent(CORV_EVENT_TALK_READY);
    } else if (code == kPlayComplete) {
        OnPlayComplete();

    } else if (code == "NetStream.Unpause.Notify" && m_bAwaitingUnpause.exchange(false)) {
        // A server may go on from where it paused, or play the recording again from its start.
        m_reposition.Resume(m_nResumeFrom_ms);
        const BoundedRtmpUse use(*this, kRtmpSendBound, "a send of the buffer length");
        RestartPacing();
    }
}

void CStreamUnit::HandlePlayStatus(const RTMPPacket& packet)
{
    // Servers playing recorded files (nginx-rtmp's vod) end them with this data message instead.
    std::string code;
    if (StatusCode(packet, "onPlayStatus", 1, code) && code == kPlayComplete)
        OnPlayComplete();
}

void CStreamUnit::OnPlayComplete()
{
    // A recording is read ahead of playback: the caller, who may close the stream on this event,
    // hears of the end once the player has shown the last picture. The end of a position a seek
    // has left is none: the recording plays on from the new one.
    const bool deferred = PlayerRecording();
    const bool left =
        m_nPendingSeek >= 0 || (m_pRtmp->m_read.flags & RTMP_READ_SEEKING) || m_reposition.AwaitingRestart();
    if (!left) {
        m_bSourceEnded = true;
        // A seek past the last key picture shows the pictures from it.
        if (m_reposition.Ended())
            FlushKept();
    }
    if (deferred && !left)
        m_bCompletePending = true; // first: a seek from here on takes it back
    SdkLog(1, kPullLogTag, "port=%d, NetStream.Play.Complete received", m_nPort);
    if (deferred && left)
        return;
    EndPlayerStream();
    if (deferred)
        RaiseCompleteOnceShown();
    else
        RaiseEndOfStream();
}

void CStreamUnit::RaiseCompleteOnceShown()
{
    if (!m_bCompletePending || m_bStop || !m_held.empty() || Corv_Play_GetRemainFrameCount(m_nPlayerHandle) > 0)
        return;
    if (!m_bCompletePending.exchange(false))
        return; // a seek took the end back
    RestartSilence(); // the server's silence after its end counts from here
    RaiseEndOfStream();
}

void CStreamUnit::RaiseEndOfStream()
{
    // Video that never reached the player (or the caller) had every tag dropped; the player
    // tells of frames it had and could not make a picture of.
    const bool noneHandedOn = m_bVideoCame && !m_bVideoHandedOn;
    if (!noneHandedOn && !m_bPlayerShowedNoPicture) {
        RaiseEvent(CORV_EVENT_PLAY_COMPLETE);
        return;
    }
    if (noneHandedOn) {
        const std::string text =
            "the stream ended without a picture: " +
            (m_strVideoDropWhy.empty() ? std::string("no video frame of it could be played") : m_strVideoDropWhy);
        SdkLog(4, kPullLogTag, "port=%d, %s", m_nPort, text.c_str());
        RaiseEvent(CORV_EVENT_DECODE_ERRORS, text.c_str(), static_cast<int>(text.size()));
    }
    RaiseEvent(CORV_EVENT_STREAM_LOST);
}

void CStreamUnit::EndPlayerStream()
{
    if (CallbackMode())
        return;
    Corv_Play_Frame end = {};
    end.isVideo = 1;
    end.encType = m_nVideoCodec;
    HandToPlayer(end); // behind the frames held
}
