/*
 * Turns what the user interface asks of devices and live views into Inner_Msg_t messages for the
 * logic. The usual path is to look up the window record, build the message with MakeHandlerMsg,
 * pack its body with WriteMsg and hand it to Post. The paths that end a device's login first drop
 * its entries in m_liveOpens, then reset its window records, and whether a window was showing it
 * decides between a stop with a logout behind it and a plain logout. A true result from a method
 * here means that the message was posted, not that the device acted on it.
 */
#include "CDeviceHandle.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CInstanceSlot.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LiveViewRight.h"
#include "LocalText.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"
#include "TalkMessages.h"
#include "UserRights.h"
#include "WndKind.h"

namespace {

CInstanceSlot<CDeviceHandle> g_instance;

constexpr int kCaptureCommand = 14;
// The tip type of an answer to what the operator did in a video window: shown also over a full
// screen.
constexpr int kAnswerTip = 3;

// Whether the logged-in user may play the channel's recordings: the menu's playback right and
// the channel's, as the playback page asks.
bool MayReplay(int devId, int channel)
{
    // Both rights are needed: a user with the channel's right but without the menu's is refused,
    // and the other way round.
    const CGlobalContext* context = CGlobalContext::GetInstance();
    return HasMenuRight(context->m_nUserRights, MENU_RIGHT_PLAYBACK) &&
           GrantsChannelRight(context->userChannelRights, MakeChannelKey(devId, channel), CHANNEL_RIGHT_PLAYBACK);
}

} // namespace

CDeviceHandle* CDeviceHandle::GetInstance()
{
    return g_instance.Get([] { return new CDeviceHandle(); });
}

void CDeviceHandle::ReleaseInstance()
{
    // The slot is emptied before the destructor runs, and deleting null does nothing when no
    // instance was made.
    delete g_instance.Replace(nullptr);
}

CDeviceHandle::CDeviceHandle()
{
    // Gives m_freeSpaceCheck the drive's own check from the start, so recording works without a
    // setter call.
    SetFreeSpaceCheck(nullptr);
}

int CDeviceHandle::SaveWaitingMsg(Inner_Msg_t message)
{
    const int key = m_waitingKeys.Increment();
    // The mutex covers the map alone; the key is drawn from the counter before the lock is taken.
    QMutexLocker locker(&m_waitingMutex);
    m_waitingMsgs[key] = message;
    return key;
}

int CDeviceHandle::TakeWaitingMsg(int key, Inner_Msg_t& message)
{
    QMutexLocker locker(&m_waitingMutex);
    // Finding, copying and erasing happen under one lock, so of two callers with the same key one
    // gets the message and the other gets -1.
    const auto it = m_waitingMsgs.find(key);
    if (it == m_waitingMsgs.end())
        return -1;
    message = it->second;
    m_waitingMsgs.erase(it);
    return 0;
}

void CDeviceHandle::Post(Inner_Msg_t& message)
{
    // Without a main window the message is dropped and the caller is not told, so methods that
    // return true still do so.
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

CPlayWndInfo* CDeviceHandle::LiveWindow(int wndNo)
{
    // Division truncates towards zero, so -5 would otherwise become page 0 with index -5. A valid
    // number such as 2013 splits into page 2, index 13.
    if (wndNo < 0)
        return nullptr;
    return CGlobalContext::GetInstance()->GetLiveWndInfo(wndNo / 1000, wndNo % 1000);
}

CPlayWndInfo* CDeviceHandle::FindWindow(int wndNo, int wndKind)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    switch (wndKind) {
    case WND_KIND_ALARM:
        return context->GetAlarmWndInfo(wndNo);
    case WND_KIND_CONFIG_PREVIEW:
        return context->GetConfigWndInfo();
    case WND_KIND_EMAP:
        return context->GetEmapWndInfo(wndNo);
    default:
        return LiveWindow(wndNo);
    }
}

void CDeviceHandle::LoginDevice(int devId)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST, devId);
    Post(message);
}

void CDeviceHandle::LogoutDevice(int devId)
{
    // Comes before the early return, so the noted opens are dropped even for a device that is
    // unknown or not logged in.
    m_liveOpens.ForgetDevice(devId);
    {
        // The inner braces end the DeviceRef before the windows are reset and the messages posted.
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
        if (!device || device->LoginHandle == 0)
            return;
    }
    // With windows open the logout follows the reply to their stop.
    if (!StopDeviceViews(devId, true)) {
        // Reached when no live or alarm window showed the device, so either the stop that logs out
        // afterwards or this direct logout is posted, not both.
        Inner_Msg_t message = MakeHandlerMsg(MSG_LOGOUT_DEVICE, INNER_MSG_NOTIFY, devId);
        Post(message);
    }
    StopTalk(devId);
}

// Clears the records of both window kinds and reports whether one matched. With resetCells false
// the records change but the cells on the screen are not told, as StopDeviceViews wants it.
bool CDeviceHandle::ResetDeviceWindows(int devId, bool resetCells)
{
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    bool any = false;
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
        if (wnd.m_nDevId != devId)
            return;
        // The cell number used below comes from the loop and not from the record, so clearing the
        // record first does no harm.
        wnd.Reset();
        any = true;
        if (resetCells && mainWindow)
            mainWindow->EmitResetWnd(wndNo, 0);
    });
    // The alarm windows are reset inside the call with nothing extra done for each; the returned
    // indexes serve to tell the cells afterwards. The second argument of EmitResetWnd keeps the
    // two numberings apart: 0 for a live window, 1 for an alarm window.
    const std::vector<int> cells =
        ResetAlarmWnds([devId](const CPlayWndInfo& wnd) { return wnd.m_nDevId == devId; }, [](CPlayWndInfo&, int) {});
    for (int index : cells) {
        any = true;
        if (resetCells && mainWindow)
            mainWindow->EmitResetWnd(index, 1);
    }
    return any;
}

// Unlike LogoutDevice, this reads no device record: the caller supplies the login handle and the
// factory, and both go out in whichever message is posted.
void CDeviceHandle::CloseDeviceAndLogout(int devId, int loginHandle, int sdkFactory)
{
    m_liveOpens.ForgetDevice(devId);
    const bool anyWindow = ResetDeviceWindows(devId, true);
    if (anyWindow) {
        RealPlayStopDeviceMsg stop;
        // The logout is left to the reply to this stop, hence the return below; posting the logout
        // here as well would send it twice.
        stop.logoutAfter = true;
        stop.sdkFactory = sdkFactory;
        stop.deviceId = devId;
        stop.loginHandle = loginHandle;
        Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP_DEVICE, INNER_MSG_REQUEST);
        WriteMsg(stop, message);
        Post(message);
        return;
    }
    Inner_Msg_t message = MakeHandlerMsg(MSG_LOGOUT_DEVICE, INNER_MSG_NOTIFY);
    WriteMsg(LogoutDeviceMsg{sdkFactory, devId, loginHandle}, message);
    Post(message);
}

bool CDeviceHandle::StopDeviceViews(int devId, bool logoutAfter)
{
    // The reset does the search too: its result decides whether a stop is worth posting.
    if (!ResetDeviceWindows(devId, false))
        return false;
    RealPlayStopDeviceMsg stop;
    // Only the device and the logout wish are filled in; the login handle and factory keep the
    // defaults of the structure, which CloseDeviceAndLogout sets itself.
    stop.logoutAfter = logoutAfter;
    stop.deviceId = devId;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP_DEVICE, INNER_MSG_REQUEST);
    WriteMsg(stop, message);
    Post(message);
    return true;
}

void CDeviceHandle::StartInstantPlayback(int devId, int channel, int wndNo)
{
    const CPlayWndInfo* wnd = LiveWindow(wndNo);
    // An unknown window ends the call before the rights are looked at, so no notice appears for
    // it.
    if (!wnd)
        return;
    // A replay plays recorded video: the rights of the playback page, whichever door it came by.
    if (!MayReplay(devId, channel)) {
        if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
            mainWindow->EmitShowTipMessage(TranslateKey(QStringLiteral("toolFuction.No power!")), true, kAnswerTip);
        return;
    }
    RealPlayReplayQueryMsg query;
    query.channel = channel;
    query.streamType = 1;
    // The window's key, handle and number are copied into the query, so they are those of the
    // moment of asking.
    query.wndKey = wnd->m_nWndKey;
    query.wndHandle = static_cast<int32_t>(wnd->m_hWnd);
    query.deviceId = devId;
    query.wndNo = wndNo;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_REPLAY_QUERY, INNER_MSG_NOTIFY);
    WriteMsg(query, message);
    Post(message);
}

// Stop, pause and seek name the replay by device and channel alone, with no window looked up and
// no rights asked again.
void CDeviceHandle::StopInstantPlayback(int devId, int channel)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_REPLAY_STOP, INNER_MSG_NOTIFY);
    WriteMsg(ChannelMsg{channel, devId}, message);
    Post(message);
}

void CDeviceHandle::PauseInstantPlayback(int devId, int channel, int pause)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_REPLAY_PAUSE, INNER_MSG_NOTIFY);
    // Any non-zero pause value counts as true.
    WriteMsg(RealPlayReplayPauseMsg{channel, pause != 0, devId}, message);
    Post(message);
}

void CDeviceHandle::SeekInstantPlayback(int devId, int channel, int position)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_REPLAY_SEEK, INNER_MSG_NOTIFY);
    WriteMsg(RealPlayReplaySeekMsg{channel, position, devId}, message);
    Post(message);
}

void CDeviceHandle::SetShowWndCount(int count)
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->EmitChangeShowWnd(count);
}

void CDeviceHandle::StartTalk(int devId, int audioType)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_TALK_START, INNER_MSG_REQUEST);
    WriteMsg(TalkStartMsg{audioType, devId}, message);
    Post(message);
    // Set on posting, without waiting for an answer, so it names the device last asked to talk and
    // does not prove that talk is running. StopTalk puts it back to 0 in the same way.
    CGlobalContext::GetInstance()->m_nTalkingDevice = devId;
}

void CDeviceHandle::StopTalk(int devId)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_TALK_STOP, INNER_MSG_REQUEST, devId);
    Post(message);
    CGlobalContext::GetInstance()->m_nTalkingDevice = 0;
}

void CDeviceHandle::NotifyDeviceDisconnected(int devId, int lostHandle)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_DEVICE_DISCONNECTED, INNER_MSG_NOTIFY);
    WriteMsg(DeviceDisconnectMsg{devId, lostHandle}, message);
    Post(message);
}

bool CDeviceHandle::CaptureWindow(int wndNo, const QString& picturePath, int extra)
{
    const CPlayWndInfo* wnd = LiveWindow(wndNo);
    // Asks for exactly 1, where SetColor and GetColor accept any non-zero m_bOpened.
    if (!wnd || wnd->m_bOpened != 1)
        return false;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_CAPTURE, INNER_MSG_NOTIFY);
    WriteMsg(RealPlayCaptureMsg{wnd->m_nChannel, kCaptureCommand, wnd->m_nWndKind, wnd->m_nDevId, extra}, message);
    // The path goes into the message's fixed text field in the local encoding, with the field's
    // size passed along. The temporary UTF-8 array lives until the end of this statement, so its
    // pointer stays valid for the call.
    Utf8ToLocal(picturePath.toUtf8().constData(), message.szText1, sizeof(message.szText1));
    Post(message);
    return true;
}

// The sound and volume methods take the window as given: none of them tests m_bOpened, so that is
// up to the caller.
bool CDeviceHandle::OpenSound(const CPlayWndInfo& wnd)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SOUND_ON, INNER_MSG_NOTIFY);
    WriteMsg(RealPlaySoundMsg{wnd.m_nChannel, wnd.m_bSound, wnd.m_nDevId}, message);
    Post(message);
    return true;
}

bool CDeviceHandle::CloseSound(const CPlayWndInfo& wnd)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SOUND_OFF, INNER_MSG_NOTIFY);
    WriteMsg(RealPlaySoundMsg{wnd.m_nChannel, 1, wnd.m_nDevId}, message);
    Post(message);
    return true;
}

bool CDeviceHandle::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    const int page = context->m_nCurLivePage;
    // The current live page may lie outside the range, and it is tested before it is used to look
    // up the active window.
    if (page < 0 || page >= CGlobalContext::LIVE_PAGES)
        return false;
    const CPlayWndInfo* wnd = context->GetLiveWndInfo(page, context->ShownActiveLiveWnd(page));
    if (!wnd || wnd->m_bOpened == 0)
        return false;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SET_COLOR, INNER_MSG_NOTIFY);
    // The body carries brightness and contrast only. Saturation and hue take nOrigKey and nSeq, so
    // in this message those fields hold no window number and no sequence number.
    WriteMsg(RealPlayColorMsg{wnd->m_nChannel, brightness, contrast, wnd->m_nDevId}, message);
    // The live-view module reads these two back from the same fields.
    message.nOrigKey = saturation;
    message.nSeq = hue;
    Post(message);
    return true;
}

bool CDeviceHandle::GetColor(const CPlayWndInfo* wnd)
{
    // Null is accepted, so a caller may pass the result of a window lookup straight in.
    if (!wnd || wnd->m_bOpened == 0)
        return false;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_GET_COLOR, INNER_MSG_NOTIFY);
    WriteMsg(ChannelMsg{wnd->m_nChannel, wnd->m_nDevId}, message);
    Post(message);
    return true;
}

bool CDeviceHandle::SetVolume(const CPlayWndInfo& wnd, int volume)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_SET_VOLUME, INNER_MSG_NOTIFY);
    WriteMsg(RealPlayVolumeMsg{wnd.m_nChannel, volume, wnd.m_nDevId}, message);
    Post(message);
    return true;
}

bool CDeviceHandle::GetVolume(const CPlayWndInfo& wnd)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_GET_VOLUME, INNER_MSG_NOTIFY);
    WriteMsg(ChannelMsg{wnd.m_nChannel, wnd.m_nDevId}, message);
    Post(message);
    return true;
}

void CDeviceHandle::NotifyDeviceAdded(int devId)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_LOGIN_ADD_DEVICE, INNER_MSG_NOTIFY, devId);
    Post(message);
}

void CDeviceHandle::NotifyDeviceDeleted(int devId)
{
    // The noted opens go before the logic hears of the deletion.
    m_liveOpens.ForgetDevice(devId);
    Inner_Msg_t message = MakeHandlerMsg(MSG_LOGIN_DEL_DEVICE, INNER_MSG_NOTIFY, devId);
    Post(message);
}

void CDeviceHandle::NotifyDeviceModified(int devId)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_LOGIN_RELOGIN_DEVICE, INNER_MSG_NOTIFY, devId);
    Post(message);
}

void CDeviceHandle::RefreshCloudDeviceState(int flag)
{
    // The argument that carries a device id in the neighbouring calls carries the flag here.
    Inner_Msg_t message = MakeHandlerMsg(MSG_CLOUD_GET_DEV_STATE, INNER_MSG_NOTIFY, flag);
    Post(message);
}
