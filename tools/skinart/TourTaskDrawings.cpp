/*
 * Paints the task tiles' window layouts, the add tile and a few small button glyphs. Layout works
 * out a square grid from the number of windows and lets Cells draw it; the other functions are
 * fixed shapes in the colour given. All of them draw from the painter's origin and leave pen and
 * brush changed, and only Arrow puts the painter's state back.
 */
#include "TourTaskDrawings.h"

#include <QPainterPath>

#include <cmath>

namespace TourTaskDrawing {

namespace {

// Draws the grid with the current pen and brush. Cells that lie below both skip limits are left
// out, which keeps the place of a large cell free; limits of 0 skip nothing.
void Cells(QPainter& p, const QRectF& area, int columns, int rows, int skipBelowColumn,
           int skipBelowRow)
{
    const qreal w = area.width() / columns;
    const qreal h = area.height() / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (column < skipBelowColumn && row < skipBelowRow)
                continue;
            // Each cell shrinks by 1.5 on every side, so neighbours are 3 apart. With 64 windows a
            // cell of 22.5 x 11 becomes 19.5 x 8.
            p.drawRect(QRectF(area.left() + column * w, area.top() + row * h, w, h).adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }
}

} // namespace

void Layout(QPainter& p, const SkinColours& c, int windows)
{
    const QRectF area(2, 2, kLayoutSize.width() - 4, kLayoutSize.height() - 4);
    p.setPen(QPen(c.stroke, 1.2));
    p.setBrush(c.fill);
    if (windows == 6 || windows == 8) {
        // One large cell over all but the last row and column.
        const int side = windows == 6 ? 3 : 4;
        const qreal w = area.width() / side;
        const qreal h = area.height() / side;
        p.setBrush(c.accentDark);
        p.drawRect(QRectF(area.topLeft(), QSizeF(w * (side - 1), h * (side - 1))).adjusted(1.5, 1.5, -1.5, -1.5));
        p.setBrush(c.fill);
        Cells(p, area, side, side, side - 1, side - 1);
        return;
    }
    // Rounding keeps a root that falls just below a whole number from being cut down. The result
    // is exact only for square counts, so 6 and 8 have to be handled before this line.
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(windows))));
    Cells(p, area, side, side, 0, 0);
}

void AddTile(QPainter& p, const SkinColours& c, bool lit)
{
    const QColor colour = lit ? c.accent : c.muted;
    QPen dashes(colour, 2, Qt::DashLine);
    p.setPen(dashes);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 184, 116), 6, 6);
    p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(95, 41), QPointF(95, 81));
    p.drawLine(QPointF(75, 61), QPointF(115, 61));
}

void Plus(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Bin(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 2.5));
    p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 4.5));
    QPainterPath body;
    body.moveTo(4.2, 4.5);
    body.lineTo(5, 14);
    body.lineTo(11, 14);
    body.lineTo(11.8, 4.5);
    p.drawPath(body);
    p.drawLine(QPointF(8, 7), QPointF(8, 12));
}

void Pencil(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    pencil.moveTo(6, 14);
    pencil.lineTo(7, 11);
    pencil.lineTo(14, 4);
    pencil.lineTo(16, 6);
    pencil.lineTo(9, 13);
    pencil.closeSubpath();
    p.drawPath(pencil);
    p.drawLine(QPointF(12.5, 5.5), QPointF(14.5, 7.5));
}

void Arrow(QPainter& p, const QColor& colour, bool up)
{
    p.save();
    // Turning by 180 degrees about the box's centre maps (x, y) to (18 - x, 18 - y): the tip at
    // (9, 4) moves to (9, 14), so one set of lines serves both directions.
    if (!up) {
        p.translate(18, 18);
        p.rotate(180);
    }
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(9, 4), QPointF(9, 14));
    p.drawLine(QPointF(9, 4), QPointF(5, 8));
    p.drawLine(QPointF(9, 4), QPointF(13, 8));
    p.restore();
}

} // namespace TourTaskDrawing
