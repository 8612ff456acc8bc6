/*
 * Draws the overlay on a picture or through a given painter, the callback first so that the
 * outline lies on top.
 */
#include "VideoOverlay.h"

#include <QImage>
#include <QPainter>

void VideoOverlay::Paint(QImage& picture) const
{
    if (IsEmpty())
        return;
    QPainter painter(&picture);
    Paint(painter);
}

void VideoOverlay::Paint(QPainter& painter) const
{
    if (callback)
        callback(&painter, user);
    if (bDraw) {
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
        painter.setBrush(Qt::NoBrush);
        // The start is repeated to close the outline: (10,20) and (50,60) pass through (10,60) and
        // (50,20).
        const QPoint corners[] = {start, QPoint(start.x(), end.y()), end, QPoint(end.x(), start.y()), start};
        painter.drawPolyline(corners, 5);
    }
}
