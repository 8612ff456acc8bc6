#pragma once

#include <X11/Xlib.h>

// What a renderer needs to know of its window before each picture.
struct XWindowState
{
    bool exists = false;   // false: the id names no window (any more)
    bool drawable = false; // mapped and viewable, wider and higher than 1 pixel
    int width = 0;
    int height = 0;
    int depth = 0;
    Visual* visual = nullptr;

    static XWindowState Read(Display* display, Window window);
};
