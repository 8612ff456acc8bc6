/*
 * Draws the plan onto one image from fixed insets and the given size: outer wall, corridor lines,
 * partitions, then the title centred between the corridor lines.
 */
#include "FloorPlan.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

QImage FloorPlan(QSize size, int roomWidth_px, const QString& title)
{
    constexpr int kWallInset_px = 20;
    constexpr int kHalfCorridor_px = 60;
    const QColor wall(70, 74, 82);
    QImage plan(size, QImage::Format_RGB32);
    plan.fill(QColor(242, 240, 232));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(wall, 8));
    p.drawRect(QRect(QPoint(kWallInset_px, kWallInset_px), size - QSize(2 * kWallInset_px, 2 * kWallInset_px)));
    const int corridorTop = size.height() / 2 - kHalfCorridor_px;
    const int corridorBottom = size.height() / 2 + kHalfCorridor_px;
    const int right = size.width() - kWallInset_px;
    p.drawLine(kWallInset_px, corridorTop, right, corridorTop);
    p.drawLine(kWallInset_px, corridorBottom, right, corridorBottom);
    p.setPen(QPen(wall, 5));
    // The room width must be positive for the loop to end. At 980 wide, right is 960: width 240
    // puts partitions at 260, 500 and 740, while 188 gives 208, 396, 584 and 772. Stopping short
    // of right drops a partition that would fall on the outer wall, as 960 would in both cases.
    for (int x = kWallInset_px + roomWidth_px; x < right - kWallInset_px; x += roomWidth_px) {
        p.drawLine(x, kWallInset_px, x, corridorTop);
        p.drawLine(x, corridorBottom, x, size.height() - kWallInset_px);
    }
    p.setPen(QColor(120, 124, 132));
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QRect(kWallInset_px, corridorTop, size.width() - 2 * kWallInset_px, corridorBottom - corridorTop),
               Qt::AlignCenter, title);
    return plan;
}
