#pragma once

#include <QString>
#include <QStringList>

// Settings of Config.ini as an operator knows them, for the notices that name settings gone back
// to their defaults.
struct SettingsInWords
{
    // The settings named, one part a page of the settings dialog in the dialog's order, with
    // the page's labels ("Alarms: Show the alarm video window, Show the e-map on alarm"), then one
    // part for those set only in Config.ini, each with its section and key; empty for none.
    QStringList parts;
    // Some are changed on a page of the settings dialog.
    bool onPages = false;
    // Some are set only in Config.ini.
    bool inFileOnly = false;
};

// The settings given as "Group/Key" (or "Key" alone, its section unknown), in the current
// language; each is named once, however many keys it spans. GUI thread, once the language is read.
SettingsInWords NameSettings(const QStringList& settings);
