#pragma once

#include "NyMediaFrame.h"

#include <cstdint>

// A played file as a sequence of frames with key-frame seeking.
class IFileSource
{
public:
    virtual ~IFileSource() = default;

    // The next frame in file order; false at the end.
    virtual bool ReadFrame(NyMediaFrame& frame) = 0;
    // Continue reading from the key frame at or before the given time.
    virtual bool SeekToTime(int64_t pts_ms) = 0;
    // Time of the first frame and the span up to the last one, in the frames' own time.
    virtual int64_t StartMs() const = 0;
    virtual int64_t DurationMs() const = 0;
};
