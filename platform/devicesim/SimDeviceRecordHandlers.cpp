// Record search, playback and download of a simulated device.

#include "JpegStill.h"
#include "NetSdkModule.h"
#include "NyStreamFormat.h"
#include "SimDevice.h"

#include <QPointer>
#include <algorithm>
#include <cstring>

namespace {

// The most items one search answer carries.
constexpr int kMaxSearchItems = 1000;
// A playback reports its position once per second of recording it sent.
constexpr int kPositionEvery_frames = SimRecordings::kFramesPerSecond;
// A download sends while the client has taken all but this much.
constexpr qint64 kDownloadAhead_bytes = 1024 * 1024;

// Fields not set here stay zero through the braces. The length must equal the payload passed to
// SendFrame along with this header.
NyFrameHeader VideoHeader(const SimRecordStream& stream, const SimRecordStream::Frame& frame, int channel, bool h265)
{
    NyFrameHeader header{};
    std::memcpy(header.magic, NY_FRAME_MAGIC, sizeof(header.magic));
    header.codec = h265 ? NY_CODEC_H265 : NY_CODEC_H264;
    header.type = static_cast<uint8_t>(frame.frame->key ? NY_FRAME_KEY : NY_FRAME_P);
    header.channel = static_cast<uint16_t>(channel);
    header.width = static_cast<uint32_t>(stream.Width());
    header.height = static_cast<uint32_t>(stream.Height());
    header.pts_ms = static_cast<uint64_t>(frame.pts_ms);
    header.length = static_cast<uint32_t>(frame.frame->data.size());
    return header;
}

// Flattens a list into single fields: the name of the third item travels as "2.name".
std::string Key(int index, const char* field)
{
    return std::to_string(index) + "." + field;
}

} // namespace

// The reference points into m_stills, so use or copy it before asking for another channel's
// picture, since an insert can move the entries.
const QByteArray& SimDevice::Still(int channel)
{
    const auto it = m_stills.constFind(channel);
    if (it != m_stills.constEnd())
        return it.value();
    const QSize size = m_config.StreamSize(0);
    return m_stills[channel] = JpegStill::Encode(m_config.id, channel, size.width(), size.height());
}

// The action may run before this returns or much later, so callers capture copies and guard the
// connection instead of holding references. Recordings use the main stream's loop, hence stream 0
// in the key.
void SimDevice::WithRecordingClip(int channel, std::function<void(std::shared_ptr<const EncodedClip>)> action)
{
    const ClipKey key = KeyFor(channel, 0);
    if (std::shared_ptr<const EncodedClip> clip = m_clips->Find(key)) {
        action(clip);
        return;
    }
    // Queued before the request, so the action is already waiting whenever the clip is reported
    // ready.
    m_clip_waiters[key].append(std::move(action));
    m_clips->Request(key);
}

void SimDevice::HandleRecordSearch(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const int channel = static_cast<int>(fields.Number("channel", -1));
    const int type = static_cast<int>(fields.Number("type"));
    const qint64 start = fields.Number("start");
    const qint64 end = fields.Number("end");
    // Clamped to 0..kMaxSearchItems: a request for 5000 items gets at most 1000, a negative one
    // gets none.
    const int max = static_cast<int>(qBound(0LL, fields.Number("max"), static_cast<long long>(kMaxSearchItems)));
    // Logged ahead of the checks, so searches that are refused show up in SearchLog as well.
    m_search_log.append(QStringLiteral("%1:%2:%3:%4").arg(channel).arg(type).arg(start).arg(end));
    if (!IsChannel(channel)) {
        connection->Answer(message, NY_SIM_ERR_NO_SUCH_CHANNEL);
        return;
    }
    if (m_refused_search_channels.contains(channel)) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    const QList<SimRecording> found = m_recordings.Search(channel, type, start, end, max);
    const bool pictures = std::any_of(found.begin(), found.end(), [](const SimRecording& r) { return r.IsPicture(); });
    // The picture is encoded only when the result holds one. A single size serves all pictures
    // found, because they share the channel's JPEG.
    const qint64 still_bytes = pictures ? Still(channel).size() : 0;
    // The answer may go out after this handler has returned, so the request is copied and the
    // connection is held by a pointer that turns null when it is deleted.
    const SimMessage request = message;
    QPointer<SimConnection> alive(connection);
    // File sizes are those of the encoded loop: the answer waits for it.
    WithRecordingClip(channel, [alive, request, found, still_bytes](std::shared_ptr<const EncodedClip> clip) {
        if (!alive)
            return;
        // Without the loop no file size can be given, so the whole search fails, even if it found
        // only pictures.
        if (!clip) {
            alive->Answer(request, NY_SIM_ERR_BAD_REQUEST);
            return;
        }
        SimFields answer;
        answer.Set("count", found.size());
        for (int index = 0; index < found.size(); ++index) {
            const SimRecording& recording = found[index];
            answer.Set(Key(index, "name"), recording.name.toStdString())
                .Set(Key(index, "channel"), recording.channel)
                .Set(Key(index, "start"), recording.start)
                .Set(Key(index, "end"), recording.End())
                .Set(Key(index, "type"), recording.type)
                .Set(Key(index, "size"),
                     recording.IsPicture() ? still_bytes : SimRecordings::FileBytes(*clip, recording));
        }
        alive->Answer(request, NY_SIM_OK, answer);
    });
}

// Checks the login and the channel at once, but leaves the answer for a good request to
// StartRecordSession, which runs when the channel's loop is ready.
void SimDevice::HandleRecordOpen(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    if (!IsLiveSession(fields.Text("session"))) {
        connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
        return;
    }
    SimRecording recording;
    int channel = static_cast<int>(fields.Number("channel", -1));
    // A name decides the channel by itself; the channel field counts only for an open by time.
    if (fields.Has("name")) {
        if (!m_recordings.Find(QString::fromStdString(fields.Text("name")), &recording)) {
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
            return;
        }
        channel = recording.channel;
    }
    if (!IsChannel(channel)) {
        connection->Answer(message, NY_SIM_ERR_NO_SUCH_CHANNEL);
        return;
    }
    // Role and token are set before the wait, so the connection is already marked as playback or
    // download while the loop is being encoded.
    connection->SetRole(message.command == NY_SIM_PLAYBACK_OPEN ? SimConnection::Role::Playback
                                                                : SimConnection::Role::Download);
    connection->SetToken(fields.Text("session"));
    const SimMessage request = message;
    QPointer<SimConnection> alive(connection);
    // Queued actions are kept in the device's own m_clip_waiters, which is why `this` can be
    // captured plainly while the connection needs a guard.
    WithRecordingClip(channel, [this, alive, request](std::shared_ptr<const EncodedClip> clip) {
        // A connection can be closed while its object still exists, so both are tested; otherwise
        // a session would be registered for a closed link.
        if (alive && !alive->IsClosed())
            StartRecordSession(alive, request, std::move(clip));
    });
}

// Builds the stream from a named recording or from a time range, answers with its total and only
// then registers the session. A request that ends in an error leaves nothing in m_record_sessions.
void SimDevice::StartRecordSession(SimConnection* connection, const SimMessage& message,
                                   std::shared_ptr<const EncodedClip> clip)
{
    if (!clip) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    const SimFields fields = SimFields::Parse(message.body);
    SimRecordSession session;
    session.playback = message.command == NY_SIM_PLAYBACK_OPEN;
    session.channel = static_cast<int>(fields.Number("channel"));
    SimRecording recording;
    // Looked up a second time because only the request is carried across the wait for the clip.
    if (fields.Has("name") && m_recordings.Find(QString::fromStdString(fields.Text("name")), &recording)) {
        // A picture is downloaded as its JPEG; it has nothing to play.
        if (recording.IsPicture() && !session.playback)
            session.stream = SimRecordStream::OfBytes(Still(recording.channel));
        else if (!recording.IsPicture())
            session.stream = SimRecordStream::OfFile(clip, recording);
        // Taken from the recording, since a request by name need not carry a channel, and the
        // download limit and frame headers depend on it.
        session.channel = recording.channel;
    } else {
        // From here on by_time also selects the unit: playback totals, positions and seeks are
        // times for a range and bytes for a file.
        session.by_time = true;
        session.range_start = fields.Number("start");
        session.range_end = fields.Number("end");
        // Playback searches with type 0 whatever type the client sent; a download passes the
        // client's type on.
        const int type = session.playback ? 0 : static_cast<int>(fields.Number("type"));
        const QList<SimRecording> recordings =
            m_recordings.Search(session.channel, type, session.range_start, session.range_end, kMaxSearchItems);
        session.stream = SimRecordStream::OfRange(clip, recordings, session.range_start, session.range_end);
    }
    // Reached by a picture opened for playback, whose stream was never filled, and by a range in
    // which nothing was recorded.
    if (session.stream.IsEmpty()) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    // Playback of the range 1000 to 1600 reports 600, its length in seconds; playback by name and
    // downloads report bytes.
    const qint64 total =
        session.playback && session.by_time ? session.range_end - session.range_start : session.stream.TotalBytes();
    connection->Answer(message, NY_SIM_OK, SimFields().Set("total", total));
    if (!session.playback)
        connection->SendEvent(NY_SIM_DOWNLOAD_TOTAL, SimFields().Set("total", total).Format());
    // Registered last, so the answer and the total are sent before the session can deliver data.
    m_record_sessions.insert(connection, session);
}

// A download sends as much as the client's backlog and the limit allow, while playback takes one
// step of the stream per call.
void SimDevice::SendRecordMedia(SimConnection* connection, SimRecordSession& session, qint64 /*now_ms*/)
{
    // Keeps the end from being reported twice; a successful seek clears the flag and lets playback
    // go on.
    if (session.end_reported)
        return;
    SimRecordStream& stream = session.stream;
    if (!session.playback) {
        // Channels without a limit use 100. A limit of 25 on 1,000,000 bytes stops the data at
        // 250,000; the stream is then not at its end, so no end event follows either.
        const int limit_percent = m_download_limits_percent.value(session.channel, 100);
        const qint64 limit_bytes = stream.TotalBytes() * limit_percent / 100;
        while (!stream.AtEnd() && connection->PendingBytes() < kDownloadAhead_bytes &&
               stream.SentBytes() < limit_bytes) {
            // The last chunk shrinks to land exactly on the limit: 300,000 bytes go out as 262,144
            // and then 37,856.
            const int chunk = static_cast<int>(qMin<qint64>(kDownloadChunk_bytes, limit_bytes - stream.SentBytes()));
            connection->SendEvent(NY_SIM_DOWNLOAD_DATA, stream.NextChunk(chunk).toStdString());
        }
        // Tested after the loop so that the end event follows the last data within the same call.
        if (stream.AtEnd()) {
            connection->SendEvent(NY_SIM_DOWNLOAD_END, SimFields().Set("total", stream.SentBytes()).Format());
            session.end_reported = true;
        }
        return;
    }
    if (connection->PendingBytes() > kMaxPending_bytes)
        return; // the client is behind: the recording waits for it
    const QList<SimRecordStream::Frame> frames = stream.NextFrames();
    for (const SimRecordStream::Frame& frame : frames) {
        connection->SendFrame(NY_SIM_MEDIA, VideoHeader(stream, frame, session.channel, m_config.h265),
                              frame.frame->data);
        ++session.frames_since_position;
    }
    // Must use the same unit as the total given when the session was opened, or the client's
    // progress would not add up.
    const qint64 total = session.by_time ? session.range_end - session.range_start : stream.TotalBytes();
    if (stream.AtEnd()) {
        // Position -1 tells the client that playback is over; it replaces the periodic report for
        // this step.
        connection->SendEvent(NY_SIM_PLAYBACK_POSITION, SimFields().Set("total", total).Set("position", -1).Format());
        session.end_reported = true;
    } else if (session.frames_since_position >= kPositionEvery_frames) {
        session.frames_since_position = 0;
        // For a range starting at 1000 whose next frame is at 1250, the position is 250; for a
        // file it is the bytes before the next frame.
        const qint64 position = session.by_time ? stream.NextTime() - session.range_start : stream.BytesBefore();
        connection->SendEvent(NY_SIM_PLAYBACK_POSITION,
                              SimFields().Set("total", total).Set("position", position).Format());
    }
}

// Acts on the session of the connection the command came in on. A command that arrives while the
// loop is still being encoded finds no session and is refused.
void SimDevice::HandlePlaybackControl(SimConnection* connection, const SimMessage& message)
{
    const auto it = m_record_sessions.find(connection);
    if (it == m_record_sessions.end()) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    const SimFields fields = SimFields::Parse(message.body);
    const int code = static_cast<int>(fields.Number("code", -1));
    const long long value = fields.Number("value");
    SimRecordSession& session = it.value();
    bool done = true;
    switch (code) {
    case NETSDK_PLAY_PAUSE:
    case NETSDK_PLAY_RESUME:
        session.stream.SetPaused(code == NETSDK_PLAY_PAUSE);
        break;
    case NETSDK_PLAY_SEEK:
        done = session.by_time ? session.stream.SeekToTime(value) : session.stream.SeekToByte(value);
        // A seek that works clears the flag, so a playback that had ended sends again; one that
        // fails leaves it as it was.
        session.end_reported = session.end_reported && !done;
        break;
    case NETSDK_PLAY_FASTER:
    case NETSDK_PLAY_SLOWER:
        done = session.stream.SetSpeed(static_cast<int>(value), code == NETSDK_PLAY_FASTER);
        break;
    default:
        done = false;
        break;
    }
    connection->Answer(message, done ? NY_SIM_OK : NY_SIM_ERR_BAD_REQUEST);
}
