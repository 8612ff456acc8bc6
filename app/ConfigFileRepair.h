#pragma once

#include <QString>

// Config.ini is read through QSettings, which takes a damaged file (bytes that are no text,
// lines that are neither a section, a key nor a comment) only in part and, on the next write,
// rewrites it without what it dropped. So before anything reads it, a damaged, cut off (its last
// line has no newline) or empty file is set aside as "Config.ini.corrupt-<time>" and replaced by
// the lines it still holds whole (keys under a damaged section line are left out, their group
// being unknown, and so is a cut last line, whose value may be short), with the defaults of a new
// organisation folder (ConfigDefaults.h) added where it lacks them. A missing file in an existing
// folder is made with those defaults, and a sound one that lacks some gets them. Runs on the GUI
// thread at start-up, before the settings are read.
struct ConfigRepair
{
    // The set-aside name; empty when the file was sound or missing, or could not be set aside.
    QString keptAs;
    // Some setting of the set-aside file could still be read and stays in use; false when every
    // setting starts again from its default.
    bool settingsKept = false;
};
ConfigRepair RepairConfigFile(const QString& path);
