/*
 * Serves one RTMP player over a given socket. Run does the handshake and reads packets on one
 * thread; HandleInvoke answers the commands and, at the play, starts SendMedia on a second one.
 * Messages from both threads and from the control port go out through SendMessage, which
 * serialises them with m_sendLock. Pause, stall, seek and stop reach the media loop through
 * atomics, while m_kind and m_nStartFrame are set before that thread starts. Run joins the media
 * thread before closing the sending RTMP, and the destructor joins Run before closing the socket.
 */
#include "RelayConnection.h"

#include "RelayLog.h"

#include <librtmp/amf.h>
#include <librtmp/rtmp.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// RTMP reserves chunk stream 2 for protocol control messages.
constexpr int kControlChannel = 2;
constexpr int kCommandChannel = 3;
constexpr int kAudioChannel = 4;
constexpr int kStatusChannel = 5;
constexpr int kVideoChannel = 6;
// The one message stream of a connection: createStream hands it out, and statuses and media carry
// it.
constexpr int kStreamId = 1;
constexpr int kChunkBytes = 4096;

AVal Text(const char* text)
{
    // The AVal points at the caller's text without copying it, so the text has to outlive it.
    AVal value;
    value.av_val = const_cast<char*>(text);
    value.av_len = static_cast<int>(strlen(text));
    return value;
}

std::string String(AMFObjectProperty* property)
{
    // AMF strings have a length and no terminator, so the length bounds the copy; a null pointer
    // gives an empty string.
    AVal value = {};
    AMFProp_GetString(property, &value);
    return std::string(value.av_val ? value.av_val : "", value.av_val ? value.av_len : 0);
}

// Encodes an AMF0 command: name, transaction, a null command object, then either the stream id as
// a number or info as an object of strings. With streamIdResult set, info is ignored.
RelayBytes Invoke(const char* method, double transaction, const std::vector<std::pair<const char*, const char*>>& info,
                  bool streamIdResult)
{
    char buffer[2048] = {};
    char* end = buffer + sizeof(buffer);
    const AVal name = Text(method);
    char* out = AMF_EncodeString(buffer, end, &name);
    out = AMF_EncodeNumber(out, end, transaction);
    *out++ = AMF_NULL;
    if (streamIdResult) {
        out = AMF_EncodeNumber(out, end, kStreamId);
    } else {
        *out++ = AMF_OBJECT;
        // An AMF object ends with an empty key (a two-byte length of 0) and the end marker,
        // written by hand after the fields.
        for (const auto& field : info) {
            const AVal key = Text(field.first);
            const AVal value = Text(field.second);
            out = AMF_EncodeNamedString(out, end, &key, &value);
        }
        *out++ = 0;
        *out++ = 0;
        *out++ = AMF_OBJECT_END;
    }
    return RelayBytes(buffer, out);
}

} // namespace

RelayConnection::RelayConnection(int socket, const RelayMedia& media, RelayLog& log)
    : m_nSocket(socket), m_media(media), m_log(log)
{
}

RelayConnection::~RelayConnection()
{
    // The order matters: the flag stops the loops, Drop wakes a thread blocked on the socket, and
    // only after the join is the descriptor closed.
    m_bStop = true;
    Drop();
    if (m_thread.joinable())
        m_thread.join();
    close(m_nSocket);
}

void RelayConnection::Start()
{
    m_thread = std::thread([this] { Run(); });
}

std::string RelayConnection::Stream() const
{
    std::lock_guard<std::mutex> guard(m_streamLock);
    return m_stream;
}

void RelayConnection::Drop()
{
    // Acts on the connection itself, so the duplicates that Run reads and sends on end as well,
    // while the descriptor number stays taken.
    shutdown(m_nSocket, SHUT_RDWR);
}

bool RelayConnection::SendMessage(int channel, int type, unsigned timestamp, int streamId, const RelayBytes& body)
{
    // librtmp writes the chunk header into the bytes just before m_body, so the buffer needs that
    // headroom in front of the payload.
    std::vector<char> buffer(RTMP_MAX_HEADER_SIZE + body.size());
    memcpy(buffer.data() + RTMP_MAX_HEADER_SIZE, body.data(), body.size());
    RTMPPacket packet;
    memset(&packet, 0, sizeof(packet));
    packet.m_nChannel = channel;
    // The full header carries an absolute timestamp and the stream id, so a stamp may jump
    // backwards after a seek.
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = static_cast<uint8_t>(type);
    packet.m_nTimeStamp = timestamp;
    packet.m_nInfoField2 = streamId;
    packet.m_body = buffer.data() + RTMP_MAX_HEADER_SIZE;
    packet.m_nBodySize = static_cast<uint32_t>(body.size());
    // Held for the whole packet, or chunks sent by two threads would interleave.
    std::lock_guard<std::mutex> guard(m_sendLock);
    // A status from the control port may come after the client has gone.
    return m_pRtmp && RTMP_SendPacket(m_pRtmp, &packet, FALSE) != 0;
}

void RelayConnection::SendResult(double transaction, const char* code, bool withStreamId)
{
    // The reply repeats the client's transaction number, which is how the client matches it to its
    // command.
    SendMessage(kCommandChannel, RTMP_PACKET_TYPE_INVOKE, 0, 0,
                Invoke("_result", transaction, {{"level", "status"}, {"code", code}, {"description", code}},
                       withStreamId));
}

void RelayConnection::SendOnStatus(const char* code, const char* level)
{
    SendMessage(kStatusChannel, RTMP_PACKET_TYPE_INVOKE, 0, kStreamId,
                Invoke("onStatus", 0, {{"level", level}, {"code", code}, {"description", code}}, false));
}

void RelayConnection::SendStatus(const char* code)
{
    // Before the play there is no stream to report on, and after the stop nobody to tell.
    if (m_bPlaying && !m_bStop)
        SendOnStatus(code, "status");
}

void RelayConnection::Run()
{
    // The library closes an RTMP's socket and clears its state when a read or a write fails, so
    // reading and sending use an RTMP each, on descriptors of their own: a send failing on the
    // media thread must not close what this thread is reading. The connection's own descriptor
    // stays open until the destructor, so its number cannot pass to the next client meanwhile.
    RTMP rtmp;
    RTMP_Init(&rtmp);
    rtmp.m_sb.sb_socket = dup(m_nSocket);
    RTMP sending;
    RTMP_Init(&sending);
    sending.m_sb.sb_socket = dup(m_nSocket);
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_pRtmp = &sending;
    }
    // A failed handshake skips the loop and goes straight to the teardown below.
    if (RTMP_Serve(&rtmp)) {
        RTMPPacket packet;
        memset(&packet, 0, sizeof(packet));
        while (!m_bStop && RTMP_IsConnected(&rtmp) && RTMP_ReadPacket(&rtmp, &packet)) {
            // RTMP_ReadPacket returns after each chunk. At the initial chunk size of 128, a
            // 300-byte message takes three reads (128, 128, 44) and is ready after the third.
            if (!RTMPPacket_IsReady(&packet))
                continue;
            // A chunk size message goes to the library, which needs it to split the packets that
            // follow. Types not named here are dropped.
            if (packet.m_packetType == RTMP_PACKET_TYPE_INVOKE)
                HandleInvoke(packet.m_body, packet.m_nBodySize, packet.m_nTimeStamp);
            else if (packet.m_packetType == RTMP_PACKET_TYPE_AUDIO)
                m_log.Add(m_stream, "audio", packet.m_nTimeStamp, reinterpret_cast<unsigned char*>(packet.m_body),
                          packet.m_nBodySize);
            else if (packet.m_packetType == RTMP_PACKET_TYPE_CHUNK_SIZE)
                RTMP_ClientPacket(&rtmp, &packet);
            else if (packet.m_packetType == RTMP_PACKET_TYPE_CONTROL)
                AnswerPing(packet.m_body, packet.m_nBodySize);
            RTMPPacket_Free(&packet);
        }
        RTMPPacket_Free(&packet);
    }
    // Ends the media loop too, which must be over before the RTMP it sends with is closed.
    m_bStop = true;
    if (m_mediaThread.joinable())
        m_mediaThread.join();
    {
        // A status being sent by the control port finishes first; a later one finds m_pRtmp null
        // and is not sent.
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_bPlaying = false;
        RTMP_Close(&sending);
        m_pRtmp = nullptr;
    }
    RTMP_Close(&rtmp);
    // Set last, when both RTMPs are closed and the media thread has been joined.
    m_bFinished = true;
}

void RelayConnection::AnswerPing(const char* body, unsigned size)
{
    // A ping request (event 6) is answered with its stamp (event 7), as RTMP servers do.
    if (size < 6 || body[0] != 0 || body[1] != 6)
        return;
    // Two bytes of event type and four of stamp: 00 06 00 00 03 E8 is answered with 00 07 00 00 03
    // E8.
    RelayBytes answer(body, body + 6);
    answer[1] = 7;
    SendMessage(kControlChannel, RTMP_PACKET_TYPE_CONTROL, 0, 0, answer);
}

void RelayConnection::HandleInvoke(const char* body, unsigned size, unsigned timestamp)
{
    AMFObject object;
    if (size < 1 || body[0] != AMF_STRING || AMF_Decode(&object, body, static_cast<int>(size), FALSE) < 0)
        return;
    // Properties go by position: 0 the name, 1 the transaction, 2 the command object, and the
    // command's own arguments from 3 on.
    const std::string method = String(AMF_GetProp(&object, nullptr, 0));
    const double transaction = AMFProp_GetNumber(AMF_GetProp(&object, nullptr, 1));
    if (method == "connect") {
        AMFObject properties = {};
        AMFProp_GetObject(AMF_GetProp(&object, nullptr, 2), &properties);
        AVal appName = Text("app");
        m_app = String(AMF_GetProp(&properties, &appName, -1));
        // 0x002625A0 is 2500000 bytes, used for both the acknowledgement window and the peer
        // bandwidth; the latter's fifth byte, 2, is the limit type "dynamic".
        const uint8_t windowAck[4] = {0x00, 0x26, 0x25, 0xA0};
        SendMessage(kControlChannel, RTMP_PACKET_TYPE_SERVER_BW, 0, 0, RelayBytes(windowAck, windowAck + 4));
        const uint8_t peerBandwidth[5] = {0x00, 0x26, 0x25, 0xA0, 0x02};
        SendMessage(kControlChannel, RTMP_PACKET_TYPE_CLIENT_BW, 0, 0, RelayBytes(peerBandwidth, peerBandwidth + 5));
        // The size is big-endian and only its third byte is filled: 4096 >> 8 is 16, giving 00 00
        // 10 00. Another kChunkBytes has to be a multiple of 256 below 65536.
        const uint8_t chunk[4] = {0x00, 0x00, kChunkBytes >> 8, 0x00};
        SendMessage(kControlChannel, RTMP_PACKET_TYPE_CHUNK_SIZE, 0, 0, RelayBytes(chunk, chunk + 4));
        {
            // Switched only after the announcement has gone out, since the client reads with the
            // old size until it has that message.
            std::lock_guard<std::mutex> guard(m_sendLock);
            m_pRtmp->m_outChunkSize = kChunkBytes;
        }
        SendResult(transaction, "NetConnection.Connect.Success", false);
    } else if (method == "createStream") {
        SendResult(transaction, "", true);
    } else if (method == "play" && !m_bPlaying) {
        {
            // Stream() reads the name from another thread. This thread is its only writer and
            // reads it elsewhere without the lock.
            std::lock_guard<std::mutex> guard(m_streamLock);
            m_stream = String(AMF_GetProp(&object, nullptr, 3));
        }
        m_kind = RelayStreamKind::FromName(m_stream);
        // The cloud's own applications always encrypt: it hands out keys with their URLs.
        if (m_app == "live" || m_app == "vod")
            m_kind.encrypted = true;
        // Logged in order of arrival and ahead of the play entry, with timestamp 0.
        for (const RelayBytes& invoke : m_earlyInvokes)
            m_log.Add(m_stream, "invoke", 0, invoke.data(), invoke.size());
        m_earlyInvokes.clear();
        // A recording starts where the play asks (a live start, -1000, and none: the beginning).
        const double start_ms = AMFProp_GetNumber(AMF_GetProp(&object, nullptr, 4));
        // 25 frames a second, rounded down: a start at 2000 ms is frame 50, one at 1990 ms is
        // frame 49.
        m_nStartFrame = start_ms > 0 ? static_cast<int>(start_ms) * 25 / 1000 : 0;
        m_log.Add(m_stream, "play", start_ms > 0 ? static_cast<unsigned>(start_ms) : 0,
                  reinterpret_cast<const unsigned char*>(body), size);
        // User control event 0, stream begin, with the stream id in the last four bytes.
        const uint8_t streamBegin[6] = {0x00, 0x00, 0x00, 0x00, 0x00, kStreamId};
        SendMessage(kControlChannel, RTMP_PACKET_TYPE_CONTROL, 0, 0, RelayBytes(streamBegin, streamBegin + 6));
        SendOnStatus("NetStream.Play.Reset", "status");
        SendOnStatus("NetStream.Play.Start", "status");
        // Set after Play.Start has been sent, so a control port status cannot overtake it. It also
        // makes a second play on this connection a no-op, so the media thread is started once.
        m_bPlaying = true;
        m_mediaThread = std::thread([this] { SendMedia(); });
    } else if (method == "pause") {
        m_bPaused = AMFProp_GetBoolean(AMF_GetProp(&object, nullptr, 3)) != 0;
        m_log.Add(m_stream, m_bPaused ? "pause" : "resume", timestamp, reinterpret_cast<const unsigned char*>(body),
                  size);
        SendOnStatus(m_bPaused ? "NetStream.Pause.Notify" : "NetStream.Unpause.Notify", "status");
    } else if (method == "seek") {
        // Only leaves the target frame for SendMedia, 4000 ms being frame 100; a newer seek
        // replaces one not yet taken up.
        m_nSeekFrame = static_cast<int>(AMFProp_GetNumber(AMF_GetProp(&object, nullptr, 3))) * 25 / 1000;
    } else if (method == "onStatus") {
        // A status before the play is logged under the stream's name once it is known.
        if (m_bPlaying)
            m_log.Add(m_stream, "invoke", timestamp, reinterpret_cast<const unsigned char*>(body), size);
        else
            m_earlyInvokes.emplace_back(body, body + size);
    } else if (method == "deleteStream" || method == "closeStream") {
        // Ends the media loop and, once this command is handled, the read loop in Run.
        m_bStop = true;
    }
    AMF_Reset(&object);
}

void RelayConnection::SendMedia()
{
    // The sequence header holds the decoder's configuration, so it has to precede the first frame.
    SendMessage(kVideoChannel, RTMP_PACKET_TYPE_VIDEO, 0, kStreamId, m_media.VideoSequenceHeader(m_kind));
    if (m_kind.audio)
        SendMessage(kAudioChannel, RTMP_PACKET_TYPE_AUDIO, 0, kStreamId, m_media.AudioHeader(m_kind));
    auto start = std::chrono::steady_clock::now();
    int sent = 0;
    for (int frame = m_nStartFrame; !m_bStop;) {
        // Taking the value and resetting it in one step means a seek is neither done twice nor
        // lost when it arrives in between.
        const int seek = m_nSeekFrame.exchange(-1);
        if (seek >= 0) {
            frame = seek;
            SendOnStatus("NetStream.Seek.Notify", "status");
            SendMessage(kVideoChannel, RTMP_PACKET_TYPE_VIDEO, 0, kStreamId, m_media.VideoSequenceHeader(m_kind));
        }
        // Comes after the seek check, so a seek during a pause is confirmed at once while its
        // frames wait.
        if (m_bPaused || m_bStalled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Moves the schedule along so that the next frame is due now: with 100 sent, start
            // becomes now minus 4000 ms. Otherwise the loop would send a burst to make up for the
            // pause.
            start = std::chrono::steady_clock::now() - std::chrono::milliseconds(sent * 40);
            continue;
        }
        // The pace counts frames sent, not the position, so a seek does not disturb it. A stream
        // that is not paced goes out as fast as the socket takes it.
        if (m_kind.paced)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(sent * 40));
        // Stamps follow the position in the stream: frame 50 is 2000 ms, however many frames were
        // sent before it.
        const unsigned time_ms = static_cast<unsigned>(frame) * 40;
        // A failed send ends only this thread; Run goes on until its own read fails or m_bStop is
        // set.
        if (!SendMessage(kVideoChannel, RTMP_PACKET_TYPE_VIDEO, time_ms, kStreamId, m_media.VideoFrame(m_kind, frame)))
            break;
        if (m_kind.audio)
            for (const RelayBytes& audio : m_media.AudioFrames(m_kind, frame))
                SendMessage(kAudioChannel, RTMP_PACKET_TYPE_AUDIO, time_ms, kStreamId, audio);
        ++frame;
        ++sent;
    }
}
