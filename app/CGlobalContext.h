#pragma once

#include "AlarmEvent.h"
#include "AlarmLogEntry.h"
#include "CAtomicCounter.h"
#include "CConfigSettings.h"
#include "CLockedMap.h"
#include "CPlayWndInfo.h"
#include "InnerMsg.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <bitset>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CLogicMdl;

// The client's application-wide context: folders, skin, settings and the run state that pages
// and handlers share. Created once at start-up on the GUI thread, lives until the process ends.
class CGlobalContext : public CConfigSettings
{
public:
    static CGlobalContext* GetInstance();
    // Creates the context for a given program folder; start-up and tests call it before anything
    // else asks for the context.
    static CGlobalContext* CreateInstance(const QString& programFolder);
    static void ReleaseInstance();

    // Reads every key of the organisation folder's Config.ini into the settings fields.
    void LoadConfig();
    QString ConfigFilePath() const;

    // The hub's type lives above this floor, so whoever makes it supplies the deletion too.
    using LogicMdlPtr = std::unique_ptr<CLogicMdl, void (*)(CLogicMdl*)>;
    using LogicMdlFactory = std::function<LogicMdlPtr()>;
    // How the hub is made; start-up hands it in on the GUI thread before the first
    // GetLogicMdl. An empty factory makes no hub: the main window's quit clears it so that
    // nothing brings the hub back once it is released.
    void SetLogicMdlFactory(LogicMdlFactory factory);
    // The hub, made with the factory when there is none (the first call, and the first after
    // ReleaseLogicMdl); null without a factory. The context owns it. Made on the GUI thread:
    // the main window's construction calls this before any other thread can.
    CLogicMdl* GetLogicMdl();
    // Deletes the hub (which stops and deletes its modules) and forgets it.
    void ReleaseLogicMdl();

    // The user-interface queue: any thread pushes, the main window's pump pops the oldest.
    int PushGuiMsg(const Inner_Msg_t& message);
    // 0 with the oldest message; -1 (out untouched) when the queue is empty.
    int PopGuiMsg(Inner_Msg_t& message);
    // As PopGuiMsg, but an empty queue is waited on up to timeout_ms for a push: the pump sleeps
    // here with its idle period as the time-out and wakes as soon as a message arrives.
    int WaitGuiMsg(Inner_Msg_t& message, int timeout_ms);
    int TakeGuiMsg(int key, Inner_Msg_t& message);

    // Request numbers and record-query serials come from this one sequence, so they never meet.
    int GetNextSerial();
    // Numbers a request (written into its nSeq) and keeps a copy until its reply is matched.
    void AddPendingRequest(Inner_Msg_t& message);
    // 0 with the request of that number, removed so a second reply finds nothing; else -1.
    int TakePendingRequest(int seq, Inner_Msg_t& request);

    // Derives userDeviceRights from userChannelRights: a device keeps a right bit only when
    // every one of its channel entries holds it. The user "admin" gets "admin" -> "admin".
    void InitUserChannelRights();
    // A page tab: the picture fitted into 100 x 64 with the caption in its bottom band; empty
    // when the picture cannot be read.
    static QPixmap MakeTabPixmap(const QString& file, const QString& text);
    // The user's text for an error code of the cloud-account service.
    static QString GetCloudErrorText(int code);

    // Parks an alarm under a new key (written into the record) and returns the key.
    int AddAlarmEvent(Alarm_Event_t& record);
    int TakeAlarmEvent(int key, Alarm_Event_t& record);
    // Drops every parked alarm, releasing its linkage copy.
    void ClearAlarmEvents();

    // Files an alarm-list row with the given contents and returns its key: a recycled entry
    // keeps its old key, otherwise the key is one more than the last given.
    int NewAlarmLogEntry(const Alarm_Log_Entry_t& contents);
    // Copies out the row filed under the key; false when none is.
    bool FindAlarmLogEntry(int key, Alarm_Log_Entry_t& entry) const;
    // Marks the row handled and moves it to the free list for reuse.
    void RecycleAlarmLogEntry(int key);

    // Creates the device trees' icons from the skin's "TreeIcon" folder and loads the title-bar
    // images. The main window calls it once, on the GUI thread; icons handed out earlier stay valid.
    void LoadImages();
    // The tree icon of an item kind and state, owned by the context; null for a cell that
    // LoadImages did not fill (or before it ran).
    QIcon* GetTreeIcon(int kind, int state) const;
    QString GetTreeIconPath(const QString& name) const;
    // Part `index` of `count` equal slices of a picture, side by side or stacked from the top;
    // an empty pixmap for an empty file name or a count of 0 or less.
    QPixmap GetHSlicePixmap(const QString& file, int count, int index) const;
    QPixmap GetVSlicePixmap(const QString& file, int count, int index) const;

    // The play state of every video window. Window numbers come from messages, so every
    // lookup checks its range and gives null outside it. The Set functions bind a window's
    // widget and run on the GUI thread only.
    enum { LIVE_PAGES = 4, LIVE_WNDS_PER_PAGE = 75, ALARM_WNDS = 75, PLAYBACK_WNDS = 9, EMAP_WNDS = 2 };
    CPlayWndInfo* GetLiveWndInfo(int page, int index);
    void SetLiveWnd(QWidget* widget, WId handle, int index, int page);
    // The live window showing the channel: the first match of the highest page that has one.
    CPlayWndInfo* FindLiveWnd(int devId, int channel);
    CPlayWndInfo* GetPlaybackWndInfo(int index);
    // The first playback window in remote or local playback of the channel.
    CPlayWndInfo* FindPlaybackWnd(int devId, int channel);
    void SetPlaybackWnd(QWidget* widget, WId handle, int index);
    CPlayWndInfo* GetAlarmWndInfo(int index);
    void SetAlarmWnd(QWidget* widget, WId handle, int index);
    CPlayWndInfo* GetConfigWndInfo() { return &m_configWnd; }
    void SetConfigWnd(QWidget* widget, WId handle);
    CPlayWndInfo* GetEmapWndInfo(int index);
    void SetEmapWnd(QWidget* widget, WId handle, int index);
    // The first live-view page whose flag is clear, -1 when all four are open.
    int GetFreeLiveViewSlot() const;
    // Which windows of a live-view page its grid shows, told by the page whenever its layout
    // changes; until then every window counts as shown. GUI thread.
    void SetShownLiveWnds(int page, const std::bitset<LIVE_WNDS_PER_PAGE>& shown);
    bool IsLiveWndShown(int page, int index) const;
    // The page's active window when its grid shows it, else -1. Filling a channel moves the
    // active window on, possibly to a window of a grid page not in view; what the operator
    // commands on "the active window" (PTZ, the window menu, the picture's colours) must only
    // ever reach a camera the operator sees.
    int ShownActiveLiveWnd(int page) const;

    enum { TREE_ICON_KINDS = 7, TREE_ICON_STATES = 4, TITLE_BAR_IMAGE_COUNT = 23 };
    // The main window's title-bar and tab pictures, in the order LoadImages reads them.
    QList<QImage> m_titleBarImages;

    // Live-view show mode of the grid, set by the live-view page.
    int m_nLiveShowMode = 0;
    // Tour run by the monitor-scheme scheduler.
    int m_nTourRunning = 0;
    QByteArray m_strTourPlanName;
    int m_nTourPlanId = -1;
    // Backup program: 0 not running, 2 recording, other values paused. Written by the backup
    // controller's thread, read by the pages.
    std::atomic<int> m_nBackupState{0};
    // The exit waits for the backup program to end, and whether it then ends the program.
    std::atomic<bool> m_bQuitPending{false};
    std::atomic<bool> m_bExitApp{false};
    int m_nTalkingDevice = 0;
    int m_nActiveLiveWnd[4] = {0, 0, 0, 0};
    int m_nLiveSplit = 0;
    int m_nActivePlaybackWnd = 0;
    int m_nCurLivePage = 0;
    int m_nPtzSpeed[4] = {8, 8, 8, 8};
    int m_nPtzPreset = 0;
    int m_nPtzTour = 0;
    int m_nPtzAux = 0;
    bool m_bMainWndMaximised = false;
    int m_nOpenPages = 0;
    char m_bAlarmSound = 1;
    int m_nAlarmTotal = 0;
    int m_nAlarmUnhandled = 0;
    int m_nAlarmHandled = 0;
    char m_bLiveViewPageOpen[4] = {0, 0, 0, 0};
    char m_bPageOpening = 0;
    // Left by the first-run wizard for start-up.
    char m_bLoginRequired = 0;
    char m_bRestartPending = 0;
    // Set by switch user and restart: start-up starts the program again once this run has
    // shut down and released the organisation folder.
    std::atomic<bool> m_bStartSuccessor{false};

    // Absolute paths without a trailing "/"; empty when the folder does not exist.
    QString m_strSkinPath;
    QString m_strQssPath;
    QString m_strOrgPath;
    QString m_strProgramPath;

    int m_nUserRights = 0;
    // The name of the operator logged in. `m_strUserName` is Config.ini [Device] UserName, the
    // user name the device dialogs fill in.
    QString currentUser;
    // Channel key "device id:channel" -> decimal rights mask (1 preview, 2 playback, 4 backup,
    // 8 PTZ, 16 e-focus), filled at login; "admin" -> "admin" for the administrator.
    QMap<QString, QString> userChannelRights;
    // Device id -> decimal rights mask, derived by InitUserChannelRights.
    QMap<QString, QString> userDeviceRights;
    QString m_strUserFilePath;
    QString m_strRoleFilePath;
    QString m_strViewFilePath;
    qint64 m_nRunningPlanId = 0;
    char m_bCloudLogin = 0;

    // 1 "ResourcesBlank", 2 "ResourcesWhite", 0 neither.
    int m_nStyle = 0;

    // QPainterColor.ini of the skin's style-sheet folder.
    int m_nPainterTextRed = 0;
    int m_nPainterTextGreen = 0;
    int m_nPainterTextBlue = 0;
    int m_nPainterBackRed = 0;
    int m_nPainterBackGreen = 0;
    int m_nPainterBackBlue = 0;
    int m_nTabHeight = 0;
    int m_nTopMargin = 0;

private:
    explicit CGlobalContext(const QString& programFolder);
    ~CGlobalContext();
    CGlobalContext(const CGlobalContext&) = delete;
    CGlobalContext& operator=(const CGlobalContext&) = delete;

    void ResolveFolders(const QString& programFolder);
    void CreateWndInfos();
    void LoadPainterColours();

    LogicMdlFactory m_logicMdlFactory;
    LogicMdlPtr m_pLogicMdl{nullptr, nullptr};

    // Created with the context and kept for the whole run; handed out by pointer.
    std::vector<std::unique_ptr<CPlayWndInfo>> m_liveWnds;
    std::vector<std::unique_ptr<CPlayWndInfo>> m_alarmWnds;
    std::vector<std::unique_ptr<CPlayWndInfo>> m_playbackWnds;
    CPlayWndInfo m_configWnd{0};
    std::vector<std::unique_ptr<CPlayWndInfo>> m_emapWnds;
    std::bitset<LIVE_WNDS_PER_PAGE> m_shownLiveWnds[LIVE_PAGES];

    // Every icon ever made stays here until the context goes, so earlier pointers stay valid.
    std::vector<std::unique_ptr<QIcon>> m_iconStore;
    QList<QIcon*> m_treeIcons;
    int m_treeIconIndex[TREE_ICON_KINDS][TREE_ICON_STATES] = {};

    CLockedMap<Inner_Msg_t> m_guiQueue;
    CAtomicCounter m_guiQueueKeys;
    CLockedMap<Inner_Msg_t> m_pendingRequests;
    CAtomicCounter m_serials;
    CLockedMap<Alarm_Event_t> m_alarmEvents;
    CAtomicCounter m_alarmEventKeys;

    // Under m_alarmLogMutex: the place in m_alarmLogEntries of the row filed under the key, or
    // -1 when none is.
    long AlarmLogSlot(int key) const;

    // Filed on the message pump and read on the GUI thread, hence their own lock.
    mutable std::mutex m_alarmLogMutex;
    // Place key - 1 holds the row of that key (keys count up from 1) or, once the row is
    // recycled, key 0. The list keeps a row of every alarm for the whole run: rows side by side
    // cost their own bytes, where a map node apiece cost three times as much and scattered the
    // heap with blocks it could not give back.
    std::deque<Alarm_Log_Entry_t> m_alarmLogEntries;
    std::deque<Alarm_Log_Entry_t> m_freeAlarmLogEntries;
    CAtomicCounter m_alarmLogKeys;
};

// The skin folder's name for a style value, empty for any value but 1 and 2.
QString SkinFolderName(int style);
