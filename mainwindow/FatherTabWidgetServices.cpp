// The window's services that no page owns: the daily time sync, the alarm counter, the show
// slots, the backup control and the exit.

#include "FatherTabWidget.h"

#include "AlarmWindowPlacement.h"
#include "BackupCommands.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "ConfigureMessages.h"
#include "GuiThread.h"
#include "MessageView.h"
#include "ShowAfterModalBoxes.h"
#include "UserRights.h"

#include <QApplication>
#include <QScreen>
#include <QTimerEvent>

namespace {
// Every day, or a day of the week 1 (Monday) to 7 (Sunday).
constexpr int kEveryDay = 0;
} // namespace

void FatherTabWidget::SetTimeSyncClock(Clock clock, int period_ms)
{
    ASSERT_GUI_THREAD();
    m_clock = std::move(clock);
    if (m_nTimeSyncTimer != 0)
        killTimer(m_nTimeSyncTimer);
    m_nTimeSyncTimer = startTimer(period_ms);
}

void FatherTabWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimeSyncTimer) {
        CheckTimeSync(m_clock ? m_clock() : QDateTime::currentDateTime());
        return;
    }
    CPageTabWindow::timerEvent(event);
}

void FatherTabWidget::CheckTimeSync(const QDateTime& now)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    if (!context->m_bIsCheck)
        return;
    if (context->m_nCheckDate != kEveryDay && context->m_nCheckDate != now.date().dayOfWeek())
        return;
    // Compared to the minute: only the first tick within the chosen minute matches.
    if (now.time().toString(QStringLiteral("hh:mm")) != context->m_strCheckTime)
        return;
    SyncDeviceTimes();
}

void FatherTabWidget::SyncDeviceTimes()
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    QList<int> loggedIn;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        if (device->LoginHandle != 0)
            loggedIn.append(device->ID);
        device->Release();
    }
    for (int devId : std::as_const(loggedIn)) {
        Inner_Msg_t sync{};
        sync.nMsgId = MSG_CFG_SYNC_TIME;
        sync.nMsgType = INNER_MSG_NOTIFY;
        WriteMsg(DeviceMsg{devId}, sync);
        PostLogicMsg(sync);
    }
}

void FatherTabWidget::RefreshAlarmNum()
{
    ASSERT_GUI_THREAD();
    if (m_pAlarmCounter)
        m_pAlarmCounter->UpdateCount(CGlobalContext::GetInstance()->m_nAlarmUnhandled);
    update();
}

void FatherTabWidget::slot_ShowAlarmmosaiq(bool)
{
    if (m_pAlarmVideoDlg)
        m_pAlarmWindowsShow->Show(m_pAlarmVideoDlg->Widget());
    ArrangeAlarmWindows();
}

void FatherTabWidget::slot_ShowEmap()
{
    // Every road to the e-map viewer ends here (the live view's map button, an alarm's linkage),
    // so the e-map right is checked here.
    if (!HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_EMAP))
        return;
    if (m_pEMapDlg)
        m_pAlarmWindowsShow->Show(m_pEMapDlg->Widget());
    ArrangeAlarmWindows();
}

void FatherTabWidget::ArrangeAlarmWindows()
{
    QWidget* video = m_pAlarmVideoDlg ? m_pAlarmVideoDlg->Widget() : nullptr;
    QWidget* map = m_pEMapDlg ? m_pEMapDlg->Widget() : nullptr;
    if (!video || !map || !video->isVisible() || !map->isVisible())
        return;
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    // A window cannot be made narrower than its layout allows: a share below that would leave it
    // wider than placed, under the other.
    const auto minWidth = [](const QWidget* window) {
        return qMax(window->minimumWidth(), window->minimumSizeHint().width());
    };
    const AlarmWindowPlacement placement = AlarmWindowPlacement::SideBySide(
        screen->availableGeometry(), video->size(), map->size(), minWidth(video), minWidth(map));
    video->setGeometry(placement.video);
    map->setGeometry(placement.map);
}

void FatherTabWidget::slot_CFGEnableRefresWnd(int, bool bEnable)
{
    // The configuration screen's preview shows each picture as it paints, as the e-map pop-up
    // does: with its screen updates switched off while the video plays, it stayed black.
    if (!bEnable)
        return;
    if (QWidget* widget = CGlobalContext::GetInstance()->GetConfigWndInfo()->m_pWnd)
        widget->setUpdatesEnabled(true);
}

void FatherTabWidget::slot_EmapEnableRefresWnd(int index, bool bEnable)
{
    // The e-map pop-up paints each picture the image renderer hands it, so its screen updates
    // stay on while its video plays: switched off, it would stay black.
    if (!bEnable)
        return;
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetEmapWndInfo(index);
    if (wnd && wnd->m_pWnd)
        wnd->m_pWnd->setUpdatesEnabled(true);
}

void FatherTabWidget::slot_ShowRemoteConfigure(DEVICEINFO* pInfo)
{
    if (!pInfo || !HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_DEVICECFG))
        return;
    ShowDeviceConfigPage(pInfo->ID);
    if (auto* page = dynamic_cast<IDeviceConfigPage*>(CGuiCenter::GetInstance()->GetDeviceConfig()))
        page->ShowConfigScreen();
}

void FatherTabWidget::ShowDeviceConfigPage(int devId)
{
    // Every road to a device's configuration ends here, so the right is checked here too.
    if (!HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_DEVICECFG))
        return;
    slot_TabOpen(TAB_DEVICECFG, 1);
    if (auto* page = dynamic_cast<IDeviceConfigPage*>(CGuiCenter::GetInstance()->GetDeviceConfig()))
        page->SelectDevice(devId);
}

void FatherTabWidget::StartBackUpProcess(bool timed)
{
    ASSERT_GUI_THREAD();
    if (CGlobalContext::GetInstance()->m_nBackupState.load() == kBackupNotRunning)
        m_pClient->StartBackup(timed);
    EmitBackStatusChange();
}

void FatherTabWidget::PauseBackUp()
{
    ASSERT_GUI_THREAD();
    if (CGlobalContext::GetInstance()->m_nBackupState.load() == kBackupRecording)
        m_pClient->SendPause();
    EmitBackStatusChange();
}

void FatherTabWidget::ContinueBackUp()
{
    ASSERT_GUI_THREAD();
    const int state = CGlobalContext::GetInstance()->m_nBackupState.load();
    if (state != kBackupNotRunning && state != kBackupRecording)
        m_pClient->SendStart();
    EmitBackStatusChange();
}

void FatherTabWidget::slot_SendBackUpProgress(int nType)
{
    ASSERT_GUI_THREAD();
    switch (nType) {
    case 0:
    case 2:
        m_pClient->StartBackup(true);
        break;
    case 1:
        m_pClient->SendPause();
        break;
    case 3:
        m_pClient->QuitBackup();
        break;
    case 4:
        m_pClient->SendRestart();
        break;
    default:
        break;
    }
}

void FatherTabWidget::on_closeBtn_clicked(bool bExit, bool bShowTip)
{
    ASSERT_GUI_THREAD();
    if (bShowTip) {
        // What the save thread could not write yet is lost with the client: the operator decides.
        const bool unsaved = CDataCenter::GetInstance()->SaveDeviceFile() == XMLDeviceInfo::kFileError;
        CInformation question(this);
        question.SetText(TranslateKey(unsaved ? QStringLiteral("Main.The device file cannot be written. Exit anyway?")
                                              : QStringLiteral("Main.Are you sure to exit application?")));
        question.ShowCancel();
        if (question.exec() != 1)
            return;
    }
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->m_bExitApp.store(bExit);
    StopLocalRecordsOnExit();
    // The backup controller continues the exit once the backup program has quit; a program
    // still running when the window goes is ended with it.
    if (context->m_nBackupState.load() != kBackupNotRunning) {
        context->m_bQuitPending.store(true);
        m_pClient->QuitBackup();
    }
    if (bExit) {
        // The last window's close would otherwise post a quit with code 0 behind this exit code.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QApplication::closeAllWindows();
        QCoreApplication::exit(kExitCode);
        return;
    }
    QApplication::closeAllWindows();
}
