#pragma once

#include <Qt>

// Column-0 data of the items of the device and user trees. A node carries its kind and ids as
// plain values in these roles, never an address, so whoever reads a dragged item reads values.
enum TreeItemRole {
    // Organisation id (64-bit), device id, or the zero-based channel or alarm-input index.
    TREE_ID_ROLE = Qt::UserRole + 1,
    // Device id of a channel or alarm-input item.
    TREE_DEVICE_ROLE = Qt::UserRole + 2,
    // One of TreeNodeKind.
    TREE_KIND_ROLE = Qt::UserRole + 3,
    // True on a device item kept while its device is logged out.
    TREE_OFFLINE_ROLE = Qt::UserRole + 4,
};

enum TreeNodeKind {
    TREE_NODE_ORG = 0,
    TREE_NODE_DEVICE = 1,
    TREE_NODE_CHANNEL = 2,
    TREE_NODE_ALARM = 3,
};
