#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Generated streams for tests and benchmarks: a moving colour-bar pattern encoded with
// libavcodec (libx264/libx265, no B-frames unless asked) into frames of the device stream format
// (NyStreamFormat.h), each frame a complete header plus Annex-B payload.
struct NyTestStreamSpec
{
    int codec = 1; // NY_CODEC_H264 or NY_CODEC_H265
    int width = 320;
    int height = 240;
    int frames = 25;
    int fps = 25;
    int keyInterval = 10;             // pictures from one key frame to the next
    int64_t start_ms = 1600000000000; // time of the first frame, ms since 1970
    int channel = 0;
    // Fine moving texture over the bars: a camera-like decoding load for benchmarks instead of
    // flat areas that decode almost for free.
    bool textured = false;
    // B-frames between reference pictures: frames then come in decode order, each header
    // holding its presentation time.
    int bFrames = 0;
};

class NyTestStream
{
public:
    // One entry per frame: header and payload. Empty when the encoder is missing. decodeTimes_ms,
    // when given, gets each frame's decode time (before its presentation time with B-frames).
    static std::vector<std::vector<uint8_t>> EncodeFrames(const NyTestStreamSpec& spec,
                                                          std::vector<int64_t>* decodeTimes_ms = nullptr);
    static std::vector<uint8_t> Concatenate(const std::vector<std::vector<uint8_t>>& frames);
    // A G.711 A-law audio frame of the given number of samples (a quiet tone).
    static std::vector<uint8_t> AudioFrame(int64_t pts_ms, int samples);
    // The 1036-byte header of an own stream file ("264DV").
    static std::vector<uint8_t> OwnFileHeader(const NyTestStreamSpec& spec);
    static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Time of a frame of the described stream, as written into its header.
    static int64_t FrameTime_ms(const NyTestStreamSpec& spec, int index);
};
