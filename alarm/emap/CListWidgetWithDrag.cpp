/*
 * Turns mouse presses and moves on the picture list into drags and context menu requests. A left
 * press stores its position, and a move far enough from it starts a drag of the current entry,
 * whose payload holds the picture's id.
 */
#include "CListWidgetWithDrag.h"

#include "CMyListWidgetItem.h"
#include "MapFile.h"
#include "MapPictureDrag.h"
#include "MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPointer>

#include <tinyxml2.h>

namespace {

constexpr int kDragIconSide = 25;

} // namespace

CListWidgetWithDrag::CListWidgetWithDrag(QWidget* parent)
    : QListWidget(parent)
{
}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, because it makes the pressed entry the current one that is read
    // below.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
    } else if (event->button() == Qt::RightButton) {
        if (auto* entry = dynamic_cast<CMyListWidgetItem*>(currentItem()))
            emit itemRclicked(entry);
    }
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: a move of 6 across and 4 down counts as 10.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        dragCurrentEntry();
    QListWidget::mouseMoveEvent(event);
}

// An element without an id attribute gives no payload either, so no drag starts.
MyMimeData* CListWidgetWithDrag::dragPayload(const CMyListWidgetItem* entry)
{
    const tinyxml2::XMLElement* image = entry ? entry->image() : nullptr;
    if (!image || !image->Attribute("id"))
        return nullptr;
    auto* payload = new MyMimeData;
    SetMapPictureId(*payload, MapAttributeInt(image, "id"));
    return payload;
}

void CListWidgetWithDrag::dragCurrentEntry()
{
    auto* entry = dynamic_cast<CMyListWidgetItem*>(currentItem());
    MyMimeData* payload = dragPayload(entry);
    if (!payload)
        return;
    // The entry is not null from here on, since a null entry gives no payload.
    payload->SetSourceWidget(this);
    // The drag can be destroyed during the nested loop of exec(); the guarded pointer then turns
    // null.
    QPointer<QDrag> drag = new QDrag(this);
    // The drag takes ownership of the payload here.
    drag->setMimeData(payload);
    if (!entry->icon().isNull())
        drag->setPixmap(entry->icon().pixmap(kDragIconSide, kDragIconSide));
    // No entry is removed after the move, so the picture stays in the list.
    drag->exec(Qt::MoveAction);
    // Each drag would otherwise stay a child of the list until the list goes.
    if (drag)
        drag->deleteLater();
}
