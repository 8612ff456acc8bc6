/*
 * Holds one process-wide pointer in an atomic, so threads can read it while another replaces or
 * clears it.
 */
#include "IMainWindowCalls.h"

#include <atomic>

namespace {
std::atomic<IMainWindowCalls*> g_mainWindow{nullptr};
} // namespace

void IMainWindowCalls::Install(IMainWindowCalls* mainWindow)
{
    g_mainWindow.store(mainWindow);
}

IMainWindowCalls* IMainWindowCalls::Installed()
{
    return g_mainWindow.load();
}
