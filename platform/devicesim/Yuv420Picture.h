#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One planar YUV 4:2:0 picture that the test pattern is drawn into before encoding.
struct YuvColour
{
    uint8_t y = 0;
    uint8_t u = 128;
    uint8_t v = 128;
};

class Yuv420Picture
{
public:
    Yuv420Picture(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint8_t* Plane(int index) { return m_planes[index].data(); }
    const uint8_t* Plane(int index) const { return m_planes[index].data(); }
    int Stride(int index) const { return index == 0 ? m_width : m_width / 2; }

    // Rectangles are clipped to the picture; chroma follows the even-aligned luma area.
    void FillRect(int x, int y, int width, int height, YuvColour colour);
    // Draws text in the built-in 5x7 font, each font dot `scale` pixels wide; returns the
    // width drawn. Characters without a glyph are left blank.
    int DrawText(int x, int y, int scale, const std::string& text, YuvColour colour);
    static int TextWidth(int scale, const std::string& text);
    static int TextHeight(int scale);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_planes[3];
};
