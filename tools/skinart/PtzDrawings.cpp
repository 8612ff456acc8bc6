/*
 * Draws the camera control glyphs in one colour, in coordinates of a 16 x 16 box. Draw maps each
 * glyph to inline strokes, to a helper, or to a ToolBarDrawing glyph for start, stop and pattern
 * recording. Paired glyphs share one helper and differ by a flag, such as plus or minus and left
 * or right. Draw does not save the painter, so a caller that goes on painting must set its own pen
 * and brush.
 */
#include "PtzDrawings.h"

#include "ToolBarDrawings.h"

#include <QPainterPath>

namespace PtzDrawing {

namespace {

QPen Stroke(const QColor& colour, qreal width = 1.3)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A plus or a minus centred on `centre`, `half` long each way.
void Sign(QPainter& p, const QColor& colour, QPointF centre, qreal half, bool plus)
{
    p.setPen(Stroke(colour, 1.4));
    p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    if (plus)
        p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

void Magnifier(QPainter& p, const QColor& colour, bool plus)
{
    p.setPen(Stroke(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
    // The handle starts about 5.2 from the ring's centre, inside the ring's stroke, which covers
    // 4.1 to 5.5, so no gap shows.
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.2, 14.2));
    Sign(p, colour, QPointF(6.5, 6.5), 2.4, plus);
}

// Selects what Focus draws in the middle of its ring; Dot stands for automatic focus.
enum class Mark { Plus, Minus, Dot };

// Focus: a lens ring within corner brackets, the mark in its middle.
void Focus(QPainter& p, const QColor& colour, Mark mark)
{
    p.setPen(Stroke(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(1.5, 5.0), QPointF(1.5, 1.5), QPointF(5.0, 1.5)}));
    p.drawPolyline(QPolygonF({QPointF(11.0, 1.5), QPointF(14.5, 1.5), QPointF(14.5, 5.0)}));
    p.drawPolyline(QPolygonF({QPointF(1.5, 11.0), QPointF(1.5, 14.5), QPointF(5.0, 14.5)}));
    p.drawPolyline(QPolygonF({QPointF(11.0, 14.5), QPointF(14.5, 14.5), QPointF(14.5, 11.0)}));
    p.drawEllipse(QPointF(8.0, 8.0), 4.2, 4.2);
    if (mark != Mark::Dot) {
        Sign(p, colour, QPointF(8.0, 8.0), 2.0, mark == Mark::Plus);
        // Plus and minus are finished here. The dot needs a filled shape without an outline, so it
        // switches pen and brush below.
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(8.0, 8.0), 1.6, 1.6);
}

// Aperture: a ring of blades around an opening, wide or narrow.
void Iris(QPainter& p, const QColor& colour, bool open)
{
    p.setPen(Stroke(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
    // Each blade line starts at this distance from the centre, so it sets the opening's size:
    // radius 3.6 when open, 1.6 when closed.
    const qreal inner = open ? 3.6 : 1.6;
    for (int blade = 0; blade < 6; ++blade) {
        p.save();
        p.translate(8.0, 8.0);
        // Six blades at 60 degrees complete the ring. Each pass restores the transform, so the
        // turns do not add up.
        p.rotate(blade * 60.0);
        p.drawLine(QPointF(inner, 0.0), QPointF(inner * 0.5 + 3.2, 5.6));
        p.restore();
    }
}

void Chevron(QPainter& p, const QColor& colour, bool down)
{
    p.setPen(Stroke(colour, 1.8));
    p.setBrush(Qt::NoBrush);
    // Both directions are 4.5 high: down runs from 6 to 10.5, up from 10 to 5.5.
    const qreal tip = down ? 10.5 : 5.5;
    const qreal back = down ? 6.0 : 10.0;
    p.drawPolyline(QPolygonF({QPointF(3.5, back), QPointF(8.0, tip), QPointF(12.5, back)}));
}

// The left arrow mirrors the right one about x 8, each x becoming 16 - x. The shaft runs 0.5 into
// the head, so the two join without a gap. The pen is off on return.
void Arrow(QPainter& p, const QColor& colour, bool right)
{
    p.setPen(Stroke(colour, 1.4));
    p.drawLine(QPointF(right ? 2.0 : 14.0, 8.0), QPointF(right ? 10.0 : 6.0, 8.0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal tip = right ? 14.5 : 1.5;
    const qreal back = right ? 9.5 : 6.5;
    p.drawPolygon(QPolygonF({QPointF(back, 4.0), QPointF(tip, 8.0), QPointF(back, 12.0)}));
}

// A stop line at the side the scan starts or ends.
void ScanEdge(QPainter& p, const QColor& colour, bool right)
{
    Arrow(p, colour, right);
    // Arrow leaves the painter without a pen, so the stop line would not appear unless one is set
    // here.
    p.setPen(Stroke(colour, 1.6));
    const qreal x = right ? 15.0 : 1.0;
    p.drawLine(QPointF(x, 3.0), QPointF(x, 13.0));
}

} // namespace

// Cases that declare locals have their own braces, because a later case label may not jump past an
// initialised variable. An unlisted value draws nothing.
void Draw(QPainter& p, Glyph glyph, const QColor& colour)
{
    switch (glyph) {
    case Glyph::Mouse: {
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        // Corner radii of 4 on a width of 8 round both ends into half circles.
        p.drawRoundedRect(QRectF(4.0, 1.5, 8.0, 13.0), 4.0, 4.0);
        p.drawLine(QPointF(4.0, 6.5), QPointF(12.0, 6.5));
        p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 6.5));
        break;
    }
    case Glyph::ZoomIn:
    case Glyph::ZoomOut:
        Magnifier(p, colour, glyph == Glyph::ZoomIn);
        break;
    case Glyph::FocusNear:
    case Glyph::FocusFar:
        Focus(p, colour, glyph == Glyph::FocusNear ? Mark::Plus : Mark::Minus);
        break;
    case Glyph::IrisOpen:
    case Glyph::IrisClose:
        Iris(p, colour, glyph == Glyph::IrisOpen);
        break;
    case Glyph::MoreOpen:
    case Glyph::MoreClose:
        Chevron(p, colour, glyph == Glyph::MoreOpen);
        break;
    case Glyph::Locate:
        // Cross hairs: go to the stored position.
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8.0, 8.0), 5.0, 5.0);
        // Each hair crosses the ring at 3 from the box's edge on its side and stops at 5 or 11,
        // which keeps the middle open.
        p.drawLine(QPointF(8.0, 1.0), QPointF(8.0, 5.0));
        p.drawLine(QPointF(8.0, 11.0), QPointF(8.0, 15.0));
        p.drawLine(QPointF(1.0, 8.0), QPointF(5.0, 8.0));
        p.drawLine(QPointF(11.0, 8.0), QPointF(15.0, 8.0));
        break;
    case Glyph::SetPreset: {
        // A map pin: the position to store.
        QPainterPath pin;
        pin.moveTo(8.0, 15.0);
        pin.cubicTo(3.0, 9.5, 2.5, 7.5, 2.5, 6.5);
        // The box's centre is (8, 6.5) with radius 5.5, so the arc takes over at (2.5, 6.5), where
        // the curve ended, and runs clockwise over the top to (13.5, 6.5). If the points did not
        // match, arcTo would add a joining line.
        pin.arcTo(QRectF(2.5, 1.0, 11.0, 11.0), 180.0, -180.0);
        pin.cubicTo(13.5, 7.5, 13.0, 9.5, 8.0, 15.0);
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pin);
        p.drawEllipse(QPointF(8.0, 6.5), 1.8, 1.8);
        break;
    }
    case Glyph::Back: {
        p.setPen(Stroke(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(3.0, 6.0);
        path.lineTo(10.0, 6.0);
        // Starts at the top of the circle, (10, 6), where the line ended, and turns clockwise
        // round the right side to (10, 13). The last line then runs back to the left.
        path.arcTo(QRectF(6.5, 6.0, 7.0, 7.0), 90.0, -180.0);
        path.lineTo(5.0, 13.0);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(6.0, 3.0), QPointF(3.0, 6.0), QPointF(6.0, 9.0)}));
        break;
    }
    case Glyph::Save:
        // A tick: keep the typed name.
        p.setPen(Stroke(colour, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case Glyph::Delete:
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(2.5, 4.0), QPointF(13.5, 4.0));
        p.drawPolyline(QPolygonF({QPointF(6.0, 4.0), QPointF(6.5, 2.0), QPointF(9.5, 2.0), QPointF(10.0, 4.0)}));
        p.drawPolyline(QPolygonF({QPointF(4.0, 4.0), QPointF(5.0, 14.5), QPointF(11.0, 14.5), QPointF(12.0, 4.0)}));
        p.drawLine(QPointF(8.0, 6.5), QPointF(8.0, 12.0));
        break;
    case Glyph::Start:
        // Uses the tool bar's own drawing, so a change there also changes this key.
        ToolBarDrawing::Draw(p, ToolBarDrawing::Glyph::Play, colour);
        break;
    case Glyph::Stop:
        ToolBarDrawing::Draw(p, ToolBarDrawing::Glyph::Stop, colour);
        break;
    case Glyph::EditTour:
        // A list with a pencil: the tour's points.
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        // The rows at 3 and 6.5 reach x 9.5; the one at 10 stops at 6 to leave room for the
        // pencil's point.
        for (qreal y : {3.0, 6.5, 10.0})
            p.drawLine(QPointF(1.5, y), QPointF(y < 9.0 ? 9.5 : 6.0, y));
        p.drawLine(QPointF(8.0, 14.5), QPointF(14.0, 8.5));
        p.drawLine(QPointF(8.0, 14.5), QPointF(7.5, 12.0));
        p.drawLine(QPointF(8.0, 14.5), QPointF(10.5, 15.0));
        break;
    case Glyph::Pan: {
        // Turning all the way round.
        p.setPen(Stroke(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.0, 2.0, 12.0, 12.0), 100 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The head sits over the arc's start at 100 degrees, about (7, 2.1), and hides the line's
        // end there.
        p.drawPolygon(QPolygonF({QPointF(4.5, 0.5), QPointF(8.5, 2.2), QPointF(4.8, 5.0)}));
        break;
    }
    case Glyph::ScanLeft:
    case Glyph::ScanRight:
        ScanEdge(p, colour, glyph == Glyph::ScanRight);
        break;
    case Glyph::RecordPattern:
        ToolBarDrawing::Draw(p, ToolBarDrawing::Glyph::Record, colour);
        break;
    case Glyph::AuxOutput:
        // A power sign: the output switched on or off.
        p.setPen(Stroke(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.0, 2.5, 12.0, 12.0), 125 * 16, -250 * 16);
        p.drawLine(QPointF(8.0, 1.5), QPointF(8.0, 8.0));
        break;
    case Glyph::AutoFocus:
        // The same frame as the manual focus keys, with a dot in place of a sign.
        Focus(p, colour, Mark::Dot);
        break;
    }
}

} // namespace PtzDrawing
