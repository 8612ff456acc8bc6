#pragma once

#include <X11/Xlib.h>

#include <string>

// An X11 window of the demo, mapped before it is returned; null display when there is none.
struct CorvDemoWindow
{
    Display* display = nullptr;
    Window window = 0;
};

CorvDemoWindow OpenDemoWindow(int width, int height, const char* title);
void CloseDemoWindow(CorvDemoWindow& window);
// The window's picture as a PNG file, through libavcodec's PNG encoder.
bool WriteScreenshot(Display* display, Window window, const std::string& path);
