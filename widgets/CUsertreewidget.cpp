/*
 * Turns mouse drags in the tree into item drags, and drops into a signal; the drop handler moves
 * no item itself. A left press records the start point, a long enough move starts a drag tagged
 * with USER_DRAG_TAG, and the enter, move and drop handlers respond only to payloads that carry
 * this tag and come from a widget of this class.
 */
#include "CUsertreewidget.h"

#include "MyMimeData.h"
#include "TreeItemDrag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>

namespace {
const QString USER_DRAG_TAG = QStringLiteral("1");

void AcceptAsMove(QDropEvent* event)
{
    // The action is set first because accept() keeps it, whereas acceptProposedAction() would put
    // the proposed action back.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
} // namespace

const QString CUsertreewidget::BUILT_IN_ADMINISTRATOR = QStringLiteral("admin");

CUsertreewidget::CUsertreewidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void CUsertreewidget::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first so that currentItem() is already the pressed item when a right
    // press reports it.
    QTreeWidget::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton) {
        m_dragStart = event->position().toPoint();
    } else if (event->buttons() == Qt::RightButton) {
        if (QTreeWidgetItem* item = currentItem())
            emit RclickDeviceTree(item, 0);
    }
}

void CUsertreewidget::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is a Manhattan length: with a start distance of 10, a move of 6 pixels across
    // and 5 down counts as 11 and starts the drag.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance() &&
        dragEnabled())
        StartItemDrag();
    QTreeWidget::mouseMoveEvent(event);
}

void CUsertreewidget::StartItemDrag()
{
    QTreeWidgetItem* item = currentItem();
    // Roles stay where they are, and so does the built-in administrator.
    if (!item || !item->parent() || item->text(0) == BUILT_IN_ADMINISTRATOR)
        return;
    StartTreeItemDrag(this, item, USER_DRAG_TAG);
}

CUsertreewidget* CUsertreewidget::UserDragSource(const QDropEvent* event)
{
    const MyMimeData* payload = MyMimeData::FromMimeData(event->mimeData());
    if (!payload || payload->text() != USER_DRAG_TAG)
        return nullptr;
    // A source widget of another class casts to null, which the handlers treat like a foreign
    // payload.
    return qobject_cast<CUsertreewidget*>(payload->GetSourceWidget());
}

void CUsertreewidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (UserDragSource(event) && itemAt(event->position().toPoint()))
        AcceptAsMove(event);
}

void CUsertreewidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Within this tree the acceptance given on drag enter stays in force.
    const CUsertreewidget* source = UserDragSource(event);
    if (source && source != this)
        AcceptAsMove(event);
}

void CUsertreewidget::dropEvent(QDropEvent* event)
{
    if (!UserDragSource(event))
        return;
    AcceptAsMove(event);
    QTreeWidgetItem* dragged = MyMimeData::FromMimeData(event->mimeData())->GetItem();
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!target)
        return;
    // A target below the top level is replaced by its parent, so in a two-level tree the second
    // argument is a role.
    emit sig_drop(dragged, target->parent() ? target->parent() : target);
}
