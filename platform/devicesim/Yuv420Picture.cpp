/*
 * Holds a picture as three separate planes and draws filled rectangles and dot-matrix text into
 * them. Everything drawn passes through FillRect, text included, one rectangle per font dot, so
 * clipping and the handling of half-size chroma live in one place. Later drawing overwrites
 * earlier drawing; there is no blending.
 */
#include "Yuv420Picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// The extra column is the blank gap between neighbouring characters.
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Rows run top to bottom, and '#' marks a dot to paint. Other characters leave the background as
// it is.
struct Glyph
{
    char character;
    const char* rows[kGlyphHeight];
};

// Only what the pattern writes: digits and the letters of "DEV", "CH", "MAIN" and "SUB".
const Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// Null for a character outside the table. The match is exact, so lower-case letters have no glyph.
const Glyph* FindGlyph(char character)
{
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == character)
            return &glyph;
    }
    return nullptr;
}

} // namespace

// Odd sizes are rounded down (641 becomes 640), because each chroma sample covers a 2x2 block of
// luma and the planes must halve evenly. The picture starts black: luma 16, neutral chroma 128.
Yuv420Picture::Yuv420Picture(int width, int height)
    : m_width(width & ~1)
    , m_height(height & ~1)
{
    m_planes[0].assign(static_cast<size_t>(m_width) * m_height, 16);
    m_planes[1].assign(static_cast<size_t>(m_width / 2) * (m_height / 2), 128);
    m_planes[2].assign(static_cast<size_t>(m_width / 2) * (m_height / 2), 128);
}

void Yuv420Picture::FillRect(int x, int y, int width, int height, YuvColour colour)
{
    // The start may be negative and the end may pass the edge. An area that is empty after
    // clipping returns before a negative width could turn into a huge size_t.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(m_width, x + width);
    const int bottom = std::min(m_height, y + height);
    if (left >= right || top >= bottom)
        return;
    for (int row = top; row < bottom; ++row)
        std::memset(Plane(0) + row * Stride(0) + left, colour.y, static_cast<size_t>(right - left));
    // Chroma rounds outwards: rows 3 to 5 of luma touch chroma rows 1 and 2, which also tint luma
    // row 2. The rounded end stays inside the plane because the height is even.
    for (int row = top / 2; row < (bottom + 1) / 2; ++row) {
        const int chroma_left = left / 2;
        const size_t chroma_width = static_cast<size_t>((right + 1) / 2 - chroma_left);
        std::memset(Plane(1) + row * Stride(1) + chroma_left, colour.u, chroma_width);
        std::memset(Plane(2) + row * Stride(2) + chroma_left, colour.v, chroma_width);
    }
}

// The pen moves on for unknown characters too, which is how a space works. The result includes the
// gap after the last character and so equals TextWidth: "CH 01" at scale 2 gives 5 * 6 * 2 = 60.
int Yuv420Picture::DrawText(int x, int y, int scale, const std::string& text, YuvColour colour)
{
    int pen = x;
    for (char character : text) {
        if (const Glyph* glyph = FindGlyph(character)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    if (glyph->rows[row][column] == '#')
                        FillRect(pen + column * scale, y + row * scale, scale, scale, colour);
                }
            }
        }
        pen += kGlyphAdvance * scale;
    }
    return pen - x;
}

int Yuv420Picture::TextWidth(int scale, const std::string& text)
{
    return static_cast<int>(text.size()) * kGlyphAdvance * scale;
}

// The bare glyph height; a caller that stacks lines adds its own spacing, as TestPattern does.
int Yuv420Picture::TextHeight(int scale)
{
    return kGlyphHeight * scale;
}
