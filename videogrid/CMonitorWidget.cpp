/*
 * Makes a live-view cell that adds nothing to CVideoWidget's behaviour.
 */
#include "CMonitorWidget.h"

CMonitorWidget::CMonitorWidget(int nWndIndex, QWidget* parent)
    : CVideoWidget(nWndIndex, parent)
{
}
