#pragma once

class QTreeWidget;
class QWidget;

// Sample contents for the gallery's screenshots.
void FillSampleDeviceTree(QTreeWidget* tree);
void FillSampleUserTree(QTreeWidget* tree);
// A plain form of the kind dialogs carry, for the bare dialog base.
QWidget* MakeSampleDialogForm();
