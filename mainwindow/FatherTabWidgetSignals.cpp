// The emitters through which handlers and pages broadcast, and the calls the handlers make on the
// window's alarm pop-up and e-map viewer. Each runs on the caller's thread.

#include "FatherTabWidget.h"

#include "CAlarmLinkChannel.h"
#include "CHandleRegistry.h"

#include <QDebug>

namespace {
// Window kinds of EmitResetWnd and page kinds of SetEnableRefresWnd.
constexpr int kLiveWindow = 0;
constexpr int kAlarmWindow = 1;
// Page kinds are numbered apart from window kinds: 1 is the alarm window for EmitResetWnd but
// matches no case in SetEnableRefresWnd.
constexpr int kLivePage = 0;
constexpr int kPlaybackPage = 2;
constexpr int kConfigPage = 4;
constexpr int kEmapPage = 5;
// Bit 0 of EmitLogoutDevice's flags announces the logout.
constexpr int kAnnounceLogout = 1;
} // namespace

void FatherTabWidget::EmitLoginDevice(long devId)
{
    // Qt's automatic connections run a slot inside this emit when its receiver lives on the
    // calling thread and queue it otherwise, so a caller on another thread cannot count on the
    // slots having run when this returns.
    emit sig_LoginDevice(devId);
}

int FatherTabWidget::EmitLogoutDevice(long devId, long orgId, int flags)
{
    // Only bit 0 is tested: flags 3 announces the logout, flags 2 stays silent, and the result is
    // 0 either way.
    if (flags & kAnnounceLogout)
        emit sig_LogoutDevice(devId, orgId);
    return 0;
}

void FatherTabWidget::EmitDropDevice(long devId, long orgId)
{
    emit sig_DropDevice(devId, orgId);
}

void FatherTabWidget::EmitDropGroup(long childId, long fatherId)
{
    emit sig_DropGroup(childId, fatherId);
}

void FatherTabWidget::EmitStartReconnectTimer()
{
    emit sig_startReconnectTimer();
}

void FatherTabWidget::EmitSetWndTitle(int wndNo, int wndType, const QString& title)
{
    // RestoreLiveWindows passes type 0 with the saved window number, after it has set the
    // connecting text through EmitSetWndMessage.
    emit sig_SetWndTitle(wndNo, wndType, title);
}

void FatherTabWidget::EmitSetWndMessage(int wndNo, int wndType, const QString& text)
{
    emit sig_SetWndMessage(wndNo, wndType, text);
}

void FatherTabWidget::EmitOnLogicMsgNotify(Inner_Msg_t& message)
{
    emit sig_OnLogicMsgNotify(message);
}

void FatherTabWidget::EmitSetActiceWnd(int wndNo)
{
    emit sig_setActiceWnd(wndNo);
}

void FatherTabWidget::EmitSetFunctionParam(int wndNo, int mode)
{
    emit sig_SetFunctionParam(wndNo, mode);
}

void FatherTabWidget::EmitSetDevImage(long devId, int state, bool singleCamera)
{
    emit sig_SetDevImage(devId, state, singleCamera);
}

void FatherTabWidget::EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm)
{
    emit sig_SetChannelImage(devId, channel, state, singleCamera, alarm);
}

// A pageType other than 0 or 1 emits nothing, and the caller is not told.
void FatherTabWidget::EmitResetWnd(int wndNo, int pageType)
{
    if (pageType == kLiveWindow)
        emit sig_resetWnd(wndNo);
    else if (pageType == kAlarmWindow)
        emit sig_resetAlarmWnd(wndNo);
}

void FatherTabWidget::EmitFreshRtMonitor(int wndNo)
{
    emit sig_freshRtMonitor(wndNo);
}

void FatherTabWidget::EmitRefreshWndBtnStatus(CPlayWndInfo* wnd)
{
    // Just the pointer is passed on, unchecked, so the window info must stay alive until queued
    // slots have run too.
    emit sig_RefreshWndBtnStatus(wnd);
}

void FatherTabWidget::EmitSetWndBtnState(int wndNo, int button, int state)
{
    // The cast checks no range, so button must already hold a Btn_type_EX value.
    emit sig_SetWndBtnState(wndNo, static_cast<Btn_type_EX>(button), state);
}

void FatherTabWidget::EmitCreateDevChannelItem(QTreeWidgetItem* item, long devId, int channels, int extra,
                                               bool singleCamera)
{
    qDebug() << "33333333";
    emit sig_CreateDevChannelItem(item, devId, channels, extra, singleCamera);
}

// Each handled page kind has its own signal, so a window number reaches only the page it belongs
// to; kinds such as 1 or 3 fall to the default and are dropped.
void FatherTabWidget::SetEnableRefresWnd(int wndNo, bool enable, int pageType)
{
    switch (pageType) {
    case kLivePage:
        emit sig_EnableRefresWnd(wndNo, enable);
        break;
    case kPlaybackPage:
        emit sig_PlaybackEnableRefresWnd(wndNo, enable);
        break;
    case kConfigPage:
        emit sig_CFGEnableRefresWnd(wndNo, enable);
        break;
    case kEmapPage:
        emit sig_EmapEnableRefresWnd(wndNo, enable);
        break;
    default:
        break;
    }
}

void FatherTabWidget::EmitChangeShowWnd(int count)
{
    emit sig_ChangeShowWnd(count);
}

void FatherTabWidget::EmitShowTipMessage(const QString& text, bool show, int type)
{
    // With show false nothing is emitted, so such a call does not take back a tip shown earlier.
    if (show)
        emit sig_showTipMessage(text, type);
}

void FatherTabWidget::EmitShowAlarmVideoDlg()
{
    emit sig_showAlarmVideoDlg(true);
}

void FatherTabWidget::EmitShowEmap()
{
    // No right is checked at this point; slot_ShowEmap does that before it shows the viewer.
    emit sig_ShowEmap();
}

void FatherTabWidget::EmitSetToolBtnEnable(bool first, bool second)
{
    emit sig_SetToolBtnEnable(first, second);
}

void FatherTabWidget::EmitUpdateCmbTourPlan()
{
    emit sig_updateCmbTourPlan();
}

void FatherTabWidget::EmitUpdateView()
{
    emit sig_updateView();
}

void FatherTabWidget::EmitBackStatusChange()
{
    // The signal carries no state, and StartBackUpProcess, PauseBackUp and ContinueBackUp emit it
    // even when they sent no command, so it does not prove a change.
    emit sig_BackStatusChange();
}

bool FatherTabWidget::HasAlarmVideoDlg() const
{
    return m_pAlarmVideoDlg != nullptr;
}

void FatherTabWidget::AlarmVideoOnAlarm(Alarm_Event_t event)
{
    if (!m_pAlarmVideoDlg)
        return;
    // The caller keeps the linkage copy registered until this returns.
    CAlarmLinkChannel* linkage = CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey);
    // The linkage pointer is borrowed for this call, so the pop-up must not keep it afterwards.
    m_pAlarmVideoDlg->OnAlarm(event.nKey, event.nDevId, event.nChannel, event.nAlarmType, linkage);
}

bool FatherTabWidget::HasEmapDlg() const
{
    return m_pEMapDlg != nullptr;
}

void FatherTabWidget::EmapAlarm(long devId, int channel, int typeFlag, int status)
{
    // Without a viewer the alarm is dropped, not kept for one set later.
    if (m_pEMapDlg)
        m_pEMapDlg->Alarm(devId, channel, typeFlag, status);
}

void FatherTabWidget::EmapAlarmClear(long devId)
{
    if (m_pEMapDlg)
        m_pEMapDlg->AlarmClear(devId);
}
