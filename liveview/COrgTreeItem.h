#pragma once

#include "ORGTREENODE.h"

#include <QTreeWidgetItem>

// An organisation-tree item that owns its node record and publishes its address in role 33,
// besides the plain kind and id roles the video grid's drop check reads.
class COrgTreeItem : public QTreeWidgetItem
{
public:
    COrgTreeItem(int kind, int id, int channel);

    ORGTREENODE& Node() { return m_node; }
    // The record of any item of an organisation tree; null for other items.
    static ORGTREENODE* NodeOf(const QTreeWidgetItem* item);

private:
    ORGTREENODE m_node;
};
