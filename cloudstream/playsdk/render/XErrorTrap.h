#pragma once

#include <X11/Xlib.h>

// Catches the X errors of the calls made on this thread while it exists, instead of Xlib's default
// handler ending the process (a window the caller destroyed must not take the player down).
// Errors of other threads and connections still reach the handler that was installed before.
// The trap syncs the connection when it ends, so every error of its calls has arrived.
class XErrorTrap
{
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Syncs and returns the first error code caught so far (0 none).
    int Check();

private:
    Display* m_display;
    int* m_outer;
    int m_error = 0;
};
