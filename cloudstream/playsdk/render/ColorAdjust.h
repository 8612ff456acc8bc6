#pragma once

#include <cstdint>

// Brightness, contrast, saturation and hue of an I420 picture, adjusted in place by the thread
// that delivers the picture (render thread, or the caller of an immediate frame input).

// Luma unchanged at gain 128, offset 0: y' = offset + ((gain x y + 64) >> 7), clamped to 0..255.
void AdjustLuma(uint8_t* y, int samples, int gain, int offset);

// Chroma rotated by hue degrees (-180..180, clamped) and scaled by saturation / 64; unchanged at
// hue 0, saturation 64. stride: bytes from one chroma row to the next.
void AdjustChroma(uint8_t* u, uint8_t* v, int stride, int width, int height, int hue, int saturation);

// The hue tables: sine and cosine of degrees - 180, times 128, truncated toward zero. Filled
// once per process, thread-safely, by the first call.
struct HueTables
{
    static constexpr int kEntries = 361;
    int32_t sine[kEntries];
    int32_t cosine[kEntries];
};
const HueTables& GetHueTables();
