#pragma once

#include "VideoOverlay.h"

// A window's drawing callback with its user value, handed over to the decode channel, which
// passes it on to the frame player and then deletes it.
struct DrawBackPair
{
    VideoDrawCallback callback = nullptr;
    long user = 0;
};
