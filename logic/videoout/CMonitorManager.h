#pragma once

#include <QRect>
#include <QString>

#include <mutex>
#include <vector>

class QWidget;

// The screens of the desktop and the one that shows a window, so a renderer knows the screen it
// draws on and that screen's origin on the virtual desktop. The list is taken once, on the first
// EnumDevices: screens added later are not seen. GUI thread only for the look-ups (they read
// Qt's screen list); the list itself is guarded by the manager's mutex.
class CMonitorManager
{
public:
    struct Device
    {
        QString name;
        QRect geometry; // on the virtual desktop
    };

    // The process-wide manager, made on first use and never destroyed.
    static CMonitorManager* GetInstance();

    CMonitorManager() = default;

    // Takes the screen list once; 0, or -1 when there is no screen at all (nothing marked taken).
    int EnumDevices();
    // The device of the screen showing most of the window, or null for the default (first)
    // screen, and that screen's top-left corner on the virtual desktop; always 0. A window on no
    // listed screen gets the default device and origin (0, 0).
    int GetWindowDevice(const QWidget* window, const Device** device, int* originX, int* originY);

private:
    std::mutex m_mutex;
    std::vector<Device> m_devices;
    bool m_bEnumerated = false;
};
