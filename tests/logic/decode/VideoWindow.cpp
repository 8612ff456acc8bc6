/*
 * Keeps a window's registry key for exactly the window's lifetime, and counts draws per slot in
 * atomics.
 */
#include "VideoWindow.h"

#include "CHandleRegistry.h"

VideoWindow::VideoWindow()
    : m_key(CHandleRegistry::Register(static_cast<QWidget*>(this)))
{
}

VideoWindow::~VideoWindow()
{
    CHandleRegistry::Release(m_key);
}

namespace DrawCounter {

namespace {

std::array<std::atomic<int>, kSlots> g_drawn{};

} // namespace

void OnDraw(QPainter* /*painter*/, long slot)
{
    if (slot >= 0 && slot < kSlots)
        ++g_drawn[static_cast<size_t>(slot)];
}

int Drawn(int slot)
{
    // Unlike OnDraw, this does not check the range: slot must be 0 to 15.
    return g_drawn[static_cast<size_t>(slot)].load();
}

void Reset()
{
    for (std::atomic<int>& drawn : g_drawn)
        drawn = 0;
}

} // namespace DrawCounter
