/*
 * Draws one glyph in one colour, chosen by an enum value, at the painter's origin. Draw is the
 * single entry point: its switch either paints the shape in place or calls a helper that several
 * glyphs share, such as Layout for the window splits and Triangle for the transport keys. Nothing
 * is kept between calls, but the painter's pen and brush stay changed afterwards. Shapes that need
 * both outline and fill therefore set pen and brush again between their parts.
 */
#include "ToolBarDrawings.h"

#include <QPainterPath>

namespace ToolBarDrawing {

namespace {

// The edges lie on half pixels, so a one-pixel pen centred on them covers whole pixels and the
// frame stays sharp.
const QRectF FRAME(1.5, 2.5, 13.0, 11.0);

QPen Stroke(const QColor& colour, qreal width = 1.3)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A frame divided into rows x columns cells; `big` cells of the top-left corner merged into one.
void Layout(QPainter& p, const QColor& colour, int rows, int columns, int big = 1)
{
    // Merging a square of `big` x `big` cells leaves rows x columns - big x big + 1 windows: 3 x 3
    // with 2 gives 9 - 4 + 1 = 6, and 4 x 4 with 3 gives 16 - 9 + 1 = 8. With the default of 1 no
    // line is shortened and the grid is regular.
    p.setPen(Stroke(colour, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FRAME);
    const qreal cellWidth = FRAME.width() / columns;
    const qreal cellHeight = FRAME.height() / rows;
    for (int c = 1; c < columns; ++c) {
        const qreal x = FRAME.left() + c * cellWidth;
        // A line that would cut through the merged cell starts at its lower edge instead of the
        // frame's top. For 3 x 3 with 2, the line at c = 1 starts at 2.5 + 2 x 3.67 = 9.83, while
        // c = 2 runs the full height as the merged cell's right edge.
        p.drawLine(QPointF(x, c < big ? FRAME.top() + big * cellHeight : FRAME.top()), QPointF(x, FRAME.bottom()));
    }
    for (int r = 1; r < rows; ++r) {
        const qreal y = FRAME.top() + r * cellHeight;
        // The same rule turned by 90 degrees: lines with r < big start at the merged cell's right
        // edge.
        p.drawLine(QPointF(r < big ? FRAME.left() + big * cellWidth : FRAME.left(), y), QPointF(FRAME.right(), y));
    }
}

void Triangle(QPainter& p, const QColor& colour, qreal left, qreal right, bool pointsRight)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // `left` and `right` stay the outer limits in both directions; only the tip and the back
    // change places. Two triangles can thus be set side by side with the same numbers whichever
    // way they point.
    const qreal tip = pointsRight ? right : left;
    const qreal back = pointsRight ? left : right;
    p.drawPolygon(QPolygonF({QPointF(back, 3.5), QPointF(tip, 8.0), QPointF(back, 12.5)}));
}

void Chevron(QPainter& p, const QColor& colour, bool pointsRight)
{
    p.setPen(Stroke(colour, 1.8));
    p.setBrush(Qt::NoBrush);
    const qreal tip = pointsRight ? 10.5 : 5.5;
    const qreal back = pointsRight ? 6.0 : 10.0;
    p.drawPolyline(QPolygonF({QPointF(back, 3.5), QPointF(tip, 8.0), QPointF(back, 12.5)}));
}

void Camera(QPainter& p, const QColor& colour)
{
    p.setPen(Stroke(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 9.0), 1.5, 1.5);
    p.drawRect(QRectF(5.5, 2.5, 5.0, 2.0));
    p.drawEllipse(QPointF(8.0, 9.0), 2.6, 2.6);
}

// Leaves NoPen and a solid brush behind, so Sound and Mute have to set a stroke before adding
// their lines.
void Speaker(QPainter& p, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(1.5, 6.0), QPointF(4.5, 6.0), QPointF(8.5, 2.5), QPointF(8.5, 13.5),
                             QPointF(4.5, 10.0), QPointF(1.5, 10.0)}));
}

} // namespace

// Without a default case, a value outside the enum draws nothing, and a compiler can warn about an
// enumerator that has no case.
void Draw(QPainter& p, Glyph glyph, const QColor& colour)
{
    switch (glyph) {
    case Glyph::Split1:
        Layout(p, colour, 1, 1);
        break;
    case Glyph::Split4:
        Layout(p, colour, 2, 2);
        break;
    case Glyph::Split6:
        Layout(p, colour, 3, 3, 2);
        break;
    case Glyph::Split8:
        Layout(p, colour, 4, 4, 3);
        break;
    case Glyph::Split9:
        Layout(p, colour, 3, 3);
        break;
    case Glyph::Split16:
        Layout(p, colour, 4, 4);
        break;
    case Glyph::MoreSplits:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (qreal x : {3.5, 8.0, 12.5})
            p.drawEllipse(QPointF(x, 8.0), 1.5, 1.5);
        break;
    case Glyph::PreviousPage:
        Chevron(p, colour, false);
        break;
    case Glyph::NextPage:
        Chevron(p, colour, true);
        break;
    case Glyph::FullScreen:
        p.setPen(Stroke(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.0, 6.0), QPointF(2.0, 2.0), QPointF(6.0, 2.0)}));
        p.drawPolyline(QPolygonF({QPointF(10.0, 2.0), QPointF(14.0, 2.0), QPointF(14.0, 6.0)}));
        p.drawPolyline(QPolygonF({QPointF(14.0, 10.0), QPointF(14.0, 14.0), QPointF(10.0, 14.0)}));
        p.drawPolyline(QPolygonF({QPointF(6.0, 14.0), QPointF(2.0, 14.0), QPointF(2.0, 10.0)}));
        break;
    case Glyph::SaveView:
        p.setPen(Stroke(colour, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF(
            {QPointF(2.5, 2.5), QPointF(11.5, 2.5), QPointF(13.5, 4.5), QPointF(13.5, 13.5), QPointF(2.5, 13.5)}));
        p.drawRect(QRectF(5.0, 2.5, 5.5, 3.5));
        p.drawRect(QRectF(4.5, 8.5, 7.0, 5.0));
        break;
    case Glyph::Download:
    case Glyph::OpenFile: {
        p.setPen(Stroke(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.0, 10.5), QPointF(2.0, 14.0), QPointF(14.0, 14.0), QPointF(14.0, 10.5)}));
        // Both glyphs share the tray and the shaft; only the arrow head differs. Download has its
        // tip at the shaft's lower end, 10.5, with the wings at 7.0; OpenFile has the tip at the
        // top, 2.0, with the wings at 5.5.
        const bool down = glyph == Glyph::Download;
        p.drawLine(QPointF(8.0, 2.0), QPointF(8.0, 10.5));
        const qreal tip = down ? 10.5 : 2.0;
        const qreal back = down ? 7.0 : 5.5;
        p.drawPolyline(QPolygonF({QPointF(4.5, back), QPointF(8.0, tip), QPointF(11.5, back)}));
        break;
    }
    case Glyph::Snapshot:
        Camera(p, colour);
        break;
    case Glyph::Record:
        p.setPen(Stroke(colour, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8.0, 8.0), 6.0, 6.0);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(8.0, 8.0), 3.2, 3.2);
        break;
    case Glyph::Clip: {
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.5, 11.5), 2.3, 2.3);
        p.drawEllipse(QPointF(11.5, 11.5), 2.3, 2.3);
        p.drawLine(QPointF(6.0, 9.8), QPointF(12.5, 2.0));
        p.drawLine(QPointF(10.0, 9.8), QPointF(3.5, 2.0));
        break;
    }
    case Glyph::Slow:
        Triangle(p, colour, 1.5, 8.0, false);
        Triangle(p, colour, 8.0, 14.5, false);
        break;
    case Glyph::Fast:
        Triangle(p, colour, 1.5, 8.0, true);
        Triangle(p, colour, 8.0, 14.5, true);
        break;
    case Glyph::Play:
        Triangle(p, colour, 4.0, 13.5, true);
        break;
    case Glyph::Pause:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(3.5, 3.0, 3.0, 10.0));
        p.drawRect(QRectF(9.5, 3.0, 3.0, 10.0));
        break;
    case Glyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(3.5, 3.5, 9.0, 9.0));
        break;
    case Glyph::Sound:
        Speaker(p, colour);
        p.setPen(Stroke(colour, 1.2));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. Starting at -60 and spanning 120 centres the
        // arc on three o'clock, so both waves open away from the speaker.
        p.drawArc(QRectF(6.5, 4.5, 7.0, 7.0), -60 * 16, 120 * 16);
        p.drawArc(QRectF(5.0, 2.0, 11.0, 12.0), -60 * 16, 120 * 16);
        break;
    case Glyph::Mute:
        Speaker(p, colour);
        p.setPen(Stroke(colour, 1.4));
        p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
        p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
        break;
    case Glyph::Restore:
        p.setPen(Stroke(colour, 1.2));
        p.setBrush(Qt::NoBrush);
        // The rear window is an open line that stops where the front window hides it. Nothing is
        // filled, so a complete rectangle would show through the front one.
        p.drawPolyline(QPolygonF(
            {QPointF(5.5, 4.5), QPointF(5.5, 2.5), QPointF(13.5, 2.5), QPointF(13.5, 9.5), QPointF(11.5, 9.5)}));
        p.drawRect(QRectF(2.5, 5.5, 8.0, 8.0));
        break;
    case Glyph::InstantPlayback:
        p.setPen(Stroke(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        // From 120 degrees over 300 the arc ends at 420, that is 60, which leaves a gap of 60
        // degrees at the top. The arrow head sits at the gap's left end, where the arc starts.
        p.drawArc(QRectF(2.5, 2.5, 11.0, 11.0), 120 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(1.5, 2.5), QPointF(4.0, 4.3), QPointF(5.5, 1.5)}));
        p.drawPolyline(QPolygonF({QPointF(8.0, 5.0), QPointF(8.0, 8.0), QPointF(10.0, 9.5)}));
        break;
    case Glyph::Zoom:
        p.setPen(Stroke(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
        break;
    case Glyph::Close:
        p.setPen(Stroke(colour, 1.6));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Glyph::Map: {
        // A map folded in three panels.
        p.setPen(Stroke(colour, 1.3));
        p.setBrush(Qt::NoBrush);
        QPainterPath folds;
        // The upper and lower edges both alternate by 1.5, so the panels keep their height and
        // look folded; the two lines drawn afterwards join the corners at x 6 and x 10.
        folds.moveTo(2.0, 4.0);
        folds.lineTo(6.0, 2.5);
        folds.lineTo(10.0, 4.0);
        folds.lineTo(14.0, 2.5);
        folds.lineTo(14.0, 12.0);
        folds.lineTo(10.0, 13.5);
        folds.lineTo(6.0, 12.0);
        folds.lineTo(2.0, 13.5);
        folds.closeSubpath();
        p.drawPath(folds);
        p.drawLine(QPointF(6.0, 2.5), QPointF(6.0, 12.0));
        p.drawLine(QPointF(10.0, 4.0), QPointF(10.0, 13.5));
        break;
    }
    case Glyph::Tour: {
        // Windows taking turns: a circling arrow around a small play mark.
        p.setPen(Stroke(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        // The arc starts at 60 degrees and spans 290, ending at 350. The filled head covers its
        // start at the upper right, so it reads as an arrow running clockwise.
        p.drawArc(QRectF(2.5, 2.5, 11.0, 11.0), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath head;
        head.moveTo(11.8, 1.2);
        head.lineTo(13.8, 5.6);
        head.lineTo(9.2, 5.0);
        head.closeSubpath();
        p.drawPath(head);
        QPainterPath play;
        play.moveTo(6.6, 5.8);
        play.lineTo(10.4, 8.0);
        play.lineTo(6.6, 10.2);
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    }
}

} // namespace ToolBarDrawing
