/*
 * Builds a device's list of recordings from its plan, answers searches over it, and maps frame
 * numbers to data and byte offsets. The constructor creates the list once and sorts it by channel
 * and start, and Search and Find then only read it. The recordings hold no video themselves: the
 * static functions treat one encoded clip as an endless loop, so a recording's content follows
 * from its length alone. They need a clip with at least one frame and an index that is not
 * negative.
 */
#include "SimRecordings.h"

#include <algorithm>

namespace {

constexpr int kSeveralChannelPictures = 9;
constexpr int kAnyPicture = SimRecording::kFirstPictureType;
// A picture is taken at one moment; it spans a second so that searches find it.
constexpr int kPictureLength_s = 1;

qint64 LoopBytes(const EncodedClip& clip)
{
    qint64 bytes = 0;
    for (const EncodedFrame& frame : clip.frames)
        bytes += frame.data.size();
    return bytes;
}

// The letter devices put between brackets in a file name for its record type (a picture's
// type less 10): clients colour the recording by it, as search answers carry no type of their own.
QChar TypeLetter(int type)
{
    static const char kLetters[] = "HADRMI"; // all, alarm input, motion, timed, manual, intelligent
    // A picture shares the letter of its recording type: 13 and 3 both give R. Kinds beyond the
    // table fall back to H; the bound subtracts 1 because sizeof counts the terminating zero.
    const int kind = type % SimRecording::kFirstPictureType;
    return kind >= 0 && kind < int(sizeof(kLetters)) - 1 ? QLatin1Char(kLetters[kind]) : QLatin1Char('H');
}

// Find looks recordings up by this name, so it carries channel, start, end and type. Type 3 on
// channel 0 from 08:00:00 to 08:00:20 on 2024-03-05 gives
// "ch01_20240305_080000_20240305_080020_[R]3.h264". The times are local.
QString FileName(int channel, qint64 start, qint64 end, int type)
{
    const QString format = QStringLiteral("yyyyMMdd_HHmmss");
    return QStringLiteral("ch%1_%2_%3_[%4]%5.%6")
        .arg(channel + 1, 2, 10, QLatin1Char('0'))
        .arg(QDateTime::fromSecsSinceEpoch(start).toString(format), QDateTime::fromSecsSinceEpoch(end).toString(format))
        .arg(TypeLetter(type))
        .arg(type)
        .arg(type >= SimRecording::kFirstPictureType ? QStringLiteral("jpg") : QStringLiteral("h264"));
}

// Type 0 matches everything except pictures, and 9 and 10 match every picture. Other values must
// match exactly, so 13 finds just the pictures of timed recordings.
bool OfType(const SimRecording& recording, int type)
{
    if (type == 0)
        return !recording.IsPicture();
    if (type == kSeveralChannelPictures || type == kAnyPicture)
        return recording.IsPicture();
    return recording.type == type;
}

SimRecording MakeRecording(int channel, qint64 start, int length_s, int type)
{
    SimRecording recording;
    recording.channel = channel;
    recording.start = start;
    recording.length_s = length_s;
    recording.type = type;
    // Set last, because the name needs the end of the recording, which is asked of the record
    // itself.
    recording.name = FileName(channel, start, recording.End(), type);
    return recording;
}

} // namespace

int SimRecording::Frames() const
{
    return length_s * SimRecordings::kFramesPerSecond;
}

SimRecordings::SimRecordings(const SimDeviceConfig& config)
{
    if (!config.has_recordings)
        return;
    const SimRecordingPlan& plan = config.recordings;
    const QDate day = plan.day.isValid() ? plan.day : QDate::currentDate();
    const qint64 first = QDateTime(day, plan.first).toSecsSinceEpoch();
    QList<int> channels = plan.channels;
    if (channels.isEmpty()) {
        for (int channel = 0; channel < config.Channels(); ++channel)
            channels.append(channel);
    }
    for (int channel : std::as_const(channels)) {
        // A plan may list channels up to 63 whatever the device has, so those it lacks are
        // skipped.
        if (channel >= config.Channels())
            continue;
        for (int index = 0; index < plan.count; ++index) {
            // The cycle restarts on each channel: with types 3, 2, 1 and a count of 4 the
            // recordings get 3, 2, 1, 3.
            const int type = plan.types[index % plan.types.size()];
            const qint64 start = first + qint64(index) * plan.period_s;
            m_recordings.append(MakeRecording(channel, start, plan.length_s, type));
            // Types that are already pictures get no second one, as adding 10 again would give a
            // type outside the known range.
            if (plan.pictures && type < SimRecording::kFirstPictureType)
                m_recordings.append(
                    MakeRecording(channel, start, kPictureLength_s, type + SimRecording::kFirstPictureType));
        }
    }
    for (const SimRecordingSpan& span : plan.extra) {
        if (span.channel < config.Channels())
            m_recordings.append(MakeRecording(span.channel, span.start.toSecsSinceEpoch(), span.length_s, span.type));
    }
    // Extra recordings were appended last and have to be moved into place. A stable sort keeps a
    // recording ahead of its picture, which has the same start.
    std::stable_sort(m_recordings.begin(), m_recordings.end(), [](const SimRecording& a, const SimRecording& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.start < b.start;
    });
}

QList<SimRecording> SimRecordings::Search(int channel, int type, qint64 start, qint64 end, int max) const
{
    QList<SimRecording> found;
    for (const SimRecording& recording : m_recordings) {
        if (found.size() >= max)
            break;
        // Both limits are inclusive: a recording from 1000 to 1020 is found by a search that
        // starts at 1020. SimRecordStream::OfRange would skip it for that range, as no frames lie
        // inside. As the list is sorted, max keeps the earliest matches.
        if (recording.channel == channel && OfType(recording, type) && recording.End() >= start &&
            recording.start <= end)
            found.append(recording);
    }
    return found;
}

bool SimRecordings::Find(const QString& name, SimRecording* recording) const
{
    for (const SimRecording& candidate : m_recordings) {
        if (candidate.name == name) {
            *recording = candidate;
            return true;
        }
    }
    return false;
}

const EncodedFrame& SimRecordings::FrameAt(const EncodedClip& clip, int index)
{
    // Frame numbers past the end of the clip wrap around: with 30 frames, index 65 is frame 5.
    return clip.frames[static_cast<size_t>(index) % clip.frames.size()];
}

qint64 SimRecordings::FrameOffset(const EncodedClip& clip, int index)
{
    const int loop = static_cast<int>(clip.frames.size());
    // Adds the whole loops before the frame and then the frames of the last, partial loop. With 30
    // frames, index 65 counts two loops plus frames 0 to 4. The frame itself is not included, so
    // passing an end frame gives the size up to that end.
    qint64 offset = LoopBytes(clip) * (index / loop);
    for (int frame = 0; frame < index % loop; ++frame)
        offset += clip.frames[static_cast<size_t>(frame)].data.size();
    return offset;
}

qint64 SimRecordings::FileBytes(const EncodedClip& clip, const SimRecording& recording)
{
    return FrameOffset(clip, recording.Frames());
}

int SimRecordings::KeyFrameAtOrBefore(const EncodedClip& clip, int index)
{
    // Walks back through the looped clip, across a loop border if necessary. Index 0 is returned
    // without testing its key flag, which also ends the search in a clip without key frames.
    while (index > 0 && !FrameAt(clip, index).key)
        --index;
    return index;
}
