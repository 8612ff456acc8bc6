/*
 * Turns requests from the message framework into device searches and calls on playback sessions,
 * and turns what comes back into replies and notifications. A search is asynchronous: its request
 * is parked, the SDK's callback takes it up again, adds the page to the store and then answers.
 * The other requests resolve a serial through the playback store to a device and channel, and from
 * there to a session, whose table m_sessionMutex guards against the watchdog thread. A second lock
 * guards the set of living modules, so that a late search callback never reaches a destroyed one.
 */
#include "CPlayBackMdl.h"

#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "CPlaybackData.h"
#include "CPlaybackSession.h"
#include "CopyFixedText.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "NotifyMessages.h"
#include "PlaybackMessages.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Results of the requests besides 0.
constexpr int kFailed = -1;
// Tells a session that would not pause or resume from kFailed, which means that no session was
// found.
constexpr int kPauseFailed = 1;
// The watchdog sleeps in steps this short so that it sees the stop flag soon; the destructor waits
// for it.
constexpr int kWatchdogStep_ms = 10;
// A network SDK searches one condition at a time and refuses the next until its worker has
// returned from the last search's callback. That callback's answer is what starts the page's
// next search, so a refusal then only means the last search is still ending: it is asked
// again, for a bounded time, before the refusal becomes the answer.
constexpr int kBusySearchRetry_ms = 1000;
// With the limit above this allows at most about 500 further attempts, fewer when the sleeps or
// the SDK calls take longer.
constexpr int kBusySearchStep_ms = 2;

// Decides which of the store's two lookups a serial goes through, by file or by time, so a
// request's mode must match the kind it was registered as.
bool IsByFile(int mode)
{
    return mode == PLAYBACK_MODE_FILE || mode == PLAYBACK_MODE_DOWNLOAD_FILE;
}

bool IsDownload(int mode)
{
    return mode == PLAYBACK_MODE_DOWNLOAD_FILE || mode == PLAYBACK_MODE_DOWNLOAD_TIME;
}

// The modules alive: a search's answer may come after its module was destroyed at quit.
std::mutex g_liveModulesMutex;
// Guarded by g_liveModulesMutex. The pointers serve for comparison; a callback may follow its own
// module pointer only after finding it here, with the lock still held.
std::set<const CPlayBackMdl*> g_liveModules;

// A notification of this module to the user interface.
Inner_Msg_Envelope_t Notification(int msgId)
{
    // Value-initialised, so that words and texts a notification does not set read as zero or
    // empty.
    Inner_Msg_Envelope_t notify{};
    notify.nMsgId = msgId;
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nSrcModule = MODULE_PLAYBACK;
    notify.nDstModule = MODULE_GUI;
    return notify;
}

// The length is bounded by the array, so a text that fills all 256 bytes without a terminator is
// not read past its end.
QString TextOf(const char (&text)[256])
{
    return QString::fromUtf8(text, static_cast<int>(strnlen(text, sizeof(text))));
}

} // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase* router, const PlaybackServices& services)
    : CProcessBase(router, false)
    , m_services(services)
{
    // Started in the constructor's body, when the members the thread uses (services, session
    // table, lock, stop flag) are all initialised.
    m_watchdog.SetThreadFunc(&CPlayBackMdl::WatchdogFunc, this);
    m_watchdog.start(QThread::InheritPriority);
    std::lock_guard<std::mutex> lock(g_liveModulesMutex);
    g_liveModules.insert(this);
}

// The order matters: first late search answers are shut out, then the watchdog ends, then the
// request handlers, and the sessions go last, while the listener they were given is still whole.
CPlayBackMdl::~CPlayBackMdl()
{
    {
        // Waits for a search answer being handled.
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        g_liveModules.erase(this);
    }
    m_bWatchdogStop = true;
    // Waited for without holding m_sessionMutex: the watchdog may need that lock to finish its
    // current check, and holding it here would deadlock.
    m_watchdog.wait();
    // Request handlers must not run while the sessions go.
    Stop(-1);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_sessions.clear();
}

// A handler returns 0 once it has sent its reply itself, or, for a query, once the search callback
// has taken over the duty to reply. Any other value goes back to the framework, which answers with
// it.
int CPlayBackMdl::OnRequest(const Inner_Msg_Envelope_t& request)
{
    switch (request.nMsgId) {
    case MSG_PLAYBACK_QUERY:
        return QueryRecords(request);
    case MSG_PLAYBACK_START:
        return StartPlayback(request);
    case MSG_PLAYBACK_STOP:
        return StopPlayback(request);
    case MSG_PLAYBACK_PAUSE:
        return PausePlayback(request);
    case MSG_PLAYBACK_SEEK:
        return SeekPlayback(request);
    case MSG_PLAYBACK_CONTROL:
        return ControlPlayback(request);
    default:
        return kFailed;
    }
}

int CPlayBackMdl::OnNotify(const Inner_Msg_Envelope_t&)
{
    return kFailed;
}

int CPlayBackMdl::OnResponse(const Inner_Msg_Envelope_t&, const Inner_Msg_Envelope_t&)
{
    return kFailed;
}

int CPlayBackMdl::Reply(const Inner_Msg_Envelope_t& request, int result)
{
    Inner_Msg_Envelope_t response{};
    MakeResponse(request, response, result);
    SendMsg(response);
    return 0;
}

int CPlayBackMdl::QueryRecords(const Inner_Msg_Envelope_t& request)
{
    Query_Condition_t condition;
    if (m_services.playbackData->GetQueryCondition(ReadMsg<PlaybackQueryMsg>(request).queryId, &condition) != 0)
        return kFailed;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(condition.lDevID));
    if (!device)
        return kFailed;
    CNetSdkApi* const sdk = m_services.sdkManager->GetNetSdk(device->DevFac);
    if (!device->LoginHandle || !sdk)
        return kFailed;
    // Parked before the search starts, so that the callback finds the request however early it
    // comes.
    const int key = SaveWaitingMsg(request);
    // Owned by the callback once a search has started, and deleted there. If no search starts, it
    // is deleted at the end of this method instead.
    auto* context = new SearchContext{key, this};
    // The login handle and stream type are filled in now, from the device and the store as they
    // stand when the search is made.
    condition.lLoginHandle = device->LoginHandle;
    condition.nStreamType = m_services.playbackData->nStreamType;
    int started = sdk->Brav_QueryRecrodFile(&condition, &CPlayBackMdl::OnQueryResult, context);
    QElapsedTimer refused;
    refused.start();
    // Any nonzero result is retried, not just a busy one, and the module's thread is blocked
    // meanwhile. A search accepted at once skips the loop.
    while (started != 0 && refused.elapsed() < kBusySearchRetry_ms) {
        CMyThread::Sleep(kBusySearchStep_ms);
        started = sdk->Brav_QueryRecrodFile(&condition, &CPlayBackMdl::OnQueryResult, context);
    }
    if (started != 0) {
        // No callback will come: the refusal is the answer, and nothing may stay parked.
        Inner_Msg_Envelope_t parked{};
        TakeWaitingMsg(key, parked);
        delete context;
    }
    // 0 here means that the search is running, not that it has found anything; the reply follows
    // from FinishQuery.
    return started;
}

// The lock is held through FinishQuery, not just for the lookup, so the destructor cannot pass its
// first step while the module is in use. The context is deleted whether or not the module still
// lives, so one started search must lead to one callback.
void CPlayBackMdl::OnQueryResult(const void* files, int count, void* user)
{
    auto* context = static_cast<SearchContext*>(user);
    {
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        if (g_liveModules.count(context->module) != 0)
            context->module->FinishQuery(context->key, static_cast<const Record_File_Info_t*>(files), count);
    }
    delete context;
}

void CPlayBackMdl::FinishQuery(int key, const Record_File_Info_t* files, int count)
{
    // Folds all negative counts into -1, the failure mark: -5 becomes -1, while 0 stays 0 and 15
    // stays 15.
    if (count < 1)
        count = count == 0 ? 0 : -1;
    Inner_Msg_Envelope_t request{};
    const bool parked = TakeWaitingMsg(key, request) == 0;
    const int result = parked && count != -1 ? 0 : kFailed;
    // An empty page is a success and is merged too, which sets the stored last count to 0. The
    // merge comes before the response, so the page is in the store when the receiver looks for it.
    if (result == 0)
        MergePage(ReadMsg<PlaybackQueryMsg>(request).queryId, files, count);
    if (!parked)
        return;
    Inner_Msg_Envelope_t response{};
    MakeResponse(request, response, result);
    WriteMsg(PlaybackQueryReplyMsg{result}, response);
    SendMsg(response);
}

// Builds a new array from the stored records followed by the new page. With 40 records stored and
// 15 arriving, the result has nTotal 55 and nLastCount 15, and the new ones start at index 40. A
// stored result without a record array counts as 0 records. Copying with memcpy requires
// Record_File_Info_t to stay trivially copyable.
void CPlayBackMdl::MergePage(int queryId, const Record_File_Info_t* files, int count)
{
    CPlaybackData* const store = m_services.playbackData;
    VG_Record_Result_Info earlier;
    const bool hasEarlier = store->GetQueryResult(queryId, &earlier) == 0;
    const int earlierTotal = hasEarlier && earlier.pRecords ? std::max(earlier.nTotal, 0) : 0;
    VG_Record_Result_Info merged;
    merged.nTotal = earlierTotal + count;
    merged.nLastCount = count;
    if (merged.nTotal > 0) {
        merged.pRecords = new Record_File_Info_t[static_cast<size_t>(merged.nTotal)];
        if (earlierTotal > 0)
            std::memcpy(merged.pRecords, earlier.pRecords, sizeof(Record_File_Info_t) * size_t(earlierTotal));
        if (count > 0)
            std::memcpy(merged.pRecords + earlierTotal, files, sizeof(Record_File_Info_t) * size_t(count));
    }
    // The old result is deleted only after the copy above has read its records.
    if (hasEarlier)
        store->DelQueryResult(queryId);
    store->SetQueryResult(queryId, &merged);
}

// The outputs are written only on success; on false they keep the caller's values.
bool CPlayBackMdl::RequestChannel(int serial, bool byFile, int* deviceId, int* channel) const
{
    if (byFile) {
        const Series_Play_Info_t* request = m_services.playbackData->GetPlayInfo(serial);
        if (!request)
            return false;
        *deviceId = request->lDevID;
        *channel = request->nChannel;
        return true;
    }
    const Time_Play_Info_t* request = m_services.playbackData->GetTimePlayInfo(serial);
    if (!request)
        return false;
    *deviceId = request->lDevID;
    *channel = request->nChannel;
    return true;
}

// Device 3, channel 2 gives "3:2" for its playback and "3:2:d" for its download. The colon keeps
// pairs such as 1, 23 and 12, 3 apart.
QString CPlayBackMdl::SessionKey(int deviceId, int channel, bool download)
{
    const QString key = QStringLiteral("%1:%2").arg(deviceId).arg(channel);
    return download ? key + QStringLiteral(":d") : key;
}

// The serial leads to a channel and the channel to its session, so the result is whatever session
// that channel has, even if another serial started it. The pointer is good only while the lock is
// held, since a stop erases the session.
CPlaybackSession* CPlayBackMdl::FindSessionLocked(int serial, bool byFile, bool download)
{
    int deviceId = 0;
    int channel = 0;
    if (!RequestChannel(serial, byFile, &deviceId, &channel))
        return nullptr;
    const auto it = m_sessions.find(SessionKey(deviceId, channel, download));
    return it == m_sessions.end() ? nullptr : it->second.get();
}

int CPlayBackMdl::StartPlayback(const Inner_Msg_Envelope_t& request)
{
    const PlaybackStartMsg start = ReadMsg<PlaybackStartMsg>(request);
    const int serial = start.serial;
    const int mode = start.mode;
    const bool byFile = IsByFile(mode);
    const bool download = IsDownload(mode);
    int deviceId = 0;
    int channel = 0;
    // No caller relies on a start of an unknown request looking successful.
    if (!RequestChannel(serial, byFile, &deviceId, &channel))
        return PLAYBACK_START_FAILED;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return PLAYBACK_START_DEVICE_UNKNOWN;

    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // Creates an empty slot for a new channel, which the next lines fill before the lock is
    // released; CheckSessions relies on finding no null session. The entry stays when a start
    // fails, and the next start of that channel uses it again, so being in the table does not mean
    // running.
    std::unique_ptr<CPlaybackSession>& session = m_sessions[SessionKey(deviceId, channel, download)];
    if (!session)
        session = std::make_unique<CPlaybackSession>(this, m_services);
    if (session->IsRunning())
        return PLAYBACK_START_CHANNEL_BUSY;
    Series_Play_Info_t* const fileRequest = byFile ? m_services.playbackData->GetPlayInfo(serial) : nullptr;
    // The path has to be set before the play call below. A download by time has no file request,
    // so openPicture is false for it.
    if (download) {
        const bool openPicture = fileRequest && fileRequest->bOpenWhenDone != 0;
        if (!session->SetDownloadPath(TextOf(request.szText1), openPicture))
            return PLAYBACK_START_PATH_REFUSED;
    }
    const int handle = byFile ? session->PlayByFile(download, fileRequest, start.byTimeInFile)
                              : session->PlayByTime(download, m_services.playbackData->GetTimePlayInfo(serial));
    // Only a positive handle counts as started; 0 and negative ones take the failure path, where a
    // download also discards its partial file.
    if (handle > 0)
        return Reply(request, 0);
    if (download)
        session->DiscardDownloadPart();
    return PLAYBACK_START_FAILED;
}

int CPlayBackMdl::StopPlayback(const Inner_Msg_Envelope_t& request)
{
    int deviceId = 0;
    int channel = 0;
    const PlaybackRefMsg stop = ReadMsg<PlaybackRefMsg>(request);
    if (!RequestChannel(stop.serial, IsByFile(stop.mode), &deviceId, &channel))
        return kFailed;
    // Held until the session is stopped and erased, so neither the watchdog nor another handler
    // can be using it when it is destroyed.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    const auto it = m_sessions.find(SessionKey(deviceId, channel, IsDownload(stop.mode)));
    if (it == m_sessions.end())
        return kFailed;
    it->second->Stop();
    m_sessions.erase(it);
    return Reply(request, 0);
}

int CPlayBackMdl::PausePlayback(const Inner_Msg_Envelope_t& request)
{
    const PlaybackRefMsg pause = ReadMsg<PlaybackRefMsg>(request);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CPlaybackSession* const session = FindSessionLocked(pause.serial, IsByFile(pause.mode), IsDownload(pause.mode));
    if (!session)
        return kFailed;
    return session->TogglePause() ? Reply(request, 0) : kPauseFailed;
}

int CPlayBackMdl::SeekPlayback(const Inner_Msg_Envelope_t& request)
{
    const PlaybackSeekMsg seek = ReadMsg<PlaybackSeekMsg>(request);
    const int serial = seek.serial;
    const bool byFile = IsByFile(seek.mode);
    const bool restart = seek.restart;
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CPlaybackSession* const session = FindSessionLocked(serial, byFile, IsDownload(seek.mode));
    if (!session)
        return kFailed;
    // The ratio matters only by file, where 250 means a quarter of the way in. By time the session
    // works from the stored request instead.
    const bool sought = byFile ? session->SeekByFile(seek.ratio, m_services.playbackData->GetPlayInfo(serial), restart)
                               : session->SeekByTime(m_services.playbackData->GetTimePlayInfo(serial), restart);
    return sought ? Reply(request, 0) : kFailed;
}

int CPlayBackMdl::ControlPlayback(const Inner_Msg_Envelope_t& request)
{
    // Only mode 0 names a request by file here; every other mode one by time. Only playbacks
    // change speed.
    const PlaybackControlMsg control = ReadMsg<PlaybackControlMsg>(request);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // The final false selects the playback's key, so a download running on the same channel is
    // left alone.
    CPlaybackSession* const session = FindSessionLocked(control.serial, control.mode == PLAYBACK_MODE_FILE, false);
    if (!session)
        return kFailed;
    return session->Control(control.command, control.value) ? Reply(request, 0) : kFailed;
}

// Takes no m_sessionMutex: handlers call into sessions with that lock held, and an event raised
// from within such a call would block on it.
void CPlayBackMdl::OnPlaybackEvent(int event, CPlaybackSession* session, int value)
{
    Inner_Msg_Envelope_t notify = Notification(MSG_NOTIFY_PLAYBACK_EVENT);
    PlaybackEventMsg reported;
    reported.event = event;
    reported.mode = session->Mode();
    reported.serial = session->Serial();
    // Progress events carry value and total for playbacks and downloads alike; other events carry
    // them only for downloads, and otherwise the message keeps its defaults.
    if (event == PLAYBACK_EVENT_PROGRESS || IsDownload(reported.mode)) {
        reported.value = value;
        reported.total = session->Total();
    }
    WriteMsg(reported, notify);
    // A finished download names its file: a raw stream is named after the codec it holds.
    if (event == PLAYBACK_EVENT_PROGRESS && value == PLAYBACK_PROGRESS_DONE && IsDownload(reported.mode))
        CopyFixedText(notify.szText1, session->DownloadPath().toUtf8().constData());
    SendMsg(notify);
}

void CPlayBackMdl::WatchdogFunc(void* user)
{
    static_cast<CPlayBackMdl*>(user)->RunWatchdog();
}

void CPlayBackMdl::RunWatchdog()
{
    QElapsedTimer sinceCheck;
    sinceCheck.start();
    while (!m_bWatchdogStop) {
        CMyThread::Sleep(kWatchdogStep_ms);
        if (sinceCheck.elapsed() < m_services.watchdogPeriod_ms)
            continue;
        // Restarted before the check, so the time the check takes counts towards the next period
        // instead of being added to it.
        sinceCheck.restart();
        CheckSessions();
    }
}

// Holding the lock keeps sessions from being erased during the walk. CheckStall's 1 switches the
// refresh notice on and 2 switches it off; other values send nothing.
void CPlayBackMdl::CheckSessions()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (const auto& entry : m_sessions) {
        CPlaybackSession& session = *entry.second;
        if (!session.IsRunning())
            continue;
        const int state = session.CheckStall();
        if (state == 1)
            SendWindowRefresh(MSG_NOTIFY_WND_REFRESH_ON, session);
        else if (state == 2)
            SendWindowRefresh(MSG_NOTIFY_WND_REFRESH_OFF, session);
    }
}

void CPlayBackMdl::SendWindowRefresh(int msgId, const CPlaybackSession& session)
{
    Inner_Msg_Envelope_t notify = Notification(msgId);
    WriteMsg(WndRefreshMsg{session.DeviceId(), session.Channel(), REFRESH_PLAYBACK_WINDOWS}, notify);
    SendMsg(notify);
}
