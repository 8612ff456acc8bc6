#include "HintPlacement.h"

#include "CustomControlProperty.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QVector>
#include <QWidget>

#include <utility>

namespace {

// Candidate places lie on this grid, and this far from the window's edges.
constexpr int kStep_px = 8;
constexpr int kMargin_px = 4;

bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QHeaderView*>(widget) || widget->property(kCustomControlProperty).toBool();
}

// The global rectangles of the window's visible controls, each only where it shows: a scroll
// area or any other parent clips it to its own rectangle, global `clip`. A control's own parts
// are not looked into.
void CollectControls(const QWidget* widget, const QRect& clip, QVector<QRect>* controls)
{
    for (const QObject* child : widget->children()) {
        const auto* sub = qobject_cast<const QWidget*>(child);
        if (!sub || sub->isWindow() || !sub->isVisible())
            continue;
        const QRect shown = clip.intersected(QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()));
        if (shown.isEmpty())
            continue;
        if (IsControl(sub)) {
            controls->append(shown);
            continue;
        }
        CollectControls(sub, shown, controls);
    }
}

void CollectControls(const QWidget* window, QVector<QRect>* controls)
{
    CollectControls(window, QRect(window->mapToGlobal(QPoint(0, 0)), window->size()), controls);
}

qint64 AreaOver(const QRect& place, const QVector<QRect>& controls)
{
    qint64 area = 0;
    for (const QRect& control : controls) {
        const QRect common = place.intersected(control);
        area += qint64(common.width()) * common.height();
    }
    return area;
}

// The global rectangles a notice keeps off: `taken`, the window's visible controls and those of
// the other visible windows over it but `placed`.
QVector<QRect> Obstacles(const QWidget* window, const QVector<QRect>& taken, const QWidget* placed)
{
    const QRect inner(window->mapToGlobal(QPoint(0, 0)), window->size());
    QVector<QRect> controls = taken;
    CollectControls(window, &controls);
    // A dialog open over the window hides the window's controls there and shows its own.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other != placed && other->isVisible() &&
            QRect(other->mapToGlobal(QPoint(0, 0)), other->size()).intersects(inner))
            CollectControls(other, &controls);
    }
    return controls;
}

} // namespace

namespace HintPlacement {

QWidget* OwnerWindow(const QWidget* parent, const QWidget* notice)
{
    if (parent)
        return parent->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != notice)
        return active;
    QWidget* largest = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate == notice || !candidate->isVisible() || (candidate->windowFlags() & Qt::Tool) == Qt::Tool)
            continue;
        const QSize size = candidate->size();
        if (!largest || qint64(size.width()) * size.height() > qint64(largest->width()) * largest->height())
            largest = candidate;
    }
    return largest;
}

QRect FreeRect(const QWidget* window, QSize size, const QVector<QRect>& taken, const QWidget* placed,
               const QVector<QRect>& covering)
{
    const QRect inner(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect area = inner.adjusted(kMargin_px, kMargin_px, -kMargin_px, -kMargin_px);
    const QPoint corner(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
    if (area.width() < size.width() || area.height() < size.height())
        return QRect(corner, size);
    const QVector<QRect> controls = Obstacles(window, taken, placed);
    // Lying under a window hides the whole notice, so that weighs before any control covered.
    const auto cost = [&](const QRect& place) {
        return std::make_pair(AreaOver(place, covering), AreaOver(place, controls));
    };
    QRect best(corner, size);
    auto bestCost = cost(best);
    const auto free = std::make_pair(qint64(0), qint64(0));
    for (int x = corner.x(); x >= area.left() && bestCost != free; x -= kStep_px) {
        for (int y = corner.y(); y >= area.top() && bestCost != free; y -= kStep_px) {
            const QRect place(QPoint(x, y), size);
            const auto covered = cost(place);
            if (covered < bestCost) {
                best = place;
                bestCost = covered;
            }
        }
    }
    return best;
}

qint64 CoveredArea(const QWidget* window, const QRect& place, const QVector<QRect>& taken, const QWidget* placed)
{
    return AreaOver(place, Obstacles(window, taken, placed));
}

QRect FreeRectNear(const QWidget* window, const QRect& preferred, const QVector<QRect>& taken, const QWidget* placed)
{
    QRect area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                     .adjusted(kMargin_px, kMargin_px, -kMargin_px, -kMargin_px);
    if (const QScreen* screen = window->screen())
        area = area.intersected(screen->availableGeometry());
    const QSize size = preferred.size();
    if (area.width() < size.width() || area.height() < size.height())
        return preferred;
    const QPoint lowest(area.left(), area.top());
    const QPoint highest(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
    const QPoint start(qBound(lowest.x(), preferred.x(), highest.x()), qBound(lowest.y(), preferred.y(), highest.y()));
    const QVector<QRect> controls = Obstacles(window, taken, placed);
    QRect best(start, size);
    qint64 bestArea = AreaOver(best, controls);
    if (bestArea == 0)
        return best;
    qint64 bestDistance = 0;
    // The grid runs through the preferred place, so a place near it is not missed by a step.
    for (int x = start.x() - (start.x() - lowest.x()) / kStep_px * kStep_px; x <= highest.x();
         x += kStep_px) {
        for (int y = start.y() - (start.y() - lowest.y()) / kStep_px * kStep_px; y <= highest.y(); y += kStep_px) {
            const QRect place(QPoint(x, y), size);
            const qint64 covered = AreaOver(place, controls);
            const qint64 dx = x - start.x();
            const qint64 dy = y - start.y();
            const qint64 distance = dx * dx + dy * dy;
            if (covered < bestArea || (covered == bestArea && distance < bestDistance)) {
                best = place;
                bestArea = covered;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace HintPlacement
