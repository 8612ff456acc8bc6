/*
 * Draws the map pictures from fixed coordinates, taking colours from the skin, from the caller or
 * from constants. Each function stands alone and sets the pen and brush it needs. Only PanelArrow,
 * which moves the coordinate system, saves and restores the painter; after the others the caller
 * finds their last pen or brush still set.
 */
#include "EmapDrawings.h"

#include <QPainterPath>

namespace EmapDrawing {

namespace {

QPen RoundPen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void FloorPlan(QPainter& p, const SkinColours& c, bool outlined)
{
    // Three panels of a folded map, the middle one set back.
    const QColor paper("#e6e9ee");
    if (outlined)
        p.setPen(QPen(c.stroke, 0.8));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPolygon(QPolygonF({QPointF(1.0, 4.0), QPointF(5.5, 2.5), QPointF(5.5, 13.0), QPointF(1.0, 14.5)}));
    p.drawPolygon(QPolygonF({QPointF(10.5, 4.0), QPointF(15.0, 2.5), QPointF(15.0, 13.0), QPointF(10.5, 14.5)}));
    // The panels share the fold edges at x 5.5 and 10.5. The middle one comes last, so its darker
    // fill and outline lie over both folds.
    p.setBrush(paper.darker(125));
    p.drawPolygon(QPolygonF({QPointF(5.5, 2.5), QPointF(10.5, 4.0), QPointF(10.5, 14.5), QPointF(5.5, 13.0)}));
    // The marker.
    p.setPen(Qt::NoPen);
    QPainterPath pin;
    pin.moveTo(8.0, 11.5);
    pin.cubicTo(6.0, 8.8, 5.2, 7.6, 5.2, 6.2);
    // The arc's box has its centre at (8, 6.2) and radius 2.8, so 180 degrees is exactly where the
    // first curve ended, (5.2, 6.2). The negative sweep goes clockwise over the top to (10.8,
    // 6.2); a positive one would pass underneath.
    pin.arcTo(QRectF(5.2, 3.4, 5.6, 5.6), 180.0, -180.0);
    pin.cubicTo(10.8, 7.6, 10.0, 8.8, 8.0, 11.5);
    pin.closeSubpath();
    p.setBrush(c.danger);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 6.2), 1.2, 1.2);
}

void WhiteCross(QPainter& p)
{
    p.setPen(RoundPen(QColor("#f4f6f8"), 1.8));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}

void PanelArrow(QPainter& p, const QColor& colour, qreal degrees)
{
    p.save();
    // Moving to the centre before rotating makes the head turn in place. At 90 degrees the tip (0,
    // -4.5) lands at (12.5, 8), pointing right.
    p.translate(8.0, 8.0);
    p.rotate(degrees);
    p.setPen(RoundPen(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(0.0, -4.5), QPointF(4.5, 2.5), QPointF(-4.5, 2.5)}));
    p.restore();
}

void ZoomKey(QPainter& p, const QColor& colour, bool larger)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(colour, 1.5));
    p.drawEllipse(QPointF(7.0, 7.0), 4.8, 4.8);
    p.setPen(RoundPen(colour, 2.0));
    p.drawLine(QPointF(10.6, 10.6), QPointF(14.5, 14.5));
    p.setPen(RoundPen(colour, 1.4));
    // The bar serves both signs; the upright below turns the minus into a plus.
    p.drawLine(QPointF(4.8, 7.0), QPointF(9.2, 7.0));
    if (larger)
        p.drawLine(QPointF(7.0, 4.8), QPointF(7.0, 9.2));
}

void ThumbnailKey(QPainter& p, const SkinColours& c, bool expanded)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 14.0, 14.0), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(c.stroke, 1.2));
    p.drawRect(QRectF(3.0, 3.0, 9.0, 9.0));
    // The thumbnail opens towards the top left and folds back towards the bottom right.
    p.setPen(RoundPen(c.accent, 1.5));
    // The arrow shows what a press will do, not the present state: expanded points it to the
    // bottom right, to fold.
    if (expanded) {
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.0, 10.0));
        p.drawPolyline(QPolygonF({QPointF(10.0, 6.8), QPointF(10.0, 10.0), QPointF(6.8, 10.0)}));
    } else {
        p.drawLine(QPointF(10.0, 10.0), QPointF(5.5, 5.5));
        p.drawPolyline(QPolygonF({QPointF(5.5, 8.7), QPointF(5.5, 5.5), QPointF(8.7, 5.5)}));
    }
}

} // namespace EmapDrawing
