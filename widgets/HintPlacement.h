#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

// Where a notice rests: inside the window it belongs to and over none of the controls shown there,
// the window's own and those of any other window open over it, such as a dialog; so that it never
// hides what the operator is about to click, nor floats in a screen corner away from a window
// that is not maximised. Controls are buttons, sliders, edits, text boxes, boxes, tab bars,
// headers, custom-drawn controls, the controls a widget paints onto itself (a window's title
// buttons and its tab row's buttons), and button-sized labels with a face of their own or widgets
// with a pointing-hand cursor. Where every place covers some content, it takes the place covering
// the least of it: item views (their rows twice, their empty part once), texts and pictures,
// labels with a face of their own such as video pictures (twice), the items a graphics view draws
// over its background, frames' drawn edges.
namespace HintPlacement {

// The window a notice of that parent belongs to: the parent's window, else the active window,
// else the largest visible top-level window; null when there is none. GUI thread.
QWidget* OwnerWindow(const QWidget* parent, const QWidget* notice);

// The global rectangle of the size nearest the window's bottom-right corner, column by column
// from the right, that covers no visible control or content of the window nor of another visible
// window over it; when every place covers some, the place covering the fewest controls and then
// the least content. `taken` are global places of other notices, avoided as controls are; `placed` is the widget being placed, whose own controls
// do not count. `covering` are global places of windows open over the window that would hide it:
// a place out from under them comes before any place under them, whatever controls it covers.
// The window's inner area bounds it. GUI thread.
QRect FreeRect(const QWidget* window, QSize size, const QVector<QRect>& taken = {}, const QWidget* placed = nullptr,
               const QVector<QRect>& covering = {});

// The global rectangle of the preferred one's size nearest it that covers no control, as
// FreeRect counts them, inside both the window's inner area and the screen's available area:
// the preferred place itself when it is free; when every place covers one, the nearest place
// covering the least. GUI thread.
QRect FreeRectNear(const QWidget* window, const QRect& preferred, const QVector<QRect>& taken = {},
                   const QWidget* placed = nullptr);

// How much of the global rectangle `place` lies over controls and content, as FreeRect counts
// them: 0 for a place over neither, and any area over controls weighs more than all content.
// GUI thread.
qint64 CoveredArea(const QWidget* window, const QRect& place, const QVector<QRect>& taken = {},
                   const QWidget* placed = nullptr);

// Whether an amount CoveredArea answered includes area over a control. Any thread.
bool OverControl(qint64 covered);

} // namespace HintPlacement
