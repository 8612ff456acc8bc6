#pragma once

#include <QRect>

class QWidget;

// Where a window's own pop-up (a dialog it opens beside its content) goes: inside the window,
// and inside the screen's free area, so no part of it opens off the window or off the screen.
namespace PopupPlacement {

// The global area the window's pop-ups may take: the window's rectangle within its screen's
// available area (the window's alone when it has no screen). GUI thread.
QRect WindowArea(const QWidget* window);

// The rectangle of the preferred one's size nearest it that lies inside the area: the preferred
// one itself when it does. One wider or taller than the area keeps to the area's left or top
// edge, so its title bar and its left-hand controls stay in reach. Any thread.
QRect NearestInside(const QRect& area, const QRect& preferred);

} // namespace PopupPlacement
