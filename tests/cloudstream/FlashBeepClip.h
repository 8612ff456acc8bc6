#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

// A clip of white flashes on black with a 1 kHz beep at each, one picture long (40 ms at 25
// pictures a second), at irregular times that repeat every kPeriod_s: made by the ffmpeg program
// from lavfi sources (H.264 and AAC, 48 kHz stereo), into a file or as a live publisher; and the
// flashes and beeps found again in a file the way a viewer sees and hears them, by ffmpeg.
namespace FlashBeepClip {

constexpr double kPeriod_s = 8;
constexpr double kPicture_s = 0.04;
// The flashes of each period.
const std::vector<double>& Flashes_s();

// Writes duration_s of the clip through ffmpeg's muxer (format and its options, such as
// "-f hls -hls_time 2") into target. False when ffmpeg failed; its messages in error.
bool Write(const std::string& target, double duration_s, const std::string& muxer, std::string& error);

// When the flashes of the file's video are shown (a bright picture), and when its beeps start
// (sound after silence), in seconds on the file's own timeline (the times it holds).
std::vector<double> FlashesIn(const std::string& path);
std::vector<double> BeepsIn(const std::string& path);
// Where the nearest of the others lies from each of the times (seconds).
std::vector<double> NearestOffsets(const std::vector<double>& times, const std::vector<double>& others);

// The clip sent in real time to an RTMP URL by the ffmpeg program, until stopped.
class LivePublisher
{
public:
    LivePublisher() = default;
    LivePublisher(const LivePublisher&) = delete;
    LivePublisher& operator=(const LivePublisher&) = delete;
    ~LivePublisher() { Stop(); }

    bool Start(const std::string& url);
    // Ends the publisher within ChildProcess::kStopWait_ms.
    void Stop();

private:
    ChildProcess m_process;
};

} // namespace FlashBeepClip
