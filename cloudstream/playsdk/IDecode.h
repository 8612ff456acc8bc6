#pragma once

#include "CPictureAllocator.h"

#include <cstdint>

// One decode call's arguments and results.
struct DecodeRequest
{
    uint8_t* data = nullptr; // video: one extra byte in front of the frame; the decoder writes into it
    int size = 0;
    bool keyFrame = false;
    int prefixBytes = 0;    // video: what stands before the first slice (parameter sets ...), skipped but for SEI
    uint64_t timeStamp = 0; // video: the frame's presentation time, ms
    int sequence = 0;       // video: the caller's number for the frame, given back with its picture
    int type = 0;           // audio: the coding to decode
    int outputSize = 0;     // bytes at output
    uint8_t* output = nullptr;
    int outputWidth = 0;
    int outputHeight = 0;
    uint64_t outputTimeStamp = 0; // video: the picture's presentation time, ms
    int outputSequence = 0;       // video: the number of the frame that carried the picture
    PictureBuffer newBuffer;      // filled instead of output when the picture size changed
    // Video: the length-prefixed NAL units the decoder was given (a key frame's SEI and slices),
    // for a recording; null when it was given none. Valid until the next decode.
    const uint8_t* sample = nullptr;
    int sampleBytes = 0;
};

// A decoder of the graph.
class IDecode
{
public:
    // Video: 1 with a picture, 0 without one, -1 on an error. Audio: 1 with PCM, 0 without.
    virtual int decode(DecodeRequest& request) = 0;
    // Closes the decoder and opens it again for codec (0 H.264, 1 H.265).
    virtual int reset(int codec) = 0;
    virtual ~IDecode() = default;
};
