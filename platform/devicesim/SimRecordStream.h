#pragma once

#include "SimRecordings.h"

#include <QList>
#include <memory>

// Frames first..end-1 of one recording.
struct SimRecordSegment
{
    SimRecording recording;
    int first_frame = 0;
    int end_frame = 0;
};

// What a playback or download connection sends: the frames of one recording, or of the
// recordings of a time range, in order. A playback hands out frames at the pace of the media
// clock times its speed, and can pause and seek; a download hands out the frames' bytes as fast
// as the connection takes them.
class SimRecordStream
{
public:
    SimRecordStream() = default; // empty
    // A whole recording, or the recordings overlapping start..end from the key frame at or before
    // start up to end.
    static SimRecordStream OfFile(std::shared_ptr<const EncodedClip> clip, const SimRecording& recording);
    static SimRecordStream OfRange(std::shared_ptr<const EncodedClip> clip, const QList<SimRecording>& recordings,
                                   qint64 start, qint64 end);
    // A download of a file's bytes as they are (a picture).
    static SimRecordStream OfBytes(const QByteArray& bytes);

    struct Frame
    {
        const EncodedFrame* frame = nullptr;
        qint64 pts_ms = 0; // the time the frame was recorded
    };

    bool IsEmpty() const { return m_bytes_only ? m_bytes.isEmpty() : m_segments.isEmpty(); }
    int Width() const { return m_clip ? m_clip->width : 0; }
    int Height() const { return m_clip ? m_clip->height : 0; }
    bool AtEnd() const { return m_bytes_only ? m_sent_bytes >= m_bytes.size() : m_segment >= m_segments.size(); }
    qint64 TotalBytes() const;

    // Playback: the frames due in one period of the media clock.
    QList<Frame> NextFrames();
    void SetPaused(bool paused) { m_paused = paused; }
    // Speed 2^step (faster) or 2^-step (slower), step 0-3.
    bool SetSpeed(int step, bool faster);
    // To the key frame at or before a byte of the stream (by file) or a time (by time).
    bool SeekToByte(qint64 byte);
    bool SeekToTime(qint64 time);
    // Bytes of the stream before the next frame, and the time of the next frame (time_t).
    qint64 BytesBefore() const;
    qint64 NextTime() const;

    // Download: up to max_bytes of what comes next.
    QByteArray NextChunk(int max_bytes);
    qint64 SentBytes() const { return m_sent_bytes; }

private:
    void Advance();

    std::shared_ptr<const EncodedClip> m_clip;
    bool m_bytes_only = false;
    QByteArray m_bytes;
    QList<SimRecordSegment> m_segments;
    int m_segment = 0;
    int m_frame = 0;        // frame of the current segment's recording
    int m_frame_offset = 0; // bytes of that frame already handed out (downloads)
    qint64 m_sent_bytes = 0;
    bool m_paused = false;
    double m_speed = 1.0;
    double m_credit = 0.0; // frames owed at this speed
};
