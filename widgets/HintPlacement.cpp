#include "HintPlacement.h"

#include "CustomControlProperty.h"
#include "VideoSurfaceProperty.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <utility>

namespace {

// Candidate places lie on this grid, and this far from the window's edges.
constexpr int kStep_px = 8;
constexpr int kMargin_px = 4;

// Area over controls weighs before any area over content, however much of it.
constexpr int kControlWeightShift = 32;
// A label or a widget with a hand cursor larger than this is a surface (a video picture, say),
// not something drawn as a button.
constexpr int kLargestButtonWidth_px = 320;
constexpr int kLargestButtonHeight_px = 64;

// Whether the label paints a face of its own, as a chip or a picture button does: an opaque
// background of its own colour, unlike what lies behind it.
bool HasFaceOfItsOwn(const QLabel* label)
{
    if (!label->testAttribute(Qt::WA_StyledBackground) && !label->autoFillBackground())
        return false;
    const QPalette::ColorRole role = label->backgroundRole();
    if (!label->palette().isBrushSet(QPalette::Active, role))
        return false;
    const QColor face = label->palette().brush(role).color();
    const QWidget* behind = label->parentWidget();
    return face.alpha() > 0 && (!behind || behind->palette().brush(behind->backgroundRole()).color() != face);
}

bool IsControl(const QWidget* widget)
{
    const bool buttonSized = widget->width() <= kLargestButtonWidth_px && widget->height() <= kLargestButtonHeight_px;
    if (buttonSized && widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor)
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return buttonSized && HasFaceOfItsOwn(label);
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QHeaderView*>(widget) || widget->property(kCustomControlProperty).toBool();
}

// What a notice keeps off, global rectangles: controls above all, then content the operator
// reads (item views, where their rows count twice, texts and pictures) and the frames' drawn
// edges.
struct Obstacles
{
    QVector<QRect> controls;
    QVector<QRect> content;
};

// The global rectangle of the rows shown in the view's viewport, from its top to the last row.
QRect RowsShown(const QAbstractItemView* view)
{
    const QWidget* viewport = view->viewport();
    int low = 0;
    int high = viewport->height();
    // Rows fill the viewport from its top, so the lowest point over a row is found by halving.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (view->indexAt(QPoint(1, middle)).isValid())
            low = middle + 1;
        else
            high = middle;
    }
    return QRect(viewport->mapToGlobal(QPoint(0, 0)), QSize(viewport->width(), low));
}

// The four strips of the frame's drawn edge, global; none when it draws none.
void AddEdges(const QFrame* frame, const QRect& clip, QVector<QRect>* content)
{
    const int edge = frame->frameWidth();
    if (edge <= 0)
        return;
    const QRect whole(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    for (const QRect& strip : {QRect(whole.left(), whole.top(), whole.width(), edge),
                               QRect(whole.left(), whole.bottom() - edge + 1, whole.width(), edge),
                               QRect(whole.left(), whole.top(), edge, whole.height()),
                               QRect(whole.right() - edge + 1, whole.top(), edge, whole.height())}) {
        const QRect shown = clip.intersected(strip);
        if (!shown.isEmpty())
            content->append(shown);
    }
}

// The global rectangles of what the view draws over its scene's background: the items smaller
// than its viewport (a map's labels and pictures, not the map itself), where they show.
void AddItemsShown(const QGraphicsView* view, const QRect& clip, QVector<QRect>* content)
{
    const QWidget* viewport = view->viewport();
    const QRect inViewport = viewport->rect();
    const qint64 viewportArea = qint64(inViewport.width()) * inViewport.height();
    for (const QGraphicsItem* item : view->items(inViewport)) {
        if (!item->isVisible())
            continue;
        const QRect drawn = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
        if (qint64(drawn.width()) * drawn.height() * 2 > viewportArea)
            continue;
        const QRect shown = clip.intersected(QRect(viewport->mapToGlobal(drawn.topLeft()), drawn.size()));
        if (!shown.isEmpty())
            content->append(shown);
    }
}

// The controls the widget paints onto itself (a window's title buttons), global, where they show.
void AddPaintedControls(const QWidget* widget, const QRect& clip, QVector<QRect>* controls)
{
    const QVariant painted = widget->property(kPaintedControlsProperty);
    if (!painted.isValid())
        return;
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    for (const QRect& place : painted.value<QList<QRect>>()) {
        const QRect shown = clip.intersected(place.translated(origin));
        if (!shown.isEmpty())
            controls->append(shown);
    }
}

// The window's visible controls and content, each only where it shows: a scroll area or any
// other parent clips it to its own rectangle, global `clip`. A control's own parts are not
// looked into; an item view's are, for its headers, scroll bars and the controls in its cells.
void Collect(const QWidget* widget, const QRect& clip, Obstacles* found);

// The widget, shown over global `shown`, as a control, as content or neither, and then its parts.
void Look(const QWidget* widget, const QRect& shown, Obstacles* found)
{
    AddPaintedControls(widget, shown, &found->controls);
    if (IsControl(widget)) {
        found->controls.append(shown);
        return;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        found->content.append(shown);
        const QRect rows = shown.intersected(RowsShown(view));
        if (!rows.isEmpty())
            found->content.append(rows);
    } else if (const auto* scene = qobject_cast<const QGraphicsView*>(widget)) {
        AddEdges(scene, shown, &found->content);
        AddItemsShown(scene, shown, &found->content);
    } else if (widget->property(kPictureSurfaceProperty).toBool()) {
        found->content << shown << shown;
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A surface with a face of its own, as a video picture, counts twice, as rows do.
        if (HasFaceOfItsOwn(label))
            found->content << shown << shown;
        else if (!label->text().isEmpty() || !label->pixmap().isNull())
            found->content.append(shown);
    } else if (const auto* frame = qobject_cast<const QFrame*>(widget)) {
        AddEdges(frame, shown, &found->content);
    }
    Collect(widget, shown, found);
}

void Collect(const QWidget* widget, const QRect& clip, Obstacles* found)
{
    for (const QObject* child : widget->children()) {
        const auto* sub = qobject_cast<const QWidget*>(child);
        if (!sub || sub->isWindow() || !sub->isVisible())
            continue;
        const QRect shown = clip.intersected(QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()));
        if (!shown.isEmpty())
            Look(sub, shown, found);
    }
}

// A window is looked at as its parts are: a page shown alone may itself be a view.
void Collect(const QWidget* window, Obstacles* found)
{
    Look(window, QRect(window->mapToGlobal(QPoint(0, 0)), window->size()), found);
}

qint64 AreaOver(const QRect& place, const QVector<QRect>& rects)
{
    qint64 area = 0;
    for (const QRect& rect : rects) {
        const QRect common = place.intersected(rect);
        area += qint64(common.width()) * common.height();
    }
    return area;
}

qint64 Cost(const QRect& place, const Obstacles& obstacles)
{
    return (AreaOver(place, obstacles.controls) << kControlWeightShift) + AreaOver(place, obstacles.content);
}

// What a notice keeps off: `taken`, the window's visible controls and content and those of the
// other visible windows over it but `placed`.
Obstacles Gather(const QWidget* window, const QVector<QRect>& taken, const QWidget* placed)
{
    const QRect inner(window->mapToGlobal(QPoint(0, 0)), window->size());
    Obstacles found;
    found.controls = taken;
    Collect(window, &found);
    // A dialog open over the window hides the window's controls there and shows its own.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other != placed && other->isVisible() &&
            QRect(other->mapToGlobal(QPoint(0, 0)), other->size()).intersects(inner))
            Collect(other, &found);
    }
    return found;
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
    const Obstacles obstacles = Gather(window, taken, placed);
    // Lying under a window hides the whole notice, so that weighs before any control covered.
    const auto cost = [&](const QRect& place) {
        return std::make_pair(AreaOver(place, covering), Cost(place, obstacles));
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
    return Cost(place, Gather(window, taken, placed));
}

bool OverControl(qint64 covered)
{
    return (covered >> kControlWeightShift) != 0;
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
    const Obstacles obstacles = Gather(window, taken, placed);
    QRect best(start, size);
    qint64 bestArea = Cost(best, obstacles);
    if (bestArea == 0)
        return best;
    qint64 bestDistance = 0;
    // The grid runs through the preferred place, so a place near it is not missed by a step.
    for (int x = start.x() - (start.x() - lowest.x()) / kStep_px * kStep_px; x <= highest.x();
         x += kStep_px) {
        for (int y = start.y() - (start.y() - lowest.y()) / kStep_px * kStep_px; y <= highest.y(); y += kStep_px) {
            const QRect place(QPoint(x, y), size);
            const qint64 covered = Cost(place, obstacles);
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
