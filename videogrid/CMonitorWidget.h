#pragma once

#include "CVideoWidget.h"

// A cell of a live-view grid.
class CMonitorWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CMonitorWidget(int nWndIndex, QWidget* parent);
};
