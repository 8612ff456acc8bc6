// Replies to the device handler's requests, on the message pump's thread.

#include "CDeviceHandle.h"

#include "AlarmWndLock.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "ErrorTexts.h"
#include "FixedText.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"
#include "RealPlayOpenNotification.h"
#include "WndKind.h"

#include <QDateTime>

namespace {

// The factory whose devices report a channel offset, in login reply word 11.
constexpr int kOffsetFactory = 3;

// Falls back to the device's address when its name field is empty, so a log line can still tell an
// unnamed device from the others.
QString DeviceName(const DEVICEINFO& device)
{
    const QByteArray name = FixedText(device.DevName);
    return QString::fromUtf8(name.isEmpty() ? FixedText(device.Adress) : name);
}

// Goes by the play state alone, not by device or channel, so cells that were idle before the stop
// are redrawn too. The windows' records are not changed here.
void ResetIdleLiveCells(IMainWindowCalls& mainWindow)
{
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
        if (wnd.m_nPlayState == PLAY_IDLE)
            mainWindow.EmitResetWnd(wndNo, 0);
    });
}

// The alarm pop-up's open, parked while its device logged in, sent now that the device is in:
// the cell's record is filled as the pop-up fills it for a logged-in device, with the stay the
// parked form carries, so the open result finds its cell. A cell another alarm has taken
// meanwhile keeps that alarm's view.
void SendParkedAlarmOpen(Inner_Msg_t parked)
{
    const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(parked);
    {
        // The idle check and the filling of the record happen under one lock, so no other alarm
        // can take the cell in between. The lock ends with this block, before the open is posted.
        const std::unique_lock<std::mutex> lock = LockAlarmWnds();
        CPlayWndInfo* record = CGlobalContext::GetInstance()->GetAlarmWndInfo(open.wndNo);
        if (!record || record->m_nPlayState != PLAY_IDLE)
            return;
        // The stay must be read here, before the word it shares with the open argument is cleared
        // below.
        UseAlarmWnd(*record, open.deviceId, open.channel, ReadMsg<AlarmOpenStayMsg>(parked).stayTime_s, false);
        // The request carries the number drawn for this open, because OnRealPlayResult compares a
        // failure's nSeq with the window's m_nSerial to tell an older open from the last one.
        parked.nSeq = NumberOpen(*record);
    }
    // The stay shares its word with the open argument, which an alarm cell does not use.
    WriteMsg(AlarmOpenStayMsg{0}, parked);
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(parked);
}

// True when the channel's stream is closed (or was never opened).
bool IsStreamClosed(int devId, int channel)
{
    // A channel without a state entry counts as closed. The state is looked at only when the
    // lookup filled it.
    CHANNELSTATEINFO state;
    return !CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(devId, channel), &state) ||
           state.nStreamOpen == 0;
}

} // namespace

// The picture number depends on the kind of device: a single camera goes idle with 0 and a channel
// of a larger device with 1, where OnRealPlayResult sets 2 and 0 for a stream that has opened.
void CDeviceHandle::SetChannelIdle(int devId, int channel)
{
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!mainWindow || !device)
        return;
    const bool single = IsSingleCamera(device->DevType);
    mainWindow->EmitSetChannelImage(devId, channel, single ? 0 : 1, single, false);
}

// A single camera carries the icon on its device item, while for other devices it goes on the
// channel's item. Nothing happens once the device is gone.
void CDeviceHandle::UpdateRecordIcon(int devId, int channel, int iconState)
{
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!mainWindow || !device)
        return;
    if (IsSingleCamera(device->DevType))
        mainWindow->EmitSetDevImage(devId, iconState, true);
    else
        mainWindow->EmitSetChannelImage(devId, channel, iconState, false, false);
}

// A window that is not live gives 0 whatever its recording flag says. A live one gives 3 while
// recording and 2 otherwise.
int CDeviceHandle::RecordIconState(const CPlayWndInfo& wnd)
{
    if (wnd.m_nPlayState != PLAY_LIVE)
        return 0;
    return wnd.m_bRecording ? 3 : 2;
}

// Closes the live windows first, then the alarm cells, and then sets the channel's icon idle.
// OnRealPlayClosed marks the windows that are to wait before it calls this, so they are passed
// over here; a failed stream switch marks none, so its windows close unless they were waiting
// already.
void CDeviceHandle::CloseChannelViews(int devId, int channel, const QString& text)
{
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    // A window waiting for its device keeps its channel.
    const auto close = [&](CPlayWndInfo& wnd, int wndNo, int pageType) {
        if (!wnd.IsChannel(devId, channel) || wnd.m_bReconnecting != 0)
            return;
        if (mainWindow) {
            mainWindow->EmitResetWnd(wndNo, pageType);
            mainWindow->EmitFreshRtMonitor(wndNo);
        }
        // The record is emptied between the redraw request and the message, and the text goes out
        // last so that the reset does not follow it.
        wnd.Reset();
        if (mainWindow)
            mainWindow->EmitSetWndMessage(wndNo, pageType, text);
    };
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) { close(wnd, wndNo, 0); });
    // The records are reset inside this call and the main window is told afterwards from the
    // returned indices, in keeping with the rule that nothing is emitted under the alarm cells'
    // lock.
    const std::vector<int> cells = ResetAlarmWnds(
        [&](const CPlayWndInfo& wnd) { return wnd.IsChannel(devId, channel) && wnd.m_bReconnecting == 0; },
        [](CPlayWndInfo&, int) {});
    for (int index : cells) {
        if (mainWindow) {
            mainWindow->EmitResetWnd(index, 1);
            mainWindow->EmitFreshRtMonitor(index);
            mainWindow->EmitSetWndMessage(index, 1, text);
        }
    }
    // Runs even when no window showed the channel, so the icon does not depend on a view being
    // open.
    SetChannelIdle(devId, channel);
}

// Dispatches on the request's id, since most handlers work from the words of the request and need
// the response only for its result. Other ids are ignored, and the return value is 0 in every
// case.
int CDeviceHandle::OnResponse(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    switch (request.nMsgId) {
    case MSG_REALPLAY_STOP:
        OnStopWindowReply(request);
        break;
    case MSG_REALPLAY_STOP_CHANNEL:
        OnStopChannelReply(request);
        break;
    case MSG_REALPLAY_STOP_DEVICE:
        OnStopDeviceReply(request, response);
        break;
    case MSG_REALPLAY_EXCHANGE_WND:
        OnExchangeReply(request);
        break;
    case MSG_REALPLAY_START_RECORD:
    case MSG_REALPLAY_STOP_RECORD:
        UpdateRecordState(request);
        break;
    case MSG_REALPLAY_SWITCH_STREAM:
        OnSwitchStreamReply(request, response);
        break;
    case MSG_LOGIN_DEVICE:
        OnLoginReply(request, response);
        break;
    case MSG_CFG_GET_DEVICE_INFO: {
        Inner_Msg_t parked{};
        // Zero means that an open was parked under this request's key; it goes on now, whatever
        // the result of the device info reply.
        if (TakeWaitingMsg(request.nOrigKey, parked) == 0) {
            const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(parked);
            OpenRealPlay(open.deviceId, open.channel, open.streamType, open.wndNo, open.wndKind);
        }
        break;
    }
    case MSG_TALK_START:
        // A refused start clears the talking device, so that none stays marked as talking. A
        // successful start leaves the mark as it is.
        if (response.nResult != 0)
            CGlobalContext::GetInstance()->m_nTalkingDevice = 0;
        break;
    default:
        break;
    }
    return 0;
}

void CDeviceHandle::OnStopWindowReply(const Inner_Msg_t& request)
{
    const RealPlayStopMsg stop = ReadMsg<RealPlayStopMsg>(request);
    const int devId = stop.deviceId;
    const int channel = stop.channel;
    const int wndNo = stop.wndNo;
    const int wndKind = stop.wndKind;
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
        // Another window may still show the channel, so its icon goes idle only once the stream
        // itself is closed.
        if (device && IsStreamClosed(devId, channel))
            SetChannelIdle(devId, channel);
    }
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    // The configuration preview and e-map windows are not reset from here; for them only the
    // channel's icon is brought up to date.
    if (!mainWindow || wndKind == WND_KIND_CONFIG_PREVIEW || wndKind == WND_KIND_EMAP)
        return;
    if (wndKind == WND_KIND_ALARM) {
        // The record is fetched only to check that the number names an existing cell.
        if (CGlobalContext::GetInstance()->GetAlarmWndInfo(wndNo))
            mainWindow->EmitResetWnd(wndNo, 1);
    } else if (LiveWindow(wndNo)) {
        mainWindow->EmitResetWnd(wndNo, 0);
    }
}

void CDeviceHandle::OnStopChannelReply(const Inner_Msg_t& request)
{
    const ChannelMsg stop = ReadMsg<ChannelMsg>(request);
    const int devId = stop.deviceId;
    const int channel = stop.channel;
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
        // While the stream is still open, neither the icon nor the idle cells are touched.
        if (!device || !IsStreamClosed(devId, channel))
            return;
    }
    SetChannelIdle(devId, channel);
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        ResetIdleLiveCells(*mainWindow);
}

void CDeviceHandle::OnStopDeviceReply(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    if (response.nResult == 0) {
        if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
            ResetIdleLiveCells(*mainWindow);
    }
    // An empty stream table is answered -1; the device is logged out all the same.
    const RealPlayStopDeviceMsg stop = ReadMsg<RealPlayStopDeviceMsg>(request);
    // The logout is posted after the stop has been answered, so the login handle is not given up
    // while the streams are still being stopped.
    if (!stop.logoutAfter)
        return;
    Inner_Msg_t logout = MakeHandlerMsg(MSG_LOGOUT_DEVICE, INNER_MSG_NOTIFY);
    WriteMsg(LogoutDeviceMsg{stop.sdkFactory, stop.deviceId, stop.loginHandle}, logout);
    Post(logout);
}

void CDeviceHandle::OnExchangeReply(const Inner_Msg_t& request)
{
    const RealPlayExchangeMsg exchange = ReadMsg<RealPlayExchangeMsg>(request);
    const int numberA = exchange.wndNoA;
    const int numberB = exchange.wndNoB;
    CPlayWndInfo* wndA = LiveWindow(numberA);
    CPlayWndInfo* wndB = LiveWindow(numberB);
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (!wndA || !wndB || !mainWindow)
        return;
    // Draws a cell by the state it is about to receive, so both calls must come before the records
    // are swapped. With window 3 open and window 5 empty, exchanging them turns refresh off for
    // window 5, which now gets the picture, and resets window 3.
    const auto refreshCell = [&](int wndNo, const CPlayWndInfo& shownBefore) {
        if (shownBefore.m_bOpened == 0)
            mainWindow->EmitResetWnd(wndNo, 0);
        else
            mainWindow->SetEnableRefresWnd(wndNo, false, 0);
    };
    refreshCell(numberB, *wndA);
    refreshCell(numberA, *wndB);
    // What either window's last open went out on no longer names the window it is in.
    m_liveOpens.Forget(numberA);
    m_liveOpens.Forget(numberB);
    // A scratch record keeps the first window's state while the second's is copied over it. The
    // titles are sent after the swap, so each number gets the title its record now holds.
    CPlayWndInfo swap(0);
    swap.CopyState(*wndA);
    wndA->CopyState(*wndB);
    wndB->CopyState(swap);
    mainWindow->EmitSetActiceWnd(numberA);
    mainWindow->EmitSetWndTitle(numberB, 0, wndB->m_strTitle);
    mainWindow->EmitSetWndTitle(numberA, 0, wndA->m_strTitle);
}

// Serves both the start and the stop of a recording. The flag is taken from the channel's stored
// state and not from the request's id, so a request that changed nothing does not alter what is
// shown.
void CDeviceHandle::UpdateRecordState(const Inner_Msg_t& request)
{
    const ChannelMsg record = ReadMsg<ChannelMsg>(request);
    const int devId = record.deviceId;
    const int channel = record.channel;
    // For the recording requests this key holds the window number, whereas the login and device
    // info replies use it to find a parked message.
    const int wndNo = request.nOrigKey;
    const bool recording = CDataCenter::GetInstance()->IsChannelRecording(MakeChannelKey(devId, channel));
    // A request without a window number names window 0, which may show another channel.
    CPlayWndInfo* wnd = LiveWindow(wndNo);
    if (wnd && !wnd->IsChannel(devId, channel))
        wnd = nullptr;
    // Stays 0 when no window of the request shows the channel.
    int iconState = 0;
    if (wnd) {
        wnd->m_bRecording = recording ? 1 : 0;
        iconState = RecordIconState(*wnd);
    }
    UpdateRecordIcon(devId, channel, iconState);
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->EmitFreshRtMonitor(wndNo);
}

void CDeviceHandle::OnSwitchStreamReply(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    const RealPlaySwitchStreamMsg switchStream = ReadMsg<RealPlaySwitchStreamMsg>(request);
    const int devId = switchStream.deviceId;
    const int channel = switchStream.channel;
    if (response.nResult != 0) {
        // The answer repeats its request's words; the text is read from the second, as from
        // every message the error texts serve.
        CloseChannelViews(devId, channel, GetSdkErrorText(ReadMsg<RealPlaySwitchStreamMsg>(response).wndNo));
        return;
    }
    CPlayWndInfo* wnd = LiveWindow(switchStream.wndNo);
    CHANNELSTATEINFO state;
    // The type is copied from the channel's state, not from the request, so the window follows
    // what is recorded for the stream.
    if (wnd && CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(devId, channel), &state))
        wnd->m_nStreamType = state.nStreamType;
}

// Does two separate jobs: it updates the tree and the operation log, which needs both the device
// and the main window, and then it sends on an open that was parked until the login. The second
// runs even if the first was skipped.
void CDeviceHandle::OnLoginReply(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    const LoginDeviceMsg login = ReadMsg<LoginDeviceMsg>(request);
    const int devId = login.deviceId;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (device && mainWindow) {
        const CInitLanguage* language = CInitLanguage::GetInstance();
        const QString prefix = QStringLiteral("[%1]").arg(DeviceName(*device)) + language->Translate("Oper.Device");
        QString text = prefix + language->Translate("Tip.Login success");
        bool log = true;
        // A nonzero result counts as an error only while the device has no login handle. With
        // result 1 and a handle set, the success text is logged, but the tree is not rebuilt,
        // since that needs result 0.
        if (response.nResult != 0 && device->LoginHandle == 0) {
            // A tour's login logs only its success.
            log = !login.forTour;
            text = prefix + language->Translate("Tip.Login error");
        }
        if (response.nResult == 0) {
            const bool single = IsSingleCamera(device->DevType);
            // The channel count adds both kinds of channel, so 16 and 4 give 20 items. The offset
            // is 0 for devices of any other factory.
            mainWindow->EmitCreateDevChannelItem(device->TreeItem, devId, device->TotalChannel + device->ExtraChannel,
                                                 device->DevFac == kOffsetFactory ? device->ReplyWord11 : 0, single);
            mainWindow->EmitSetDevImage(devId, 0, single);
            mainWindow->EmitLoginDevice(devId);
        }
        if (log) {
            Inner_Msg_t entry{};
            OperationLogMsg operation;
            operation.time_s = static_cast<int32_t>(now);
            WriteMsg(operation, entry);
            CopyFixedText(entry.szText1, text.toUtf8());
            mainWindow->InsertOperateLog(entry);
        }
    }

    Inner_Msg_t parked{};
    // The parked message is taken before the result is checked, so a failed login drops the open
    // instead of leaving it waiting.
    if (TakeWaitingMsg(request.nOrigKey, parked) != 0)
        return;
    // Results 0 and 1 both let the open go on, and a parked message of another kind is not sent.
    if ((response.nResult != 0 && response.nResult != 1) || parked.nMsgId != MSG_REALPLAY_OPEN)
        return;
    const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(parked);
    const int wndKind = open.wndKind;
    // Live windows open again from their records; an alarm cell's open is sent as it was parked;
    // configuration and e-map windows open their views themselves again.
    if (wndKind == WND_KIND_LIVE || wndKind == WND_KIND_TOUR)
        OpenRealPlay(open.deviceId, open.channel, open.streamType, open.wndNo, wndKind, 0, 0, 0, 0, open.openArg);
    else if (wndKind == WND_KIND_ALARM)
        SendParkedAlarmOpen(parked);
}
