#pragma once

#include <cstdint>

// Encodes one planar I420 picture (Y, then U at width*height, V at width*height*5/4) into a
// JPEG file at path. Width and height must be positive and even. 0 on success, -1 on failure
// after a message on standard output. Runs on the caller's thread; needs no stream unit.
int Frame2JPG(const uint8_t* i420, int width, int height, const char* path);
