/*
 * Paints small vector pictures from fixed coordinates, except the panel, which follows the size it
 * is given. Shapes are laid over each other from back to front, so the order of the calls matters.
 * Pen and brush stay changed afterwards.
 */
#include "CalendarGaugeDrawings.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace SkinDrawing {

void SideChevron(QPainter& p, const QColor& colour, bool left)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The two directions mirror each other about x = 10: 7.5 and 12.0 become 12.5 and 8.0.
    const qreal tip = left ? 7.5 : 12.5;
    const qreal back = left ? 12.0 : 8.0;
    p.drawPolyline(QPolygonF({QPointF(back, 5.5), QPointF(tip, 10.0), QPointF(back, 14.5)}));
}

void CalendarSheet(QPainter& p, const SkinColours& c)
{
    p.setPen(QPen(c.stroke, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.6, 3.1, 12.8, 11.3), 1.8, 1.8);
    p.setPen(Qt::NoPen);
    p.setBrush(c.stroke);
    p.drawRect(QRectF(2.2, 3.6, 11.6, 2.6));
    p.setPen(QPen(c.stroke, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 1.5), QPointF(5.0, 4.0));
    p.drawLine(QPointF(11.0, 1.5), QPointF(11.0, 4.0));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Only the last cell of the lower row is marked; it starts at (10.0, 10.7).
            p.setBrush(row == 1 && column == 2 ? c.accent : c.muted);
            p.drawRoundedRect(QRectF(3.6 + column * 3.2, 7.6 + row * 3.1, 2.2, 2.0), 0.5, 0.5);
        }
    }
}

void GaugePanel(QPainter& p, const SkinColours& c, QSize size)
{
    // The margin of 1.5 is the room the shadow needs: its widest layer grows by 3 * 0.5 to the
    // sides and below.
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    // A soft drop shadow under the card.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 22));
        // The faint layers add up where they overlap, so the shadow fades outwards. The top edge
        // moves down, which keeps the shadow from showing above the card.
        p.drawRoundedRect(card.adjusted(-i * 0.5, i * 0.5, i * 0.5, i * 0.5), 8, 8);
    }
    const bool darkSkin = c.base.lightness() < 128;
    QLinearGradient body(card.topLeft(), card.bottomLeft());
    body.setColorAt(0.0, darkSkin ? QColor("#2b313b") : QColor("#2c3e57"));
    body.setColorAt(1.0, darkSkin ? QColor("#1d2128") : QColor("#1f2d40"));
    p.setBrush(body);
    QColor border = darkSkin ? QColor("#3d4654") : c.accentDark;
    p.setPen(QPen(border, 1.0));
    p.drawRoundedRect(card, 7, 7);

    // A thin light rim along the top edge.
    QColor rim = Qt::white;
    rim.setAlpha(darkSkin ? 26 : 40);
    p.setPen(QPen(rim, 1.0));
    // The line stops 7 short of each side, the corner radius, so it stays on the straight part of
    // the edge.
    p.drawLine(card.topLeft() + QPointF(7, 1), card.topRight() + QPointF(-7, 1));
}

} // namespace SkinDrawing
