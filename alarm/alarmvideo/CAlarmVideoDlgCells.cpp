// The pop-up's alarm work: what an alarm shows and rings, and its cells opened, refreshed,
// captured and closed again, with the messages that go to the logic for them.

#include "CAlarmVideoDlg.h"

#include "AlarmTypeTable.h"
#include "AlarmWndLock.h"
#include "CAlarmLinkChannel.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CRecordFileStore.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "LiveViewRight.h"
#include "LoginMessages.h"
#include "RealPlayMessages.h"
#include "RealPlayOpenNotification.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QThread>

namespace {

constexpr int kPtzGotoPreset = 11;
// The capture kind of types without a code of their own: with an opening, and of a running cell.
constexpr int kOpeningCaptureKind = 11;
constexpr int kRunningCaptureKind = 0;
constexpr int kSubStream = 2;
// Address kinds from this one on are reached through a relay: the sub stream only.
constexpr int kFirstRelayedAddressKind = 3;

void Post(Inner_Msg_t& message)
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

// The cell's record, null outside 0-74. Read or written only under LockAlarmWnds.
CPlayWndInfo* Record(int wnd)
{
    return CGlobalContext::GetInstance()->GetAlarmWndInfo(wnd);
}

// The open with the number NumberOpen gave the cell for it.
Inner_Msg_t OpenMessage(const RealPlayOpenMsg& open, int32_t number)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    WriteMsg(open, message);
    message.nSeq = number;
    return message;
}

} // namespace

int CAlarmVideoDlg::OnAlarm(int key, int deviceId, int channel, int alarmType, CAlarmLinkChannel* linkage)
{
    if (!linkage)
        return -1;
    AlarmCopy alarm;
    alarm.key = key;
    alarm.deviceId = deviceId;
    alarm.channel = channel;
    alarm.alarmType = alarmType;
    alarm.capture = linkage->Capture != 0;
    alarm.sound = linkage->Sound != 0;
    alarm.wndCount = linkage->WndCount;
    const CursorList<ALARMLINKITEM>& links = linkage->Links();
    for (int index = 0; index < links.Count(); ++index)
        alarm.links.push_back(*links.At(index));
    if (QThread::currentThread() == thread())
        return HandleAlarm(alarm);
    // The linkage is freed when this returns: the GUI thread works on the copy.
    QMetaObject::invokeMethod(this, [this, alarm] { HandleAlarm(alarm); }, Qt::QueuedConnection);
    return 0;
}

int CAlarmVideoDlg::HandleAlarm(const AlarmCopy& alarm)
{
    ASSERT_GUI_THREAD();
    // Set without a click, so the PopDialog setting stays as it is.
    if (m_pCkbPopup->isChecked())
        m_pCkbPopup->setChecked(false);
    if (m_pCbkRefresh->isChecked())
        return -1;
    QString deviceName;
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(alarm.deviceId));
        if (!device)
            return -1;
        deviceName = tr(FixedText(device->DevName).constData());
        if (deviceName.isEmpty())
            deviceName = QString::fromUtf8(FixedText(device->Adress));
    }
    m_pLabAlarmStr->setText(deviceName + QLatin1Char('/') + QString::number(alarm.channel + 1));
    emit sig_setShowWndNo(alarm.wndCount);
    if (alarm.sound && CGlobalContext::GetInstance()->m_bAlarmSound)
        emit sig_playSound(alarm.alarmType);
    const char* typeKey = AlarmTypeTextKey(alarm.alarmType);
    m_pLabAlarmType->setText(typeKey ? tr("[%1]").arg(TranslateKey(QString::fromLatin1(typeKey))) : QString());
    m_pLabAlarmTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")));
    for (const ALARMLINKITEM& link : alarm.links)
        HandleLink(alarm, link);
    return 0;
}

void CAlarmVideoDlg::HandleLink(const AlarmCopy& alarm, const ALARMLINKITEM& link)
{
    const int wnd = link.window;
    bool hasRecord = false;
    bool inUse = false;
    bool sameChannel = false;
    {
        const std::unique_lock<std::mutex> lock = LockAlarmWnds();
        if (CPlayWndInfo* record = Record(wnd)) {
            hasRecord = true;
            inUse = record->m_nPlayState != PLAY_IDLE;
            sameChannel = inUse && record->IsChannel(link.DevID, link.Channel);
            if (sameChannel) {
                record->m_nAlarmValue[0] = static_cast<int>(m_clock());
                record->m_nAlarmValue[1] = link.stayTime;
            }
        }
    }
    if (hasRecord) {
        if (sameChannel) {
            if (alarm.capture)
                CaptureLinkedChannel(link, alarm.alarmType);
        } else {
            if (inUse)
                CloseAlarmWnd(wnd);
            OpenLinkedChannel(alarm.key, link, wnd, alarm.capture, alarm.alarmType);
        }
        if (link.Prepoint != 0) {
            Inner_Msg_t preset = MakeHandlerMsg(MSG_PTZ_FUNCTION, INNER_MSG_REQUEST);
            PtzCommandMsg command;
            command.channel = link.Channel;
            command.command = kPtzGotoPreset;
            command.value = link.Prepoint;
            command.deviceId = link.DevID;
            WriteMsg(command, preset);
            Post(preset);
        }
    }
    if (link.Decoder != 0)
        CConfigureHandle::GetInstance()->LinkDecoderCfg(link.DevID, link.Channel, link.Decoder, link.DecoderChanner);
}

void CAlarmVideoDlg::CloseAlarmWnd(int wnd)
{
    RealPlayStopMsg stop;
    {
        const std::unique_lock<std::mutex> lock = LockAlarmWnds();
        if (wnd >= 0 && wnd < CELL_COUNT)
            m_cellOpens[size_t(wnd)].loginHandle = 0;
        CPlayWndInfo* record = Record(wnd);
        if (!record || record->m_nPlayState != PLAY_LIVE)
            return;
        stop.channel = record->m_nChannel;
        stop.wndNo = record->m_nPage * 1000 + record->m_nWndNo;
        stop.wndKind = WND_KIND_ALARM;
        stop.wndKey = record->m_nWndKey;
        stop.deviceId = record->m_nDevId;
        record->Reset();
    }
    // The cell itself is cleared by the reply, through sig_resetAlarmWnd.
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP, INNER_MSG_REQUEST);
    WriteMsg(stop, message);
    Post(message);
}

void CAlarmVideoDlg::OpenLinkedChannel(int, const ALARMLINKITEM& link, int wnd, bool capture, int alarmType)
{
    OpenAlarmWnd(link.DevID, link.Channel, link.stayTime, wnd, capture, QString(),
                 AlarmCaptureKind(alarmType, kOpeningCaptureKind), link.Stream);
}

void CAlarmVideoDlg::OpenAlarmWnd(int deviceId, int channel, int stayTime_s, int wnd, bool capture,
                                  const QString& text, int captureKind, int stream)
{
    CloseAlarmWnd(wnd);
    // A channel the user may not watch stays out, as a missing device does.
    if (!GrantsLiveView(CGlobalContext::GetInstance()->userChannelRights, MakeChannelKey(deviceId, channel)))
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return;
    if (device->bIp >= kFirstRelayedAddressKind)
        stream = kSubStream;
    // A device whose link was lost still has its old login handle until the logic has logged it
    // out, and is logged in again by the relogin worker: the cell waits for it, as live windows
    // do, and the timer opens it once the device is back.
    const bool reconnecting = CDataCenter::GetInstance()->GetDeviceStatus(deviceId) == DEVICE_RECONNECTING;
    const bool loggedIn = device->LoginHandle != 0 && !reconnecting;

    RealPlayOpenMsg open;
    int32_t number = 0;
    {
        const std::unique_lock<std::mutex> lock = LockAlarmWnds();
        CPlayWndInfo* record = Record(wnd);
        if (!record)
            return;
        open = RealPlayOpenFor(*record, deviceId, channel, stream, wnd, WND_KIND_ALARM);
        number = NumberOpen(*record);
        CellOpen& cell = m_cellOpens[size_t(wnd)];
        cell = CellOpen{deviceId, channel, stream, stayTime_s, loggedIn ? device->LoginHandle : 0, m_clock()};
        if (loggedIn || reconnecting)
            UseAlarmWnd(*record, deviceId, channel, stayTime_s, reconnecting);
    }
    open.captureKind = captureKind;
    if (reconnecting)
        return;
    if (loggedIn) {
        if (capture) {
            CRecordFileStore::GetInstance()->RequestCleanup(true, false);
            open.captureOnOpen = true;
        }
        Inner_Msg_t message = OpenMessage(open, number);
        Post(message);
        return;
    }
    // The logic sends the parked open once the login reply is in.
    Inner_Msg_t message = OpenMessage(open, number);
    WriteMsg(AlarmOpenStayMsg{stayTime_s}, message);
    if (!text.isEmpty())
        CopyFixedText(message.szText1, text.toUtf8());
    Inner_Msg_t login = MakeHandlerMsg(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST);
    WriteMsg(LoginDeviceMsg{false, deviceId}, login);
    login.nOrigKey = CDeviceHandle::GetInstance()->SaveWaitingMsg(message);
    Post(login);
}

void CAlarmVideoDlg::CaptureLinkedChannel(const ALARMLINKITEM& link, int alarmType)
{
    RealPlayCaptureMsg capture;
    capture.channel = link.Channel;
    capture.captureKind = AlarmCaptureKind(alarmType, kRunningCaptureKind);
    capture.wndKind = WND_KIND_ALARM;
    capture.deviceId = link.DevID;
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_CAPTURE, INNER_MSG_NOTIFY);
    WriteMsg(capture, message);
    Post(message);
}

void CAlarmVideoDlg::slot_timerOut()
{
    const qint64 now = m_clock();
    std::vector<int> expired;
    std::vector<Inner_Msg_t> reopens;
    {
        const std::unique_lock<std::mutex> lock = LockAlarmWnds();
        CDataCenter* const store = CDataCenter::GetInstance();
        for (int wnd = 0; wnd < CELL_COUNT; ++wnd) {
            CPlayWndInfo* record = Record(wnd);
            if (!record)
                continue;
            CellOpen& cell = m_cellOpens[size_t(wnd)];
            if (WaitsAfterFailedOpen(*record, wnd))
                UseAlarmWnd(*record, cell.deviceId, cell.channel, cell.stayTime_s, true);
            if (record->m_nWndKind != WND_KIND_ALARM)
                continue;
            // A cell that waited for its device opens again once the device is logged in; should
            // the link go again meanwhile, the failed open puts it back to waiting.
            if (record->m_bReconnecting != 0 && record->m_nPlayState == PLAY_LIVE &&
                store->GetDeviceStatus(record->m_nDevId) == DEVICE_LOGGED_IN) {
                const DeviceRef device(store->GetDevice(record->m_nDevId));
                record->m_bReconnecting = 0;
                cell.loginHandle = device ? device->LoginHandle : 0;
                cell.opened_s = now;
                const RealPlayOpenMsg open =
                    RealPlayOpenFor(*record, record->m_nDevId, record->m_nChannel, cell.stream, wnd, WND_KIND_ALARM);
                reopens.push_back(OpenMessage(open, NumberOpen(*record)));
            }
            if (record->m_nAlarmValue[0] == 0)
                continue;
            // Unsigned, so a clock set back before the start closes the cell too.
            const quint32 elapsed_s = static_cast<quint32>(now) - static_cast<quint32>(record->m_nAlarmValue[0]);
            if (elapsed_s > static_cast<quint32>(record->m_nAlarmValue[1]))
                expired.push_back(wnd);
        }
    }
    for (Inner_Msg_t& open : reopens)
        Post(open);
    for (int wnd : expired)
        CloseAlarmWnd(wnd);
}

bool CAlarmVideoDlg::WaitsAfterFailedOpen(const CPlayWndInfo& record, int wnd)
{
    CellOpen& cell = m_cellOpens[size_t(wnd)];
    if (cell.loginHandle == 0)
        return false;
    // Playing: the open did not fail. In use for something else: the cell is not this open's.
    if (record.m_nPlayState != PLAY_IDLE) {
        if (!record.IsChannel(cell.deviceId, cell.channel) || record.m_nAlarmValue[0] != 0)
            cell.loginHandle = 0;
        return false;
    }
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(cell.deviceId));
    const int status = store->GetDeviceStatus(cell.deviceId);
    // Logged out or removed by the user, or past the time the cell would have stayed: it stays
    // closed.
    const quint32 elapsed_s = static_cast<quint32>(m_clock()) - static_cast<quint32>(cell.opened_s);
    if (!device || status == DEVICE_LOGGED_OUT || elapsed_s > static_cast<quint32>(cell.stayTime_s)) {
        cell.loginHandle = 0;
        return false;
    }
    // The login the open failed on is still the device's: the failure was not the link's, or its
    // loss is not seen yet.
    if (status == DEVICE_LOGGED_IN && device->LoginHandle == cell.loginHandle)
        return false;
    cell.loginHandle = 0;
    return true;
}
