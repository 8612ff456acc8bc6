#pragma once

#include "CorvPlayFrame.h"

#include <cstdint>
#include <string>
#include <vector>

// Video and audio frames as the stream puller hands them to a player, made with libavcodec.
struct CorvTestFrame
{
    std::vector<uint8_t> bytes; // Annex B, parameter sets in front of each key frame
    bool key = false;
    int encType = 0; // 0 H.264, 1 H.265
    uint64_t timeStamp_ms = 0;  // presentation time
    uint64_t decodeTime_ms = 0; // earlier with B-frames: frames come in decode order
};

struct CorvTestStreamSpec
{
    int encType = 0;
    int width = 320;
    int height = 240;
    int frames = 10;
    int keyInterval = 5;
    uint64_t start_ms = 1000;
    bool textured = false;
    int bFrames = 0;
};

class CorvTestStreams
{
public:
    // Frames 40 ms apart (25 per second); empty when the encoder is missing.
    static std::vector<CorvTestFrame> Encode(const CorvTestStreamSpec& spec);
    // md5 (hex) of each I420 picture that libavcodec itself decodes from the frames, in order,
    // the decoder drained at the end.
    static std::vector<std::string> ReferenceMd5(const std::vector<CorvTestFrame>& frames);
    static std::string Md5(const uint8_t* data, size_t size);
    // The record a stream puller hands to its player for the frame, at the given time stamp
    // (with the frame's composition offset).
    static Corv_Play_Frame PlayFrame(CorvTestFrame& frame, uint64_t timeStamp_ms);
    static Corv_Play_Frame PlayFrame(CorvTestFrame& frame) { return PlayFrame(frame, frame.timeStamp_ms); }
    // The record that ends a stream.
    static Corv_Play_Frame EndOfStream(int encType);
    // G.711 A-law bytes of a quiet tone.
    static std::vector<uint8_t> Alaw(int samples);
};
