#include "IMainWindowDevices.h"

#include <atomic>

namespace {
std::atomic<IMainWindowDevices*> g_mainWindow{nullptr};
} // namespace

void IMainWindowDevices::Install(IMainWindowDevices* mainWindow)
{
    g_mainWindow.store(mainWindow);
}

IMainWindowDevices* IMainWindowDevices::Installed()
{
    return g_mainWindow.load();
}
