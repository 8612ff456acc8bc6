/*
 * Draws the bar picture and tells which colour belongs at each point of it, so drawing and
 * checking share one layout. MakeI420 takes each pixel's bar from BarAt, its colour from BarColour
 * and its samples from ToYuv.
 */
#include "ColourBars.h"

#include <cmath>
#include <cstdlib>

namespace ColourBars {

namespace {

// BT.601 limited range, as decoders hand out and renderers expect by default.
void ToYuv(const Rgb& colour, int& y, int& u, int& v)
{
    const double r = colour.r / 255.0;
    const double g = colour.g / 255.0;
    const double b = colour.b / 255.0;
    // White gives 16 + 219 = 235 and black 16; the weights of U and V each sum to zero, so both
    // stay at 128 for these two.
    y = static_cast<int>(std::lround(16 + 65.481 * r + 128.553 * g + 24.966 * b));
    u = static_cast<int>(std::lround(128 - 37.797 * r - 74.203 * g + 112.0 * b));
    v = static_cast<int>(std::lround(128 + 112.0 * r - 93.786 * g - 18.214 * b));
}

} // namespace

Rgb BarColour(int bar)
{
    static const Rgb kBars[kBarCount] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    return kBars[bar];
}

int BarAt(int x, int y, int width, int height)
{
    // At width 640, x = 100 gives 800 / 640 = bar 1, or bar 6 in the bottom half. x must stay
    // below width, or the bar leaves the table.
    const int bar = x * kBarCount / width;
    return y < height / 2 ? bar : kBarCount - 1 - bar;
}

QByteArray MakeI420(int width, int height)
{
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    QByteArray picture(width * height + 2 * chromaWidth * chromaHeight, '\0');
    auto* luma = reinterpret_cast<unsigned char*>(picture.data());
    unsigned char* const uPlane = luma + width * height;
    unsigned char* const vPlane = uPlane + chromaWidth * chromaHeight;
    int y = 0;
    int u = 0;
    int v = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            ToYuv(BarColour(BarAt(column, row, width, height)), y, u, v);
            luma[row * width + column] = static_cast<unsigned char>(y);
            // Each 2x2 block takes its chroma from its top-left pixel, without averaging.
            if (row % 2 == 0 && column % 2 == 0) {
                uPlane[(row / 2) * chromaWidth + column / 2] = static_cast<unsigned char>(u);
                vPlane[(row / 2) * chromaWidth + column / 2] = static_cast<unsigned char>(v);
            }
        }
    }
    return picture;
}

bool Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

} // namespace ColourBars
