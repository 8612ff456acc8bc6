#pragma once

#include "MosaiqTypes.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CImageAdjustDialog;
class CMosaiq;
class COrganizationswnd;
class CPTZwnd;
class CPlayWndInfo;
class CViewTreeWidget;
class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QMenu;
class QPushButton;
class QTimer;

// A live-view page (0-3): the organisation tree, the saved views and the PTZ panel stacked in
// a left panel, and a grid of 75 video windows with its split, picture scale and, on page 0,
// the tour controls. Windows are numbered page x 1000 + index towards the device handler and
// the main window; signals for other pages' windows are ignored. GUI thread only.
class CLiveViewWidget : public QWidget
{
    Q_OBJECT
public:
    enum { WINDOWS = 75 };

    explicit CLiveViewWidget(int nPage, QWidget* parent = nullptr);
    ~CLiveViewWidget() override;

    // Page 0 only: selects the plan of that id in the tour combo and starts it.
    void SetCurrentTourPlan(int nPlanId);

    int Page() const { return m_nPage; }
    CMosaiq* Grid() const { return m_pMosaiq; }
    COrganizationswnd* OrganisationTree() const;
    CViewTreeWidget* ViewTree() const { return m_pViewTree; }
    QComboBox* TourCombo() const { return m_pCmbTourPlan; }
    QPushButton* TourButton() const { return btnTourPlan; }
    QComboBox* ScaleCombo() const { return m_pCmbScale; }
    // The window menu of a window, built without showing it; the caller owns it. Null in
    // remote-control mode or for a live window whose device is gone.
    QMenu* BuildWindowMenu(int nWndNo);
    // Runs a window-menu entry of that data value.
    void RunWindowMenu(int value);

signals:
    void sig_RefreshInterface(int nWnd);

public slots:
    void setPageNum(int num);
    void slot_setPageNum(int num);
    void onWndNumberChanged(int num);
    void slot_ChangeShowWnd(int count);
    void slot_cmbScaleChanged(int index);
    void slot_updateCmbTourPlan();
    void slot_btnTourPlanClick();
    void btnView_click();
    void btnPTZ_click();
    void btnMoreFunctions_click();
    void slot_onActiveWnd(int nNum);
    // The grid laid its windows out anew: the context learns which are in view.
    void slot_ShownWndsChanged();
    void slo_RefreshInterface(int w);
    void slo_setActiceWnd(int number);
    void slo_SetFunctionParam(int number, int mode);
    void slot_resetWnd(int nWndNo);
    void slot_OnRefreshWnd(int nWnd, bool bEnable);
    void slot_SetWindTitle(int nWndNo, int nWndType, QString strMessage);
    void slot_SetMessage(int nWndNo, int nWndType, QString strMessage);
    // The window menu and buttons.
    void slot_OnRBtnWnd(int nWndNo);
    void slot_OnMenuTriggered(QAction* action);
    void slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype);
    void slot_closeAllWnd();
    void slot_DbClickWnd(int nWndIndex);
    void slot_MouseMsg(int nMousType, int nDownUp, QPoint pt);
    // Reconnection, window swap, region zoom and PTZ by mouse.
    void slot_startReconnectTimer();
    void slot_TimerOut();
    void slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex);
    void slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end);
    void slot_RealRange(int nWndIndex, QPoint start, QPoint end);
    void slot_MousePtz();
    void slot_OnPTZSend(int nWndIndex, int nCommand, int nType);

public:
    // The reconnect timer's period; tests shorten it.
    void SetReconnectInterval(int interval_ms);
    bool IsReconnectTimerActive() const;

private:
    void BuildForm();
    void BuildToolBar();
    void MakeConnections();
    QString CheckedStyle() const;
    QString UncheckedStyle() const;
    // The index of a window number of this page; -1 for another page's.
    int IndexOf(int nWndNo) const;
    CPlayWndInfo* WndInfo(int index) const;
    void CloseWindowAsk(CPlayWndInfo* wnd);
    void ToggleZoom(int index, CPlayWndInfo* wnd);
    // The reconnect timer and the grid's swap, zoom and mouse-PTZ signals.
    void MakeWindowActionConnections();
    // Whether a window's device or channel state forbids swapping it.
    bool BlocksExchange(const CPlayWndInfo& wnd) const;
    // Stores the page's windows opened by the operator as a view the operator names.
    void SaveView();

    QTimer* m_pReconnectTimer = nullptr;

    CMosaiq* m_pMosaiq = nullptr;
    CPTZwnd* m_pPtzWnd = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    QGridLayout* m_pViewLayout = nullptr;
    QGridLayout* m_pPtzLayout = nullptr;
    QGridLayout* m_pOrgLayout = nullptr;
    CViewTreeWidget* m_pViewTree = nullptr;
    bool m_bPtzShown = false;
    bool m_bViewsShown = false;
    bool m_bMoreFunctions = false;
    QPushButton* btnEmap = nullptr;
    QComboBox* m_pCmbTourPlan = nullptr;
    QPushButton* btnTourPlan = nullptr;
    QComboBox* m_pCmbScale = nullptr;
    QString m_strCheckedColor;
    QString m_strUncheckedColor;
    int m_nPage = 0;

    QWidget* widget = nullptr;
    QWidget* widget_2 = nullptr;
    QPushButton* btnOrganizations = nullptr;
    QFrame* frameOrganizations = nullptr;
    QPushButton* btnView = nullptr;
    QFrame* frameView = nullptr;
    QPushButton* btnPTZ = nullptr;
    QFrame* framePTZ = nullptr;

    // Snapshots, local recording, sound, instant replay and image adjust of a window.
public:
    struct SnapshotTarget
    {
        QString path; // empty when the window cannot be captured
        int pictureFormat = 0; // 0 JPEG, else BMP
    };
    // The file a snapshot of the page's window would go to; creates the picture folder.
    SnapshotTarget MakeSnapshotPath(int index) const;
    void TakeSnapshot(CPlayWndInfo* R);
    // Shows why a recording was refused and sets the window's record button back off.
    void ToggleRecord(CPlayWndInfo* R);
    // Sound on or off for the window; the page's other live windows lose theirs.
    void ToggleSound(CPlayWndInfo* R);
    // What silences every play SDK's sound; tests hand in their own SDK manager's.
    void SetSoundStopper(std::function<void()> stopAllSound);
    CImageAdjustDialog* ImageAdjustDialog() const { return m_pImageAdjust.get(); }

public slots:
    void slot_setDecVoice(int nWndIndex, int nVoice);
    void slot_setVoice(int volume);
    void slot_ReplayChange(int number, bool open);
    void slot_ReplayPos(int number, int position, long time);
    void slot_btnStopClick(int index, bool pause);
    void slot_btnCloseClick(int index);
    void slot_ReplaySeek(int index, int position);

private:
    void MakeWindowFeatureConnections();
    void StopAllSound();
    // The sound of a newly active window: its own when it wants it, else none.
    void FollowSound(int previous, int nNum);
    void ToggleInstantPlayback(const CPlayWndInfo& R);
    void RunImageAdjust(int index);

    std::function<void()> m_stopAllSound;
    std::unique_ptr<CImageAdjustDialog> m_pImageAdjust;
};
