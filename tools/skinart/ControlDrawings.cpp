/*
 * Paints controls and cursors as vector shapes in small boxes of fixed size, taking colours from
 * the skin or, for most cursors, from constants that must show on any background. Layers go from
 * back to front: a rim or backing first, then the body, then the marks on it. Pen and brush are
 * left changed, and some functions also leave the painter moved and turned, so a caller that draws
 * on must save and restore the painter itself.
 */
#include "ControlDrawings.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace ControlDrawing {

namespace {

QPen RoundPen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Works on a copy of the colour and replaces its alpha, so an alpha the colour already had is
// lost.
QColor WithAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The pad's centre and radii, as its segments' masks are cut.
constexpr qreal kPadCentre = 62.5;
constexpr qreal kPadOuter = 62.0;
constexpr qreal kPadInner = 25.0;

// Turns a distance and an angle into a point of the pad, with 0 degrees up and angles growing
// clockwise. The cosine is subtracted because y grows downwards: radius 44 at 90 degrees gives
// (106.5, 62.5), right of the centre.
QPointF PadPoint(qreal radius, qreal degrees)
{
    const qreal angle = qDegreesToRadians(degrees);
    return QPointF(kPadCentre + radius * qSin(angle), kPadCentre - radius * qCos(angle));
}

} // namespace

void PeriodFill(QPainter& p, const QColor& colour)
{
    // The shade changes only from top to bottom, so the picture can be stretched sideways without
    // showing it.
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(0.5, colour);
    fill.setColorAt(1, colour.darker(118));
    p.fillRect(QRectF(0, 0, 4, 32), fill);
}

void PencilCursor(QPainter& p)
{
    // The tip at the centre, the body up to the right; a white rim keeps it visible on any skin.
    p.translate(12, 12);
    // The pencil is drawn lying along the x axis with its tip at the origin; this turn points it
    // up and to the right while the tip stays at (12, 12).
    p.rotate(-45);
    QPainterPath body;
    body.moveTo(0, 0);
    body.lineTo(3.2, -2.6);
    body.lineTo(14.0, -2.6);
    body.lineTo(14.0, 2.6);
    body.lineTo(3.2, 2.6);
    body.closeSubpath();
    // The white pass reaches 1.1 beyond the outline and the dark pen that follows covers 0.5 of
    // it, which leaves a white rim of 0.6.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(body);
    p.setPen(QPen(QColor("#1b1e24"), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor("#f2b544"));
    p.drawPath(body);
    p.setBrush(QColor("#1b1e24"));
    QPainterPath tip;
    // The lead is the first half of the sharpened end: 1.6 by 1.3 against 3.2 by 2.6, so its sides
    // lie on the body's edges.
    tip.moveTo(0, 0);
    tip.lineTo(1.6, -1.3);
    tip.lineTo(1.6, 1.3);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(QColor("#f0625f"));
    p.drawRect(QRectF(11.5, -2.6, 2.5, 5.2));
}

void EraserCursor(QPainter& p)
{
    p.translate(12, 12);
    p.rotate(-40);
    // The block is centred on the origin, so the working point is its middle, not a corner.
    const QRectF block(-8.5, -4.5, 17.0, 9.0);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawRoundedRect(block, 2.0, 2.0);
    p.setPen(QPen(QColor("#1b1e24"), 1.0));
    p.setBrush(QColor("#f4a7b4"));
    p.drawRoundedRect(block, 2.0, 2.0);
    p.setBrush(QColor("#e9edf2"));
    // The outline pen is still set, so the right side of this part also draws the line between the
    // two halves of the eraser.
    p.drawRoundedRect(QRectF(-8.5, -4.5, 6.5, 9.0), 2.0, 2.0);
}

void Pencil(QPainter& p, const QColor& colour)
{
    p.setPen(RoundPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(3.5, 14.5);
    body.lineTo(4.3, 11.2);
    body.lineTo(12.0, 3.5);
    body.lineTo(14.5, 6.0);
    body.lineTo(6.8, 13.7);
    body.closeSubpath();
    p.drawPath(body);
    // The line runs parallel to the pencil's blunt end, moved 1.6 left and 1.6 down along the
    // body.
    p.drawLine(QPointF(10.4, 5.1), QPointF(12.9, 7.6));
}

void EditBadge(QPainter& p, const SkinColours& c, const QColor& pencil)
{
    p.setPen(QPen(WithAlpha(pencil, 0.55), 1.0));
    p.setBrush(WithAlpha(c.base, 0.95));
    p.drawRoundedRect(QRectF(0.5, 0.5, 17.0, 17.0), 4.0, 4.0);
    p.save();
    // The 18-unit pencil shrinks to 14.4, and 1.8 on each side centres it on the card. Its line
    // narrows with it, from 1.5 to 1.2.
    p.translate(1.8, 1.8);
    p.scale(0.8, 0.8);
    Pencil(p, pencil);
    p.restore();
}

void Clock(QPainter& p, const QColor& colour)
{
    p.setPen(RoundPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9.0, 9.0), 6.5, 6.5);
    p.drawPolyline(QPolygonF({QPointF(9.0, 5.0), QPointF(9.0, 9.0), QPointF(11.8, 10.8)}));
}

void PagerArrow(QPainter& p, const QColor& colour, int direction)
{
    p.setPen(RoundPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    // Zero counts as backwards and gets the plain left arrow.
    const bool forward = direction > 0;
    const qreal tipX = forward ? 7.5 : 4.5;
    const qreal backX = forward ? 4.5 : 7.5;
    // The first and last arrows move one unit away from their bar to make room: for 2 the tip goes
    // from 7.5 to 6.5, with the bar at 9.5.
    const qreal shift = (direction == 2 || direction == -2) ? (forward ? -1.0 : 1.0) : 0.0;
    p.drawPolyline(QPolygonF({QPointF(backX + shift, 2.5), QPointF(tipX + shift, 6.0), QPointF(backX + shift, 9.5)}));
    if (direction == 2)
        p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 9.5));
    else if (direction == -2)
        p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 9.5));
}

void CheckIndicator(QPainter& p, const SkinColours& c, int state, bool enabled)
{
    const QRectF box(1.5, 1.5, 13.0, 13.0);
    const qreal alpha = enabled ? 1.0 : 0.45;
    if (state == 0) {
        p.setPen(QPen(WithAlpha(c.muted, alpha), 1.2));
        p.setBrush(WithAlpha(c.base, alpha));
        p.drawRoundedRect(box, 3.0, 3.0);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(c.accentDark, alpha));
    // The filled box has no pen, so it grows by 0.5 on each side to look as large as the empty
    // one, whose 1.2 pen reaches 0.6 beyond the box.
    p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), 3.0, 3.0);
    p.setPen(RoundPen(WithAlpha(Qt::white, enabled ? 1.0 : 0.8), 1.8));
    // Any state other than 0 and 1 gets the tick.
    if (state == 1)
        p.drawLine(QPointF(4.8, 8.0), QPointF(11.2, 8.0));
    else
        p.drawPolyline(QPolygonF({QPointF(4.6, 8.2), QPointF(7.0, 10.6), QPointF(11.6, 5.6)}));
}

void RadioIndicator(QPainter& p, const SkinColours& c, bool checked, bool enabled)
{
    const QRectF ring(1.5, 1.5, 13.0, 13.0);
    const qreal alpha = enabled ? 1.0 : 0.45;
    if (!checked) {
        p.setPen(QPen(WithAlpha(c.muted, alpha), 1.2));
        p.setBrush(WithAlpha(c.base, alpha));
        p.drawEllipse(ring);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(c.accentDark, alpha));
    // Grown by 0.5 for the same reason as the filled check box, to match the empty ring with its
    // pen.
    p.drawEllipse(ring.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(WithAlpha(Qt::white, enabled ? 1.0 : 0.8));
    p.drawEllipse(QPointF(8.0, 8.0), 2.8, 2.8);
}

void DirectionPad(QPainter& p, const SkinColours& c, Look look)
{
    const QPointF centre(kPadCentre, kPadCentre);
    // Rest and Disabled both keep these two colours; only Hover and Pressed replace them.
    QColor wedge = c.fill;
    QColor arrow = c.stroke;
    if (look == Look::Hover) {
        wedge = c.fill.lighter(135);
        arrow = c.accent;
    } else if (look == Look::Pressed) {
        wedge = c.accentDark;
        arrow = Qt::white;
    }

    // Body of the wedges: a soft radial shade, lighter towards the rim.
    QRadialGradient shade(centre, kPadOuter);
    shade.setColorAt(0, wedge.darker(108));
    shade.setColorAt(1, wedge.lighter(108));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, kPadOuter - 0.5, kPadOuter - 0.5);

    // Gaps between the wedges, in the colour behind the pad.
    p.setPen(QPen(c.base, 2.0));
    // The gaps lie halfway between the arrows, which stand at multiples of 45 degrees: the upper
    // wedge runs from -22.5 to 22.5.
    for (int k = 0; k < 8; ++k)
        p.drawLine(PadPoint(kPadInner, 22.5 + 45 * k), PadPoint(kPadOuter, 22.5 + 45 * k));
    p.setBrush(c.base);
    // The gap pen is still set, so this disc reaches a radius of 27. The hub drawn over it ends at
    // 24, which leaves a ring of 3 in the base colour and hides the inner ends of the gap lines.
    p.drawEllipse(centre, kPadInner + 1.0, kPadInner + 1.0);

    // The centre disc.
    QRadialGradient hub(centre - QPointF(6, 6), kPadInner * 1.6);
    // The gradient's centre lies up and left of the hub's, so the light seems to fall from there.
    hub.setColorAt(0, wedge.lighter(120));
    hub.setColorAt(1, wedge);
    p.setPen(Qt::NoPen);
    p.setBrush(hub);
    p.drawEllipse(centre, kPadInner - 1.0, kPadInner - 1.0);
    p.setPen(RoundPen(arrow, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 7.0, 7.0);

    // An arrow in every wedge, pointing out; the diagonals a little smaller.
    for (int k = 0; k < 8; ++k) {
        const qreal degrees = 45.0 * k;
        const qreal size = k % 2 == 0 ? 6.0 : 4.8;
        p.save();
        // PadPoint() and the painter's rotation both turn clockwise, so one angle places the arrow
        // and points it outwards. The head is drawn pointing up around the origin; for k = 2 it
        // lands at (106.5, 62.5) and points right.
        p.translate(PadPoint(44.0, degrees));
        p.rotate(degrees);
        QPainterPath head;
        head.moveTo(0, -size * 0.7);
        head.lineTo(size, size * 0.45);
        head.lineTo(-size, size * 0.45);
        head.closeSubpath();
        p.setPen(RoundPen(arrow, 1.5));
        p.setBrush(arrow);
        p.drawPath(head);
        p.restore();
    }

    // A thin rim.
    p.setPen(QPen(WithAlpha(c.stroke, 0.25), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, kPadOuter - 0.5, kPadOuter - 0.5);
}

void TimeLineThumb(QPainter& p, const QColor& body, const QColor& edge)
{
    // Corners on half units let the one-unit pen fill whole pixels: the sides at 0.5 and 12.5
    // cover the first and last of the 13 columns.
    p.setPen(QPen(edge, 1.0));
    p.setBrush(body);
    p.drawPolygon(
        QPolygonF({QPointF(6.5, 0.5), QPointF(12.5, 6.5), QPointF(12.5, 14.5), QPointF(0.5, 14.5), QPointF(0.5, 6.5)}));
}

namespace {
// Video can be any colour: white shapes with a dark rim read on all of it.
const QColor CURSOR_FILL(255, 255, 255);
const QColor CURSOR_RIM(20, 20, 20);
} // namespace

void PtzArrowCursor(QPainter& p, qreal degrees)
{
    p.save();
    p.translate(12.0, 12.0);
    // The arrow turns about the box's centre, which is also the hot spot, so the point aimed at
    // stays put for every angle. The tip is 11 from the centre and stays inside the box when
    // turned.
    p.rotate(degrees);
    p.setPen(QPen(CURSOR_RIM, 1.2));
    p.setBrush(CURSOR_FILL);
    p.drawPolygon(QPolygonF({QPointF(0, -11), QPointF(7, -3), QPointF(2.5, -3), QPointF(2.5, 6), QPointF(-2.5, 6),
                             QPointF(-2.5, -3), QPointF(-7, -3)}));
    p.restore();
}

void PtzCentreCursor(QPainter& p)
{
    // The white ring drawn next is half as wide, which leaves one unit of dark rim on its inner
    // and outer side.
    p.setPen(QPen(CURSOR_RIM, 4.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12.0, 12.0), 7.0, 7.0);
    p.setPen(QPen(CURSOR_FILL, 2.0));
    p.drawEllipse(QPointF(12.0, 12.0), 7.0, 7.0);
    p.setPen(QPen(CURSOR_RIM, 1.0));
    p.setBrush(CURSOR_FILL);
    p.drawEllipse(QPointF(12.0, 12.0), 2.5, 2.5);
}

void MoveCursor(QPainter& p)
{
    p.setPen(QPen(CURSOR_RIM, 1.0));
    p.setBrush(CURSOR_FILL);
    QPainterPath cross;
    cross.addRect(QRectF(10.5, 4.0, 3.0, 16.0));
    cross.addRect(QRectF(4.0, 10.5, 16.0, 3.0));
    // Merging the two bars into one outline keeps the rim from crossing the middle. Left apart,
    // their overlap would also stay unfilled under the path's default odd-even rule.
    p.drawPath(cross.simplified());
    for (qreal degrees : {0.0, 90.0, 180.0, 270.0}) {
        p.save();
        p.translate(12.0, 12.0);
        p.rotate(degrees);
        // The heads come after the bars to cover their ends: a bar reaches 8 from the centre and a
        // head starts at 6.5, so they overlap by 1.5 and no gap shows.
        p.drawPolygon(QPolygonF({QPointF(0, -11.5), QPointF(4.5, -6.5), QPointF(-4.5, -6.5)}));
        p.restore();
    }
}

} // namespace ControlDrawing
