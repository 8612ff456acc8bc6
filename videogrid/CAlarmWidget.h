#pragma once

#include "CVideoWidget.h"

// A cell of the alarm pop-up's grid, whose title bar offers only close.
class CAlarmWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CAlarmWidget(int nWndIndex, QWidget* parent);

public slots:
    // The alarm title bar's close: the window becomes active and its video is stopped.
    void slot_onStopClick();
};
