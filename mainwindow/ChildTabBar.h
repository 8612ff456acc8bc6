#pragma once

#include "CPageTabBar.h"

// A tear-off window's tab bar; the window hides when a drag takes its last tab.
class ChildTabBar : public CPageTabBar
{
    Q_OBJECT
public:
    explicit ChildTabBar(QWidget* parent);

signals:
    // Tab `index` was released above or below the bar at the screen point.
    void sigl_tabDrag(int index, QPoint globalPos);

protected:
    void TabDraggedOut(int index, const QPoint& globalPos) override;
    void LastTabGone() override;
};
