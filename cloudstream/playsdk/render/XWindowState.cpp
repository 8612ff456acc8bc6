/*
 * Takes a snapshot of a window's size, visual and visibility, returning the default state when the
 * window is 0 or the query fails.
 */
#include "XWindowState.h"

#include "XErrorTrap.h"

XWindowState XWindowState::Read(Display* display, Window window)
{
    XWindowState state;
    XWindowAttributes attributes{};
    XErrorTrap trap(display);
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes) || trap.Check() != 0)
        return state;
    state.exists = true;
    state.width = attributes.width;
    state.height = attributes.height;
    state.depth = attributes.depth;
    state.visual = attributes.visual;
    // Viewable means that the window and all its ancestors are mapped.
    state.drawable = attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1;
    return state;
}
