#pragma once

#include "ConfigFileRepair.h"

#include <QList>
#include <QString>
#include <QStringList>

class CDataCenter;
class QWidget;

// The files start-up found it could not read whole and kept aside under another name; empty
// where a file was sound.
struct SetAsideFiles
{
    QList<ConfigRepair> configs; // what was done to Config.ini, each start's not told yet
    QString deviceFile;        // data.xml
    bool devicesKept = false;  // some device in the device file could still be read
    QString logDatabase;       // ProcessInfo.db
    QString recordIndex;       // the recording index
};

// What the device store set aside as it loaded (the device file, the log database), and whether
// any device in the device file could still be read. Runs on the GUI thread.
SetAsideFiles DeviceStoreSetAside(const CDataCenter& store);

// What the operator is told of each file kept aside: what it was, where it is now and what the
// client does instead; one text per file, in the order above (and one for each skin Config.ini
// named that the client does not have). Names kept devices or settings only when some could be
// read, so nothing is called kept of a file none of which was read; of a settings file whose
// settings were kept in part, names those that went back to their defaults, or says that every
// one was kept. Runs on the GUI thread.
QStringList SetAsideNoticeTexts(const SetAsideFiles& files);

// Shows each of those notices over the main window, one after the other. GUI thread, after login.
void ShowSetAsideNotices(QWidget* parent, const SetAsideFiles& files);
