#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

// Healthy recordings that a careless fault rule could take for broken ones: pictures at a steady
// 25 a second, pausing 0.6 s or 2 s inside and at the end of each 4-second stretch (a camera that
// sends fewer pictures while the scene is still), one picture a second, or at uneven gaps of 10 ms
// to 1.4 s (a camera that sends a picture when something moves); each with a tone and without
// sound. Also one picture every 5 s with a tone, a tone without pictures, pictures that pause for 12 s while the sound goes on, x264's periodic intra
// refresh (one IDR picture, then recovery points flagged as key pictures) and H.265 with open GOPs
// (CRA pictures and their RASL pictures). Made by the ffmpeg program at test time as FLV (H.264
// with a key picture every 4 s unless the shape's encoder says otherwise, AAC), H.265 through an
// MP4 (see WriteHevcFlv), and copied without re-encoding into HLS recordings of 4-second segments.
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
    // Each picture is judged against its stamp, and the end's event against the last one.
    bool timed = false;
    int duration_s = kDuration_s;
    std::string encoder; // the video encoder and its settings; empty: x264 as above
    bool hevc = false;   // the encoder writes H.265
};

const std::vector<Shape>& All();

// Writes the shape into an FLV file (H.265 as codec 12, its MP4 beside it: see HlsSource); false
// with ffmpeg's messages in error.
bool WriteFlv(const Shape& shape, const std::string& path, std::string& error);
// The file that the ffmpeg program reads the shape from, written by WriteFlv: the FLV itself, or
// the MP4 of an H.265 shape.
std::string HlsSource(const Shape& shape, const std::string& flv);
// Copies a file into folder/index.m3u8 and its segments (transport stream or fragmented MP4).
bool WriteHls(const std::string& source, const std::string& folder, bool fmp4, std::string& error);

// An FLV file published live in real time by the ffmpeg program, copied as it is. As a camera
// sends it, the sound goes on while the pictures pause: the muxer holds none back for a picture
// to interleave with. H.264 alone: the program reads no H.265 from FLV.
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
