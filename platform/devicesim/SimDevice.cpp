/*
 * Plays one device on a loopback port: it accepts connections, checks logins, serves configuration
 * requests and sends looped clips as live video. A connection starts in the role New, and its
 * first successful login or open request decides what it may do from then on. Streams and talks
 * run on connections of their own and name a session by its token, so they depend on that session
 * staying open. Media is driven from outside through SendMedia, which sends at most one video
 * frame per stream for each call. OnClosed is the one place where a connection is taken out of the
 * lists and maps here.
 */
#include "SimDevice.h"

#include "G711Tone.h"
#include "LoopbackListen.h"
#include "NetSdkModule.h"
#include "NyStreamFormat.h"
#include "SimCredentials.h"

#include <QDateTime>
#include <cstring>

namespace {

// The talk packet the client sends: 00 00 01 F0, audio code, 2, payload length (LE), payload.
constexpr int kTalkHeader_bytes = 8;
constexpr unsigned char kTalkCodeALaw = 14;
constexpr unsigned char kTalkCodeMuLaw = 10;

NyFrameHeader FrameHeader(NyCodec codec, NyFrameType type, int channel, int width, int height, qint64 pts_ms,
                          int length)
{
    // SimConnection::SendFrame writes this struct byte for byte, so it starts zeroed and no field
    // goes out with a leftover value. Audio frames pass 0 for width and height.
    NyFrameHeader header{};
    std::memcpy(header.magic, NY_FRAME_MAGIC, sizeof(header.magic));
    header.codec = static_cast<uint8_t>(codec);
    header.type = static_cast<uint8_t>(type);
    header.channel = static_cast<uint16_t>(channel);
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.pts_ms = static_cast<uint64_t>(pts_ms);
    header.length = static_cast<uint32_t>(length);
    return header;
}

} // namespace

// Only wires things up; the port opens in Listen. The clock offset is widened to 64 bits before
// the multiplication, because the largest configured offset would overflow an int in milliseconds.
SimDevice::SimDevice(const SimDeviceConfig& config, ClipCache* clips, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_address(config.address)
    , m_clips(clips)
    , m_recordings(config)
    , m_clock_offset_ms(qint64(config.clock_offset_s) * 1000)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimDevice::OnNewConnection);
    connect(m_clips, &ClipCache::clipReady, this, &SimDevice::OnClipReady);
    connect(m_clips, &ClipCache::clipFailed, this, [this](const ClipKey& key, const QString& error) {
        // Results for other device ids are ignored.
        if (key.device_id != m_config.id)
            return;
        qWarning("device %d: %s", m_config.id, qPrintable(error));
        for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
            if (KeyFor(it->channel, it->stream) == key)
                it.key()->Abort();
        }
        // take() removes the waiting actions before they run, so an action that queues itself
        // again is not called in this loop. A null clip tells them that it failed.
        for (const auto& action : m_clip_waiters.take(key))
            action(nullptr);
    });
}

bool SimDevice::Listen(QString* error)
{
    // Once bound, the device comes back online on the same port.
    if (!ListenOnLoopbackAddress(&m_server, m_address, m_port ? m_port : m_config.port,
                                 QStringLiteral("device %1").arg(m_config.id), error))
        return false;
    // m_port is 0 until the first successful listen. The defaults are set up on that occasion
    // alone and not when the device returns from being offline.
    const bool first_listen = m_port == 0;
    m_port = m_server.serverPort();
    if (first_listen)
        SetupConfigDefaults();
    m_online = true;
    return true;
}

// The server closes before the connections drop, so a client that reconnects at once finds no
// listener. m_port is kept for the return.
void SimDevice::GoOffline()
{
    m_online = false;
    m_server.close();
    DropConnections();
}

// Does nothing and reports success when the device is already online.
bool SimDevice::GoOnline(QString* error)
{
    return m_online || Listen(error);
}

void SimDevice::DropConnections()
{
    // Abort leads to OnClosed, which removes entries from m_connections, so the loop needs a list
    // of its own. Ending a session also aborts its dependents; when the loop reaches those, Abort
    // returns early. The pointers are still valid then because OnClosed deletes through
    // deleteLater.
    const QList<SimConnection*> connections = m_connections;
    for (SimConnection* connection : connections)
        connection->Abort();
}

// The sessions stay connected, and so do their running streams, but IsLiveSession now refuses
// their tokens. The next stream or talk that a client opens with one is answered as not logged in.
void SimDevice::ForgetLogins()
{
    for (const SimConnection* connection : std::as_const(m_connections)) {
        if (connection->GetRole() == SimConnection::Role::Session)
            m_forgotten_tokens.insert(connection->Token());
    }
}

// The limit is the larger of the two counts because the number can mean a video channel or an
// alarm input. With 4 channels and 16 inputs, 0 to 15 are accepted. The result is true even when
// nobody has subscribed.
bool SimDevice::RaiseAlarm(int channel, int type, bool active)
{
    if (channel < 0 || channel >= qMax(m_config.Channels(), m_config.alarm_inputs))
        return false;
    const std::string body =
        SimFields().Set("channel", channel).Set("type", type).Set("active", active ? 1 : 0).Format();
    for (SimConnection* connection : std::as_const(m_alarm_subscribers))
        connection->SendEvent(NY_SIM_ALARM, body);
    return true;
}

// Takes effect in SendFrame at the next frame: the connection stays open and goes silent, and
// after the stall it resumes at a key frame.
bool SimDevice::SetStalled(int channel, bool stalled)
{
    if (!IsChannel(channel))
        return false;
    if (stalled)
        m_stalled_channels.insert(channel);
    else
        m_stalled_channels.remove(channel);
    return true;
}

bool SimDevice::SetSearchRefused(int channel, bool refused)
{
    if (!IsChannel(channel))
        return false;
    if (refused)
        m_refused_search_channels.insert(channel);
    else
        m_refused_search_channels.remove(channel);
    return true;
}

// A negative percentage lifts the limit, while 0 is stored as a limit like any other value up to
// 100.
bool SimDevice::SetDownloadLimit(int channel, int percent)
{
    if (!IsChannel(channel) || percent > 100)
        return false;
    if (percent < 0)
        m_download_limits_percent.remove(channel);
    else
        m_download_limits_percent.insert(channel, percent);
    return true;
}

// Counted from the connections' roles on demand, so there is no separate counter to keep in step
// when a connection closes.
int SimDevice::SessionCount() const
{
    int count = 0;
    for (const SimConnection* connection : m_connections)
        count += connection->GetRole() == SimConnection::Role::Session ? 1 : 0;
    return count;
}

int SimDevice::TalkCount() const
{
    int count = 0;
    for (const SimConnection* connection : m_connections)
        count += connection->GetRole() == SimConnection::Role::Talk ? 1 : 0;
    return count;
}

// Frames sent between two ticks carry the stamp of the latest tick, in line with the other
// streams. Before the first tick there is none, and the current time is used.
qint64 SimDevice::FrameTime() const
{
    return m_frame_ms != 0 ? m_frame_ms : QDateTime::currentMSecsSinceEpoch();
}

void SimDevice::SendMedia(qint64 frame_ms)
{
    // Stored first because FrameTime hands it to frames that are sent outside this call, on a
    // stream start or a finished clip.
    m_frame_ms = frame_ms;
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it)
        SendFrame(it.key(), it.value(), frame_ms);
    for (auto it = m_record_sessions.begin(); it != m_record_sessions.end(); ++it)
        SendRecordMedia(it.key(), it.value(), frame_ms);
    for (auto it = m_upgrades.begin(); it != m_upgrades.end(); ++it)
        SendInstallProgress(it.key(), it.value());
}

// Sends the next frame of a stream's loop, or skips it. The position moves on either way, so a
// held stream keeps its pace and does not catch up later.
void SimDevice::SendFrame(SimConnection* connection, SimLiveStream& stream, qint64 frame_ms)
{
    // A stream needs both its clip, which may still be in preparation, and the client's start
    // request; whichever comes last makes the first frame possible.
    if (!stream.clip || !stream.started)
        return;
    const EncodedFrame& frame = stream.clip->frames[static_cast<size_t>(stream.position)];
    // In a loop of 50 frames, position 49 is followed by 0.
    stream.position = (stream.position + 1) % static_cast<int>(stream.clip->frames.size());
    // A stalled channel and a client that reads too slowly are treated alike: the frame is dropped
    // instead of queued, which bounds the memory a slow client can take up.
    if (m_stalled_channels.contains(stream.channel) || connection->PendingBytes() > kMaxPending_bytes) {
        // The held count covers stalls ordered through SetStalled, not frames dropped because of a
        // backlog.
        if (m_stalled_channels.contains(stream.channel))
            ++m_live_held[stream.channel];
        // Predicted frames build on the ones before them, so after a gap the client can decode
        // again only from a key frame.
        stream.need_key = true;
        return;
    }
    // With key frames at 0 and 25, a drop at frame 10 means that 11 to 24 are skipped and sending
    // resumes at 25.
    if (stream.need_key && !frame.key)
        return;
    stream.need_key = false;
    const NyFrameHeader video =
        FrameHeader(m_config.h265 ? NY_CODEC_H265 : NY_CODEC_H264, frame.key ? NY_FRAME_KEY : NY_FRAME_P,
                    stream.channel, stream.clip->width, stream.clip->height, frame_ms, frame.data.size());
    connection->SendFrame(NY_SIM_MEDIA, video, frame.data);
    ++m_live_sent[stream.channel];
    // Sound needs the client's request and a device configured with audio. It follows a video
    // frame that was sent, so a held stream is silent too, and it counts as a second frame in
    // m_live_sent.
    if (stream.audio && m_config.audio) {
        const QByteArray& tone = G711Tone::Block();
        const NyFrameHeader audio =
            FrameHeader(NY_CODEC_G711A, NY_FRAME_AUDIO, stream.channel, 0, 0, frame_ms, tone.size());
        connection->SendFrame(NY_SIM_MEDIA, audio, tone);
        ++m_live_sent[stream.channel];
    }
}

void SimDevice::OnNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new SimConnection(socket, this);
        m_connections.append(connection);
        connect(connection, &SimConnection::messageReceived, this, &SimDevice::OnMessage);
        connect(connection, &SimConnection::closed, this, &SimDevice::OnClosed);
    }
}

// Runs for every end of a connection, whether the client left, the link broke or the device
// dropped it. Removing a connection from a map that does not hold it is harmless, so the role need
// not be checked first.
void SimDevice::OnClosed(SimConnection* connection)
{
    m_connections.removeOne(connection);
    m_streams.remove(connection);
    m_record_sessions.remove(connection);
    m_upgrades.remove(connection);
    m_alarm_subscribers.remove(connection);
    if (connection->GetRole() == SimConnection::Role::Session) {
        // A device ends the streams and talk of a login that went away.
        const QList<SimConnection*> connections = m_connections;
        // Abort re-enters this method for the dependent, which changes m_connections, hence the
        // copy. Sessions are left out, so the nesting goes no deeper than one level.
        for (SimConnection* dependent : connections) {
            if (dependent->GetRole() != SimConnection::Role::Session && dependent->Token() == connection->Token())
                dependent->Abort();
        }
    }
    // The signal comes from inside the connection's own methods, which still use their members
    // after it returns, so deletion has to wait for the event loop.
    connection->deleteLater();
}

void SimDevice::OnClipReady(const ClipKey& key)
{
    if (key.device_id != m_config.id)
        return;
    // The waiting actions are removed as they are taken, so each gets the clip once.
    for (const auto& action : m_clip_waiters.take(key))
        action(m_clips->Find(key));
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        // Streams that already have a clip keep it along with their place in the loop.
        if (it->clip || !(KeyFor(it->channel, it->stream) == key))
            continue;
        it->clip = m_clips->Find(key);
        // Sends nothing if the client has not started the stream yet; otherwise the first picture
        // need not wait for the next tick.
        SendFrame(it.key(), it.value(), FrameTime());
    }
}

// The role decides which commands count. The open and login handlers change it when they succeed,
// so a refused connection stays New and may try again. Requests that do not fit the role get an
// error answer, since the client waits for one; stray events are dropped.
void SimDevice::OnMessage(SimConnection* connection, const SimMessage& message)
{
    switch (connection->GetRole()) {
    case SimConnection::Role::New:
        if (message.command == NY_SIM_LOGIN)
            HandleLogin(connection, message);
        else if (message.command == NY_SIM_STREAM_OPEN)
            HandleStreamOpen(connection, message);
        else if (message.command == NY_SIM_TALK_OPEN)
            HandleTalkOpen(connection, message);
        else if (message.command == NY_SIM_PLAYBACK_OPEN || message.command == NY_SIM_DOWNLOAD_OPEN)
            HandleRecordOpen(connection, message);
        else if (message.command == NY_SIM_UPGRADE_OPEN)
            HandleUpgradeOpen(connection, message);
        else if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
        break;
    case SimConnection::Role::Session:
        HandleSessionRequest(connection, message);
        break;
    case SimConnection::Role::Stream:
        // The contains() test matters because operator[] would insert an empty stream for an
        // unknown connection.
        if (message.command == NY_SIM_AUDIO_ENABLE && m_streams.contains(connection)) {
            m_streams[connection].audio = SimFields::Parse(message.body).Number("on") != 0;
            connection->Answer(message, NY_SIM_OK);
        } else if (message.command == NY_SIM_STREAM_START && m_streams.contains(connection)) {
            SimLiveStream& stream = m_streams[connection];
            stream.started = true;
            stream.position = 0; // the loop's first frame is a key frame: no wait for the next
            stream.need_key = true;
            // The answer is written before the first frame, so the client learns that the stream
            // has started before media arrives.
            connection->Answer(message, NY_SIM_OK);
            SendFrame(connection, stream, FrameTime()); // not a tick later
        } else if (message.kind == NY_SIM_REQUEST) {
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        }
        break;
    case SimConnection::Role::Talk:
        if (message.command == NY_SIM_TALK_DATA)
            HandleTalkData(connection, message);
        break;
    case SimConnection::Role::Playback:
        if (message.command == NY_SIM_PLAYBACK_CONTROL)
            HandlePlaybackControl(connection, message);
        else if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        break;
    case SimConnection::Role::Upgrade:
        if (message.command == NY_SIM_UPGRADE_DATA)
            HandleUpgradeData(connection, message);
        else if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        break;
    case SimConnection::Role::Download:
    case SimConnection::Role::Directory:
        if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        break;
    }
}

// The client proves the password with a digest that also covers the nonce from this connection's
// greeting. After a mismatch the role remains New, so another attempt on the same connection uses
// the same nonce. Success creates a fresh token, which the client's stream and talk connections
// must present.
void SimDevice::HandleLogin(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const std::string user = m_config.user.toStdString();
    const std::string expected = SimLoginDigest(connection->Nonce(), user, m_config.password.toStdString());
    if (fields.Text("user") != user || !SimDigestEquals(fields.Text("digest"), expected)) {
        connection->Answer(message, NY_SIM_ERR_BAD_CREDENTIALS);
        return;
    }
    connection->SetRole(SimConnection::Role::Session);
    connection->SetToken(NewSimNonce());
    SimFields answer;
    answer.Set("session", connection->Token())
        .Set("name", m_config.name.toStdString())
        .Set("model", m_config.model.toStdString())
        .Set("firmware", m_config.firmware.toStdString())
        .Set("class", m_config.device_class)
        .Set("analog_channels", m_config.analog_channels)
        .Set("digital_channels", m_config.digital_channels)
        .Set("alarm_inputs", m_config.alarm_inputs)
        .Set("alarm_outputs", m_config.alarm_outputs)
        .Set("talk_channels", m_config.talk_channels);
    int whole = 0;
    // The record comes from the stored item, so a client's change to item "17" shows in the next
    // login. Reading through Current keeps the login out of the access log.
    answer.SetData("info", m_items.Current(QStringLiteral("17"), -1, NETSDK_DEVICE_INFO_BYTES, &whole).toStdString());
    connection->Answer(message, NY_SIM_OK, answer);
}

void SimDevice::HandleSessionRequest(SimConnection* connection, const SimMessage& message)
{
    switch (message.command) {
    case NY_SIM_LOGOUT:
        connection->Answer(message, NY_SIM_OK);
        // Close lets the queued answer go out first. The disconnect then reaches OnClosed, which
        // ends the streams and talks of this login.
        connection->Close();
        break;
    case NY_SIM_ALARM_SUBSCRIBE:
        // Subscribers form a set, so subscribing twice still gives one event per alarm.
        if (SimFields::Parse(message.body).Number("on") != 0)
            m_alarm_subscribers.insert(connection);
        else
            m_alarm_subscribers.remove(connection);
        connection->Answer(message, NY_SIM_OK);
        break;
    case NY_SIM_PTZ:
        HandlePtz(connection, message);
        break;
    case NY_SIM_KEY_FRAME:
        HandleKeyFrame(message);
        // The answer is OK even when no open stream matches the request.
        connection->Answer(message, NY_SIM_OK);
        break;
    case NY_SIM_MOUSE:
        connection->Answer(message, NY_SIM_OK);
        break;
    case NY_SIM_CONFIG_GET:
        HandleConfigGet(connection, message);
        break;
    case NY_SIM_CONFIG_SET:
        HandleConfigSet(connection, message);
        break;
    case NY_SIM_CONFIG_SAVE:
        m_items.Save(static_cast<int>(SimFields::Parse(message.body).Number("flag")));
        connection->Answer(message, NY_SIM_OK);
        break;
    case NY_SIM_RECORD_SEARCH:
        HandleRecordSearch(connection, message);
        break;
    case NY_SIM_UPGRADE_CHECK:
        connection->Answer(message, NY_SIM_OK, SimFields().Set("text", m_config.server_firmware.toStdString()));
        break;
    default:
        if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        break;
    }
}

// Ties a new connection to a session and one channel's main (0) or sub (1) stream. No media flows
// yet: that takes a later NY_SIM_STREAM_START. Absent numbers read as -1 and are refused as an
// unknown channel.
void SimDevice::HandleStreamOpen(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const std::string token = fields.Text("session");
    const int channel = static_cast<int>(fields.Number("channel", -1));
    const int stream_index = static_cast<int>(fields.Number("stream", -1));
    if (!IsLiveSession(token)) {
        connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
        return;
    }
    if (!IsChannel(channel) || (stream_index != 0 && stream_index != 1)) {
        connection->Answer(message, NY_SIM_ERR_NO_SUCH_CHANNEL);
        return;
    }
    connection->SetRole(SimConnection::Role::Stream);
    connection->SetToken(token);
    SimLiveStream stream;
    stream.channel = channel;
    stream.stream = stream_index;
    const ClipKey key = KeyFor(channel, stream_index);
    stream.clip = m_clips->Find(key);
    m_streams.insert(connection, stream);
    // The stream is entered in m_streams before the request, so OnClipReady finds it however soon
    // the clip is done.
    if (!stream.clip)
        m_clips->Request(key);
    // The size comes from the configuration because the clip may not exist yet.
    const QSize size = m_config.StreamSize(stream_index);
    connection->Answer(message, NY_SIM_OK, SimFields().Set("width", size.width()).Set("height", size.height()));
}

void SimDevice::HandleTalkOpen(SimConnection* connection, const SimMessage& message)
{
    const std::string token = SimFields::Parse(message.body).Text("session");
    if (!IsLiveSession(token)) {
        connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
        return;
    }
    // The count serves as a yes or no here; it does not limit how many talks may be open at once.
    if (m_config.talk_channels <= 0) {
        connection->Answer(message, NY_SIM_ERR_NO_SUCH_CHANNEL);
        return;
    }
    connection->SetRole(SimConnection::Role::Talk);
    connection->SetToken(token);
    connection->Answer(message, NY_SIM_OK);
}

// Records each talk packet and, with talk_echo on, returns its sound to the sender as a frame.
// Counting and logging come before the checks, so malformed packets and unsupported codecs show up
// there as well.
void SimDevice::HandleTalkData(SimConnection* connection, const SimMessage& message)
{
    ++m_talk_frames;
    const std::string& packet = message.body;
    // The oldest packet makes room, so the log holds the latest kTalkLogPackets.
    if (m_talk_log.size() == kTalkLogPackets)
        m_talk_log.removeFirst();
    m_talk_log.append(QByteArray::fromStdString(packet));
    if (!m_config.talk_echo || packet.size() < static_cast<size_t>(kTalkHeader_bytes))
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    if (bytes[0] != 0x00 || bytes[1] != 0x00 || bytes[2] != 0x01 || bytes[3] != 0xF0)
        return;
    NyCodec codec = NY_CODEC_G711A;
    if (bytes[4] == kTalkCodeMuLaw)
        codec = NY_CODEC_G711U;
    else if (bytes[4] != kTalkCodeALaw)
        return; // only G.711 goes back: the stream format carries no raw PCM
    // The low byte comes first: 0x40 followed by 0x01 is 0x0140, or 320 bytes.
    const size_t declared = static_cast<size_t>(bytes[6]) | (static_cast<size_t>(bytes[7]) << 8);
    // The declared length is not taken at its word. A packet of 168 bytes that claims 320 yields
    // the 160 that follow its header, so the copy stays within the message.
    const size_t length = qMin(declared, packet.size() - kTalkHeader_bytes);
    const QByteArray payload(packet.data() + kTalkHeader_bytes, static_cast<qsizetype>(length));
    const NyFrameHeader header =
        FrameHeader(codec, NY_FRAME_AUDIO, 0, 0, 0, QDateTime::currentMSecsSinceEpoch(), payload.size());
    connection->SendFrame(NY_SIM_TALK_DATA, header, payload);
}

// Nothing moves; the command is noted as "channel:command:value1:value2:value3:stop", such as
// "0:5:1:0:0:0". A request for an unknown channel leaves no entry.
void SimDevice::HandlePtz(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const int channel = static_cast<int>(fields.Number("channel", -1));
    if (!IsChannel(channel)) {
        connection->Answer(message, NY_SIM_ERR_NO_SUCH_CHANNEL);
        return;
    }
    m_ptz_log.append(QStringLiteral("%1:%2:%3:%4:%5:%6")
                         .arg(channel)
                         .arg(fields.Number("command"))
                         .arg(fields.Number("value1"))
                         .arg(fields.Number("value2"))
                         .arg(fields.Number("value3"))
                         .arg(fields.Number("stop")));
    connection->Answer(message, NY_SIM_OK);
}

// Rewinds every open stream of that channel and kind, including those of other clients. The key
// frame itself goes out with the next tick.
void SimDevice::HandleKeyFrame(const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const int channel = static_cast<int>(fields.Number("channel", -1));
    const int stream_index = static_cast<int>(fields.Number("stream", -1));
    for (SimLiveStream& stream : m_streams) {
        if (stream.channel == channel && stream.stream == stream_index) {
            stream.position = 0; // every loop starts with a key frame
            stream.need_key = true;
        }
    }
}

// A token is good as long as an open connection holds it as a session and ForgetLogins has not
// listed it. Nothing else has to be cleaned up on logout, because the token vanishes with its
// connection.
bool SimDevice::IsLiveSession(const std::string& token) const
{
    // Connections that have not logged in carry an empty token, and a request without a token must
    // not pass as one.
    if (token.empty())
        return false;
    if (m_forgotten_tokens.count(token) != 0)
        return false;
    for (const SimConnection* connection : m_connections) {
        if (connection->GetRole() == SimConnection::Role::Session && connection->Token() == token)
            return true;
    }
    return false;
}

// Requests and the later comparisons with a finished clip both build their keys here, so they
// agree on size and codec. Those are part of the key because a clip is made for one picture size
// and one codec.
ClipKey SimDevice::KeyFor(int channel, int stream) const
{
    const QSize size = m_config.StreamSize(stream);
    return ClipKey{m_config.id, channel, stream, size.width(), size.height(), m_config.h265};
}
