#pragma once

#include "ChildProcess.h"

#include <X11/Xlib.h>

#include <string>

// A private Xvfb on a display number it picks itself (-displayfd), started for one test program
// and stopped with it. DISPLAY is pointed at it, so the player's renderers reach it too.
class TestXServer
{
public:
    TestXServer() = default;
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    // False (with the reason in error()) when Xvfb is missing or did not come up.
    bool Start();
    Display* display() const { return m_display; }
    const std::string& error() const { return m_error; }

    // A mapped top-level window of the given size and background, with its mapping awaited.
    Window CreateWindow(int width, int height, unsigned long background, bool map = true);
    // Resizes and waits until the server reports the new size.
    void Resize(Window window, int width, int height);
    // 0xRRGGBB of one pixel of the window as the server holds it.
    unsigned long PixelAt(Window window, int x, int y);

private:
    ChildProcess m_process;
    Display* m_display = nullptr;
    std::string m_error;
};
