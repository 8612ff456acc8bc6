/*
 * Keeps the installed main window in an atomic pointer, because Installed, unlike Install, is not
 * tied to the GUI thread.
 */
#include "IMainWindowDevices.h"

#include "GuiThread.h"

#include <atomic>

namespace {
std::atomic<IMainWindowDevices*> g_mainWindow{nullptr};
} // namespace

void IMainWindowDevices::Install(IMainWindowDevices* mainWindow)
{
    ASSERT_GUI_THREAD();
    g_mainWindow.store(mainWindow);
}

IMainWindowDevices* IMainWindowDevices::Installed()
{
    return g_mainWindow.load();
}
