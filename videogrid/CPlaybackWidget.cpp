/*
 * Turns speed messages into the speed text of a playback cell and hands other messages to the base
 * class.
 */
#include "CPlaybackWidget.h"

CPlaybackWidget::CPlaybackWidget(int nWndIndex, QWidget* parent)
    : CVideoWidget(nWndIndex, parent)
{
    SetSpeedText(tr("1X"));
}

// 1024 is normal speed and the others scale from it: 512 / 1024 gives 1/2X. A speed of 0 also
// reads as 1X.
QString CPlaybackWidget::SpeedText(int speed)
{
    switch (speed) {
    case 0:
        return tr("1X");
    case 128:
        return tr("1/8X");
    case 256:
        return tr("1/4X");
    case 512:
        return tr("1/2X");
    case 1024:
        return tr("1X");
    case 2048:
        return tr("2X");
    case 4096:
        return tr("4X");
    case 8192:
        return tr("8X");
    default:
        return QString();
    }
}

void CPlaybackWidget::slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2)
{
    if (type == WND_MESSAGE_SPEED)
        SetSpeedText(SpeedText(nParam1));
    else
        CVideoWidget::slot_wndMesInfo(type, nParam1, strParam2);
}
