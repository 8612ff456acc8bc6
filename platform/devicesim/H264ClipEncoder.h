#pragma once

#include "EncodedClip.h"

#include <QString>

// Encodes the test pattern of one device channel into a loop of H.264 frames with libavcodec:
// no B-frames (frames go out in display order), a key frame with SPS/PPS every `gop` frames.
class H264ClipEncoder
{
public:
    static constexpr int kFramesPerSecond = 25;
    static constexpr int kLoopFrames = 2 * kFramesPerSecond;
    static constexpr int kGopFrames = kFramesPerSecond;

    // False with a reason when no H.264 encoder can be opened.
    static bool Encode(const ClipKey& key, EncodedClip* clip, QString* error);
};
