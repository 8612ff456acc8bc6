#pragma once

#include <QString>

// Start with the operating system: the desktop's autostart entry "Welo.desktop" in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) under "autostart". GUI thread.

QString AutoStartEntryPath();
// The entry's text: it runs the program by its path, quoted, so spaces and quotes in the path
// stay one argument.
QByteArray AutoStartEntryText(const QString& programPath);
// Writes the entry; false when it could not be written (an entry there before is kept; why is
// logged).
bool WriteAutoStartEntry(const QString& programPath);
// Removes the entry; true when none is left.
bool RemoveAutoStartEntry();
