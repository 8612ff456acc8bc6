#pragma once

#include <QByteArray>

// A test picture of eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue,
// black) in the top half and the same bars in reverse order in the bottom half, as packed I420
// (chroma planes of ceil(w/2) x ceil(h/2)). A renderer that swaps planes, misreads a stride or
// takes chroma rows from the wrong place shows other colours at the bar centres.
namespace ColourBars {

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

constexpr int kBarCount = 8;

Rgb BarColour(int bar);
// The bar shown at (x, y) of a picture of the given size.
int BarAt(int x, int y, int width, int height);
QByteArray MakeI420(int width, int height);
// Whether two colours differ by at most tolerance in every component.
bool Near(const Rgb& actual, const Rgb& expected, int tolerance);

} // namespace ColourBars
