#pragma once

// A part of a picture in its pixels: left and top inclusive, right and bottom exclusive.
struct VideoRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
