#pragma once

#include <QMap>
#include <QWidget>

class CPTZButtons;
class CPushButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

// The PTZ panel of a live-view page, bound to the page's active window: the direction pad, the
// lens buttons, the speed slider, the mouse-simulator button and the function area. Commands go
// through the device handler; the panel keeps only which window got each held button's start.
// GUI thread only.
class CPTZwnd : public QWidget
{
    Q_OBJECT
public:
    CPTZwnd(int nPage, QWidget* parent);

    // Binds the panel to a window (0-74) of its page: enabled controls, function toggles and the
    // mouse button follow that window's channel.
    void UpdatePtzStatus(int nWnd);
    // Inverts the check of the mouse button.
    void ToggleMouseButton();
    int BoundWindow() const { return m_nWnd; }
    // Whether the current user may steer that channel.
    static bool HasPtzRight(int devId, int channel);

signals:
    void sig_MoreFunctions();
    void sig_btnMouse();

public slots:
    void slot_btnClicked(int nCommand, int nStop);
    void slot_btnDecInc();
    void slot_SpeedValueChange(int nValue);
    void StepValueChanged(int nValue);
    void btnMoreFunctions_click();
    void comFunlistChanged(int index);
    void btnAutoFous_click();

private:
    void BuildPad(QLayout* layout);
    void BuildLens(QLayout* layout);
    void BuildFunctions(QLayout* layout);
    void EnablePtzControls(bool enable, int factory);
    void UncheckToggles();
    // A start goes to the active window, which is remembered; its stop goes to that window.
    void SendHeld(int nCommand, int nStop);

    int m_nPage = 0;
    int m_nWnd = -1;
    // Command code -> window index that got the start of a held button.
    QMap<int, int> m_heldWindow;

    QPushButton* btnMouse = nullptr;
    CPTZButtons* btnptz = nullptr;
    QLabel* labStep = nullptr;
    QSlider* StepSlider = nullptr;
    QPushButton* btnZoomInc = nullptr;
    QPushButton* btnFocusInc = nullptr;
    QPushButton* btnApertureInc = nullptr;
    QPushButton* btnZoomDec = nullptr;
    QPushButton* btnFocusDec = nullptr;
    QPushButton* btnApertureDec = nullptr;
    QPushButton* btnMoreFunctions = nullptr;
    QPushButton* btnicon = nullptr;
    QComboBox* comFunlist = nullptr;
    QStackedWidget* FunWidget = nullptr;
    QPushButton* btnTourstart = nullptr;
    QPushButton* btnPanstart = nullptr;
    QPushButton* btnScanstart = nullptr;
    QPushButton* btnPattenstart = nullptr;
    QPushButton* btnOpenAux = nullptr;
    QPushButton* btnAutoFous = nullptr;
};
