/*
 * Builds a video cell that bars the title bar and puts its surface in tour mode.
 */
#include "CTourWidget.h"

#include "QSubWidget.h"

CTourWidget::CTourWidget(int nWndIndex, QWidget* parent)
    : CVideoWidget(nWndIndex, parent)
{
    SetTitleAllowed(false);
    SubWidget()->SetTourMode(1);
}
