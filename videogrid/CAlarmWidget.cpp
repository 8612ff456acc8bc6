/*
 * Turns a click on close into two signals: activation first, then stop.
 */
#include "CAlarmWidget.h"

CAlarmWidget::CAlarmWidget(int nWndIndex, QWidget* parent)
    : CVideoWidget(nWndIndex, parent)
{
}

void CAlarmWidget::slot_onStopClick()
{
    emit sig_activWnd(WndIndex());
    emit sig_OnBtnClick(WndIndex(), BTN_STOP_VIDEO);
}
