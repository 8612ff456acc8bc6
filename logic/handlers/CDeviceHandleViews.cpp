// Opening, switching and closing the live views of windows.

#include "CDeviceHandle.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LoginMessages.h"
#include "RealPlayMessages.h"

namespace {

constexpr int kLiveState = 1;
constexpr int kLivePageKind = 1;
constexpr int kTourKind = 3;
constexpr int kStatusLoggedIn = 2;
constexpr int kStatusReconnecting = 3;
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;

Inner_Msg_t OpenNotification(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo, int wndKind,
                             int openArg)
{
    RealPlayOpenMsg open;
    open.channel = channel;
    open.streamType = streamType;
    open.wndKind = wndKind;
    open.wndKey = wnd.m_nWndKey;
    open.wndHandle = static_cast<int32_t>(wnd.m_hWnd);
    open.deviceId = devId;
    open.wndNo = wndNo;
    open.openArg = openArg;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    WriteMsg(open, message);
    return message;
}

// The grid shows one cell large in show modes 1 to 3.
bool IsOneCellLarge(int showMode)
{
    return showMode >= 1 && showMode <= 3;
}

} // namespace

void CDeviceHandle::OpenRealPlay(int devId, int channel, int streamType, int wndNo, int wndKind, int, int, int, int,
                                 int openArg)
{
    CPlayWndInfo* wnd = FindWindow(wndNo, wndKind);
    if (!wnd)
        return;
    if (wnd->m_nPlayState == kLiveState)
        CloseWindow(wndNo, wndKind);
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (mainWindow)
        mainWindow->EmitSetFunctionParam(wndNo, 0);

    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(devId));
    if (!device)
        return;
    const int status = store->GetDeviceStatus(devId);
    if (device->LoginHandle == 0 && status != kStatusReconnecting) {
        // The view opens when the login reply arrives.
        Inner_Msg_t login = MakeHandlerMsg(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST);
        WriteMsg(LoginDeviceMsg{wndKind == kTourKind, devId}, login);
        login.nOrigKey = SaveWaitingMsg(OpenNotification(*wnd, devId, channel, streamType, wndNo, wndKind, openArg));
        Post(login);
        return;
    }
    if (device->LoginHandle == 0 || status != kStatusLoggedIn)
        return;

    const QString key = MakeChannelKey(devId, channel);
    CHANNELSTATEINFO state;
    store->GetChannelState(key, &state);
    // A live page waits for the result of an earlier open of the channel.
    if (state.nOpenResult != 1 && wndKind == kLivePageKind)
        return;
    Inner_Msg_t open = OpenNotification(*wnd, devId, channel, streamType, wndNo, wndKind, openArg);
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nStreamType = streamType;
    wnd->m_bOpened = 1;
    wnd->m_nPlayState = kLiveState;
    wnd->m_nWndKind = wndKind;
    wnd->m_bBelowChannelCount = channel < device->AnalogChannel ? 1 : 0;
    wnd->m_nOpenArg = openArg;
    if (wndKind == kLivePageKind) {
        state.nOpenResult = 0;
        store->SetChannelState(key, state);
    }
    Post(open);
}

void CDeviceHandle::SwitchStream(int wndNo)
{
    const CPlayWndInfo* wnd = LiveWindow(wndNo);
    if (!wnd || wnd->m_nPlayState != kLiveState)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    const QString key = MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel);
    if (store->GetChannelFlag(key))
        return;
    const int wanted = IsOneCellLarge(CGlobalContext::GetInstance()->m_nLiveShowMode) ? kMainStream : kSubStream;
    CHANNELSTATEINFO state;
    store->GetChannelState(key, &state);
    if (state.nStreamOpen != 1 || state.nWord4 != 1 || state.nWord5 != 1 || state.nWord1 == wanted)
        return;
    state.nWord5 = 0;
    store->SetChannelState(key, state);
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SWITCH_STREAM, INNER_MSG_REQUEST);
    WriteMsg(RealPlaySwitchStreamMsg{wnd->m_nChannel, wndNo, wnd->m_nDevId}, message);
    Post(message);
}

void CDeviceHandle::PostStopWindow(const CPlayWndInfo& wnd, int wndNo)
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
    Post(message);
}

void CDeviceHandle::CloseWindow(int wndNo, int wndKind)
{
    // The configuration preview closes its stream itself.
    if (wndKind == 4)
        return;
    CPlayWndInfo* wnd = FindWindow(wndNo, wndKind);
    if (!wnd)
        return;
    const int pageType = wndKind == 2 ? 1 : wndKind == 5 ? 5 : 0;
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->SetEnableRefresWnd(wndNo, true, pageType);
    PostStopWindow(*wnd, wndNo);
    wnd->Reset();
}

void CDeviceHandle::CloseChannel(int devId, int channel)
{
    const auto close = [&](CPlayWndInfo& wnd, int wndNo) {
        if (!wnd.IsChannel(devId, channel))
            return;
        PostStopWindow(wnd, wndNo);
        wnd.Reset();
    };
    ForEachLiveWnd(close);
    ForEachAlarmWnd(close);
}

void CDeviceHandle::CloseAllWindows()
{
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
        if (wnd.m_nPlayState != kLiveState)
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
        wnd.Reset();
    });
}
