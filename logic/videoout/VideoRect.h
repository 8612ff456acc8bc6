#pragma once

#include <algorithm>

// A part of a picture in its pixels: left and top inclusive, right and bottom exclusive.
struct VideoRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // The part of a width x height picture to show: the whole picture without a source, else the
    // source clipped to the picture with its left and top taken down to even pixels, so the
    // chroma planes line up. Every renderer shows the same pixels for one source.
    static VideoRect ClippedSource(const VideoRect* source, int width, int height)
    {
        VideoRect part{0, 0, width, height};
        if (source) {
            part.left = std::clamp(source->left, 0, width) & ~1;
            part.top = std::clamp(source->top, 0, height) & ~1;
            part.right = std::clamp(source->right, 0, width);
            part.bottom = std::clamp(source->bottom, 0, height);
        }
        return part;
    }
};
