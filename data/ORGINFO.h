#pragma once

#include <QList>

class QTreeWidgetItem;

// An organisation (device group). Copies carry their own child list.
struct ORGINFO
{
    int OrgID = 0; // parent; the root (id 0) is its own parent
    int ID = 0;
    QTreeWidgetItem* TreeItem = nullptr; // set by the organisation tree, never saved
    char OrgName[64] = {};
    QList<int> Children; // child organisation ids, in the order added or loaded
    int OrgType = 0;     // 0 for ordinary groups
};
