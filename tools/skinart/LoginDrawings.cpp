/*
 * Draws the login panel, the field icons and the wizard's step band from fixed coordinates, each
 * function on its own. Pens, brushes and the title font stay set on the painter afterwards; only
 * the header's clip is undone.
 */
#include "LoginDrawings.h"

#include <QPainterPath>

namespace LoginDrawing {

void LoginBackground(QPainter& p, const SkinColours& c, bool dark)
{
    const QRectF panel(1, 1, 752, 476);
    QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
    fill.setColorAt(0, dark ? QColor("#2a2f37") : QColor("#ffffff"));
    fill.setColorAt(1, dark ? QColor("#1b1e24") : QColor("#e8edf3"));
    p.setPen(QPen(dark ? QColor("#3a414d") : QColor("#c5cdd8"), 1));
    p.setBrush(fill);
    p.drawRoundedRect(panel, 10, 10);

    // The header band with the product's name above the fields, inside the panel's corners.
    QPainterPath outline;
    outline.addRoundedRect(panel, 10, 10);
    p.save();
    // The band is a plain rectangle, so the rounded outline clips it at the top corners. The
    // restore lifts the clip before the text is drawn.
    p.setClipPath(outline);
    p.fillRect(QRectF(1, 1, 752, 100), c.accentDark);
    p.restore();
    QFont font(QStringLiteral("Sans"));
    // A pixel size keeps the title in proportion to the panel whatever the device's dots per inch.
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 754, 100), Qt::AlignCenter, QStringLiteral("Welo"));
}

void UserGlyph(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(15, 9, 11, 11));
    QPainterPath body;
    body.moveTo(10, 32);
    // The control points lie above the visible shoulders: the curve peaks at y 24.5, clear of the
    // head, which ends at 20.
    body.cubicTo(10, 22, 31, 22, 31, 32);
    body.closeSubpath();
    p.drawPath(body);
}

void PadlockGlyph(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(14, 9, 13, 14), 0, 180 * 16);
    // The half circle ends at y 16, so two straight legs carry the shackle down to the body's top
    // edge at 19.
    p.drawLine(QPointF(14, 16), QPointF(14, 19));
    p.drawLine(QPointF(27, 16), QPointF(27, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(11, 19, 19, 14), 2, 2);
}

void EyeGlyph(QPainter& p, const QColor& colour, bool crossed)
{
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(2, 10);
    // A quadratic curve reaches only halfway to its control point, so the lids peak at y 6 and 14
    // rather than 2 and 18.
    eye.quadTo(10, 2, 18, 10);
    eye.quadTo(10, 18, 2, 10);
    p.drawPath(eye);
    p.setBrush(colour);
    p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    if (crossed)
        p.drawLine(QPointF(4, 16), QPointF(16, 4));
}

void StepBand(QPainter& p, const SkinColours& c, bool current)
{
    QPainterPath band;
    band.moveTo(0, 4);
    band.lineTo(305, 4);
    band.lineTo(322, 20.5);
    band.lineTo(305, 37);
    band.lineTo(0, 37);
    band.lineTo(14, 20.5);
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    // Both states are filled; only the colour tells the current step from the others.
    p.setBrush(current ? c.accent : c.fill);
    p.drawPath(band);
}

} // namespace LoginDrawing
