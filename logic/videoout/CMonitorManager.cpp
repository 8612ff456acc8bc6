#include "CMonitorManager.h"

#include "GuiThread.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

CMonitorManager* CMonitorManager::GetInstance()
{
    static CMonitorManager* const s_pManager = new CMonitorManager();
    return s_pManager;
}

int CMonitorManager::EnumDevices()
{
    ASSERT_GUI_THREAD();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bEnumerated)
        return 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return -1;
    // Qt lists the primary screen first, as the default device comes first.
    for (const QScreen* screen : screens)
        m_devices.push_back(Device{screen->name(), screen->geometry()});
    m_bEnumerated = true;
    return 0;
}

int CMonitorManager::GetWindowDevice(const QWidget* window, const Device** device, int* originX, int* originY)
{
    ASSERT_GUI_THREAD();
    *device = nullptr;
    *originX = 0;
    *originY = 0;
    if (!window)
        return 0;
    const QRect onDesktop(window->mapToGlobal(QPoint(0, 0)), window->size());
    std::lock_guard<std::mutex> lock(m_mutex);
    // The screen holding the largest part of the window, as a window across two screens is
    // drawn by the one that shows most of it.
    int best = -1;
    qint64 bestArea = 0;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const QRect common = m_devices[i].geometry.intersected(onDesktop);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    if (best < 0)
        return 0;
    if (best > 0)
        *device = &m_devices[static_cast<size_t>(best)];
    *originX = m_devices[static_cast<size_t>(best)].geometry.x();
    *originY = m_devices[static_cast<size_t>(best)].geometry.y();
    return 0;
}
