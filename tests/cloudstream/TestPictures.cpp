/*
 * Paints colour bars into a planar picture and tells which RGB colour belongs to each bar, for
 * comparison within a tolerance. Pixels and expected colours come from one table through BarAt, so
 * they stay in step when the order is reversed.
 */
#include "TestPictures.h"

#include <cstdlib>

namespace {

struct Bar
{
    uint8_t y, u, v;
    uint32_t rgb;
};

constexpr Bar kBars[TestColourBars::kBars] = {
    {235, 128, 128, 0xFFFFFF}, {210, 16, 146, 0xFFFF00}, {170, 166, 16, 0x00FFFF}, {145, 54, 34, 0x00FF00},
    {106, 202, 222, 0xFF00FF}, {81, 90, 240, 0xFF0000},  {41, 240, 110, 0x0000FF}, {16, 128, 128, 0x000000}};

const Bar& BarAt(int index, bool reversed)
{
    return kBars[reversed ? TestColourBars::kBars - 1 - index : index];
}

} // namespace

std::vector<uint8_t> TestColourBars::I420(int width, int height, bool reversed)
{
    // Width and height should be even: 320x240 takes 76800 bytes of Y, then 19200 each of U and V.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2);
    uint8_t* y = picture.data();
    uint8_t* u = y + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            y[static_cast<size_t>(row) * width + x] = BarAt(x * kBars / width, reversed).y;
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x) {
            // A chroma sample covers two luma columns, hence x * 2: at width 320, chroma column 20
            // and luma column 40 both fall in bar 1.
            const Bar& bar = BarAt(x * 2 * kBars / width, reversed);
            u[static_cast<size_t>(row) * (width / 2) + x] = bar.u;
            v[static_cast<size_t>(row) * (width / 2) + x] = bar.v;
        }
    return picture;
}

uint32_t TestColourBars::Rgb(int bar, bool reversed)
{
    return BarAt(bar, reversed).rgb;
}

bool ColoursNear(uint32_t a, uint32_t b, int tolerance)
{
    // Compares blue, green, then red, and ignores the top byte. The casts to int keep a negative
    // difference from wrapping.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
