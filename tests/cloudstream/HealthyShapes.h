#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

// Healthy recordings that a careless fault rule could take for broken ones: pictures at a steady
// 25 a second, pausing 0.6 s or 2 s inside and at the end of each 4-second stretch (a camera that
// sends fewer pictures while the scene is still), one picture a second, or at uneven gaps of 10 ms
// to 1.4 s (a camera that sends a picture when something moves), each with a tone and without
// sound; one picture every 5 s with a tone; and a tone without pictures. Made by the ffmpeg program at test time as
// FLV (H.264 with a key picture every 4 s, AAC), and copied without re-encoding into HLS
// recordings of 4-second segments.
namespace HealthyShapes {

constexpr int kDuration_s = 12;
constexpr int kSegment_s = 4;

struct Shape
{
    std::string name;
    std::string rate = "25"; // pictures a second, as ffmpeg takes it ("1/5")
    // The pictures left out, as an ffmpeg expression of their time (t, in s) or number (n).
    std::string dropped;
    bool sound = true;
    bool pictures = true;
};

const std::vector<Shape>& All();

// Writes the shape into an FLV file; false with ffmpeg's messages in error.
bool WriteFlv(const Shape& shape, const std::string& path, std::string& error);
// Copies an FLV file into folder/index.m3u8 and its segments (transport stream or fragmented
// MP4).
bool WriteHls(const std::string& flv, const std::string& folder, bool fmp4, std::string& error);

// An FLV file published live in real time by the ffmpeg program, copied as it is. As a camera
// sends it, the sound goes on while the pictures pause: the muxer holds none back for a picture
// to interleave with.
class LivePublisher
{
public:
    bool Start(const std::string& flv, const std::string& url);
    // True once the ffmpeg program has ended, within timeout_ms.
    bool WaitForEnd(int timeout_ms) { return m_process.WaitForExit(timeout_ms); }
    bool EndedCleanly() const { return m_process.ExitedCleanly(); }

private:
    ChildProcess m_process;
};

} // namespace HealthyShapes
