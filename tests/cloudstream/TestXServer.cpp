#include "TestXServer.h"

#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartWait_ms = 20000;
constexpr int kTermRepeat_ms = 250;
constexpr int kStopWait_ms = 10000;

// Xvfb can lose a SIGTERM that lands between its check of the quit flag and its wait for
// clients, and then waits for ever: the signal is sent again until it ends, and after
// kStopWait_ms it is killed.
void StopServer(pid_t pid)
{
    for (int waited_ms = 0; waited_ms < kStopWait_ms; waited_ms += 10) {
        if (waited_ms % kTermRepeat_ms == 0)
            kill(pid, SIGTERM);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0)
            return;
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

TestXServer::~TestXServer()
{
    if (m_display)
        XCloseDisplay(m_display);
    if (m_pid > 0)
        StopServer(m_pid);
}

bool TestXServer::Start()
{
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) {
        m_error = "pipe failed";
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, kStartWait_ms) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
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
    if (!image)
        return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}
