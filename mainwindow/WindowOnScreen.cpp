#include "WindowOnScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

qint64 AreaOf(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The start nearest `start` at which a length `length` lies within `low`..`high`; a longer length
// keeps its start when that lies there, else starts at `low`.
int Within(int start, int length, int low, int high)
{
    if (length > high + 1 - low)
        return start >= low && start <= high ? start : low;
    return qMax(low, qMin(start, high + 1 - length));
}

} // namespace

QRect WholeOnScreen(const QRect& place)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qint64 area = AreaOf(screen->availableGeometry().intersected(place));
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        return place;
    const QRect work = best->availableGeometry();
    return QRect(QPoint(Within(place.x(), place.width(), work.left(), work.right()),
                        Within(place.y(), place.height(), work.top(), work.bottom())),
                 place.size());
}
