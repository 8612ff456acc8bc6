#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The files start-up found it could not read whole and kept aside under another name; empty
// where a file was sound.
struct SetAsideFiles
{
    QString config;      // Config.ini
    QString deviceFile;  // data.xml
    QString logDatabase; // ProcessInfo.db
    QString recordIndex; // the recording index
};

// What the operator is told of each file kept aside: what it was, where it is now and what the
// client does instead; one text per file, in the order above. Runs on the GUI thread.
QStringList SetAsideNoticeTexts(const SetAsideFiles& files);

// Shows each of those notices over the main window, one after the other. Runs on the GUI thread.
void ShowSetAsideNotices(QWidget* parent, const SetAsideFiles& files);
