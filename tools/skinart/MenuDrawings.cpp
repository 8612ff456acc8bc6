/*
 * Draws the program icon and two menu glyphs from fixed coordinates, layering shapes from back to
 * front. The functions are independent and leave their last pen and brush on the painter.
 */
#include "MenuDrawings.h"

#include <QPainterPath>

namespace MenuDrawing {

void AppIcon(QPainter& p, const SkinColours& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentDark);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The discs cover one another, so they must go from large to small: radii 20, 13 and 7 leave a
    // white ring 7 wide and an accent ring 6 wide.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 32), 20, 20);
    p.setBrush(c.accent);
    p.drawEllipse(QPointF(32, 32), 13, 13);
    p.setBrush(QColor(20, 24, 30));
    p.drawEllipse(QPointF(32, 32), 7, 7);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(28, 28), 2.5, 2.5);
}

void DocumentGlyph(QPainter& p, const QColor& colour)
{
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10, 1.5);
    sheet.lineTo(13.5, 5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1.2));
    p.drawPath(sheet);
    // The two fold lines meet the ends of the cut corner, (10, 1.5) and (13.5, 5).
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
    for (qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
}

void SwitchUserGlyph(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    QColor back = colour;
    // This replaces the colour's own alpha. The person behind is drawn first, so the front one
    // covers the overlap.
    back.setAlphaF(0.55);
    p.setBrush(back);
    p.drawEllipse(QRectF(8.5, 1.5, 5, 5));
    QPainterPath backBody;
    backBody.moveTo(6.5, 12);
    backBody.cubicTo(6.5, 6.5, 15.5, 6.5, 15.5, 12);
    backBody.closeSubpath();
    p.drawPath(backBody);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2.5, 4.5, 6, 6));
    QPainterPath body;
    body.moveTo(0.5, 15.5);
    body.cubicTo(0.5, 9.5, 10.5, 9.5, 10.5, 15.5);
    body.closeSubpath();
    p.drawPath(body);
}

} // namespace MenuDrawing
