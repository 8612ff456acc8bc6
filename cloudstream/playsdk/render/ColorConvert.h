#pragma once

#include <cstdint>

// Converters from an I420 picture (width x height luma samples at stride width; chroma planes of
// width/2 x height/2 at stride width/2) into what a renderer shows. A 2 x 2 block of luma shares
// one chroma pair. Where a converter pairs pixels with chroma itself (the packed and RGB forms),
// pixels of an odd last column or row reuse the last chroma sample, and a picture without chroma
// samples (width or height 1) is treated as neutral grey. Every width is converted whole and no
// converter writes past a row. Any thread; no state.

// Where an overlay converter writes, as the overlay's image lays its planes out: plane i starts
// at planes[i] and its rows lie pitches[i] bytes apart. The overlay pads its rows and planes as it
// likes, so no plane's place follows from another's.
struct OverlayPlanes
{
    uint8_t* planes[3] = {};
    int pitches[3] = {};
};

// Packed or planar forms of the video overlay.
using ColorConvertFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out,
                                int width, int height);
// Plane 0: U, Y0, V, Y1 per pixel pair; an odd last pixel gets U, Y0.
void I420ToUYVY(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height);
// Plane 0: Y0, U, Y1, V per pixel pair; an odd last pixel gets Y0, U.
void I420ToYUY2(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height);
// Planes 0, 1, 2: Y, V, U, copied row by row. A picture without chroma samples leaves the
// chroma planes untouched.
void I420ToYV12(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height);

// ITU-R BT.601 limited range to 3-byte B, G, R pixels, rows bottom-up (the picture's last row
// first) at stride width x 3, 8 pixels per step in 16-bit arithmetic.
void I420ToBgr24(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int width, int height);

// One pixel of I420ToBgr24, the same arithmetic: for tails and for checking.
void YuvToBgr(int y, int u, int v, uint8_t* bgr);
