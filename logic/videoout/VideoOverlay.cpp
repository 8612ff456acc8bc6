#include "VideoOverlay.h"

#include <QImage>
#include <QPainter>

void VideoOverlay::Paint(QImage& picture) const
{
    if (!callback && !bDraw)
        return;
    QPainter painter(&picture);
    if (callback)
        callback(&painter, user);
    if (bDraw) {
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
        painter.setBrush(Qt::NoBrush);
        const QPoint corners[] = {start, QPoint(start.x(), end.y()), end, QPoint(end.x(), start.y()), start};
        painter.drawPolyline(corners, 5);
    }
}
