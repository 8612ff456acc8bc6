#pragma once

#include "CVideoWidget.h"

// A cell of the playback grid; it keeps the playback speed as a text such as "1/2X".
class CPlaybackWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CPlaybackWidget(int nWndIndex, QWidget* parent);

    // The text of a speed, 1024 being normal speed; empty for a speed without a text.
    static QString SpeedText(int speed);

public slots:
    void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) override;
};
