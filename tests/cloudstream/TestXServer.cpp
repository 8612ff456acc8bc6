/*
 * Starts an Xvfb child, learns its display number through a pipe, connects with Xlib, and then
 * creates windows and reads pixels for a test. Start must have succeeded before the window methods
 * are called, as they use m_display unchecked.
 */
#include "TestXServer.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kStartWait_ms = 20000;

} // namespace

TestXServer::~TestXServer()
{
    // The connection is closed while the server still runs, because Xlib's default handler for a
    // lost connection exits the process.
    if (m_display)
        XCloseDisplay(m_display);
    // Xvfb can lose a SIGTERM that lands between its check of the quit flag and its wait for
    // clients: Stop sends it again until it ends.
    m_process.Stop();
}

bool TestXServer::Start()
{
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    // The display number comes on Xvfb's standard output.
    const bool started = m_process.Start(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"}, {-1, fds[1], -1});
    // With the parent's copy of the write end left open, the pipe would not reach end of file if
    // Xvfb died before printing its number.
    close(fds[1]);
    const std::string number = started ? ReadLineWithin(fds[0], kStartWait_ms) : std::string();
    close(fds[0]);
    if (number.empty()) {
        m_error = "Xvfb did not start (is it installed?)";
        return false;
    }
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    m_display = XOpenDisplay(name.c_str());
    if (!m_display)
        m_error = "cannot connect to Xvfb on " + name;
    return m_display != nullptr;
}

Window TestXServer::CreateWindow(int width, int height, unsigned long background, bool map)
{
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, background);
    if (map) {
        // The mask is selected before mapping so that MapNotify cannot be missed; the loop
        // discards other structure events that arrive ahead of it.
        XSelectInput(m_display, window, StructureNotifyMask);
        XMapWindow(m_display, window);
        XEvent event{};
        do
            XWindowEvent(m_display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }
    XSync(m_display, False);
    return window;
}

void TestXServer::Resize(Window window, int width, int height)
{
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
}

unsigned long TestXServer::PixelAt(Window window, int x, int y)
{
    XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // The failure value cannot be mistaken for a colour, since real pixels are masked to 24 bits.
    if (!image)
        return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}
