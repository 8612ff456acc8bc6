/*
 * Draws one picture per page kind by combining skin colours with shared parts: Screen, Box,
 * Person, Gear and Bell. Draw saves the painter, runs the chosen case and restores it, so cases
 * may change pen, brush or transform freely. Bell is also open to other drawings and does its own
 * save and restore around its scaling. Most outlines use the stroke colour, with accent, danger or
 * success fills laid over them, so the order within a case matters.
 */
#include "PageDrawings.h"

#include <QPainterPath>
#include <QtMath>

namespace PageDrawing {

namespace {

QPen Line(const QColor& colour, qreal width = 2.6)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Builds the gear as a single outline, four points to a tooth: two on the outer radius, then two
// in the valley at 0.74 of it. With outer 10 the valleys lie at 7.4 and the hole has radius 3.2.
void Gear(QPainter& p, const QPointF& centre, qreal outer, const QColor& colour)
{
    const int teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < teeth * 4; ++i) {
        // The step is 11.25 degrees. Starting half a step back puts the first two points at -5.625
        // and 5.625 degrees, which centres the first tooth on the x axis.
        const qreal angle = (i - 0.5) * M_PI / (teeth * 2);
        const qreal radius = (i % 4 < 2) ? outer : outer * 0.74;
        const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, outer * 0.32, outer * 0.32);
    // Odd-even filling leaves the inner circle open, so whatever lies beneath shows through the
    // hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(gear);
}

// All measures hang on the head's centre and size: the head's radius is 0.45 of size, the
// shoulders are one size to each side and the body ends 2.1 sizes below. The body is an open curve
// without a base line.
void Person(QPainter& p, const QPointF& head, qreal size, const QColor& colour)
{
    p.setPen(Line(colour));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(head, size * 0.45, size * 0.45);
    QPainterPath body;
    body.moveTo(head + QPointF(-size, size * 2.1));
    body.cubicTo(head + QPointF(-size, size * 0.9), head + QPointF(size, size * 0.9), head + QPointF(size, size * 2.1));
    p.drawPath(body);
}

void Screen(QPainter& p, const SkinColours& c)
{
    p.setPen(Line(c.stroke));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 8, 38, 26), 3, 3);
    p.drawLine(QPointF(24, 34), QPointF(24, 40));
    p.drawLine(QPointF(15, 41), QPointF(33, 41));
}

void Box(QPainter& p, const SkinColours& c)
{
    p.setPen(Line(c.stroke));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 14, 38, 20), 3, 3);
    p.drawLine(QPointF(11, 34), QPointF(11, 38));
    p.drawLine(QPointF(37, 34), QPointF(37, 38));
}

} // namespace

// Scaling works from the painter's origin, so the bell's middle lies at x 24 times scale and a
// caller must translate first to place it. The pen is scaled too: 2.6 becomes 1.3 at half size.
void Bell(QPainter& p, const QColor& colour, qreal scale)
{
    p.save();
    p.scale(scale, scale);
    QPainterPath bell;
    bell.moveTo(10, 34);
    bell.cubicTo(14, 30, 13, 22, 14, 18);
    bell.cubicTo(15, 11, 20, 8, 24, 8);
    bell.cubicTo(28, 8, 33, 11, 34, 18);
    bell.cubicTo(35, 22, 34, 30, 38, 34);
    bell.closeSubpath();
    p.setPen(Line(colour));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bell);
    p.drawLine(QPointF(24, 5), QPointF(24, 8));
    // The lower half of an ellipse, from 180 to 360 degrees, hangs the clapper under the rim.
    p.drawArc(QRectF(20, 34, 8, 7), 180 * 16, 180 * 16);
    p.restore();
}

// The switch has no default, so a value outside the enumeration draws nothing and still reaches
// the restore.
void Draw(QPainter& p, Page page, const SkinColours& c)
{
    p.save();
    switch (page) {
    case Page::Home: {
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        QPainterPath roof;
        roof.moveTo(6, 24);
        roof.lineTo(24, 8);
        roof.lineTo(42, 24);
        p.drawPath(roof);
        p.drawRect(QRectF(11, 22, 26, 19));
        p.setBrush(c.accent);
        p.setPen(Qt::NoPen);
        // The door ends at y 41, on the same line as the wall's bottom edge.
        p.drawRoundedRect(QRectF(20, 29, 8, 12), 1.5, 1.5);
        break;
    }
    case Page::LiveView:
        Screen(p, c);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawPolygon(QPolygonF({QPointF(20, 14), QPointF(30, 21), QPointF(20, 28)}));
        p.setBrush(c.danger);
        p.drawEllipse(QPointF(37, 13), 2.6, 2.6);
        break;
    case Page::Event:
        Bell(p, c.stroke, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c.danger);
        p.drawEllipse(QPointF(36, 12), 5, 5);
        break;
    case Page::Playback: {
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        // Runs counterclockwise from 100 to 400 degrees, that is 40, which leaves a 60 degree gap
        // at the top right.
        p.drawArc(QRectF(7, 7, 34, 34), 100 * 16, 300 * 16);
        p.drawLine(QPointF(18, 7.5), QPointF(22, 4.5));
        p.drawLine(QPointF(18, 7.5), QPointF(22, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawPolygon(QPolygonF({QPointF(20, 16), QPointF(32, 24), QPointF(20, 32)}));
        break;
    }
    case Page::Map: {
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(5, 12), QPointF(17, 8), QPointF(31, 12), QPointF(43, 8), QPointF(43, 36),
                                 QPointF(31, 40), QPointF(17, 36), QPointF(5, 40)}));
        p.drawLine(QPointF(17, 8), QPointF(17, 36));
        p.drawLine(QPointF(31, 12), QPointF(31, 40));
        QPainterPath pin;
        pin.moveTo(24, 31);
        // The curves bulge to about x 19.5 and 28.5, so the pin stays between the folds at 17 and
        // 31.
        pin.cubicTo(18, 24, 18, 16, 24, 16);
        pin.cubicTo(30, 16, 30, 24, 24, 31);
        p.setPen(Qt::NoPen);
        p.setBrush(c.danger);
        p.drawPath(pin);
        // The pin's eye is painted in the base colour, not cut out of the path.
        p.setBrush(c.base);
        p.drawEllipse(QPointF(24, 21), 2, 2);
        break;
    }
    case Page::Log:
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 5, 28, 38), 3, 3);
        // Rows lie at y 14, 21, 28 and 35. The last stops at x 26 to keep clear of the magnifier,
        // whose ring begins at 27.5 with its pen width.
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(16, 14 + row * 7), QPointF(row == 3 ? 26 : 32, 14 + row * 7));
        p.setPen(Line(c.accent, 3));
        p.drawEllipse(QPointF(34, 36), 5, 5);
        p.drawLine(QPointF(38, 40), QPointF(42, 44));
        break;
    case Page::DeviceConfig:
        Box(p, c);
        // The gear covers the box's upper right corner, so it has to be drawn after the box.
        Gear(p, QPointF(33, 16), 10, c.accent);
        break;
    case Page::Users:
        // The smaller second person has a lower head, which brings both bodies to nearly the same
        // base: 15 + 2.1 x 9 = 33.9 and 19 + 2.1 x 7 = 33.7.
        Person(p, QPointF(18, 15), 9, c.stroke);
        Person(p, QPointF(33, 19), 7, c.accent);
        break;
    case Page::Devices:
        Box(p, c);
        p.setPen(Qt::NoPen);
        p.setBrush(c.success);
        p.drawEllipse(QPointF(12, 24), 2.2, 2.2);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(19, 24), 2.2, 2.2);
        p.setPen(Line(c.stroke, 2));
        p.drawLine(QPointF(26, 24), QPointF(37, 24));
        break;
    case Page::TourTask: {
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6, 6, 36, 36), 30 * 16, 150 * 16);
        p.drawArc(QRectF(6, 6, 36, 36), 210 * 16, 150 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c.stroke);
        p.drawPolygon(QPolygonF({QPointF(36, 8), QPointF(41, 16), QPointF(32, 16)}));
        // This arrow head is the first one turned by half a circle about (24, 24), just as the
        // second arc is the first turned the same way.
        p.drawPolygon(QPolygonF({QPointF(12, 40), QPointF(7, 32), QPointF(16, 32)}));
        p.setBrush(c.accent);
        p.drawRoundedRect(QRectF(15, 18, 14, 12), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(29, 21), QPointF(34, 18), QPointF(34, 30), QPointF(29, 27)}));
        break;
    }
    case Page::EventConfig:
        // Shifts bell and gear together, so the gear's right edge lands at 44 instead of 46. The
        // final restore undoes it.
        p.translate(-2, 0);
        Bell(p, c.stroke, 0.85);
        Gear(p, QPointF(36, 34), 10, c.accent);
        break;
    case Page::RecordPlan:
        p.setPen(Line(c.stroke));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6, 9, 36, 32), 3, 3);
        p.drawLine(QPointF(6, 17), QPointF(42, 17));
        p.drawLine(QPointF(15, 5), QPointF(15, 12));
        p.drawLine(QPointF(33, 5), QPointF(33, 12));
        p.setPen(Line(c.muted, 2));
        p.drawLine(QPointF(12, 25), QPointF(24, 25));
        p.drawLine(QPointF(12, 32), QPointF(20, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(c.danger);
        p.drawEllipse(QPointF(33, 30), 5, 5);
        break;
    }
    p.restore();
}

} // namespace PageDrawing
