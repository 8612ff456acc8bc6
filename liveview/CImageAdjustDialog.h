#pragma once

#include "CTitleDialog.h"

class QPushButton;
class QSlider;

// Brightness, contrast, saturation and hue of the decoder of the active window of a live-view
// page, each 1 to 128 with 64 as the neutral value. Every slider move sends all four values;
// opened on a live window the dialog asks the decoder for its values and the sliders follow the
// answer (the main window's sig_setColor, queued from its message pump). GUI thread only.
class CImageAdjustDialog : public CTitleDialog
{
    Q_OBJECT
public:
    static constexpr int kNeutral = 64;

    CImageAdjustDialog(int nPage, QWidget* parent);
    ~CImageAdjustDialog() override;

    // Fills the sliders for a window of the page before the dialog is shown.
    void LoadWindowColor(int nWndIndex);

public slots:
    void slot_ColorChanged(int value);
    void slot_ContrastChanged(int value);
    void slot_SaturationChanged(int value);
    void slot_HueChanged(int value);
    void slot_btnResetclick();
    void slot_btnQuitclick();
    void slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue);

private:
    void BuildForm(QWidget* centralWidget);
    void SendColor(int brightness, int contrast, int saturation, int hue);

    int m_nPage = 0;
    QSlider* sldBrightness = nullptr;
    QSlider* sldhue = nullptr;
    QSlider* sldContrast = nullptr;
    QSlider* sldSaturation = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnQuit = nullptr;
};
