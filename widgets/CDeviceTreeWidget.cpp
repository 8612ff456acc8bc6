/*
 * Turns presses and moves into item drags and context requests, and drops into move requests for a
 * receiver. A left press makes the item current and records where it began; a move far enough from
 * there drags the current item. The drag and drop handlers share one payload check, and a drop
 * then uses the kind stored under TREE_KIND_ROLE to find the group to report.
 */
#include "CDeviceTreeWidget.h"

#include "MyMimeData.h"
#include "TreeItemDrag.h"
#include "TreeItemRoles.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>

namespace {

int NodeKind(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_KIND_ROLE).toInt();
}

// The group an item belongs to: a channel's grandparent, a device's parent, a group itself.
QTreeWidgetItem* GroupOf(QTreeWidgetItem* item)
{
    switch (NodeKind(item)) {
    // A channel without a parent yields null, which dropEvent ignores.
    case TREE_NODE_CHANNEL:
        return item->parent() ? item->parent()->parent() : nullptr;
    case TREE_NODE_DEVICE:
        return item->parent();
    default:
        return item;
    }
}

} // namespace

CDeviceTreeWidget::CDeviceTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
    , m_strTag(QStringLiteral("0"))
{
    // Drags are started by this class, so Qt's own item dragging stays off.
    setDragEnabled(false);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void CDeviceTreeWidget::SetDragEnable(bool enable)
{
    m_dragAllowed = enable;
}

void CDeviceTreeWidget::DisableDrop()
{
    m_dropsOff = true;
    setDragEnabled(false);
}

void CDeviceTreeWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    if (event->buttons() == Qt::LeftButton) {
        if (QTreeWidgetItem* item = itemAt(position)) {
            setCurrentItem(item, 0);
            setDragEnabled(false);
            if (indexAt(position).isValid())
                m_dragStart = position;
        }
    } else if (event->buttons() == Qt::RightButton) {
        if (QTreeWidgetItem* item = itemAt(position)) {
            setCurrentItem(item);
            if (currentIndex().isValid())
                emit rightClicked(currentIndex());
        } else {
            emit sig_RclickAddGroup();
        }
    }
}

void CDeviceTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both offsets: with a start distance of 10, moving 6 across and 4
    // down starts a drag, 5 and 4 does not.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance() &&
        m_dragAllowed)
        StartItemDrag();
    QTreeWidget::mouseMoveEvent(event);
}

void CDeviceTreeWidget::StartItemDrag()
{
    StartTreeItemDrag(this, currentItem(), m_strTag);
}

bool CDeviceTreeWidget::IsAcceptedPayload(const QDropEvent* event) const
{
    const MyMimeData* payload = MyMimeData::FromMimeData(event->mimeData());
    // Matching text alone is not enough; the source widget must also be a tree of this class.
    return payload && payload->text() == m_strTag && qobject_cast<CDeviceTreeWidget*>(payload->GetSourceWidget());
}

void CDeviceTreeWidget::AcceptDragOver(QDragMoveEvent* event)
{
    if (m_dropsOff)
        return;
    // Empty space below the items is not accepted, as there is no group to drop into.
    if (IsAcceptedPayload(event) && itemAt(event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CDeviceTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptDragOver(event);
}

void CDeviceTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptDragOver(event);
}

void CDeviceTreeWidget::dropEvent(QDropEvent* event)
{
    if (m_dropsOff || !IsAcceptedPayload(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();

    QTreeWidgetItem* dragged = MyMimeData::FromMimeData(event->mimeData())->GetItem();
    // Channels belong to their device and are never moved.
    if (!dragged || NodeKind(dragged) == TREE_NODE_CHANNEL)
        return;
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!target)
        return;
    QTreeWidgetItem* group = GroupOf(target);
    // A group dropped on itself or on a device directly in it resolves to the dragged group, so
    // nothing is reported.
    if (group && group != dragged)
        emit sig_drop(dragged, group);
}
