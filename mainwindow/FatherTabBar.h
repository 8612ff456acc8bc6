#pragma once

#include "CPageTabBar.h"

// The main window's tab bar.
class FatherTabBar : public CPageTabBar
{
    Q_OBJECT
public:
    explicit FatherTabBar(QWidget* parent);

signals:
    // Tab `index` was released above or below the bar at the screen point.
    void sig_tabDrag(int index, QPoint globalPos);
    // A release left the bar without tabs.
    void sig_tabcount0();

protected:
    void TabDraggedOut(int index, const QPoint& globalPos) override;
    void LastTabGone() override;
};
