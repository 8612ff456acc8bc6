#pragma once

#include "EncodedClip.h"
#include "SimConfig.h"

#include <QList>
#include <QString>

// One recording file of a simulated device.
struct SimRecording
{
    int channel = 0;
    qint64 start = 0; // time_t, seconds since 1970
    int length_s = 0;
    int type = 3; // record type code
    QString name; // unique on the device

    qint64 End() const { return start + length_s; }
    int Frames() const;
    // Codes 10-15 are pictures (the recording kinds plus 10): one JPEG still each.
    bool IsPicture() const { return type >= kFirstPictureType; }

    static constexpr int kFirstPictureType = 10;
};

// The recordings of a device's synthetic day and what a recording holds: the channel's encoded
// loop (its main stream) played over and over at 25 frames a second from the recording's start,
// so the content costs no encoding beyond the loop. A file is the frames' Annex-B bytes one
// after the other.
class SimRecordings
{
public:
    explicit SimRecordings(const SimDeviceConfig& config);

    // Recordings of the channel that overlap start..end (inclusive) and are of the type, by start
    // time, at most `max`. Type 0 is every recording, 9 and 10 every picture.
    QList<SimRecording> Search(int channel, int type, qint64 start, qint64 end, int max) const;
    bool Find(const QString& name, SimRecording* recording) const;

    // Frame `index` of a recording, and where it starts in the file.
    static const EncodedFrame& FrameAt(const EncodedClip& clip, int index);
    static qint64 FrameOffset(const EncodedClip& clip, int index);
    static qint64 FileBytes(const EncodedClip& clip, const SimRecording& recording);
    // The key frame at or before frame `index`.
    static int KeyFrameAtOrBefore(const EncodedClip& clip, int index);

    static constexpr int kFramesPerSecond = 25;

private:
    QList<SimRecording> m_recordings; // by channel, then start
};
