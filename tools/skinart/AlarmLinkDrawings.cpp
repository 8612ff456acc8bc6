/*
 * Paints the two marks with fixed coordinates and the caller's colours; each sets its own pen and
 * brush and leaves them changed.
 */
#include "AlarmLinkDrawings.h"

#include <QPainterPath>

namespace AlarmLinkDrawing {

void Switch(QPainter& p, const QColor& track, const QColor& knob, bool on)
{
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    // The radius is half the track's height of 14, which makes both ends half circles.
    p.drawRoundedRect(QRectF(1, 2, 34, 14), 7, 7);
    p.setBrush(knob);
    p.drawEllipse(QRectF(on ? 19.5 : 2.5, 3.5, 11, 11));
}

void Tick(QPainter& p, const QColor& disc, const QColor& tick)
{
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, 16, 16));
    QPainterPath mark;
    mark.moveTo(5, 9.2);
    mark.lineTo(8, 12);
    mark.lineTo(13, 6.2);
    p.setPen(QPen(tick, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
}

} // namespace AlarmLinkDrawing
