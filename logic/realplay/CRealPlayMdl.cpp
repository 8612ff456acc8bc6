#include "CRealPlayMdl.h"

#include "CDataCenter.h"
#include "CHandleRegistry.h"
#include "CNetSdkApi.h"
#include "CPeriodicThread.h"
#include "CRealPlaySession.h"
#include "CSdkManager.h"
#include "ChannelKey.h"
#include "CodeConversions.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "NotifyMessages.h"
#include "WndKind.h"

#include <cstring>

namespace {

constexpr int kAlreadyShown = -14;
constexpr int kUnknownDevice = -7;
constexpr int kNotLoggedIn = -3;

int KindMask(int kind)
{
    return 1 << (kind - 1);
}

// The window-kind bits that stay when a window of that kind closes.
int KeptKindBits(int kind)
{
    switch (kind) {
    case WND_KIND_LIVE:
        return 0b110;
    case WND_KIND_ALARM:
        return 0b101;
    case WND_KIND_TOUR:
        return 0b011;
    default:
        return 0b111;
    }
}

QWidget* WidgetOf(int32_t key)
{
    return CHandleRegistry::Resolve<QWidget>(key);
}

int ClientError(int sdkCode)
{
    int result = 0;
    ConvertSdkError(sdkCode, &result);
    return result;
}

WId HandleOf(int32_t word)
{
    return static_cast<WId>(static_cast<quint32>(word));
}

CHANNELSTATEINFO ReadChannelState(const QString& key)
{
    CHANNELSTATEINFO state;
    CDataCenter::GetInstance()->GetChannelState(key, &state);
    return state;
}

// Sets the module's words of the channel's state. The open-result word is the user interface's:
// it stays as it is, so an open still on its way is not taken for answered.
void StoreStreamState(const QString& key, const CHANNELSTATEINFO& stream)
{
    CDataCenter::GetInstance()->ChangeChannelState(key, [&stream](CHANNELSTATEINFO& state) {
        const int openResult = state.nOpenResult;
        state = stream;
        state.nOpenResult = openResult;
        return true;
    });
}

void ClearChannelState(const QString& key)
{
    StoreStreamState(key, CHANNELSTATEINFO{});
}

} // namespace

CRealPlayMdl::CRealPlayMdl(CProcessBase* router, const RealPlayEnvironment& environment)
    : CProcessBase(router, false)
    , m_environment(environment)
    , m_pWatchdog(std::make_unique<CPeriodicThread>([this] { return WatchStreams(); }, environment.watchdogPeriod_ms,
                                                    CPeriodicThread::WaitFirst))
    , m_pEventThread(std::make_unique<CPeriodicThread>([this] { return HandleOneEvent(); }, environment.eventPeriod_ms,
                                                       CPeriodicThread::StepFirst))
    , m_pDiskWatch(std::make_unique<CPeriodicThread>([this] { return WatchRecordingDisk(); },
                                                     environment.diskWatchPeriod_ms, CPeriodicThread::StepFirst))
{
    CSdkManager* const sdkManager = m_environment.sdkManager;
    for (CNetSdkApi* netSdk = sdkManager->FirstNetSdk(); netSdk; netSdk = sdkManager->NextNetSdk())
        netSdk->Brav_SetMessageCallback(kStreamEventCallbackKind,
                                        reinterpret_cast<void*>(&CRealPlayMdl::StreamEventCallback), this);
    m_pWatchdog->Start();
}

CRealPlayMdl::~CRealPlayMdl()
{
    // No SDK may call into the module once it is gone.
    CSdkManager* const sdkManager = m_environment.sdkManager;
    for (CNetSdkApi* netSdk = sdkManager->FirstNetSdk(); netSdk; netSdk = sdkManager->NextNetSdk())
        netSdk->Brav_SetMessageCallback(kStreamEventCallbackKind, nullptr, nullptr);
    m_pDiskWatch->Stop();
    m_pEventThread->Stop();
    m_pWatchdog->Stop();
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_sessions.clear();
}

int CRealPlayMdl::OnRequest(const Inner_Msg_Envelope_t& request)
{
    switch (request.nMsgId) {
    case MSG_REALPLAY_STOP:
        return CloseWindow(request);
    case MSG_REALPLAY_STOP_CHANNEL:
        return StopChannel(request);
    case MSG_REALPLAY_STOP_DEVICE:
        return StopDevice(request);
    case MSG_REALPLAY_EXCHANGE_WND:
        return ExchangeWindows(request);
    case MSG_REALPLAY_START_RECORD:
        return StartRecord(request);
    case MSG_REALPLAY_STOP_RECORD:
        return StopRecord(request);
    case MSG_REALPLAY_SWITCH_STREAM:
        return SwitchStream(request);
    default:
        return -1;
    }
}

int CRealPlayMdl::OnNotify(const Inner_Msg_Envelope_t& notify)
{
    switch (notify.nMsgId) {
    case MSG_REALPLAY_OPEN:
        OpenRealPlay(notify);
        return 0;
    case MSG_REALPLAY_DEVICE_LOST:
        DeviceLost(notify);
        return 0;
    case MSG_REALPLAY_CAPTURE:
        Capture(notify);
        return 0;
    case MSG_REALPLAY_SOUND_ON:
    case MSG_REALPLAY_SOUND_OFF:
        SetSound(notify, notify.nMsgId == MSG_REALPLAY_SOUND_ON);
        return 0;
    case MSG_REALPLAY_SET_COLOR:
        SetColor(notify);
        return 0;
    case MSG_REALPLAY_GET_COLOR:
        GetColor(notify);
        return 0;
    case MSG_REALPLAY_SET_VOLUME:
        SetVolume(notify);
        return 0;
    case MSG_REALPLAY_GET_VOLUME:
        GetVolume(notify);
        return 0;
    case MSG_REALPLAY_DRAW_RECT:
    case MSG_REALPLAY_SET_REGION:
        Draw(notify, notify.nMsgId == MSG_REALPLAY_SET_REGION);
        return 0;
    case MSG_REALPLAY_REPLAY_QUERY:
        // The module posts the query back to itself once the device's search has answered.
        if (notify.nSrcModule == MODULE_REALPLAY)
            OnReplaySearched(notify, notify.nResult);
        else
            StartReplayQuery(notify);
        return 0;
    case MSG_REALPLAY_REPLAY_STOP:
        StopReplay(notify);
        return 0;
    case MSG_REALPLAY_REPLAY_PAUSE:
        PauseReplay(notify);
        return 0;
    case MSG_REALPLAY_REPLAY_SEEK:
        SeekReplay(notify);
        return 0;
    default:
        return -1;
    }
}

CRealPlaySession* CRealPlayMdl::FindSession(const QString& key) const
{
    const auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

CRealPlaySession* CRealPlayMdl::FindSession(int deviceId, int channel) const
{
    return FindSession(MakeChannelKey(deviceId, channel));
}

Inner_Msg_Envelope_t CRealPlayMdl::NewNotification(int msgId, int dstModule)
{
    Inner_Msg_Envelope_t envelope;
    std::memset(&envelope, 0, sizeof(envelope));
    envelope.nMsgId = msgId;
    envelope.nMsgType = INNER_MSG_NOTIFY;
    envelope.nSrcModule = MODULE_REALPLAY;
    envelope.nDstModule = dstModule;
    return envelope;
}

void CRealPlayMdl::Notify(int msgId, const std::function<void(Inner_Msg_Envelope_t&)>& fill)
{
    Inner_Msg_Envelope_t envelope = NewNotification(msgId, MODULE_GUI);
    fill(envelope);
    SendMsg(envelope);
}

int CRealPlayMdl::AnswerDone(const Inner_Msg_Envelope_t& request)
{
    Inner_Msg_Envelope_t response;
    MakeResponse(request, response, 0);
    SendMsg(response);
    return 0;
}

bool CRealPlayMdl::IsDeviceLoggedIn(int deviceId) const
{
    return CDataCenter::GetInstance()->GetDeviceStatus(deviceId) == DEVICE_LOGGED_IN;
}

void CRealPlayMdl::OpenRealPlay(const Inner_Msg_Envelope_t& message)
{
    const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(message);
    const int channel = open.channel;
    const int kind = open.wndKind;
    const int deviceId = open.deviceId;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    const QString key = MakeChannelKey(deviceId, channel);

    // Every open is answered, also one of a channel already shown in a window of its kind: a
    // window waiting for the answer would otherwise wait for ever.
    int result = 0;
    std::unique_lock<std::mutex> lock(m_tableMutex);
    CRealPlaySession* session = nullptr;
    if (!device) {
        result = kUnknownDevice;
    } else if (!IsDeviceLoggedIn(deviceId)) {
        result = kNotLoggedIn;
    } else {
        std::unique_ptr<CRealPlaySession>& slot = m_sessions[key];
        if (!slot)
            slot = std::make_unique<CRealPlaySession>(deviceId, channel, m_environment);
        session = slot.get();
        // A stream of a login that was lost and replaced is not joined: it stops with that login.
        if (session->GetSdkHandle() != 0 && session->GetLoginHandle() != device->LoginHandle) {
            if (session->IsRecording())
                CloseRecording(*session, RECORD_DEVICE_LOST);
            if (session->IsInstantPlayback())
                ForgetReplay(*session);
            session->StopRealPlay(nullptr, 0);
            ClearChannelState(key);
        }
        // Another window opening the channel (an alarm pop-up, the configuration preview) wants
        // its live picture: the replay gives the stream back first, which the window replaying
        // is told of. Joined to the replay, the window would show recorded video as live, and
        // lose it when the replay returned to its own window alone.
        if (session->IsInstantPlayback())
            EndReplay(*session);
        result = OpenInWindow(*session, open);
    }
    // The answer names the open it answers, so the window tells it from an answer to an older open.
    const RealPlayResultMsg answer{channel, result, open.wndNo, deviceId, kind};
    Notify(MSG_NOTIFY_REALPLAY_RESULT, [&](Inner_Msg_Envelope_t& notify) {
        WriteMsg(answer, notify);
        notify.nSeq = message.nSeq;
    });
    if (result != 0 || !session)
        return;
    if (open.captureOnOpen)
        CaptureOnOpen(*session, open.captureKind);
    if (auto* const drawBack = CHandleRegistry::Resolve<DrawBackPair>(open.drawBackKey)) {
        session->SetDrawBack(WidgetOf(open.wndKey), std::make_unique<DrawBackPair>(*drawBack));
        CHandleRegistry::Release(open.drawBackKey);
    }
}

int CRealPlayMdl::OpenInWindow(CRealPlaySession& session, const RealPlayOpenMsg& open)
{
    const QString key = MakeChannelKey(open.deviceId, open.channel);
    const WId handle = HandleOf(open.wndHandle);
    const int kind = open.wndKind;
    const int mask = KindMask(kind);
    if (session.GetSdkHandle() == 0) {
        session.SetStreamType(open.streamType);
        const int sdkResult = session.StartRealPlay(open.wndKey, handle, open.wndNo, kind);
        if (sdkResult == 0) {
            CHANNELSTATEINFO opened;
            opened.nStreamOpen = 1;
            opened.nStreamType = session.GetStreamType();
            opened.nStreamTypes = mask;
            opened.nOpenArg = open.openArg;
            StoreStreamState(key, opened);
        }
        return ClientError(sdkResult);
    }
    // The kinds' mask is written only under the table lock, which is held here.
    if ((ReadChannelState(key).nStreamTypes & mask) != 0 && mask != 4)
        return kAlreadyShown;
    // The window may have closed while the open was on its way.
    if (!session.AddWindow(open.wndKey, handle, kind))
        return ClientError(CRealPlaySession::kStartFailed);
    CDataCenter::GetInstance()->ChangeChannelState(key, [mask](CHANNELSTATEINFO& state) {
        state.nStreamTypes |= mask;
        return true;
    });
    return 0;
}

int CRealPlayMdl::CloseWindow(const Inner_Msg_Envelope_t& request)
{
    const RealPlayStopMsg stop = ReadMsg<RealPlayStopMsg>(request);
    const int kind = stop.wndKind == 0 ? WND_KIND_LIVE : stop.wndKind;
    QWidget* const widget = WidgetOf(stop.wndKey);
    const QString key = MakeChannelKey(stop.deviceId, stop.channel);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(key);
    if (!session)
        return -1;
    const bool lastWindow = session->GetWindowCount() == 1 && session->HasWindow(widget);
    if ((stop.closeRecording || lastWindow) && session->IsRecording())
        CloseRecording(*session, RECORD_STOPPED);
    if (session->IsInstantPlayback())
        EndReplay(*session);
    session->StopRealPlay(widget, stop.wndHandle);
    if (session->GetSdkHandle() == 0) {
        m_sessions.erase(key);
        ClearChannelState(key);
    } else {
        CDataCenter::GetInstance()->ChangeChannelState(key, [kind](CHANNELSTATEINFO& state) {
            state.nStreamTypes &= KeptKindBits(kind);
            return true;
        });
    }
    return AnswerDone(request);
}

int CRealPlayMdl::StopChannel(const Inner_Msg_Envelope_t& request)
{
    const ChannelMsg stop = ReadMsg<ChannelMsg>(request);
    const QString key = MakeChannelKey(stop.deviceId, stop.channel);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(key);
    if (!session)
        return -1;
    if (session->GetDecodeChannel() != -1) {
        if (session->IsRecording())
            CloseRecording(*session, RECORD_STOPPED);
        if (session->IsInstantPlayback())
            EndReplay(*session);
        session->StopRealPlay(nullptr, 0);
        ClearChannelState(key);
    }
    return AnswerDone(request);
}

int CRealPlayMdl::StopDevice(const Inner_Msg_Envelope_t& request)
{
    // Only an empty table fails: a device without a stream is stopped all the same.
    if (!StopDeviceStreams(ReadMsg<RealPlayStopDeviceMsg>(request).deviceId, RECORD_STOPPED, true))
        return -1;
    return AnswerDone(request);
}

void CRealPlayMdl::DeviceLost(const Inner_Msg_Envelope_t& notify)
{
    // The user interface resets the lost device's windows and their states itself; the states of
    // streams whose open ended after that are cleared here, so the windows waiting for the device
    // open them again. Streams of a newer login, opened again before this notice got here, stay.
    const DeviceDisconnectMsg lost = ReadMsg<DeviceDisconnectMsg>(notify);
    StopDeviceStreams(lost.deviceId, RECORD_DEVICE_LOST, true, lost.loginHandle);
}

bool CRealPlayMdl::StopDeviceStreams(int deviceId, int recordingReason, bool clearStates, int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const bool heldAny = !m_sessions.empty();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession& session = *it->second;
        if (session.GetDeviceId() != deviceId || session.GetSdkHandle() == 0 ||
            (loginHandle != 0 && session.GetLoginHandle() != loginHandle)) {
            ++it;
            continue;
        }
        if (session.IsRecording())
            CloseRecording(session, recordingReason);
        // The replay cannot go on without the device; left flagged, the window's replay button
        // would ask for its end, which no worker has, for ever after.
        if (session.IsInstantPlayback())
            ForgetReplay(session);
        session.StopRealPlay(nullptr, 0);
        if (clearStates)
            ClearChannelState(it->first);
        it = m_sessions.erase(it);
    }
    return heldAny;
}

int CRealPlayMdl::ExchangeWindows(const Inner_Msg_Envelope_t& request)
{
    const RealPlayExchangeMsg exchange = ReadMsg<RealPlayExchangeMsg>(request);
    QWidget* const widgetA = WidgetOf(exchange.wndKeyA);
    QWidget* const widgetB = WidgetOf(exchange.wndKeyB);
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        if (CRealPlaySession* const sessionA = FindSession(exchange.deviceA, exchange.channelA))
            sessionA->MoveWindow(widgetA, exchange.wndKeyB);
        if (CRealPlaySession* const sessionB = FindSession(exchange.deviceB, exchange.channelB))
            sessionB->MoveWindow(widgetB, exchange.wndKeyA);
    }
    return AnswerDone(request);
}

int CRealPlayMdl::SwitchStream(const Inner_Msg_Envelope_t& request)
{
    const RealPlaySwitchStreamMsg switchStream = ReadMsg<RealPlaySwitchStreamMsg>(request);
    const QString key = MakeChannelKey(switchStream.deviceId, switchStream.channel);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(key);
    if (!session)
        return -1;
    const bool wasRecording = session->IsRecording();
    const int result = session->SwitchStream();
    if (result == 0) {
        const int streamType = session->GetStreamType();
        CDataCenter::GetInstance()->ChangeChannelState(key, [streamType](CHANNELSTATEINFO& state) {
            state.nStreamType = streamType;
            state.nSwitchReady = 1;
            return true;
        });
        return AnswerDone(request);
    }
    // The worker has closed its stream and, with it, a running recording.
    if (wasRecording)
        ReportClosedRecording(*session, RECORD_STOPPED);
    m_sessions.erase(key);
    ClearChannelState(key);
    // A zero answer would read as success.
    return result == 0 ? -1 : result;
}

bool CRealPlayMdl::WatchStreams()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const auto& entry : m_sessions) {
        CRealPlaySession& session = *entry.second;
        if (session.GetSdkHandle() == 0 || session.IsInstantPlayback())
            continue;
        const int change = session.StallCheck();
        if (change == 0)
            continue;
        NotifyView(change == 1 ? MSG_NOTIFY_WND_REFRESH_ON : MSG_NOTIFY_WND_REFRESH_OFF,
                   WndRefreshMsg{session.GetDeviceId(), session.GetChannel(), REFRESH_LIVE_WINDOWS});
    }
    return true;
}

void CRealPlayMdl::StreamEventCallback(int sdkHandle, int eventCode, void* user)
{
    static_cast<CRealPlayMdl*>(user)->QueueEvent(sdkHandle, eventCode);
}

void CRealPlayMdl::QueueEvent(int sdkHandle, int eventCode)
{
    // Under the event lock, so two SDK threads never start the event thread together.
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_events.push_back(StreamEvent{sdkHandle, eventCode});
    m_pEventThread->Start();
}

bool CRealPlayMdl::HandleOneEvent()
{
    StreamEvent event;
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        if (m_events.empty())
            return true;
        event = m_events.front();
        m_events.pop_front();
    }
    if (event.eventCode < 0 || (event.eventCode > 6 && event.eventCode != 8))
        return true;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const auto& entry : m_sessions) {
        CRealPlaySession& session = *entry.second;
        if (session.GetSdkHandle() != event.sdkHandle)
            continue;
        int reason = 0;
        ConvertStateError(event.eventCode, &reason);
        const int deviceId = session.GetDeviceId();
        const int channel = session.GetChannel();
        session.StopRealPlay(nullptr, 0);
        ClearChannelState(entry.first);
        RealPlayClosedMsg closed;
        closed.reason = reason;
        closed.deviceId = deviceId;
        closed.channel = channel;
        NotifyView(MSG_NOTIFY_REALPLAY_CLOSED, closed);
        break;
    }
    return true;
}
