/*
 * Supplies the two skins' colour sets, an in-memory canvas that writes itself to a picture file,
 * and small vector drawings painted on a caller's QPainter. A caller makes a Canvas, hands its
 * painter to one or more drawings and then calls Save, which ends painting. The drawings use fixed
 * coordinates from the painter's origin, so they are placed and scaled by transforming the painter
 * beforehand. They leave the pen and brush changed, so later drawing code must set its own. Layers
 * follow call order: a badge has to be drawn after the body it lies on.
 */
#include "SkinPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainterPath>

// The values match the fields of SkinColours by position: stroke, muted, accent, accentDark,
// success, danger, warning, fill, folder, base. They all have the same type, so a swapped entry
// still compiles and only shows as a wrong colour.
SkinColours DarkSkinColours()
{
    return {QColor("#cfd6e0"), QColor("#6b7483"), QColor("#4c9cf0"), QColor("#2f7dd1"), QColor("#3ecf8e"),
            QColor("#f0625f"), QColor("#f2b544"), QColor("#2d333c"), QColor("#e9b949"), QColor("#1b1e24")};
}

// Same field order as the dark set; a field added to the struct needs a value in both.
SkinColours LightSkinColours()
{
    return {QColor("#3d4a5c"), QColor("#a3adba"), QColor("#2f7dd1"), QColor("#1f5fa8"), QColor("#1fa971"),
            QColor("#e0484d"), QColor("#e8a317"), QColor("#e8edf3"), QColor("#f0b429"), QColor("#ffffff")};
}

// The image is declared before the painter, so it is built first and destroyed last; the painter
// must not outlive the image it paints on.
Canvas::Canvas(int width, int height)
    : m_image(width, height, QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage holds undefined pixels, so it is cleared first; whatever no drawing touches
    // stays transparent in the file.
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

// Meant to be called once, as the last step: after end() the painter is inactive and further
// drawing would not reach the image.
bool Canvas::Save(const QString& path)
{
    m_painter.end();
    // QImage::save does not create folders, so the parents are made first. If that fails, the save
    // below fails too and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format follows the suffix: the bar's eraser cursor is an ICO file.
    return m_image.save(path);
}

namespace SkinDrawing {

namespace {

QPen RoundPen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A ring width of 0 selects NoPen, because a QPen of width 0 would still draw a one-pixel cosmetic
// outline.
void Disc(QPainter& p, const QPointF& centre, qreal radius, const QColor& fill, const QColor& ring, qreal ringWidth)
{
    p.setPen(ringWidth > 0 ? QPen(ring, ringWidth) : Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

} // namespace

// Painted in two layers, a darker back with the tab and then the front over it. The open front is
// a slanted sheet that starts lower, at y 7.0 instead of 5.5, so more of the back shows.
void Folder(QPainter& p, const SkinColours& c, bool open)
{
    QPainterPath back;
    back.moveTo(1.5, 4.0);
    back.quadTo(1.5, 2.5, 3.0, 2.5);
    back.lineTo(6.0, 2.5);
    back.lineTo(7.5, 4.0);
    back.lineTo(13.0, 4.0);
    back.quadTo(14.5, 4.0, 14.5, 5.5);
    back.lineTo(14.5, 12.0);
    back.quadTo(14.5, 13.5, 13.0, 13.5);
    back.lineTo(3.0, 13.5);
    back.quadTo(1.5, 13.5, 1.5, 12.0);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c.folder.darker(125));
    p.drawPath(back);

    QPainterPath front;
    if (open) {
        front.moveTo(3.2, 7.0);
        front.lineTo(15.2, 7.0);
        front.lineTo(13.2, 13.5);
        front.lineTo(1.5, 13.5);
        front.closeSubpath();
    } else {
        front.addRoundedRect(QRectF(1.5, 5.5, 13.0, 8.0), 1.5, 1.5);
    }
    p.setBrush(c.folder);
    p.drawPath(front);
}

// Offline turns the outline, the lamps and the dot to the muted colour; the body keeps its fill.
// The dot comes last because it overlaps the body's lower right corner.
void Recorder(QPainter& p, const SkinColours& c, bool online)
{
    const QColor line = online ? c.stroke : c.muted;
    p.setPen(QPen(line, 1.2));
    p.setBrush(c.fill);
    p.drawRoundedRect(QRectF(1.0, 3.5, 14.0, 7.5), 1.8, 1.8);
    p.setPen(RoundPen(line, 1.2));
    p.drawLine(QPointF(3.5, 7.25), QPointF(7.5, 7.25));
    p.setPen(Qt::NoPen);
    p.setBrush(online ? c.accent : c.muted);
    p.drawEllipse(QPointF(10.5, 7.25), 0.9, 0.9);
    p.drawEllipse(QPointF(12.6, 7.25), 0.9, 0.9);
    StatusDot(p, online ? c.success : c.muted);
}

void ChannelCamera(QPainter& p, const SkinColours& /*c*/, const QColor& body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.0, 4.0, 9.5, 8.0), 2.0, 2.0);
    QPainterPath lens;
    lens.moveTo(11.2, 7.0);
    lens.lineTo(15.0, 4.8);
    lens.lineTo(15.0, 11.2);
    lens.lineTo(11.2, 9.0);
    lens.closeSubpath();
    p.drawPath(lens);
}

void IpCamera(QPainter& p, const SkinColours& c, const QColor& body)
{
    // A dome camera: a mounting plate with the dome hanging below it.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13.0, 3.0), 1.2, 1.2);
    QPainterPath dome;
    dome.moveTo(3.0, 6.0);
    // Qt's angles run counter-clockwise from three o'clock, so 180 plus a sweep of 180 goes from
    // the left through the bottom to the right. The ellipse reaches down to 1.0 + 10.5 = 11.5,
    // which gives the hanging half.
    dome.arcTo(QRectF(3.0, 1.0, 10.0, 10.5), 180.0, 180.0);
    dome.closeSubpath();
    p.drawPath(dome);
    p.setBrush(c.base);
    p.drawEllipse(QPointF(8.0, 8.6), 1.9, 1.9);
}

void StatusDot(QPainter& p, const QColor& colour)
{
    Disc(p, QPointF(12.5, 12.5), 2.7, colour, QColor(0, 0, 0, 0), 0);
}

void PlayBadge(QPainter& p, const QColor& colour)
{
    // The disc covers 7.8 to 15.8 on both axes, and the triangle has to follow it because it lies
    // inside that area.
    Disc(p, QPointF(11.8, 11.8), 4.0, colour, QColor(0, 0, 0, 0), 0);
    QPainterPath triangle;
    triangle.moveTo(10.6, 9.8);
    triangle.lineTo(14.0, 11.8);
    triangle.lineTo(10.6, 13.8);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(triangle);
}

void LiveBadge(QPainter& p, const QColor& colour)
{
    StatusDot(p, colour);
}

void AlarmInput(QPainter& p, const SkinColours& c)
{
    QPainterPath bell;
    bell.moveTo(8.0, 1.8);
    bell.cubicTo(11.6, 1.8, 12.3, 4.8, 12.3, 7.5);
    bell.lineTo(12.3, 10.0);
    bell.lineTo(14.0, 12.0);
    bell.lineTo(2.0, 12.0);
    bell.lineTo(3.7, 10.0);
    bell.lineTo(3.7, 7.5);
    bell.cubicTo(3.7, 4.8, 4.4, 1.8, 8.0, 1.8);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c.warning);
    p.drawPath(bell);
    p.drawEllipse(QPointF(8.0, 13.4), 1.6, 1.6);
}

void AlarmOutput(QPainter& p, const SkinColours& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.danger);
    QPainterPath lamp;
    lamp.moveTo(4.5, 12.0);
    lamp.lineTo(4.5, 9.0);
    // A negative sweep runs clockwise: from (4.5, 9.0) over the top at y 5.5 to (11.5, 9.0), where
    // the right side continues downwards.
    lamp.arcTo(QRectF(4.5, 5.5, 7.0, 7.0), 180.0, -180.0);
    lamp.lineTo(11.5, 12.0);
    lamp.closeSubpath();
    p.drawPath(lamp);
    p.drawRoundedRect(QRectF(2.5, 12.3, 11.0, 2.4), 1.0, 1.0);
    p.setPen(RoundPen(c.danger, 1.3));
    p.drawLine(QPointF(8.0, 1.2), QPointF(8.0, 3.2));
    p.drawLine(QPointF(2.4, 3.6), QPointF(3.8, 5.0));
    p.drawLine(QPointF(13.6, 3.6), QPointF(12.2, 5.0));
}

namespace {

// A head and shoulders: the head's centre and radius, the shoulders' left and right ends and
// the heights of their top and of the bottom.
void Person(QPainter& p, QPointF head, qreal headRadius, qreal left, qreal right, qreal shoulderTop, qreal bottom)
{
    p.drawEllipse(head, headRadius, headRadius);
    // The shoulders rise from the lower left to the middle and mirror down to the right. For ends
    // at 2.5 and 13.5 the middle is 8.0 and the curve 3.3, so the upper control points lie at x
    // 4.7 and 11.3. Pen and brush are the caller's.
    const qreal middle = (left + right) / 2;
    const qreal curve = (right - left) * 0.3;
    QPainterPath body;
    body.moveTo(left, bottom);
    body.cubicTo(left, shoulderTop + 1.2, middle - curve, shoulderTop, middle, shoulderTop);
    body.cubicTo(middle + curve, shoulderTop, right, shoulderTop + 1.2, right, bottom);
    body.closeSubpath();
    p.drawPath(body);
}

} // namespace

// The rear figure is drawn first and translucent, so the front one in the full accent overlaps it
// and stays distinct.
void Role(QPainter& p, const SkinColours& c)
{
    p.setPen(Qt::NoPen);
    QColor back = c.accent;
    back.setAlphaF(0.55);
    p.setBrush(back);
    Person(p, QPointF(11.0, 4.8), 2.3, 7.5, 15.0, 8.2, 13.0);
    p.setBrush(c.accent);
    Person(p, QPointF(6.0, 5.8), 2.7, 1.0, 11.0, 9.6, 14.5);
}

void User(QPainter& p, const SkinColours& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.stroke);
    Person(p, QPointF(8.0, 5.2), 3.0, 2.5, 13.5, 9.4, 14.5);
}

void Magnifier(QPainter& p, const QColor& colour)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(colour, 1.7));
    p.drawEllipse(QPointF(7.8, 7.8), 4.6, 4.6);
    p.setPen(RoundPen(colour, 2.2));
    p.drawLine(QPointF(11.4, 11.4), QPointF(14.8, 14.8));
}

void Cross(QPainter& p, const QColor& colour)
{
    p.setPen(RoundPen(colour, 1.5));
    p.drawLine(QPointF(5.5, 5.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 5.5), QPointF(5.5, 12.5));
}

void WarningBadge(QPainter& p, const SkinColours& c)
{
    Disc(p, QPointF(17.0, 15.0), 13.0, c.warning, QColor(0, 0, 0, 0), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(15.5, 7.0, 3.0, 10.5), 1.5, 1.5);
    p.drawEllipse(QPointF(17.0, 21.6), 1.8, 1.8);
}

void InfoBadge(QPainter& p, const QColor& colour)
{
    Disc(p, QPointF(8.0, 8.0), 7.0, colour, QColor(0, 0, 0, 0), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.0, 4.7), 1.15, 1.15);
    p.drawRoundedRect(QRectF(7.1, 6.6, 1.8, 5.6), 0.9, 0.9);
}

void Chevron(QPainter& p, const QColor& colour, bool open)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(colour, 1.5));
    if (open)
        p.drawPolyline(QPolygonF({QPointF(2.0, 3.5), QPointF(5.0, 6.5), QPointF(8.0, 3.5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(3.5, 2.0), QPointF(6.5, 5.0), QPointF(3.5, 8.0)}));
}

void ChevronUp(QPainter& p, const QColor& colour)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(colour, 1.5));
    p.drawPolyline(QPolygonF({QPointF(2.0, 6.5), QPointF(5.0, 3.5), QPointF(8.0, 6.5)}));
}

void LayoutPencil(QPainter& p, const QColor& frame, const QColor& pencil)
{
    p.setPen(RoundPen(frame, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 2.5, 12.0, 11.0), 1.5, 1.5);
    p.drawLine(QPointF(8.5, 2.5), QPointF(8.5, 13.5));
    p.drawLine(QPointF(8.5, 8.0), QPointF(13.5, 8.0));

    // The pencil leans over the layout's right edge, its tip at the bottom left.
    p.save();
    // The pencil is laid out upright around (0, 0). Qt applies the last transform to the points
    // first, so they are turned 40 degrees clockwise and then moved; in the other order the pencil
    // would swing around the picture's corner. The tip (0, 4.6) ends near (12.8, 13.7).
    p.translate(15.8, 10.2);
    p.rotate(40.0);
    p.setPen(Qt::NoPen);
    p.setBrush(pencil);
    p.drawRoundedRect(QRectF(-1.5, -7.0, 3.0, 8.0), 0.8, 0.8);
    QPainterPath tip;
    tip.moveTo(-1.5, 1.6);
    tip.lineTo(1.5, 1.6);
    tip.lineTo(0.0, 4.6);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

void ViewSwitch(QPainter& p, const QColor& body, const QColor& mark, bool timeline)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.0, 1.0, 22.0, 22.0), 5.0, 5.0);
    p.setPen(RoundPen(mark, 1.4));
    if (timeline) {
        p.drawLine(QPointF(5.0, 14.0), QPointF(19.0, 14.0));
        // 3.5 and its multiples are exact in binary, so the loop does reach 19.0 and draws five
        // ticks: 5, 8.5, 12, 15.5 and 19.
        for (qreal x = 5.0; x <= 19.0; x += 3.5)
            p.drawLine(QPointF(x, 11.0), QPointF(x, 14.0));
        p.setBrush(mark);
        p.setPen(Qt::NoPen);
        QPainterPath thumb;
        thumb.moveTo(12.0, 17.5);
        thumb.lineTo(9.5, 20.0);
        thumb.lineTo(14.5, 20.0);
        thumb.closeSubpath();
        p.drawPath(thumb);
    } else {
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4.5, 9.5, 15.0, 5.0), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawRoundedRect(QRectF(4.5, 9.5, 9.0, 5.0), 2.5, 2.5);
    }
}

} // namespace SkinDrawing
