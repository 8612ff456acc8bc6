// Notifications of the logic to the device handler, on the message pump's thread.

#include "CDeviceHandle.h"

#include "AlarmWndLock.h"
#include "CAlarmLinkChannel.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CInitLanguage.h"
#include "CRecordFileStore.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "ErrorTexts.h"
#include "FixedText.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"
#include "WndKind.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kAlarmStart = 1;
constexpr int kAlreadyOpen = -14;
constexpr int kRecordButton = 1;
constexpr int kManualRecord = 4;
constexpr int kSnapshotRecordType = 11;
constexpr qint64 kSmallestKeptRecording_bytes = 1024;

// A recording or picture file as the recording index keeps it.
Record_File_Info_t IndexEntry(const DEVICEINFO& device, int channel, const QString& path, qint64 size_bytes)
{
    Record_File_Info_t file;
    file.lDevID = device.ID;
    file.nChannel = static_cast<uint8_t>(channel);
    CopyFixedText(file.szFileName, path.toUtf8());
    file.nFileSize = static_cast<int32_t>(size_bytes / 1024);
    CopyFixedText(file.szDevAddress, FixedText(device.Adress));
    return file;
}

// Milliseconds of a clock that only goes forward, for how long a failed open is kept.
qint64 MonotonicNow_ms()
{
    return QDeadlineTimer::current().deadline();
}

bool IsLiveKind(int wndKind)
{
    return wndKind != WND_KIND_ALARM && wndKind != WND_KIND_CONFIG_PREVIEW && wndKind != WND_KIND_EMAP;
}

// Whether another window of the same table as the window shows its source. The configuration
// preview and the e-map windows have only themselves to compare with.
bool IsShownElsewhere(const CPlayWndInfo& wnd, int wndKind)
{
    if (wndKind == WND_KIND_CONFIG_PREVIEW || wndKind == WND_KIND_EMAP)
        return true;
    bool found = false;
    const auto compare = [&](CPlayWndInfo& other, int) {
        if (!found && &other != &wnd && other.IsSameSource(wnd))
            found = true;
    };
    if (wndKind == WND_KIND_ALARM)
        ForEachAlarmWnd(compare);
    else
        ForEachLiveWnd(compare);
    return found;
}

} // namespace

int CDeviceHandle::OnNotify(Inner_Msg_t& message)
{
    switch (message.nMsgId) {
    case MSG_NOTIFY_DEVICE_DISCONNECT:
        OnDeviceDisconnect(message);
        break;
    case MSG_NOTIFY_REALPLAY_RESULT:
        OnRealPlayResult(message);
        break;
    case MSG_NOTIFY_ALARM_LINK:
        return OnAlarmLink(message);
    case MSG_NOTIFY_REALPLAY_CLOSED:
        OnRealPlayClosed(message);
        break;
    case MSG_NOTIFY_WND_REFRESH_ON:
        OnRefreshWindows(message, true);
        break;
    case MSG_NOTIFY_WND_REFRESH_OFF:
        OnRefreshWindows(message, false);
        break;
    case MSG_NOTIFY_DISK_FULL:
        OnRecordClosed(message);
        break;
    case MSG_NOTIFY_DISK_RECYCLE:
        CRecordFileStore::GetInstance()->RequestCleanup(true, false);
        break;
    case MSG_NOTIFY_RECORD_FILE:
        OnPictureFile(message);
        break;
    default:
        break;
    }
    return 0;
}

void CDeviceHandle::OnDeviceDisconnect(Inner_Msg_t& message)
{
    const DeviceDisconnectMsg lost = ReadMsg<DeviceDisconnectMsg>(message);
    const int devId = lost.deviceId;
    const int lostHandle = lost.loginHandle;
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (!mainWindow)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    if (store->GetDeviceStatus(devId) == DEVICE_LOGGED_IN) {
        // Logged in again meanwhile: the tree only redraws it.
        mainWindow->EmitLoginDevice(devId);
    } else if (DEVICEINFO* device = store->GetDevice(devId)) {
        const DeviceRef held(device);
        if (lostHandle != 0) {
            Inner_Msg_t logout = MakeHandlerMsg(MSG_LOGOUT_DEVICE, INNER_MSG_NOTIFY);
            WriteMsg(LogoutDeviceMsg{kLogoutForReconnect, devId, lostHandle}, logout);
            Post(logout);
            NotifyDeviceDisconnected(devId, lostHandle);
            ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
                if (wnd.m_nWndKind != WND_KIND_LIVE || wnd.m_nDevId != devId)
                    return;
                mainWindow->SetEnableRefresWnd(wndNo, true, 0);
                wnd.m_bReconnecting = 1;
                mainWindow->EmitStartReconnectTimer();
            });
            const auto ofDevice = [devId](const CPlayWndInfo& wnd) { return wnd.m_nDevId == devId; };
            for (int index : MarkAlarmWndsReconnecting(ofDevice))
                mainWindow->SetEnableRefresWnd(index, true, 1);
        }
        if (mainWindow->HasEmapDlg())
            mainWindow->EmapAlarmClear(devId);
        const int orgId = device->OrgID;
        mainWindow->EmitLogoutDevice(devId, orgId, 1);
    }
    if (lostHandle != 0)
        BringBackFailedOpens(devId, lostHandle);
    mainWindow->EmitOnLogicMsgNotify(message);
}

bool CDeviceHandle::WaitsAfterFailedOpen(int wndNo, int32_t number)
{
    LiveOpenLogins::Open open;
    if (!m_liveOpens.Find(wndNo, number, &open))
        return false;
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(open.target.devId));
    const int status = store->GetDeviceStatus(open.target.devId);
    if (!device || status == DEVICE_LOGGED_OUT) {
        m_liveOpens.Forget(wndNo);
        return false;
    }
    // The login still stands: the failure may be the channel's own, or the link's whose loss is
    // not seen yet.
    if (status == DEVICE_LOGGED_IN && device->LoginHandle == open.loginHandle) {
        m_liveOpens.Failed(wndNo, number, MonotonicNow_ms());
        return false;
    }
    m_liveOpens.Forget(wndNo);
    return true;
}

void CDeviceHandle::BringBackFailedOpens(int devId, int lostHandle)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    if (!DeviceRef(store->GetDevice(devId)) || store->GetDeviceStatus(devId) == DEVICE_LOGGED_OUT)
        return;
    IMainWindowCalls* const mainWindow = IMainWindowCalls::Installed();
    for (const auto& [wndNo, target] : m_liveOpens.TakeFailedOn(devId, lostHandle, MonotonicNow_ms())) {
        const CPlayWndInfo* const wnd = LiveWindow(wndNo);
        // A window the operator has put to use since stays as it is.
        if (!wnd || wnd->m_nPlayState != PLAY_IDLE)
            continue;
        WaitForReopen(wndNo, target);
        if (mainWindow)
            mainWindow->SetEnableRefresWnd(wndNo, true, 0);
    }
}

void CDeviceHandle::OnRealPlayResult(const Inner_Msg_t& message)
{
    const RealPlayResultMsg opened = ReadMsg<RealPlayResultMsg>(message);
    const int devId = opened.deviceId;
    const int channel = opened.channel;
    const int result = opened.result;
    const int wndNo = opened.wndNo;
    const int wndKind = opened.wndKind;
    CPlayWndInfo* wnd = FindWindow(wndNo, wndKind);
    int titleKind = wndKind == WND_KIND_ALARM ? 1 : 0;

    CDataCenter* store = CDataCenter::GetInstance();
    // An alarm cell's record is shared with the pop-up: it is read and written under their lock,
    // which is let go before anything is posted or emitted.
    std::unique_lock<std::mutex> cellLock;
    if (wndKind == WND_KIND_ALARM)
        cellLock = LockAlarmWnds();
    const auto releaseCell = [&cellLock] {
        if (cellLock.owns_lock())
            cellLock.unlock();
    };
    // Only a live page's opens hold the channel (ClaimChannelOpen). The failure of an older open
    // of a window that has opened the same channel again since leaves it held for the newer one.
    const bool staleFailure = wnd && result != 0 && message.nSeq != 0 && wnd->m_nSerial != message.nSeq &&
                              wnd->IsChannel(devId, channel);
    if (wndKind == WND_KIND_LIVE && !staleFailure) {
        // Only the open-result word is written: the live-view module writes the others meanwhile.
        store->ChangeChannelState(MakeChannelKey(devId, channel), [](CHANNELSTATEINFO& state) {
            if (state.nOpenResult == 1)
                return false;
            state.nOpenResult = 1;
            return true;
        });
    }

    // A failure that answers an older open of the window than its last one: that open goes on.
    if (wnd && result != 0 && message.nSeq != 0 && wnd->m_nSerial != message.nSeq)
        return;
    if (wnd && !wnd->IsChannel(devId, channel)) {
        // The window was reused meanwhile: the stream just opened is closed again.
        if (result == 0) {
            RealPlayStopMsg stop;
            stop.channel = channel;
            stop.wndNo = wndNo;
            stop.wndKey = wnd->m_nWndKey;
            stop.deviceId = devId;
            releaseCell();
            Inner_Msg_t request = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
            WriteMsg(stop, request);
            Post(request);
        }
        return;
    }
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (result != 0) {
        const QString text = GetResultErrorText(message.nMsgId, message.nResult, result);
        bool liveWaiting = false;
        if (wnd) {
            // An alarm cell whose device lost its link while the open was on its way waits for
            // the device instead of closing: the pop-up opens it again once it is logged in.
            if (wndKind == WND_KIND_ALARM && result != kAlreadyOpen && wnd->m_nPlayState == PLAY_LIVE &&
                store->GetDeviceStatus(devId) == DEVICE_RECONNECTING)
                wnd->m_bReconnecting = 1;
            // So does a live window whose open went out on a login lost or replaced since; the
            // page's reconnect timer opens it again.
            if (wndKind == WND_KIND_LIVE && result != kAlreadyOpen && wnd->m_nPlayState == PLAY_LIVE &&
                wnd->m_bReconnecting == 0 && WaitsAfterFailedOpen(wndNo, message.nSeq)) {
                wnd->m_bReconnecting = 1;
                liveWaiting = true;
            }
            // The channel streams in a window of this kind already: a live window waiting for its
            // device waits no longer, and gives way to a window that shows the channel.
            if (result == kAlreadyOpen && wndKind != WND_KIND_ALARM)
                wnd->m_bReconnecting = 0;
            const bool reset = result == kAlreadyOpen ? IsShownElsewhere(*wnd, wndKind) : wnd->m_bReconnecting == 0;
            if (reset)
                wnd->Reset();
        }
        releaseCell();
        if (mainWindow) {
            if (liveWaiting)
                mainWindow->EmitStartReconnectTimer();
            mainWindow->EmitSetWndMessage(wndNo, titleKind, text);
        }
        return;
    }
    if (wndKind == WND_KIND_LIVE)
        m_liveOpens.Answered(wndNo, message.nSeq);
    if (!wnd || !mainWindow)
        return;

    bool refreshButtons = false;
    // A stream opened on a login that is being lost stops with it: the window keeps waiting.
    if (store->GetDeviceStatus(devId) != DEVICE_RECONNECTING)
        wnd->m_bReconnecting = 0;
    if (IsLiveKind(wndKind)) {
        const CGlobalContext* context = CGlobalContext::GetInstance();
        refreshButtons = context->m_nActiveLiveWnd[wnd->m_nPage] == wnd->m_nWndNo;
    } else if (wndKind == WND_KIND_ALARM) {
        wnd->m_nAlarmValue[0] = static_cast<int>(QDateTime::currentSecsSinceEpoch());
        titleKind = 1;
    } else {
        titleKind = wndKind;
    }
    // Without the device (deleted meanwhile) the title is the channel's name alone.
    const QString channelName = store->GetChannelName(devId, channel);
    QString deviceName;
    wnd->m_strTitle =
        wnd->GetDeviceName(deviceName) ? QStringLiteral("%1:%2").arg(deviceName, channelName) : channelName;
    const QString title = wnd->m_strTitle;
    releaseCell();

    const DeviceRef device(store->GetDevice(devId));
    if (device) {
        const bool single = IsSingleCamera(device->DevType);
        mainWindow->EmitSetChannelImage(devId, channel, single ? 2 : 0, single, false);
    }
    if (refreshButtons)
        mainWindow->EmitRefreshWndBtnStatus(wnd);
    mainWindow->EmitSetWndTitle(wndNo, titleKind, title);
    mainWindow->SetEnableRefresWnd(wndNo, false, titleKind);
}

int CDeviceHandle::OnAlarmLink(const Inner_Msg_t& message)
{
    Alarm_Event_t event{};
    CGlobalContext* context = CGlobalContext::GetInstance();
    const AlarmLinkMsg link = ReadMsg<AlarmLinkMsg>(message);
    if (context->TakeAlarmEvent(link.eventKey, event) != 0)
        return -1;
    const int alarmState = link.alarmState;
    const CAlarmLinkChannel* linkage = CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey);
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (mainWindow && linkage && mainWindow->HasAlarmVideoDlg() && linkage->Open == 1) {
        if (context->m_bPopDialog && alarmState == kAlarmStart && !linkage->IsLinkListEmpty())
            mainWindow->EmitShowAlarmVideoDlg();
        if (alarmState == kAlarmStart)
            mainWindow->AlarmVideoOnAlarm(event);
        if (mainWindow->HasEmapDlg() && linkage->Emap != 0) {
            if (context->m_bPopEmap && alarmState == kAlarmStart)
                mainWindow->EmitShowEmap();
            mainWindow->EmapAlarm(event.nDevId, event.nChannel, event.nAlarmType != 0 ? 1 : 0, alarmState);
        }
    }
    // The linkage copy was made for this alarm alone.
    CHandleRegistry::Release(event.nLinkageKey);
    return 0;
}

void CDeviceHandle::OnRealPlayClosed(const Inner_Msg_t& message)
{
    const RealPlayClosedMsg closed = ReadMsg<RealPlayClosedMsg>(message);
    const QString text = GetResultErrorText(message.nMsgId, message.nResult, closed.reason);
    // A live window or alarm cell whose stream closed by itself waits for its device and opens
    // again once the device is logged in: a lost link may close the streams before the device is
    // seen lost, and a window closed then would find nothing waiting for the device.
    const auto ofChannel = [&closed](const CPlayWndInfo& wnd) { return wnd.IsChannel(closed.deviceId, closed.channel); };
    const std::vector<int> waiting = MarkAlarmWndsReconnecting(ofChannel);
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    bool liveWaiting = false;
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) {
        if (wnd.m_nWndKind != WND_KIND_LIVE || wnd.m_nPlayState != PLAY_LIVE || !ofChannel(wnd))
            return;
        wnd.m_bReconnecting = 1;
        liveWaiting = true;
        if (mainWindow) {
            mainWindow->SetEnableRefresWnd(wndNo, true, 0);
            mainWindow->EmitSetWndMessage(wndNo, 0, text);
        }
    });
    if (mainWindow) {
        if (liveWaiting)
            mainWindow->EmitStartReconnectTimer();
        for (int index : waiting)
            mainWindow->EmitSetWndMessage(index, 1, text);
    }
    CloseChannelViews(closed.deviceId, closed.channel, text);
}

void CDeviceHandle::OnRefreshWindows(const Inner_Msg_t& message, bool enable)
{
    const WndRefreshMsg refreshed = ReadMsg<WndRefreshMsg>(message);
    const int devId = refreshed.deviceId;
    const int channel = refreshed.channel;
    const int scope = refreshed.scope;
    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    if (!mainWindow)
        return;
    CGlobalContext* context = CGlobalContext::GetInstance();
    const auto refresh = [&](const CPlayWndInfo* wnd, int wndNo, int pageType) {
        if (wnd && wnd->IsChannel(devId, channel))
            mainWindow->SetEnableRefresWnd(wndNo, enable, pageType);
    };
    if (scope == REFRESH_LIVE_WINDOWS) {
        ForEachLiveWnd([&](CPlayWndInfo& wnd, int wndNo) { refresh(&wnd, wndNo, 0); });
        for (int index : AlarmWndsShowing(devId, channel))
            mainWindow->SetEnableRefresWnd(index, enable, 1);
        const CPlayWndInfo* config = context->GetConfigWndInfo();
        refresh(config, config->m_nWndNo, 4);
        for (int index = 0; index < CGlobalContext::EMAP_WNDS; ++index)
            refresh(context->GetEmapWndInfo(index), index, 5);
    } else if (scope == REFRESH_PLAYBACK_WINDOWS) {
        for (int index = 0; index < CGlobalContext::PLAYBACK_WNDS; ++index)
            refresh(context->GetPlaybackWndInfo(index), index, 2);
    }
}

void CDeviceHandle::OnRecordClosed(const Inner_Msg_t& message)
{
    const RecordClosedMsg closed = ReadMsg<RecordClosedMsg>(message);
    const int devId = closed.deviceId;
    const int channel = closed.channel;
    const int reason = closed.reason;
    const bool stillRecording = reason != RECORD_STOPPED && reason != RECORD_DISK_FULL && reason != RECORD_DEVICE_LOST;
    CGlobalContext* context = CGlobalContext::GetInstance();
    CPlayWndInfo* wnd = context->FindLiveWnd(devId, channel);
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(devId));
    if (!device)
        return;
    store->SetChannelRecording(MakeChannelKey(devId, channel), stillRecording);

    IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
    int iconState = 0;
    if (wnd) {
        const int wndNo = wnd->m_nPage * 1000 + wnd->m_nWndNo;
        if (mainWindow) {
            mainWindow->EmitSetWndBtnState(wndNo, kRecordButton, stillRecording ? 1 : 0);
            mainWindow->EmitFreshRtMonitor(wndNo);
        }
        // A window that lost its device keeps its flag: the reconnect timer restarts its
        // recording when the device is back.
        if (reason != RECORD_DEVICE_LOST)
            wnd->m_bRecording = stillRecording ? 1 : 0;
        iconState = RecordIconState(*wnd);
    }
    if (!stillRecording && reason == RECORD_DISK_FULL && mainWindow) {
        mainWindow->EmitShowTipMessage(
            TranslateKey(
                "Tip.The disk is full,so all the handle record is stoped,please remove the files in the disk!"),
            true, 0);
    }

    const QString path = QString::fromUtf8(FixedText(message.szText2)) + QLatin1Char('/') +
                         QString::fromUtf8(FixedText(message.szText1));
    const QFileInfo file(path);
    if (file.exists()) {
        if (file.size() > kSmallestKeptRecording_bytes) {
            Record_File_Info_t entry = IndexEntry(*device, channel, path, file.size());
            entry.nRecordType = kManualRecord;
            entry.tBegin = closed.begin_s;
            entry.tEnd = closed.end_s;
            CRecordFileStore::GetInstance()->AddFile(entry);
        } else {
            // Too short to hold a picture worth keeping.
            QFile::remove(path);
        }
    }
    if (reason != RECORD_DEVICE_LOST)
        UpdateRecordIcon(devId, channel, iconState);
}

void CDeviceHandle::OnPictureFile(const Inner_Msg_t& message)
{
    if (message.nResult != 0)
        return;
    const PictureFileMsg picture = ReadMsg<PictureFileMsg>(message);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(picture.deviceId));
    const QString path = QString::fromUtf8(FixedText(message.szText1));
    const QFileInfo file(path);
    if (!device || !file.exists())
        return;
    const int pictureType = picture.pictureType;
    Record_File_Info_t entry = IndexEntry(*device, picture.channel, path, file.size());
    entry.bPicture = 1;
    entry.nRecordType =
        static_cast<uint8_t>(pictureType == 16 || pictureType == 17 ? kSnapshotRecordType : pictureType);
    entry.tBegin = picture.time_s;
    entry.tEnd = picture.time_s;
    CRecordFileStore::GetInstance()->AddFile(entry);
}
