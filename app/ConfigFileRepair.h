#pragma once

#include <QString>

// Config.ini is read through QSettings, which takes a damaged file (bytes that are no text,
// lines that are neither a section, a key nor a comment) only in part and, on the next write,
// rewrites it without what it dropped. So before anything reads it, a damaged or empty file is
// set aside as "Config.ini.corrupt-<time>" and replaced by the lines it still holds whole (keys
// under a damaged section line are left out, their group being unknown), with the language
// (English) and the skin (the default one) added when they are missing. Returns the set-aside name; empty when the file was sound or missing, or could not
// be set aside. Runs on the GUI thread at start-up, before the settings are read.
QString RepairConfigFile(const QString& path);
