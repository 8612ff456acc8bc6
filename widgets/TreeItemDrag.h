#pragma once

#include <QString>

class QTreeWidgetItem;
class QWidget;

// Drags a tree item the way the client's trees do: a MyMimeData payload with the tag and item,
// a 116 x 16 picture of the item's icon and white text, hot spot (12, 8), move only. Items
// without an icon are not dragged. Returns when the drag has ended.
void StartTreeItemDrag(QWidget* source, QTreeWidgetItem* item, const QString& tag);
