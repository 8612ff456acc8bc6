#pragma once

#include <cstdint>

// One player's video output into a native X11 window (the Window id given at open). Draw runs
// on the thread that delivers the picture, under the output manager's lock; Open and Close on
// the caller's thread of open and close.
class VideoRender
{
public:
    // Prepares drawing into window for pictures of width x height: 0 or a negative code.
    virtual int Open(int handle, unsigned long window, int width, int height) = 0;
    virtual int Close() = 0;
    // One I420 picture stretched over the window: 0 when drawn or skipped (no visible window),
    // otherwise a code.
    virtual int Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height) = 0;
    virtual ~VideoRender() = default;
};
