/*
 * Strokes and fills small one-colour glyphs with fixed coordinates, so their size and place come
 * from the painter's transform. Draw picks a shape by glyph and either draws it inline or hands it
 * to a helper such as Tray, Bin or Gear. The helpers leave their pen and brush set on the painter;
 * Draw and StateDot wrap the work in save and restore, so the caller's painter state comes back
 * unchanged.
 */
#include "DeviceDrawings.h"

#include <QPainterPath>
#include <QtMath>

namespace DeviceDrawing {

namespace {

QPen Line(const QColor& colour, qreal width = 1.6)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The path stays open at the top, which leaves room for the arrow. Its floor is at 13.5 while
// VerticalArrow ends at 10, so the two never touch.
void Tray(QPainter& p, const QColor& colour)
{
    p.setPen(Line(colour));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(2.5, 10.0);
    tray.lineTo(2.5, 13.5);
    tray.lineTo(13.5, 13.5);
    tray.lineTo(13.5, 10.0);
    p.drawPath(tray);
}

void VerticalArrow(QPainter& p, const QColor& colour, bool down)
{
    p.setPen(Line(colour));
    const qreal top = 2.0;
    const qreal bottom = 10.0;
    p.drawLine(QPointF(8, top), QPointF(8, bottom));
    // The barbs run back from the tip along the shaft: down gives tip 10 and back 6.5, up gives
    // tip 2 and back 5.5.
    const qreal tip = down ? bottom : top;
    const qreal back = down ? tip - 3.5 : tip + 3.5;
    p.drawLine(QPointF(8, tip), QPointF(4.5, back));
    p.drawLine(QPointF(8, tip), QPointF(11.5, back));
}

void Bin(QPainter& p, const QColor& colour)
{
    p.setPen(Line(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(2.5, 4.0), QPointF(13.5, 4.0));
    p.drawLine(QPointF(6.0, 4.0), QPointF(6.5, 2.0));
    p.drawLine(QPointF(6.5, 2.0), QPointF(9.5, 2.0));
    p.drawLine(QPointF(9.5, 2.0), QPointF(10.0, 4.0));
    QPainterPath body;
    body.moveTo(4.0, 4.5);
    body.lineTo(4.8, 14.0);
    body.lineTo(11.2, 14.0);
    body.lineTo(12.0, 4.5);
    p.drawPath(body);
    p.drawLine(QPointF(6.7, 6.5), QPointF(6.9, 12.0));
    p.drawLine(QPointF(9.3, 6.5), QPointF(9.1, 12.0));
}

void Gear(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.save();
        p.translate(8, 8);
        // Eight teeth at 45 degrees close the circle. Each is drawn upright above the centre and
        // turned about (8, 8); the restore keeps the turns from adding up.
        p.rotate(tooth * 45.0);
        p.drawRoundedRect(QRectF(-1.4, -7.0, 2.8, 3.5), 0.6, 0.6);
        p.restore();
    }
    // The disc overlaps the teeth, which reach in to radius 3.5. The odd-even rule leaves the
    // inner circle of radius 2 unfilled, and the teeth stop short of it.
    gear.addEllipse(QPointF(8, 8), 5.0, 5.0);
    gear.addEllipse(QPointF(8, 8), 2.0, 2.0);
    gear.setFillRule(Qt::OddEvenFill);
    p.drawPath(gear);
}

// A power sign: the session's on/off switch.
void Power(QPainter& p, const QColor& colour)
{
    p.setPen(Line(colour, 1.7));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From
    // 125 over 290 degrees the arc ends at 415, that is 55, leaving a 70 degree gap centred on the
    // top for the stem.
    p.drawArc(QRectF(2.5, 3.0, 11.0, 11.0), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8, 1.8), QPointF(8, 8.0));
}

} // namespace

void Draw(QPainter& p, Glyph glyph, const QColor& colour)
{
    p.save();
    switch (glyph) {
    case Glyph::Search:
        p.setPen(Line(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.8, 6.8), 4.3, 4.3);
        p.setPen(Line(colour, 2.0));
        p.drawLine(QPointF(10.2, 10.2), QPointF(14.0, 14.0));
        break;
    case Glyph::Add:
        p.setPen(Line(colour, 2.0));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        break;
    case Glyph::Delete:
    case Glyph::DeleteRow:
        Bin(p, colour);
        break;
    case Glyph::Import:
        Tray(p, colour);
        VerticalArrow(p, colour, true);
        break;
    case Glyph::Export:
        Tray(p, colour);
        VerticalArrow(p, colour, false);
        break;
    case Glyph::Refresh: {
        p.setPen(Line(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.5, 2.5, 11.0, 11.0), 60 * 16, 270 * 16);
        // The arc's start point at 60 degrees on radius 5.5, about (10.75, 3.24). The sine is
        // subtracted because y grows downwards; changing the arc's box or start angle means
        // changing this too.
        const QPointF tip(8 + 5.5 * qCos(qDegreesToRadians(60.0)), 8 - 5.5 * qSin(qDegreesToRadians(60.0)));
        p.drawLine(tip, tip + QPointF(-3.5, -0.6));
        p.drawLine(tip, tip + QPointF(0.4, 3.4));
        break;
    }
    case Glyph::Modify: {
        p.setPen(Line(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        QPainterPath pencil;
        pencil.moveTo(3.0, 13.0);
        pencil.lineTo(3.6, 10.2);
        pencil.lineTo(10.8, 3.0);
        pencil.lineTo(13.0, 5.2);
        pencil.lineTo(5.8, 12.4);
        pencil.closeSubpath();
        p.drawPath(pencil);
        // Parallel to the pencil's blunt end and 1.5 further down the shaft on each axis, so both
        // ends lie on the long sides.
        p.drawLine(QPointF(9.3, 4.5), QPointF(11.5, 6.7));
        break;
    }
    case Glyph::Config:
        Gear(p, colour);
        break;
    case Glyph::Login:
    case Glyph::Logout:
        Power(p, colour);
        break;
    }
    p.restore();
}

// Offline is a hollow ring with a slash, so the states differ in shape as well as colour. Ring
// radius 4.4 plus half the 1.6 pen gives 5.2, close to the filled dot's 5.0.
void StateDot(QPainter& p, const QColor& colour, bool online)
{
    p.save();
    if (online) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(8, 8), 5.0, 5.0);
    } else {
        p.setPen(QPen(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 4.4, 4.4);
        p.drawLine(QPointF(5.0, 11.0), QPointF(11.0, 5.0));
    }
    p.restore();
}

} // namespace DeviceDrawing
