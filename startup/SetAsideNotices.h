#pragma once

#include <QString>

class CDataCenter;
class QWidget;

// What the operator is told of a data file found unreadable at the start and set aside: which
// file holds it now and what came of the devices in it; empty when none was set aside. Names
// kept devices only when some could be read, so an empty device list is never called kept.
QString DeviceFileSetAsideNotice(const CDataCenter& store);

// Shows a notice for each file the stores set aside while they loaded (the data file, the log
// database, the recording index), one message box after another. GUI thread, after login.
void ShowSetAsideNotices(QWidget* parent);
