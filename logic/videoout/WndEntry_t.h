#pragma once

#include "WndKind.h"

#include <atomic>
#include <utility>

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

// One reference on an entry, for requests queued to the frame player: a request the queue
// discards unrun (at the end of the process) gives its reference back too.
class WndEntryRef
{
public:
    WndEntryRef() = default;
    // Takes a new reference.
    explicit WndEntryRef(WndEntry_t* entry)
        : m_entry(entry)
    {
        if (m_entry)
            WndEntryAddRef(m_entry);
    }
    WndEntryRef(const WndEntryRef& other)
        : WndEntryRef(other.m_entry)
    {
    }
    WndEntryRef& operator=(const WndEntryRef& other)
    {
        WndEntryRef copy(other);
        std::swap(m_entry, copy.m_entry);
        return *this;
    }
    ~WndEntryRef()
    {
        if (m_entry)
            WndEntryRelease(m_entry);
    }

    WndEntry_t* get() const { return m_entry; }

private:
    WndEntry_t* m_entry = nullptr;
};
