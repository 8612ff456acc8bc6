#include "PopupPlacement.h"

#include <QScreen>
#include <QWidget>

namespace PopupPlacement {

QRect WindowArea(const QWidget* window)
{
    const QRect own(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QScreen* screen = window->screen();
    const QRect common = screen ? own.intersected(screen->availableGeometry()) : own;
    return common.isEmpty() ? own : common;
}

QRect NearestInside(const QRect& area, const QRect& preferred)
{
    // qMin before qMax: when the pop-up is larger than the area, the left/top edge wins.
    const int x = qMax(area.left(), qMin(preferred.x(), area.right() + 1 - preferred.width()));
    const int y = qMax(area.top(), qMin(preferred.y(), area.bottom() + 1 - preferred.height()));
    return QRect(QPoint(x, y), preferred.size());
}

} // namespace PopupPlacement
