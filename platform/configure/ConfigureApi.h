#pragma once

// libConfigure.so: the device configuration screen, our stand-in (README.md). Every function
// runs on the Qt GUI thread; the screen calls the host back on that thread, from inside these
// functions or from its own buttons.

#include <QRect>
#include <QString>

class QWidget;

#define CONFIGURE_API __attribute__((visibility("default")))

// get: (type, channel, c, buffer, user, d); set: (type, channel, target, user, data). Both
// return the host's result, 0 for success.
using ConfigureGetCallback = int (*)(int type, int channel, int c, void* buffer, unsigned long user, int d);
using ConfigureSetCallback = int (*)(int type, int channel, void* target, unsigned long user, char* data);

extern "C" {
// The language file whose texts the screen shows (an INI file with a [String] section).
CONFIGURE_API bool Configure_Language(QString path);
// Puts the screen into the host as its child.
CONFIGURE_API bool Configure_Init(QWidget* host);
CONFIGURE_API bool Configure_SetCallbackFunc(void* get, void* set, unsigned long user);
// The device the screen concerns: its address kind and address.
CONFIGURE_API void Configure_IP(int addressKind, QString address);
// Reads the summary again and clears what the other tabs showed of the former device.
CONFIGURE_API bool Configure_Refresh();
// Places the screen over the rectangle (in the host's parent's coordinates).
CONFIGURE_API bool Configure_MoveWindow(QRect* rect, bool flag);
// Upgrade progress: the percentage (0-100) and the state (0 running, 1 done, negative failed).
CONFIGURE_API void Configure_UpgradePos(int percent, int state);
CONFIGURE_API bool Configure_UnInit();
}
