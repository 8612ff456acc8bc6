/*
 * Builds the main window and carries messages both ways between the GUI and the logic. Outgoing
 * messages pass through PostLogicMsg to the hub; the hub's callback queues replies in the global
 * context, and the pump thread takes them from there to dispatch. The constructor copies what
 * SetParts and SetBackupSettings stored, so both must run before it. Its own order counts too: the
 * dialogs, the hub's callback and the handlers' interfaces are in place before the pump starts.
 */
#include "FatherTabWidget.h"

#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CMosaiq.h"
#include "CMyLabel.h"
#include "CPUandRAM.h"
#include "CRecordFileStore.h"
#include "CSdkManager.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "FatherTabBar.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "MessageView.h"
#include "NewPlayer.h"
#include "NotifyMessages.h"
#include "OverlapWatch.h"
#include "ShowAfterModalBoxes.h"
#include "UserRights.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTime>
#include <QTimer>

namespace {
// Atomic, so Instance() can be called on other threads while the pointer is set or cleared.
std::atomic<FatherTabWidget*> g_mainWindow{nullptr};
MainWindowParts g_parts;
CClient::Settings g_backupSettings;

constexpr int kDecodeChannels = 90;
constexpr int kClockTick_ms = 1000;
constexpr int kGaugeWidth = 150;
constexpr int kGaugeHeight = 88;

// The registry makes the event page before the window, and again after the window that held it
// was destroyed, so the window connects each one it gets.
void ListAlarmsOnEventPage(FatherTabWidget* window, QWidget* events)
{
    // The page is known here only as a QWidget, so the slot is looked up by its signature and a
    // page without it is skipped. The unique connection keeps a page that arrives twice from
    // getting each alarm twice.
    if (events && events->metaObject()->indexOfSlot("slot_InsertAlarmInfo(long)") >= 0)
        QObject::connect(window, SIGNAL(sig_InsertAlarmInfo(long)), events, SLOT(slot_InsertAlarmInfo(long)),
                         Qt::UniqueConnection);
}
} // namespace

void FatherTabWidget::SetParts(const MainWindowParts& parts)
{
    ASSERT_GUI_THREAD();
    // A window copies these values when it is built; a later call does not reach a window that
    // already exists.
    g_parts = parts;
}

void FatherTabWidget::SetBackupSettings(const CClient::Settings& settings)
{
    ASSERT_GUI_THREAD();
    g_backupSettings = settings;
}

FatherTabWidget* FatherTabWidget::Instance()
{
    return g_mainWindow.load();
}

void FatherTabWidget::SetInstance(FatherTabWidget* window)
{
    g_mainWindow.store(window);
}

FatherTabWidget::FatherTabWidget(QWidget* parent)
    : CPageTabWindow(parent, new FatherTabBar(nullptr))
    , m_parts(g_parts)
{
    ASSERT_GUI_THREAD();
    setObjectName(QStringLiteral("FatherTabWidget"));
    // Published this early, the window can be found through Instance() by whatever the next steps
    // build, but members assigned further down are still null then.
    SetInstance(this);

    CMosaiq::SetLanguageFile(CInitLanguage::GetInstance()->GetLanguageFile());
    // Both dialogs exist before the pump starts: the handlers ask for them from its thread.
    if (m_parts.emapDialog)
        m_pEMapDlg = m_parts.emapDialog(this);
    if (m_parts.alarmVideoDialog)
        m_pAlarmVideoDlg = m_parts.alarmVideoDialog(this);
    m_pAlarmWindowsShow = new ShowAfterModalBoxes(this, [this] { ArrangeAlarmWindows(); });
    if (m_pEMapDlg && m_pAlarmVideoDlg) {
        // The pop-up widens with its alarm's texts after it was placed: placed again, it does
        // not grow over the map.
        new OverlapWatch(m_pAlarmVideoDlg->Widget(), m_pEMapDlg->Widget(), [this] { ArrangeAlarmWindows(); });
    }
    CGlobalContext::GetInstance()->LoadImages();
    CGuiCenter* const pages = CGuiCenter::GetInstance();
    // Connected before the page is asked for, so a page made from here on is caught; one that
    // already exists is handled by the direct call below.
    connect(pages, &CGuiCenter::sig_PageMade, this, [this](int kind, QWidget* page) {
        if (kind == TAB_EVENT)
            ListAlarmsOnEventPage(this, page);
    });
    ListAlarmsOnEventPage(this, pages->GetEventWidget());
    NewPlayer::GetInstance();
    // Registers the hub's callback well before the pump runs; messages arriving in between wait in
    // the context's queue.
    InitLogic();
    m_strTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    // The frame gets the address of the context's maximised flag, not a copy, so both work on the
    // same state.
    m_pFrame = new CTitleFrame(this, true, &CGlobalContext::GetInstance()->m_bMainWndMaximised);
    // The right is read each time the frame calls this, so a change of user rights needs no new
    // call here.
    m_pFrame->SetSettingsOffered(
        [] { return HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_SYSTEMCONFIG); });
    auto* bar = static_cast<FatherTabBar*>(Bar());
    connect(bar, &FatherTabBar::sig_tabDrag, this, &FatherTabWidget::sloself_tabDrag);
    connect(bar, &FatherTabBar::sig_tabcount0, this, &FatherTabWidget::slo_tabcount0);

    m_pTimeLabel = new CMyLabel(this);
    m_pTimeLabel->setObjectName(QStringLiteral("labTime"));
    // Shows the time at once; the first timer tick comes a second later.
    m_pTimeLabel->SetText(m_strTime);
    // The clock sits on the title strip under the window buttons; a press there belongs to the
    // strip, which drags the window.
    m_pTimeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &FatherTabWidget::TimerUpdate);
    clock->start(kClockTick_ms);

    IMainWindowCalls::Install(this);
    IMainWindowDevices::Install(this);
    // Cleared before the thread starts, because the loop tests it first and would end at once on a
    // set flag.
    m_bPumpStop.store(false);
    m_pumpThread.SetThreadFunc(&FatherTabWidget::LogicMsgThreadProc, this);
    m_pumpThread.start(QThread::InheritPriority);

    CreateParts();

    // Without a sampler factory the gauge is built with a null sampler.
    m_pGauge =
        new CPUandRAM(this, Qt::Tool | Qt::FramelessWindowHint, m_parts.loadSampler ? m_parts.loadSampler() : nullptr);
    m_pGauge->resize(kGaugeWidth, kGaugeHeight);
    m_pGauge->hide();
    connect(m_pGauge, &CPUandRAM::sig_red, this, &FatherTabWidget::slo_red);
    connect(m_pGauge, &CPUandRAM::sig_normal, this, &FatherTabWidget::slo_normal);
    connect(m_pGauge, &CPUandRAM::sig_full, this, &FatherTabWidget::slot_full);

    // The Emit functions emit on the calling thread. Connecting the window to itself makes Qt
    // queue a signal emitted on the pump thread to the GUI thread, where widgets may be touched.
    connect(this, &FatherTabWidget::sig_showTipMessage, this, &FatherTabWidget::slot_showTipMessage);
    connect(this, &FatherTabWidget::sig_showAlarmVideoDlg, this, &FatherTabWidget::slot_ShowAlarmmosaiq);
    connect(this, &FatherTabWidget::sig_ShowEmap, this, &FatherTabWidget::slot_ShowEmap);
    connect(this, &FatherTabWidget::sig_CFGEnableRefresWnd, this, &FatherTabWidget::slot_CFGEnableRefresWnd);
    connect(this, &FatherTabWidget::sig_EmapEnableRefresWnd, this, &FatherTabWidget::slot_EmapEnableRefresWnd);
    m_nTimeSyncTimer = startTimer(kTimeSyncPeriod_ms);
    RelayDeviceSignals();
    CRecordFileStore::GetInstance();
    // The default path goes into a local copy, so the stored settings keep their empty program
    // file.
    CClient::Settings backup = g_backupSettings;
    if (backup.programFile.isEmpty())
        backup.programFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Vaultix3");
    m_pClient = std::make_unique<CClient>(*CGlobalContext::GetInstance(), *CDataCenter::GetInstance(), *this, backup);
    if (CGlobalContext::GetInstance()->m_bStartRecordPlan)
        StartBackUpProcess(true);

    Inner_Msg_t login{};
    login.nMsgId = MSG_NOTIFY_LOG;
    login.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(OperationLogMsg{kOperationLogKind, static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())}, login);
    // The entry is filed under the user's name: "[name]Login System".
    CopyFixedText(login.szText1, TranslateKey(QStringLiteral("Main.Login System")).toUtf8());
    // The window files this entry itself, without a trip through the hub and the pump.
    InsertOperateLog(login);

    if (m_pEMapDlg) {
        // Each slot is checked by signature first, so a viewer that lacks one is simply left
        // unconnected.
        QObject* viewer = m_pEMapDlg->Widget();
        if (viewer->metaObject()->indexOfSlot("slot_DelDevice(long,long)") >= 0)
            connect(this, SIGNAL(sig_DelDevice(long, long)), viewer, SLOT(slot_DelDevice(long, long)));
        if (viewer->metaObject()->indexOfSlot("slot_DelGroupOrg(long)") >= 0)
            connect(this, SIGNAL(sig_DelGroupOrg(long)), viewer, SLOT(slot_DelGroupOrg(long)));
    }
}

void FatherTabWidget::InitLogic()
{
    // The SDK and the decode channels are set up before the hub can deliver anything through the
    // callback.
    CSdkManager::GetInstance()->Init();
    CDecodeManager::GetInstance()->CreateChannels(kDecodeChannels);
    if (CLogicMdl* hub = CGlobalContext::GetInstance()->GetLogicMdl())
        hub->SetGuiCallback(&FatherTabWidget::OnLogicMsgCallback, this);
}

void FatherTabWidget::CreateParts()
{
    if (m_parts.alarmCounter) {
        m_pAlarmCounter = m_parts.alarmCounter();
        SetEventDialogVisible();
    }
    // The loop variable is a reference, so each new window lands in the array. All of them share
    // the same slots.
    for (ChildTabWidget*& window : m_pTearOffWindows) {
        window = new ChildTabWidget();
        connect(window, &ChildTabWidget::sig_tabDrag, this, &FatherTabWidget::slo_tabDrag);
        connect(window, &CPageTabWindow::sig_tabown, this, &FatherTabWidget::slo_tabown);
        connect(window, &CPageTabWindow::sig_previewown, this, &FatherTabWidget::slo_previewown);
    }
    connect(this, &CPageTabWindow::sig_tabown, this, &FatherTabWidget::slo_tabown);
    connect(this, &CPageTabWindow::sig_previewown, this, &FatherTabWidget::slo_previewown);
}

void FatherTabWidget::RelayDeviceSignals()
{
    // The trees follow the broadcasts on the thread the change was made on, as if connected here.
    CDeviceBroadcasts* broadcasts = CDeviceBroadcasts::GetInstance();
    const auto relay = [&](auto signal, auto broadcast) {
        // Signal to signal: the broadcast goes out before the emitter returns. An automatic
        // connection would instead leave a change made on another thread waiting for the GUI event
        // loop.
        connect(this, signal, broadcasts, broadcast, Qt::DirectConnection);
    };
    relay(&FatherTabWidget::sig_AddDevice, &CDeviceBroadcasts::sig_AddDevice);
    relay(&FatherTabWidget::sig_LoginDevice, &CDeviceBroadcasts::sig_LoginDevice);
    relay(&FatherTabWidget::sig_LogoutDevice, &CDeviceBroadcasts::sig_LogoutDevice);
    relay(&FatherTabWidget::sig_DelDevice, &CDeviceBroadcasts::sig_DelDevice);
    relay(&FatherTabWidget::sig_UpdateDevice, &CDeviceBroadcasts::sig_UpdateDevice);
    relay(&FatherTabWidget::sig_DropDevice, &CDeviceBroadcasts::sig_DropDevice);
    relay(&FatherTabWidget::sig_AddGroupOrg, &CDeviceBroadcasts::sig_AddGroupOrg);
    relay(&FatherTabWidget::sig_DelGroupOrg, &CDeviceBroadcasts::sig_DelGroupOrg);
    relay(&FatherTabWidget::sig_EditGroupOrg, &CDeviceBroadcasts::sig_EditGroupOrg);
    relay(&FatherTabWidget::sig_DropGroup, &CDeviceBroadcasts::sig_DropGroup);
}

void FatherTabWidget::SetQuitLimits(int recordStop_ms, int pumpStop_ms)
{
    ASSERT_GUI_THREAD();
    m_nRecordStopLimit_ms = recordStop_ms;
    m_nPumpStopLimit_ms = pumpStop_ms;
}

int FatherTabWidget::PostLogicMsg(Inner_Msg_t& message)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (!context)
        return 0;
    // Recorded before it is posted, so an answer coming back quickly on another thread already
    // finds its request.
    if (message.nMsgType == INNER_MSG_REQUEST)
        context->AddPendingRequest(message);
    // The hub cannot go while a message is on its way in.
    std::lock_guard<std::mutex> lock(m_hubMutex);
    // The hub is fetched under the lock; a pointer taken earlier could belong to a hub released in
    // the meantime.
    if (CLogicMdl* hub = context->GetLogicMdl())
        hub->PostFromGui(message);
    return 0;
}

int FatherTabWidget::OnLogicMsgCallback(const Inner_Msg_t* message, void* user)
{
    // The window pointer is only tested for null; the copy goes to the context's queue, so the
    // logic thread does not wait for the message to be handled.
    if (user && message) {
        if (CGlobalContext* context = CGlobalContext::GetInstance())
            context->PushGuiMsg(*message);
    }
    return 0;
}

void FatherTabWidget::LogicMsgThreadProc(void* window)
{
    if (window)
        static_cast<FatherTabWidget*>(window)->ProcessLogicMsgLoop();
}

void FatherTabWidget::ProcessLogicMsgLoop()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    // Setting the flag does not interrupt a dispatch. If it is set just as an idle wait begins,
    // the wait lasts up to 10 ms and the loop then ends; a message received in that wait is still
    // dispatched, while later ones stay queued.
    while (!m_bPumpStop.load()) {
        Inner_Msg_t message{};
        // Waits for a push, the idle period at most, so the stop flag is read again soon.
        if (context->WaitGuiMsg(message, kPumpIdle_ms) == 0)
            DispatchLogicMsg(&message);
    }
}
