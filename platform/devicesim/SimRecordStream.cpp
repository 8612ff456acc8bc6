/*
 * Walks the frames of one or more recordings, or the bytes of a single file, and hands them out
 * piece by piece. The position is a segment index plus a frame number counted from the start of
 * that segment's recording, and downloads add an offset within the frame. The factories and seeks
 * set this position, and Advance moves it on for both NextFrames and NextChunk. Frame data comes
 * from one shared clip, which SimRecordings repeats for as long as a recording lasts.
 */
#include "SimRecordStream.h"

#include <cmath>

namespace {

constexpr int kMaxSpeedStep = 3;
constexpr qint64 kFrame_ms = 1000 / SimRecordings::kFramesPerSecond;

} // namespace

SimRecordStream SimRecordStream::OfFile(std::shared_ptr<const EncodedClip> clip, const SimRecording& recording)
{
    SimRecordStream stream;
    stream.m_clip = std::move(clip);
    stream.m_segments.append(SimRecordSegment{recording, 0, recording.Frames()});
    return stream;
}

SimRecordStream SimRecordStream::OfRange(std::shared_ptr<const EncodedClip> clip, const QList<SimRecording>& recordings,
                                         qint64 start, qint64 end)
{
    SimRecordStream stream;
    stream.m_clip = std::move(clip);
    for (const SimRecording& recording : recordings) {
        // Cuts the recording to the range, in seconds from its own start. For a recording from
        // 1000 to 1020 and a range from 1005 to 1050, from is 5 and to is 20. A recording outside
        // the range gives to <= from and is skipped.
        const qint64 from = qMax(start, recording.start) - recording.start;
        const qint64 to = qMin(end, recording.End()) - recording.start;
        if (to <= from)
            continue;
        SimRecordSegment segment{recording, 0, 0};
        // Decoding has to begin at a key frame, so the segment may start somewhat before the
        // requested time.
        segment.first_frame =
            SimRecordings::KeyFrameAtOrBefore(*stream.m_clip, static_cast<int>(from * SimRecordings::kFramesPerSecond));
        segment.end_frame = static_cast<int>(to * SimRecordings::kFramesPerSecond);
        stream.m_segments.append(segment);
    }
    // The first segment need not begin at frame 0, so the frame number has to be set to match it.
    if (!stream.m_segments.isEmpty())
        stream.m_frame = stream.m_segments.first().first_frame;
    return stream;
}

SimRecordStream SimRecordStream::OfBytes(const QByteArray& bytes)
{
    SimRecordStream stream;
    stream.m_bytes_only = true;
    stream.m_bytes = bytes;
    return stream;
}

qint64 SimRecordStream::TotalBytes() const
{
    if (m_bytes_only)
        return m_bytes.size();
    qint64 total = 0;
    for (const SimRecordSegment& segment : m_segments)
        total += SimRecordings::FrameOffset(*m_clip, segment.end_frame) -
                 SimRecordings::FrameOffset(*m_clip, segment.first_frame);
    return total;
}

// Must not be called at the end, as it reads the current segment. Leaving the last segment makes
// the segment index equal to the list size, which is what AtEnd tests.
void SimRecordStream::Advance()
{
    m_frame_offset = 0;
    ++m_frame;
    if (m_frame < m_segments[m_segment].end_frame)
        return;
    ++m_segment;
    if (m_segment < m_segments.size())
        m_frame = m_segments[m_segment].first_frame;
}

QList<SimRecordStream::Frame> SimRecordStream::NextFrames()
{
    QList<Frame> frames;
    // Returns before credit is added, so a pause does not build up frames that would all come out
    // on resuming.
    if (m_paused)
        return frames;
    // Fractions carry over between calls: at speed 0.25 one frame comes out on every fourth call,
    // at speed 8 eight frames on each. The speeds are powers of two, so the sums stay exact.
    m_credit += m_speed;
    while (m_credit >= 1.0 && !AtEnd()) {
        m_credit -= 1.0;
        const SimRecording& recording = m_segments[m_segment].recording;
        // The result points into the clip rather than copying the data, so the clip must outlive
        // the returned frames.
        const EncodedFrame& frame = SimRecordings::FrameAt(*m_clip, m_frame);
        frames.append(Frame{&frame, recording.start * 1000 + m_frame * kFrame_ms});
        m_sent_bytes += frame.data.size();
        Advance();
    }
    return frames;
}

bool SimRecordStream::SetSpeed(int step, bool faster)
{
    if (step < 0 || step > kMaxSpeedStep)
        return false;
    // Step 2 gives 4.0 when faster and 0.25 when slower; step 0 gives normal speed either way. A
    // refused step leaves the speed as it was.
    m_speed = faster ? std::ldexp(1.0, step) : std::ldexp(1.0, -step);
    return true;
}

// Finds the segment that holds the byte by adding up segment sizes. With segments of 1000 and 500
// bytes, byte 1200 lies 200 bytes into the second. A byte at or past the total returns false and
// leaves the position alone.
bool SimRecordStream::SeekToByte(qint64 byte)
{
    qint64 before = 0;
    for (int index = 0; index < m_segments.size(); ++index) {
        const SimRecordSegment& segment = m_segments[index];
        const qint64 first = SimRecordings::FrameOffset(*m_clip, segment.first_frame);
        const qint64 bytes = SimRecordings::FrameOffset(*m_clip, segment.end_frame) - first;
        if (byte < before + bytes) {
            int frame = segment.first_frame;
            // Steps on while the next frame still starts at or before the wanted byte, which ends
            // on the frame containing it.
            while (frame + 1 < segment.end_frame &&
                   SimRecordings::FrameOffset(*m_clip, frame + 1) - first <= byte - before)
                ++frame;
            m_segment = index;
            // The key frame search knows nothing of segments, so the result is held at the
            // segment's first frame.
            m_frame = qMax(segment.first_frame, SimRecordings::KeyFrameAtOrBefore(*m_clip, frame));
            m_frame_offset = 0;
            return true;
        }
        before += bytes;
    }
    return false;
}

bool SimRecordStream::SeekToTime(qint64 time)
{
    for (int index = 0; index < m_segments.size(); ++index) {
        const SimRecordSegment& segment = m_segments[index];
        const qint64 end = segment.recording.start + segment.end_frame / SimRecordings::kFramesPerSecond;
        if (time >= end)
            continue;
        // A time in a gap before this recording counts as its start. With recordings from 1000 to
        // 1020 and from 1060 to 1080, a seek to 1030 goes to 1060.
        const qint64 offset_s = qMax<qint64>(0, time - segment.recording.start);
        const int frame = static_cast<int>(offset_s * SimRecordings::kFramesPerSecond);
        m_segment = index;
        m_frame = qMax(segment.first_frame, SimRecordings::KeyFrameAtOrBefore(*m_clip, frame));
        m_frame_offset = 0;
        return true;
    }
    return false;
}

qint64 SimRecordStream::BytesBefore() const
{
    qint64 before = 0;
    // Earlier segments count in full and the current one up to the next frame. At the end no
    // segment is current, so the sum equals TotalBytes.
    for (int index = 0; index < m_segments.size() && index <= m_segment; ++index) {
        const SimRecordSegment& segment = m_segments[index];
        const int until = index == m_segment ? m_frame : segment.end_frame;
        before += SimRecordings::FrameOffset(*m_clip, until) - SimRecordings::FrameOffset(*m_clip, segment.first_frame);
    }
    return before;
}

qint64 SimRecordStream::NextTime() const
{
    // At the end this is the time at which the last segment stops, or 0 when there are no
    // segments.
    if (AtEnd())
        return m_segments.isEmpty()
                   ? 0
                   : m_segments.last().recording.start + m_segments.last().end_frame / SimRecordings::kFramesPerSecond;
    return m_segments[m_segment].recording.start + m_frame / SimRecordings::kFramesPerSecond;
}

QByteArray SimRecordStream::NextChunk(int max_bytes)
{
    if (m_bytes_only) {
        // Without segments, the count of sent bytes is also the read position.
        const QByteArray chunk = m_bytes.mid(m_sent_bytes, max_bytes);
        m_sent_bytes += chunk.size();
        return chunk;
    }
    QByteArray chunk;
    // Chunks ignore frame borders. For frames of 700 and 500 bytes and a limit of 1000, the first
    // chunk takes 700 and 300, and the next resumes at offset 300 of the second frame. An empty
    // chunk means the end, given a positive limit.
    while (chunk.size() < max_bytes && !AtEnd()) {
        const QByteArray& data = SimRecordings::FrameAt(*m_clip, m_frame).data;
        const int take =
            qMin(static_cast<int>(data.size()) - m_frame_offset, max_bytes - static_cast<int>(chunk.size()));
        chunk.append(data.constData() + m_frame_offset, take);
        m_frame_offset += take;
        if (m_frame_offset >= data.size())
            Advance();
    }
    m_sent_bytes += chunk.size();
    return chunk;
}
