#pragma once

#include "WndKind.h"

#include <atomic>

class QWidget;

// One video window bound to a decode channel. The channel creates it with one reference and
// drops that reference when the window is unbound; the frame player takes a reference for every
// request it has queued. Its address is the player's key for the window.
struct WndEntry_t
{
    WndEntry_t(QWidget* widget, int wndKind)
        : window(widget)
        , kind(wndKind)
    {
    }

    QWidget* const window;
    const int reserved = 0;
    const int kind; // WND_KIND
    std::atomic<int> refCount{1};
    // Set once the channel has unbound the window: a queued request to show it must then not
    // bring it back, as the widget may be gone by the time the request runs.
    std::atomic<bool> detached{false};
};

void WndEntryAddRef(WndEntry_t* entry);
// Deletes the entry when this was its last reference.
void WndEntryRelease(WndEntry_t* entry);
