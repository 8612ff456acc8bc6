#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// A download is written under "<target>.part" (DOWNLOAD_PART_SUFFIX) while the device sends it, so that a file cut off
// by a lost device, a stop or a failure never passes for a whole one. Once the device signalled
// the end, the part becomes the file the target names:
// - ".avi" and ".mp4": the device's stream moved into that container (libavformat, the writer
//   manual recordings use), its pictures timed at the recordings' 25 a second;
// - ".h264" and ".h265": the stream as it came, under the extension of the codec it holds;
// - anything else (a ".jpg" picture): the bytes as they came.
// A download that is not finished keeps its part: what the device sent stays for the operator,
// under a name that says it is not whole, and the next try of the same download writes over it.
//
// Threads: any; one call at a time per download.
namespace DownloadFinish {

// Why a part did not become its file.
enum Result {
    FINISHED = 0,
    UNREADABLE = 1, // the part holds no video libavformat can read
    NOT_WRITTEN = 2, // the file could not be written whole, or the finish was stopped
};

QString PartPath(const QString& target);

struct Outcome
{
    Result result = NOT_WRITTEN;
    QString path; // the finished file: the target, or its raw stream under the codec's extension
};

// Turns the target's part into the target. start_ms: when the recording starts (milliseconds
// since 1970), the first picture's time in a container. stop, read between pictures, ends the
// work early: what was written is removed and the part kept.
Outcome Finish(const QString& target, int64_t start_ms, const std::atomic<bool>& stop);

} // namespace DownloadFinish
