// Instant playback in live view: the last minutes of a channel's recording in its window.
#include "CRealPlayMdl.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CNetSdkApi.h"
#include "CRealPlaySession.h"
#include "CSdkManager.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "NotifyMessages.h"
#include "PlaybackRecords.h"

#include <cstdint>

namespace {

constexpr int kReplayMaxFiles = 50;

// Leads a search's callback to the module and to the parked request of that search.
struct ReplaySearch
{
    CRealPlayMdl* module = nullptr;
    int waitingKey = 0;
};

void* SearchUserValue(int32_t registryKey)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(registryKey));
}

} // namespace

void CRealPlayMdl::StartReplayQuery(const Inner_Msg_Envelope_t& notify)
{
    const RealPlayReplayQueryMsg query = ReadMsg<RealPlayReplayQueryMsg>(notify);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(query.deviceId));
    if (!device)
        return;
    CNetSdkApi* const netSdk = m_environment.sdkManager->GetNetSdk(device->DevFac);
    if (!netSdk)
        return;
    const qint64 now_s = m_environment.clock_s();
    Query_Condition_t condition;
    condition.lLoginHandle = device->LoginHandle;
    condition.nChannel = query.channel;
    condition.tBegin = static_cast<int32_t>(now_s - qint64(CGlobalContext::GetInstance()->m_nReplayTime) * 60);
    condition.tEnd = static_cast<int32_t>(now_s);
    condition.nRecordType = query.recordType;
    condition.nMaxCount = kReplayMaxFiles;
    const int waitingKey = SaveWaitingMsg(notify);
    const int32_t registryKey = CHandleRegistry::RegisterOwned(new ReplaySearch{this, waitingKey});
    if (netSdk->Brav_QueryRecrodFile(&condition, &CRealPlayMdl::ReplaySearchCallback, SearchUserValue(registryKey)) !=
        0) {
        // The SDK runs one search at a time; the operator may try again once it is done.
        Inner_Msg_Envelope_t dropped;
        TakeWaitingMsg(waitingKey, dropped);
        CHandleRegistry::Release(registryKey);
        NotifyNoReplay(query, REPLAY_SEARCH_BUSY);
    }
}

void CRealPlayMdl::NotifyNoReplay(const RealPlayReplayQueryMsg& query, int refusal)
{
    Notify(MSG_NOTIFY_NO_RECORD, [&query, refusal](Inner_Msg_Envelope_t& message) {
        WriteMsg(ReplayStateMsg{query.channel, query.wndNo, query.deviceId}, message);
        message.nResult = refusal;
    });
}

void CRealPlayMdl::ReplaySearchCallback(const void*, int count, void* user)
{
    const auto registryKey = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
    const ReplaySearch* const search = CHandleRegistry::Resolve<ReplaySearch>(registryKey);
    if (!search)
        return;
    Inner_Msg_Envelope_t request;
    // The module's own thread starts the playback: the SDK's search thread is not held up, and
    // the stream table is changed by one thread only.
    if (search->module->TakeWaitingMsg(search->waitingKey, request) == 0) {
        request.nResult = count;
        request.nSrcModule = MODULE_REALPLAY;
        request.nDstModule = MODULE_REALPLAY;
        PostMsg(search->module, request);
    }
    CHandleRegistry::Release(registryKey);
}

void CRealPlayMdl::OnReplaySearched(const Inner_Msg_Envelope_t& request, int fileCount)
{
    const RealPlayReplayQueryMsg query = ReadMsg<RealPlayReplayQueryMsg>(request);
    const int channel = query.channel;
    const int deviceId = query.deviceId;
    const int window = query.wndNo;
    if (fileCount <= 0) {
        NotifyNoReplay(query, fileCount < 0 ? REPLAY_SEARCH_FAILED : REPLAY_NOTHING_RECORDED);
        return;
    }
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return;
    const QString key = MakeChannelKey(deviceId, channel);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    std::unique_ptr<CRealPlaySession>& slot = m_sessions[key];
    if (!slot)
        slot = std::make_unique<CRealPlaySession>(deviceId, channel, m_environment);
    // The replay takes the channel's one stream from every window and ends its recording: it
    // would stop another window's picture for good, or a recording untold.
    if (slot->IsRecording()) {
        NotifyNoReplay(query, REPLAY_CHANNEL_RECORDING);
        return;
    }
    if (slot->ShowsOtherWindowsThan(query.wndKey)) {
        NotifyNoReplay(query, REPLAY_CHANNEL_SHOWN_ELSEWHERE);
        return;
    }
    const WId handle = static_cast<WId>(static_cast<quint32>(query.wndHandle));
    if (slot->StartReplay(query.wndKey, handle, this) <= 0) {
        // The channel is live again; the operator asked for a replay and is told why none came.
        NotifyNoReplay(query, REPLAY_NOT_STARTED);
        return;
    }
    CDataCenter::GetInstance()->SetChannelFlag(key, true, window);
    NotifyView(MSG_NOTIFY_REPLAY_START, ReplayStateMsg{channel, window, deviceId});
}

void CRealPlayMdl::EndReplay(CRealPlaySession& session)
{
    if (session.StopReplay())
        ForgetReplay(session);
}

void CRealPlayMdl::ForgetReplay(const CRealPlaySession& session)
{
    CDataCenter::GetInstance()->SetChannelFlag(MakeChannelKey(session.GetDeviceId(), session.GetChannel()), false, 0);
    NotifyView(MSG_NOTIFY_REPLAY_STOP, ReplayStateMsg{session.GetChannel(), 0, session.GetDeviceId()});
}

void CRealPlayMdl::ActOnReplay(const Inner_Msg_Envelope_t& notify, const std::function<void(CRealPlaySession&)>& act)
{
    const ChannelMsg replay = ReadMsg<ChannelMsg>(notify);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(replay.deviceId));
    if (!device)
        return;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(replay.deviceId, replay.channel))
        act(*session);
}

void CRealPlayMdl::StopReplay(const Inner_Msg_Envelope_t& notify)
{
    ActOnReplay(notify, [this](CRealPlaySession& session) { EndReplay(session); });
}

void CRealPlayMdl::PauseReplay(const Inner_Msg_Envelope_t& notify)
{
    const bool pause = ReadMsg<RealPlayReplayPauseMsg>(notify).pause;
    ActOnReplay(notify, [pause](CRealPlaySession& session) { session.PauseReplay(pause); });
}

void CRealPlayMdl::SeekReplay(const Inner_Msg_Envelope_t& notify)
{
    const int position = ReadMsg<RealPlayReplaySeekMsg>(notify).position;
    ActOnReplay(notify, [position](CRealPlaySession& session) { session.SeekReplay(position); });
}

void CRealPlayMdl::OnReplayProgress(int deviceId, int channel, int position, qint64 time_s)
{
    if (position != -1) {
        NotifyView(MSG_NOTIFY_REPLAY_POS, ReplayPosMsg{channel, position, deviceId, static_cast<int32_t>(time_s)});
        return;
    }
    // The end of the span arrives on the SDK's playback thread, which stopping the playback may
    // wait for: the module's own thread returns the window to live view.
    Inner_Msg_Envelope_t end = NewNotification(MSG_REALPLAY_REPLAY_STOP, MODULE_REALPLAY);
    WriteMsg(ChannelMsg{channel, deviceId}, end);
    PostMsg(this, end);
}
