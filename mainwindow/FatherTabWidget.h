#pragma once

#include "CClient.h"
#include "CMyThread.h"
#include "CPageTabWindow.h"
#include "CPlayWndInfo.h"
#include "IBackupClientHost.h"
#include "IBackupControl.h"
#include "IMainWindowCalls.h"
#include "IMainWindowDevices.h"
#include "InnerMsg.h"
#include "MainWindowParts.h"
#include "MosaiqTypes.h"
#include "SdkRecords.h"

#include <QDateTime>
#include <QString>
#include <QTreeWidgetItem>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class ChildTabWidget;
class CMosaiq;
class CMyLabel;
class CPUandRAM;
class CLogining;
class CTitleFrame;
class ShowAfterModalBoxes;
class QMenu;

// The client's one top-level window and its bridge to the logic: every page, dialog and handler
// posts to the logic through PostLogicMsg; what the logic sends back is queued by the hub's
// callback and dispatched, one message at a time, by the window's pump thread. The window's
// signals are the broadcast point the pages connect to. Built and destroyed on the GUI thread;
// the destructor runs the quit sequence.
class FatherTabWidget : public CPageTabWindow,
                        public IMainWindowCalls,
                        public IMainWindowDevices,
                        public IBackupControl,
                        public IBackupClientHost
{
    Q_OBJECT
public:
    // Built after the login; installs itself in the handlers' interface and as the main window.
    explicit FatherTabWidget(QWidget* parent = nullptr);
    // Stops the local recordings, the pump and the services, in the quit order.
    ~FatherTabWidget() override;

    // Start-up hands in what the program links, before the window is built (GUI thread).
    static void SetParts(const MainWindowParts& parts);
    // Where the backup controller finds the backup program and its control port; an empty
    // program file means Vaultix3 beside the client. Start-up and tests, before the window.
    static void SetBackupSettings(const CClient::Settings& settings);
    // The process's main window: set by the constructor, null once the destructor began.
    static FatherTabWidget* Instance();

    // Limits of the two waits at quit; past them the quit goes on and logs what still runs.
    static constexpr int kRecordStopLimit_ms = 10000;
    static constexpr int kPumpStopLimit_ms = 2000;
    // The pump's idle wait for a message.
    static constexpr int kPumpIdle_ms = 10;
    // Tests shorten the limits (GUI thread, before the window goes).
    void SetQuitLimits(int recordStop_ms, int pumpStop_ms);

    // Any thread. A request (kind 0) is numbered and remembered first; every message then goes to
    // the hub. The caller's record changes only by the number written into it. Always 0; without
    // a context or after the hub was released the message is dropped.
    int PostLogicMsg(Inner_Msg_t& message) override;
    // The hub's callback (a logic thread, under the hub's callback mutex): queues a copy.
    static int OnLogicMsgCallback(const Inner_Msg_t* message, void* user);
    // The pump thread's entry.
    static void LogicMsgThreadProc(void* window);
    void ProcessLogicMsgLoop();
    // Pump thread only: routes one response or notification. Always 0.
    int DispatchLogicMsg(const Inner_Msg_t* message);
    // GUI thread: sets the stop flag and waits for the pump, at most the pump limit.
    void StopLogicPump();
    // GUI thread: asks every recording channel to stop and waits, at most the record limit,
    // until none records.
    void StopLocalRecordsOnExit();
    static void LocalRecordStopThreadProc(void* window);
    void StopLocalRecordsLoop();
    // GUI thread: releases the process-wide services in the quit order.
    void ReleaseAll();

    // The exit code with which the exit ends the event loop when it ends the program.
    static constexpr int kExitCode = 773;
    // The daily time sync checks the settings once a period against this clock; tests hand in
    // their own clock and period (GUI thread).
    using Clock = std::function<QDateTime()>;
    static constexpr int kTimeSyncPeriod_ms = 60000;
    void SetTimeSyncClock(Clock clock, int period_ms);
    // GUI thread: every logged-in device is told to set its clock (278), as the daily sync does.
    void SyncDeviceTimes();

    // GUI thread: the floating alarm counter shows the context's unhandled count; the frame
    // repaints its own count.
    void RefreshAlarmNum();

    // The backup program's control over the window's controller; GUI thread. Each has the
    // record-plan page refresh, whether or not the state allowed the action.
    void StartBackUpProcess(bool timed) override;
    void PauseBackUp() override;
    void ContinueBackUp() override;

    // The painted title strip: its layout, hover and maximised state.
    CTitleFrame* Frame() const override;
    // GUI thread: asks, then quits so that start-up starts the program again once this run
    // has shut down. Config.ini stays as it is.
    void RestartApplication();
    // GUI thread: the floating alarm counter follows the context's setting.
    void SetEventDialogVisible();
    // The user menu as the user icon opens it (lock, switch user, help, about); the caller
    // owns it.
    QMenu* CreateUserMenu();

    // Reopens the pages and live windows of the last run, as the settings allow. GUI thread,
    // once, before the window is first shown.
    void LoadPreview();
    // Whether the user may view the channel "device id:channel".
    static bool HasChannelViewRight(const QString& key);

    // Tear-off window 0-16; null outside.
    ChildTabWidget* TearOffWindow(int position) const;
    enum { TEAR_OFF_WINDOWS = 17 };

    // Emitters: each emits its signal on the calling thread.
    void EmitLoginDevice(long devId) override;
    int EmitLogoutDevice(long devId, long orgId, int flags) override;
    void EmitDropDevice(long devId, long orgId);
    void EmitDropGroup(long childId, long fatherId);
    void EmitStartReconnectTimer() override;
    void EmitSetWndTitle(int wndNo, int wndType, const QString& title) override;
    void EmitSetWndMessage(int wndNo, int wndType, const QString& text) override;
    void EmitOnLogicMsgNotify(Inner_Msg_t& message) override;
    void EmitSetActiceWnd(int wndNo) override;
    void EmitSetFunctionParam(int wndNo, int mode) override;
    void EmitSetDevImage(long devId, int state, bool singleCamera) override;
    void EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm) override;
    // Kind 0 live window, 1 alarm window; other kinds reset nothing.
    void EmitResetWnd(int wndNo, int pageType) override;
    void EmitFreshRtMonitor(int wndNo) override;
    void EmitRefreshWndBtnStatus(CPlayWndInfo* wnd) override;
    void EmitSetWndBtnState(int wndNo, int button, int state) override;
    void EmitCreateDevChannelItem(QTreeWidgetItem* item, long devId, int channels, int extra,
                                  bool singleCamera) override;
    // Page kind 0 live, 2 playback, 4 configuration preview, 5 e-map; other kinds do nothing.
    void SetEnableRefresWnd(int wndNo, bool enable, int pageType) override;
    void EmitChangeShowWnd(int count) override;
    // Emits only when show is set.
    void EmitShowTipMessage(const QString& text, bool show, int type) override;
    void EmitShowAlarmVideoDlg() override;
    void EmitShowEmap() override;
    void EmitSetToolBtnEnable(bool first, bool second) override;
    void EmitUpdateCmbTourPlan();
    void EmitUpdateView();
    void EmitBackStatusChange() override;

    // The log entries of notification 5 (pump thread) and the window's own entries.
    void InsertOperateLog(Inner_Msg_t message) override;
    void InsertAlarmLog(Inner_Msg_t message);

    // The alarm pop-up and the e-map viewer, when the program brings them.
    bool HasAlarmVideoDlg() const override;
    void AlarmVideoOnAlarm(Alarm_Event_t event) override;
    bool HasEmapDlg() const override;
    void EmapAlarm(long devId, int channel, int typeFlag, int status) override;
    void EmapAlarmClear(long devId) override;

    // Device and group operations: each changes the store, keeps the logic's login list in step
    // and tells the pages. GUI thread; the logic's calls are carried there.
    // 0, or -1 when the store refused the device (an equal one, or an unknown group).
    int AddDevice(DEVICEINFO device) override;
    // 0, or the store's failure value; -1 for a device the store lacks. Only changed connection
    // data of a logged-in device, once stored, ask for a new login.
    int UpdateDevice(DEVICEINFO device) override;
    // 0 once logged out (when it was) and deleted; -1, with nothing done, for a device the store lacks.
    int DelDevice(DEVICEINFO device) override;
    // 0, or -1 when a group of that name exists or the store refused it.
    int AddGroupOrg(ORGINFO org) override;
    // Deletes the group with everything below it, then logs its devices out; 0.
    int DelGroupOrg(ORGINFO org);
    // The store's result, 0 on success.
    int EditGroupOrg(ORGINFO org);
    // Puts every stored device on the logic's login list.
    void LoginAllDevices();

signals:
    void sig_AddDevice(long lDevID);
    void sig_DelDevTreeItem(long lDevID, bool bDeletParentNode);
    void sig_DelOrgItem(long OrgID, bool bDeletParentNode);
    void sig_DelDevice(long lDevID, long lorgID);
    void sig_UpdateDevice(long lDevID);
    void sig_DropDevice(long, long);
    void sig_AddGroupOrg(long lOrgID);
    void sig_DelGroupOrg(long lOrgID);
    void sig_EditGroupOrg(long lOrgID);
    void sig_DropGroup(long nchileId, long nfatherId);
    void sig_startReconnectTimer();
    void sig_SetWndTitle(int, int, QString);
    void sig_SetWndMessage(int, int nWndType, QString);
    void sig_OnLogicMsgNotify(Inner_Msg_t&);
    void sig_resetWnd(int);
    void sig_resetAlarmWnd(int);
    void sig_CreateDevChannelItem(QTreeWidgetItem*, long, int, int, bool);
    void sig_SetDevImage(long, int, bool);
    void sig_SetChannelImage(long, int, int, bool bIpc, bool bAlarm);
    void sig_freshRtMonitor(int);
    void sig_RefreshWndBtnStatus(CPlayWndInfo*);
    void sig_SetWndBtnState(int, Btn_type_EX, int);
    void sig_setActiceWnd(int nWnd);
    void sig_SetFunctionParam(int, int);
    void sig_EnableRefresWnd(int, bool);
    void sig_PlaybackEnableRefresWnd(int, bool);
    void sig_CFGEnableRefresWnd(int, bool);
    void sig_EmapEnableRefresWnd(int, bool);
    void sig_ChangeDevInfoResult(int nResult, LOGININFO linfo, VG_NET_CONFIGURE cfg);
    // Carries the record by value: each receiver, queued on its own thread, gets its own copy.
    void sig_ChangeOverNetDevInfoResult(int nResult, LOGININFO linfo, VG_CONFIG_NET_COMMON cfg);
    void sig_LogoutDevice(long ID, long lOrgID);
    void sig_LoginDevice(long ID);
    void sig_InsertAlarmInfo(long);
    void sig_InsertOperateInfo(long, QString);
    void sig_showTipMessage(QString, int);
    void sig_ChangeShowWnd(int);
    void sig_showAlarmVideoDlg(bool);
    void sig_BackStatusChange();
    void sig_ShowEmap();
    void sig_SetToolBtnEnable(bool, bool);
    void sig_setColor(int, int, int, int);
    void sig_ptzOnLogicMsgAck(Inner_Msg_t, Inner_Msg_t&);
    void sig_setVoice(int);
    void sig_changePageNo(int, int);
    void sig_updateCmbTourPlan();
    void sig_DanaResult(int, int);
    void sig_UpgradeResult(int);
    void sig_DevStutasResult(int);
    void sig_ReplayChange(int, bool);
    void sig_ReplayPos(int, int, long);
    void sig_AliLoginResult(int, int);
    void sig_searchResult(int, int, int);
    void sig_updateView();

public slots:
    // GUI thread, at quit: writes the pages and live windows the next start reopens.
    void SavePreview();
    // GUI thread: the corner hint of a tip.
    void slot_showTipMessage(QString text, int type);

    // GUI thread: show the alarm pop-up (the flag is not used) and the e-map viewer, when the
    // program brings them.
    void slot_ShowAlarmmosaiq(bool);
    void slot_ShowEmap();
    // GUI thread: screen updates of the configuration preview window and of e-map window 0-1.
    void slot_CFGEnableRefresWnd(int, bool bEnable);
    void slot_EmapEnableRefresWnd(int index, bool bEnable);
    // GUI thread: opens or selects the device-configuration page with the device current and
    // its configuration screen up; null does nothing.
    void slot_ShowRemoteConfigure(DEVICEINFO* pInfo);
    // GUI thread: asks first when bShowTip is set (Cancel leaves everything running); stops the
    // local recordings, has a running backup program quit, closes every window, and with bExit
    // ends the event loop with kExitCode.
    void on_closeBtn_clicked(bool bExit = false, bool bShowTip = true) override;
    // GUI thread: 0 or 2 start the backup program, 1 pauses it, 3 has it quit, 4 restarts it
    // to read a changed record plan; other values do nothing.
    void slot_SendBackUpProgress(int nType);

    // The user menu's entries (GUI thread): the lock screen; switch user (asks, turns the
    // automatic login off and quits for the next run, which shows the login); the help
    // manual beside the skin; the about box.
    void slo_Lock_click();
    void slo_Switch_click();
    void slo_Help_click();
    void slo_About_click();
    // The gauge's warnings: the CPU icon turns red and back; a full CPU or memory shows the
    // gauge and a hint, until a hint's "No longer remind" turns the hints off for this run.
    void slo_red();
    void slo_normal();
    void slot_full(bool flag);
    void slot_hintbutton_click();
    // GUI thread: the loading splash, run modally at 754 x 478 until loginquit() closes and
    // deletes it; while one shows, another login() does nothing.
    void login();
    void loginquit();

    // Opens or selects the page of a kind in whichever window holds it. Type 0 puts the page in
    // place of the current tab, any other value keeps the current tab to its right.
    void slot_TabOpen(tab_type tabType, int type);
    void slot_TabOpen(tab_type tabType) override;
    // The main bar lost its last tab to a drag: a start tab takes its place.
    void slo_tabcount0();
    // A main-window tab was dragged out to the screen point: a tear-off window takes it.
    void sloself_tabDrag(int index, QPoint globalPos);
    // A tear-off window's tab (the sender's) was dragged out to the screen point.
    void slo_tabDrag(int index, QPoint globalPos);
    // Selects the first tab of that name, in this window or a visible tear-off window.
    void slo_tabown(QString name);
    // Recounts the open live-view pages; with all four open, selects the first.
    void slo_previewown(QString name);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The first showing places the floating alarm counter.
    void showEvent(QShowEvent* event) override;
    // Closes every window of the program, the tear-off windows too.
    void closeEvent(QCloseEvent* event) override;
    int ReservedWidth() const override;
    QString TabSheetFile() const override;
    void LastTabClosed() override;

private slots:
    // The clock, and the floating counter kept off controls, every second. GUI thread.
    void TimerUpdate();

private:
    void PlaceClock();
    // The gauge under its icon, or the nearest place there that covers no control.
    void ShowGauge();
    // After each sample of the gauge: closes the gauge the load brought up once the load is calm.
    void LoadSampled();
    // Puts the floating alarm counter inside the window, over none of its controls.
    void PlaceAlarmCounter();
    // Moves the floating alarm counter to the nearest place inside the window, as it is now, that
    // covers none of its controls; where it stands is kept when that is such a place.
    void KeepAlarmCounterInside();
    // Places the counter the window placed anew once it covers a control: a page changes what it
    // shows without a turn of the tabs (an edit pane, a sub-page). GUI thread.
    void KeepAlarmCounterClear();
    // Global places of the clock and the visible notices, which the floating gauge and counter
    // keep clear of as they keep clear of controls (the painted title buttons among them).
    QVector<QRect> FramePlacesTaken() const;
    // Those places and the gauge when it is up: where the floating counter may not rest.
    QVector<QRect> CounterPlacesTaken() const;
    // The alarm pop-up and the e-map viewer side by side when both are up.
    void ArrangeAlarmWindows();
    void QuitForSuccessor();
    // The first window holding a tab of that name, this one included; -1 index when none.
    CPageTabWindow* FindTabWindow(const QString& name, int& index) const;
    // Moves a tab of `from` into `to` at the front and brings `to` up.
    void MoveTabToFront(CPageTabWindow* from, int index, CPageTabWindow* to, bool activate);
    // Moves a tab of `from` into the first free tear-off window at the screen point; false when
    // none is free.
    bool MoveTabToFreeWindow(CPageTabWindow* from, int index, const QPoint& globalPos, bool activate);

    void SaveLastPages(const QString& path) const;
    void SaveMainWindowGeometry(const QString& path) const;
    // Unreadable, empty or off every screen, the window keeps its start place.
    void RestoreMainWindowGeometry(const QString& path);
    void SaveLiveWindows(const QString& path) const;
    void RestoreLastPages(const QString& path);
    void RestoreLiveWindows(const QString& path);
    // The grid of the first live-view page, made first when missing.
    CMosaiq* LiveGrid() const;
    static void SetInstance(FatherTabWidget* window);
    void CheckTimeSync(const QDateTime& now);
    void ShowDeviceConfigPage(int devId);
    void InitLogic();
    void CreateParts();
    void RelayDeviceSignals();
    void DispatchResponse(const Inner_Msg_t& response);
    void DispatchNotify(const Inner_Msg_t& message);
    void DispatchVolume(const Inner_Msg_t& message);
    void DispatchDecodePassword(const Inner_Msg_t& message);
    void DispatchColor(const Inner_Msg_t& message);
    void DispatchReplay(const Inner_Msg_t& message);
    // A replay asked for did not come: the operator is told why, for which channel.
    void DispatchNoReplay(const Inner_Msg_t& message);
    // The channel keys whose recording flag is still set.
    static QStringList RecordingChannels();

    // What start-up handed in when the window was built.
    const MainWindowParts m_parts;
    // The backup program's controller; goes first at quit, ending a program it started.
    std::unique_ptr<CClient> m_pClient;
    QString m_strTime;
    CMyLabel* m_pTimeLabel = nullptr;
    IAlarmCounter* m_pAlarmCounter = nullptr;
    std::array<ChildTabWidget*, TEAR_OFF_WINDOWS> m_pTearOffWindows{};
    IAlarmVideoDialog* m_pAlarmVideoDlg = nullptr;
    IEMapDialog* m_pEMapDlg = nullptr;
    // The alarm pop-up and the e-map viewer wait for an open modal box to close.
    ShowAfterModalBoxes* m_pAlarmWindowsShow = nullptr;
    CPUandRAM* m_pGauge = nullptr;
    CLogining* m_pLogining = nullptr;
    CTitleFrame* m_pFrame = nullptr;
    bool m_bCpuWarning = false;
    bool m_bHintsEnabled = true;
    // The gauge is up because the load rose, not because the operator opened it.
    bool m_bGaugeForLoad = false;
    // The present overload has shown the gauge once already.
    bool m_bGaugeShownForOverload = false;
    bool m_bCounterPlaced = false;
    // The window was maximised at its last resize: the next resize restores it.
    bool m_bWasMaximised = false;
    Clock m_clock;
    int m_nTimeSyncTimer = 0;
    CMyThread m_pumpThread;
    std::atomic<bool> m_bPumpStop{false};
    CMyThread m_recordStopThread;

    // Held by PostLogicMsg while it reaches the hub and by ReleaseAll while it releases it.
    std::mutex m_hubMutex;
    // Ends the record-stop loop's wait between two scans once the limit has passed.
    std::mutex m_recordStopMutex;
    std::condition_variable m_recordStopWake;
    bool m_bRecordStopAbort = false;
    int m_nRecordStopLimit_ms = kRecordStopLimit_ms;
    int m_nPumpStopLimit_ms = kPumpStopLimit_ms;
};
