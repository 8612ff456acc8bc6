#pragma once

#include <QtGlobal>

class QTreeWidgetItem;

// Kinds of the organisation tree's nodes.
enum OrgTreeNodeKind {
    NODE_GROUP = 0,         // a group of OrgType 0
    NODE_DEVICE = 1,        // a device; its channels below it while it is logged in
    NODE_CHANNEL = 2,       // a video channel of a device
    NODE_ALARM_OUT = 3,     // an alarm output of a device
    NODE_CHANNEL_GROUP = 4, // a group of another OrgType
    NODE_GROUP_CHANNEL = 5, // a channel placed in a group of OrgType 1, read like NODE_CHANNEL
};

// The record of one organisation-tree item, reached through the item's role 33 (its address as
// a 64-bit integer). It lives inside its item (COrgTreeItem), so both go together.
struct ORGTREENODE
{
    int kind = 0;
    int id = 0;      // group id (kinds 0 and 4) or device id
    int channel = 0; // channel (kinds 2, 5) or alarm-output number (kind 3)
    int state = 0;   // alarm output: 1 while the output is on
    QTreeWidgetItem* item = nullptr; // groups and devices only
};

// The organisation tree's item roles.
enum OrgTreeRole {
    ORG_NODE_ROLE = Qt::UserRole + 1,      // ORGTREENODE address
    ORG_ICON_KIND_ROLE = Qt::UserRole + 2, // device items: 3 for an IPC, else 1
};
