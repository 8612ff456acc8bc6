/*
 * Builds the tree's items, each holding its node record as a member and mirroring parts of it into
 * item data, and finds the record again by a dynamic cast that yields null for a foreign or null
 * item.
 */
#include "COrgTreeItem.h"

#include "TreeItemRoles.h"

namespace {

// The plain kind the video grid's drop check reads; none for alarm outputs.
int PlainKind(int kind)
{
    switch (kind) {
    case NODE_CHANNEL:
    case NODE_GROUP_CHANNEL:
        return TREE_NODE_CHANNEL;
    case NODE_DEVICE:
        return TREE_NODE_DEVICE;
    case NODE_GROUP:
    case NODE_CHANNEL_GROUP:
        return TREE_NODE_ORG;
    default:
        return -1;
    }
}

} // namespace

COrgTreeItem::COrgTreeItem(int kind, int id, int channel)
{
    m_node.kind = kind;
    m_node.id = id;
    m_node.channel = channel;
    if (kind == NODE_GROUP || kind == NODE_DEVICE || kind == NODE_CHANNEL_GROUP)
        m_node.item = this;
    // The address points into the item itself, so it is valid only while the item lives.
    setData(0, ORG_NODE_ROLE, qint64(reinterpret_cast<quintptr>(&m_node)));
    const int plain = PlainKind(kind);
    if (plain >= 0)
        setData(0, TREE_KIND_ROLE, plain);
    if (plain == TREE_NODE_CHANNEL)
        setData(0, TREE_DEVICE_ROLE, id);
}

ORGTREENODE* COrgTreeItem::NodeOf(const QTreeWidgetItem* item)
{
    auto* own = dynamic_cast<const COrgTreeItem*>(item);
    return own ? const_cast<ORGTREENODE*>(&own->m_node) : nullptr;
}
