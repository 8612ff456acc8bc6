#pragma once

#include <QString>
#include <QStringList>

// Config.ini is read through QSettings, which takes a damaged file (bytes that are no text,
// lines that are neither a section, a key nor a comment) only in part and, on the next write,
// rewrites it without what it dropped. So before anything reads it, a damaged, cut off (its last
// line has no newline) or empty file is set aside as "Config.ini.corrupt-<time>" and replaced by
// the lines it still holds whole (keys under a damaged section line are left out, their group
// being unknown, and so is a cut last line, whose value may be short), with the defaults of a new
// organisation folder (ConfigDefaults.h) added where it lacks them. A missing file in an existing
// folder is made with those defaults, and a sound one that lacks some gets them. Runs on the GUI
// thread at start-up, before the settings are read.
// The site's key for stored passwords (Security/CipherKey) is the one setting taken from under a
// damaged section line, or from after damaged lines of another section, where its own section
// line may have stood: its name is found in no other section, and without it every stored
// password reads wrong, so nobody could log in.
struct ConfigRepair
{
    // The set-aside name; empty when the file was sound or missing, or could not be set aside.
    QString keptAs;
    // Some setting of the set-aside file could still be read and stays in use; false when every
    // setting starts again from its default.
    bool settingsKept = false;
    // The settings that went back to their defaults or were lost, as "Group/Key" ("Key" alone
    // where the line's section could not be read and no setting of the client's has that key);
    // empty when every setting was kept.
    QStringList settingsReset;
    // Lines left out that named no setting (bytes that are no text, a cut section line).
    int unnamedLinesLeftOut = 0;
    // The file ends inside a line: whatever followed that line is lost.
    bool cutOff = false;
    // Settings of the client's that the file lacks now and that what could not be read may have
    // held: those of a section where a line without a readable name stood (of every section,
    // when that section's own line was damaged), of the section whose keys follow a damaged
    // line that was its section line, and, in a file cut off, those of the section it was cut
    // in and of the sections it did not reach. They take their defaults. "Group/Key".
    QStringList settingsMaybeLost;
    // The password key came from a line under a damaged section line.
    bool cipherKeyRecovered = false;
    // The skin Config.ini named (group style, key style) when it was none of the client's two:
    // the first one is written in its place. Empty when the skin named was one of them.
    QString unknownSkin;

    // Whether the operator is to be told of anything.
    bool HasNotice() const { return !keptAs.isEmpty() || !unknownSkin.isEmpty(); }
};
// Also puts the first skin in place of a skin Config.ini names that the client does not have
// (a hand-edited or damaged value): without a skin the client shows no title bar, tabs or quit
// button.
ConfigRepair RepairConfigFile(const QString& path);
