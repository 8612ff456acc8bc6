#pragma once

#include "InnerMsg.h"

#include <QMap>
#include <QWidget>

class CPTZButtons;
class CPlayWndInfo;
class CPushButton;
class CToollistdialog;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
struct PRESETINFO;

// The PTZ panel of a live-view page, bound to the page's active window: the direction pad, the
// lens buttons, the speed slider, the mouse-simulator button and the function area (presets,
// tours with their editor, pan, scan, pattern, auxiliary output, auto focus). Commands go
// through the device handler, preset requests straight to the logic; replies come back through
// the main window's PTZ reply signal. The panel keeps which window got each held button's start
// and its own preset, tour and auxiliary numbers. GUI thread only.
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
    // The name part of a list item's text: what follows the first blank, or nothing.
    static QString NameFromItemText(const QString& text);
    // A preset name as a device record holds it: at most 31 bytes of UTF-8, cut between
    // characters.
    static QByteArray PresetNameBytes(const QString& name);
    CToollistdialog* TourEditor() const { return m_pToolList; }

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

    void btnPrewsetLocate_click();
    void btnPrewsetSet_click();
    void btnPrewsetBack_click();
    void btnPrewsetSave_click();
    void btnPrewsetDelete_click();
    void comPrewsetChanged(int index);
    void comPrewset2Changed(int index);
    void comTourChanged(int index);
    void btnTourstart_click();
    void btnTourCruise_click();
    void slot_comTourIDChanged(int index);
    void slot_upTourname(int index, QString name);
    void btnPanstart_click();
    void btnScanleft_click();
    void btnScanright_click();
    void btnScanstart_click();
    void btnPattenset_click();
    void btnPattenstart_click();
    void lineAuxChange(const QString& text);
    void btnOpenAux_click();
    // A reply to a PTZ request: the request answered, then the response.
    void slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t& response);

private:
    void BuildPad(QLayout* layout);
    void BuildLens(QLayout* layout);
    void BuildFunctions(QLayout* layout);
    void BuildPresetPage(QWidget* page);
    void BuildTourPage(QHBoxLayout* row);
    void BuildPanScanPages(QHBoxLayout* panRow, QHBoxLayout* scanRow);
    void BuildPatternAuxPages(QHBoxLayout* patternRow, QWidget* auxPage);
    void EnablePtzControls(bool enable, int factory);
    void UncheckToggles();
    // Checks the toggle of the running function (0 none, 1 scan, 2 pattern, 3 tour, 4 pan) and
    // sets the auxiliary button.
    void ShowRunning(int mode, bool aux);
    // Tool tips and the controls a running function locks follow the toggles; with `selector`
    // the function selector opens again when nothing runs.
    void SyncFunctionLocks(bool selector);
    // A start goes to the active window, which is remembered; its stop goes to that window.
    void SendHeld(int nCommand, int nStop);
    // A function command for the active window, carrying this panel's preset, tour or
    // auxiliary number.
    void SendFunction(int nCommand, int nStop);
    // The page's active window when it shows a live channel, else null.
    const CPlayWndInfo* ActiveLiveWnd() const;
    // The bound window when it shows a live channel, else null.
    const CPlayWndInfo* BoundLiveWnd() const;
    void ShowPresetEditRow(bool edit);
    // Saves (253) or deletes (254) the preset of the edit row.
    void StorePreset(int msgId);
    void ProcessPtzAck(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void ProcessFunctionAck(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void UpdatePresetList(int nWnd);
    void SetPresetItem(const PRESETINFO& preset);
    void ResetPresetItems();

    int m_nPage = 0;
    int m_nWnd = -1;
    // This panel's own choices, written into the shared values right before their commands.
    int m_nPresetNo = 1;
    int m_nTourNo = 1;
    int m_nAuxNo = 0;
    // Command code -> window index that got the start of a held button.
    QMap<int, int> m_heldWindow;
    CToollistdialog* m_pToolList = nullptr;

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
    QComboBox* comPrewset = nullptr;
    QComboBox* comPrewset2 = nullptr;
    QLineEdit* linePrewset = nullptr;
    QPushButton* btnPrewsetLocate = nullptr;
    QPushButton* btnPrewsetSet = nullptr;
    QPushButton* btnPrewsetBack = nullptr;
    QPushButton* btnPrewsetSave = nullptr;
    QPushButton* btnPrewsetDelete = nullptr;
    QComboBox* comTour = nullptr;
    QPushButton* btnTourstart = nullptr;
    QPushButton* btnTourCruise = nullptr;
    QPushButton* btnPanstart = nullptr;
    QPushButton* btnScanleft = nullptr;
    QPushButton* btnScanright = nullptr;
    QPushButton* btnScanstart = nullptr;
    QComboBox* comPatten = nullptr;
    QPushButton* btnPattenset = nullptr;
    QPushButton* btnPattenstart = nullptr;
    QLabel* labAuxOrder = nullptr;
    QLineEdit* lineAuxOrder = nullptr;
    QPushButton* btnOpenAux = nullptr;
    QPushButton* btnAutoFous = nullptr;
};
