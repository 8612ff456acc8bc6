#pragma once

#include <cstdint>
#include <vector>

// Eight vertical colour bars as I420 (BT.601 limited range) and their colours as 0xRRGGBB:
// white, yellow, cyan, green, magenta, red, blue, black, or the other way round.
struct TestColourBars
{
    static constexpr int kBars = 8;
    static std::vector<uint8_t> I420(int width, int height, bool reversed = false);
    static uint32_t Rgb(int bar, bool reversed = false);
};

// True when each channel of two 0xRRGGBB colours differs by at most tolerance.
bool ColoursNear(uint32_t a, uint32_t b, int tolerance);
