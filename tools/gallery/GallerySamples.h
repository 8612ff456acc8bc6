#pragma once

#include <QByteArray>

class QTreeWidget;
class QWidget;

// Sample contents for the gallery's screenshots.
void FillSampleDeviceTree(QTreeWidget* tree);
void FillSampleUserTree(QTreeWidget* tree);
// A plain form of the kind dialogs carry, for the bare dialog base.
QWidget* MakeSampleDialogForm();
// A data.xml of a few groups and devices for the organisation tree.
QByteArray SampleDataFile();
// Marks every device of the store logged in and names the channels of one of them.
void LogInSampleDevices();
