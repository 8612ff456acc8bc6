/*
 * Builds the payload, paints the drag picture and runs the drag, in that order.
 */
#include "TreeItemDrag.h"

#include "MyMimeData.h"

#include <QDrag>
#include <QPainter>
#include <QTreeWidgetItem>

#include <memory>

namespace {
constexpr int ICON_SIZE = 16;
constexpr int TEXT_WIDTH = 100;
constexpr int HOT_SPOT_X = 12;
} // namespace

void StartTreeItemDrag(QWidget* source, QTreeWidgetItem* item, const QString& tag)
{
    // Held by a smart pointer so that the early return below frees it.
    auto payload = std::make_unique<MyMimeData>();
    payload->setText(tag);
    payload->SetItem(item);
    payload->SetSourceWidget(source);
    if (!item || item->icon(0).isNull())
        return;

    // Starts transparent, so only the icon and text show under the pointer.
    QPixmap picture(ICON_SIZE + TEXT_WIDTH, ICON_SIZE);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is copied into the drag.
        QPainter painter(&picture);
        painter.drawPixmap(QRect(0, 0, ICON_SIZE, ICON_SIZE),
                           item->icon(0).pixmap(ICON_SIZE, ICON_SIZE, QIcon::Normal, QIcon::Off));
        painter.setPen(QColor(255, 255, 255, 255));
        QFont font(QStringLiteral("微软雅黑"));
        font.setPointSize(10);
        painter.setFont(font);
        painter.drawText(QRect(ICON_SIZE, 0, TEXT_WIDTH, ICON_SIZE), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    }

    auto* drag = new QDrag(source);
    // The drag takes ownership of the payload, hence the release.
    drag->setMimeData(payload.release());
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(HOT_SPOT_X, picture.height() / 2));
    // Runs its own event loop, so other events are handled before this returns.
    drag->exec(Qt::MoveAction);
}
