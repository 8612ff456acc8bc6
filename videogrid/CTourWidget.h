#pragma once

#include "CVideoWidget.h"

// A cell of a tour grid: no title bar, white messages, and drops from the tour editor's
// channel tree.
class CTourWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CTourWidget(int nWndIndex, QWidget* parent);
};
