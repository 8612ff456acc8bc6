// Opening, switching and closing the live views of windows.

#include "CDeviceHandle.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LoginMessages.h"
#include "NewPlayer.h"
#include "RealPlayMessages.h"
#include "RealPlayOpenNotification.h"
#include "WndKind.h"

#include <QCoreApplication>

namespace {

// These two values are compared with the channel state's nStreamType in SwitchStream, so they must
// stay the numbers that state uses.
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;

// The grid shows one cell large in show modes 1 to 3.
bool IsOneCellLarge(int showMode)
{
    return showMode >= 1 && showMode <= 3;
}

} // namespace

// Frees the window first, then takes one of four ways: it logs the device in and parks the open,
// gives up because the device is not ready, waits because another open holds the channel, or fills
// the record and posts the open. The unnamed parameters are ignored.
void CDeviceHandle::OpenRealPlay(int devId, int channel, int streamType, int wndNo, int wndKind, int, int, int, int,
                                 int openArg)
{
    CPlayWndInfo* wnd = FindWindow(wndNo, wndKind);
    if (!wnd)
        return;
    if (wnd->m_nPlayState == PLAY_LIVE)
        CloseWindow(wndNo, wndKind);
    // CloseWindow above runs only for a playing window, so this also drops an open still noted for
    // a window in another play state.
    if (wndKind == WND_KIND_LIVE || wndKind == WND_KIND_TOUR)
        m_liveOpens.Forget(wndNo);
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (mainWindow)
        mainWindow->EmitSetFunctionParam(wndNo, 0);

    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(devId));
    if (!device)
        return;
    const int status = store->GetDeviceStatus(devId);
    // A device that is already reconnecting gets no second login; it falls through to the next
    // check, which ends the call.
    if (device->LoginHandle == 0 && status != DEVICE_RECONNECTING) {
        // The view opens when the login reply arrives.
        Inner_Msg_t login = MakeHandlerMsg(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST);
        WriteMsg(LoginDeviceMsg{wndKind == WND_KIND_TOUR, devId}, login);
        // The open is parked under the key that travels in the login message. The record fields
        // written further down stay untouched on this path, so the window is not marked as playing
        // while the login runs.
        login.nOrigKey =
            SaveWaitingMsg(RealPlayOpenNotification(*wnd, devId, channel, streamType, wndNo, wndKind, openArg));
        Post(login);
        return;
    }
    // Reached with no handle only while the device reconnects. A handle alone is not enough
    // either: the status must be logged in too, otherwise nothing is posted.
    if (device->LoginHandle == 0 || status != DEVICE_LOGGED_IN)
        return;

    // A live page waits for the result of an earlier open of the channel; the channel is taken
    // for this open in one step, as the live-view module writes the same state meanwhile. The
    // window waits for that answer and opens after it: the earlier open may be one of a window
    // closed since, whose answer is still on its way.
    if (wndKind == WND_KIND_LIVE && !ClaimChannelOpen(MakeChannelKey(devId, channel))) {
        WaitForReopen(wndNo, ReopenTarget{devId, channel, streamType, wndKind, openArg});
        return;
    }
    Inner_Msg_t open = RealPlayOpenNotification(*wnd, devId, channel, streamType, wndNo, wndKind, openArg);
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nStreamType = streamType;
    wnd->m_bOpened = 1;
    wnd->m_nPlayState = PLAY_LIVE;
    wnd->m_nWndKind = wndKind;
    // With an AnalogChannel of 16, channel 15 gives 1 and channel 16 gives 0.
    wnd->m_bBelowChannelCount = channel < device->AnalogChannel ? 1 : 0;
    wnd->m_nOpenArg = openArg;
    if (wndKind == WND_KIND_LIVE) {
        // The open is noted with its login handle and sequence number before it is posted, so an
        // answer cannot come in ahead of the note.
        m_liveOpens.Sent(wndNo, LiveOpenLogins::Open{ReopenTarget{devId, channel, streamType, wndKind, openArg},
                                                     device->LoginHandle, open.nSeq});
    }
    Post(open);
}

// Fills the record as if the view were open but posts nothing. The window counts as playing, so
// closing and opening treat it as taken, while m_bReconnecting marks it as still waiting. The
// target is kept in the record because ReopenWindow builds its message from those fields.
void CDeviceHandle::WaitForReopen(int wndNo, const ReopenTarget& target)
{
    CPlayWndInfo* const wnd = LiveWindow(wndNo);
    if (!wnd)
        return;
    // An earlier open of this window would describe a target that the record is about to lose.
    m_liveOpens.Forget(wndNo);
    wnd->m_nDevId = target.devId;
    wnd->m_nChannel = target.channel;
    wnd->m_nStreamType = target.streamType;
    wnd->m_nWndKind = target.openKind;
    wnd->m_nOpenArg = target.neverFocus;
    wnd->m_bOpened = 1;
    wnd->m_nPlayState = PLAY_LIVE;
    wnd->m_bReconnecting = 1;
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->EmitStartReconnectTimer();
}

// An nOpenResult of 1 means the channel is free to take. The first caller turns it to 0 and gets
// true; a second caller then finds 0 and gets false until the state is set to 1 again. Test and
// write must stay in the same callback, or two opens could both win.
bool CDeviceHandle::ClaimChannelOpen(const QString& channelKey)
{
    return CDataCenter::GetInstance()->ChangeChannelState(channelKey, [](CHANNELSTATEINFO& state) {
        if (state.nOpenResult != 1)
            return false;
        state.nOpenResult = 0;
        return true;
    });
}

// Repeats the open from what the record holds, so the record must already name the device,
// channel, stream, kind and open argument. It neither claims the channel nor checks the login;
// both are left to the caller.
void CDeviceHandle::ReopenWindow(CPlayWndInfo& wnd, int wndNo)
{
    ASSERT_GUI_THREAD();
    Inner_Msg_t open = RealPlayOpenNotification(wnd, wnd.m_nDevId, wnd.m_nChannel, wnd.m_nStreamType, wndNo,
                                                wnd.m_nWndKind, wnd.m_nOpenArg);
    Post(open);
}

// Requests a stream change when the playing stream does not fit the grid: show mode 2 wants the
// main stream (1), show mode 4 the sub stream (2).
void CDeviceHandle::SwitchStream(int wndNo)
{
    ASSERT_GUI_THREAD();
    const CPlayWndInfo* wnd = LiveWindow(wndNo);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    const QString key = MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel);
    // Leaves before the state is changed, so nSwitchReady is not used up by a request that is
    // never sent.
    if (store->GetChannelFlag(key))
        return;
    const int wanted = IsOneCellLarge(CGlobalContext::GetInstance()->m_nLiveShowMode) ? kMainStream : kSubStream;
    // Tested and marked in one step: the live-view module writes the same state meanwhile.
    const bool switching = store->ChangeChannelState(key, [wanted](CHANNELSTATEINFO& state) {
        // Every condition must hold before nSwitchReady is cleared. A second call before it
        // returns to 1 posts nothing, which keeps one switch per channel under way.
        if (state.nStreamOpen != 1 || state.nOpenArg != 1 || state.nSwitchReady != 1 || state.nStreamType == wanted)
            return false;
        state.nSwitchReady = 0;
        return true;
    });
    if (!switching)
        return;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SWITCH_STREAM, INNER_MSG_REQUEST);
    // The message names channel, window and device but not the wanted stream.
    WriteMsg(RealPlaySwitchStreamMsg{wnd->m_nChannel, wndNo, wnd->m_nDevId}, message);
    Post(message);
}

// Takes a key instead of a pointer because the work may run later: the widget is looked up only
// when the lambda runs, and one that is gone by then is skipped. Off the GUI thread the call
// returns before drawing has stopped.
void CDeviceHandle::StopDrawingInto(int32_t widgetKey)
{
    const auto stop = [widgetKey] {
        if (const QWidget* widget = CHandleRegistry::Resolve<QWidget>(widgetKey))
            NewPlayer::GetInstance()->StopDrawingInto(widget);
    };
    if (IsGuiThread())
        stop();
    else
        QMetaObject::invokeMethod(qApp, stop, Qt::QueuedConnection);
}

// Call it before the record is reset: the message and the widget key are both read from the
// record.
void CDeviceHandle::PostStopWindow(const CPlayWndInfo& wnd, int wndNo)
{
    Inner_Msg_t message = StopWindowMsg(wnd, wndNo);
    Post(message);
    StopDrawingInto(wnd.m_nWndKey);
}

// Only builds the message, so it can also be used under the alarm cells' lock, where posting is
// not allowed.
Inner_Msg_t CDeviceHandle::StopWindowMsg(const CPlayWndInfo& wnd, int wndNo)
{
    RealPlayStopMsg stop;
    stop.channel = wnd.m_nChannel;
    stop.wndNo = wndNo;
    stop.closeRecording = wnd.m_bRecording != 0;
    stop.wndKind = wnd.m_nWndKind;
    stop.wndKey = wnd.m_nWndKey;
    stop.deviceId = wnd.m_nDevId;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
    WriteMsg(stop, message);
    return message;
}

void CDeviceHandle::CloseWindow(int wndNo, int wndKind)
{
    // The configuration preview closes its stream itself.
    if (wndKind == WND_KIND_CONFIG_PREVIEW)
        return;
    CPlayWndInfo* wnd = FindWindow(wndNo, wndKind);
    if (!wnd)
        return;
    // Page type 0 covers live and tour windows alike. Only those have entries in m_liveOpens, so
    // an alarm or e-map number must not reach Forget, where it could match a live window's number.
    const int pageType = wndKind == WND_KIND_ALARM ? 1 : wndKind == WND_KIND_EMAP ? 5 : 0;
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->SetEnableRefresWnd(wndNo, true, pageType);
    if (pageType == 0)
        m_liveOpens.Forget(wndNo);
    PostStopWindow(*wnd, wndNo);
    wnd->Reset();
}

// Live windows are stopped and reset one by one during the walk. Alarm cells take two steps
// because their records are changed under a lock.
void CDeviceHandle::CloseChannel(int devId, int channel)
{
    const auto close = [&](CPlayWndInfo& wnd, int wndNo) {
        if (!wnd.IsChannel(devId, channel))
            return;
        m_liveOpens.Forget(wndNo);
        PostStopWindow(wnd, wndNo);
        wnd.Reset();
    };
    ForEachLiveWnd(close);
    std::vector<Inner_Msg_t> stops;
    // Each stop is built just before its record is reset, while channel and keys are still there,
    // and is posted only after the lock is released.
    ResetAlarmWnds([&](const CPlayWndInfo& wnd) { return wnd.IsChannel(devId, channel); },
                   [&](const CPlayWndInfo& wnd, int index) { stops.push_back(StopWindowMsg(wnd, index)); });
    for (Inner_Msg_t& stop : stops)
        Post(stop);
}

// Covers live windows in play; alarm cells are not visited. Unlike StopWindowMsg, it asks for
// recordings to be closed whatever the record's m_bRecording says.
void CDeviceHandle::CloseAllWindows()
{
    m_liveOpens.ForgetAll();
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
        if (wnd.m_nPlayState != PLAY_LIVE)
            return;
        RealPlayStopMsg stop;
        stop.channel = wnd.m_nChannel;
        stop.wndNo = wndNo;
        stop.closeRecording = true;
        stop.wndKind = wnd.m_nWndKind;
        stop.deviceId = wnd.m_nDevId;
        Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
        WriteMsg(stop, message);
        Post(message);
        StopDrawingInto(wnd.m_nWndKey);
        wnd.Reset();
    });
}
