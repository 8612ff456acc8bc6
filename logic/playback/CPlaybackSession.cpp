/*
 * Runs a remote playback or a download through the network SDK and tells a listener how far it
 * got. PlayByFile and PlayByTime look up the device, fetch its binder and hand the SDK the
 * callbacks; Started then keeps the handle or resets the session. Playback data goes from OnData
 * into the window's decode channel, and the thread in RunThread reads the shown picture's time
 * back from that channel to work out a position. Callbacks and thread share the atomic members,
 * where m_bEndReported lets the first of them that sees the end report it. A download needs
 * SetDownloadPath before its start; Stop ends either kind and resets the session.
 */
#include "CPlaybackSession.h"

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "DecodeParam.h"
#include "CGlobalContext.h"
#include "DeviceStatus.h"
#include "DownloadFinish.h"
#include "CNetSdkApi.h"
#include "CPlaybackData.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "IPlaybackListener.h"
#include "LocalText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// The play SDK's query of the shown picture's time: six ints, year to second, local time.
constexpr int kPlayTimeQuery = 1;
constexpr int kPlayTimeFields = 6;
constexpr int kNoPosition = -1;
// The decoder drops what it holds when asked for a negative position (a remote seek).
constexpr float kDropDecoderBuffer = -1.0f;
// Counts the terminating zero, so a path may take at most 255 bytes.
constexpr int kLocalPath_bytes = 256;

// Judges the file by its first three bytes, not by its name. A file that is missing, unreadable or
// shorter than three bytes gives false.
bool StartsWithJpegMagic(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

} // namespace

// The thread starts here but sleeps at once, since Reset leaves the play handle at 0.
CPlaybackSession::CPlaybackSession(IPlaybackListener* listener, const PlaybackServices& services)
    : m_services(services)
    , m_pListener(listener)
{
    Reset();
    m_thread.SetThreadFunc(&CPlaybackSession::ThreadFunc, this);
    StartThread();
}

CPlaybackSession::~CPlaybackSession()
{
    // Stop joins the thread only when a play handle exists, while the constructor started it in
    // any case, so it is joined here first. A second StopThread inside Stop finds it already
    // finished.
    StopThread();
    Stop();
}

// Returns the session to its idle state. The download path and what SetDownloadPath made are left
// alone on purpose: DiscardDownloadPart needs them after a refused start has reset the session,
// and DownloadPath stays readable after Stop. The counters of CheckStall also carry over.
void CPlaybackSession::Reset()
{
    m_nMode = PLAYBACK_MODE_FILE;
    m_nSerial = 0;
    m_nPlayHandle = 0;
    m_bDownload = false;
    m_bStopAsDownload = true;
    m_nDevId = 0;
    m_nChannel = 0;
    m_nWindow = -1;
    m_bPaused = false;
    m_nTotal = 0;
    m_nCurrent = 0;
    m_nFac = 2;
    m_bByTimeInFile = false;
    m_bStalled = false;
    m_nLastReport_s = 0;
    m_nSpanBegin = 0;
    m_nSpanEnd = 0;
    m_nLastData_s = 0;
    m_bEndReported = false;
    m_bOpenPicture = false;
    m_bDropData = false;
    m_bFinishPending = false;
    m_nLoginHandle = 0;
    m_nStarted_s = 0;
    m_nRecordingStart_s = 0;
}

void CPlaybackSession::ThreadFunc(void* user)
{
    static_cast<CPlaybackSession*>(user)->RunThread();
}

void CPlaybackSession::StartThread()
{
    if (m_thread.isRunning()) {
        // The thread may be asleep without a timeout from the idle time before, so a new handle
        // has to wake it.
        WakeThread();
        return;
    }
    // Must be cleared before the start, or RunThread would leave its loop at once after an earlier
    // StopThread.
    m_bThreadStop = false;
    m_thread.start(QThread::InheritPriority);
}

// Ends the thread and waits for it, so the caller may then change what the thread reads. It has to
// be called from another thread, because a thread cannot wait for itself.
void CPlaybackSession::StopThread()
{
    {
        // Setting the flag under the mutex closes the gap between the sleeper's test of its
        // condition and its sleep; a notify in that gap would otherwise be lost.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bThreadStop = true;
    }
    m_wake.notify_all();
    m_thread.wait();
}

void CPlaybackSession::WakeThread()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bWakePending = true;
    }
    m_wake.notify_all();
}

void CPlaybackSession::RunThread()
{
    while (!m_bThreadStop) {
        ReportOnce();
        // The lock is taken only after ReportOnce, so listener calls and the finishing of a file
        // do not block WakeThread or StopThread.
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        // A wake that came during ReportOnce is still pending here, so the wait returns at once
        // and the session is looked at again.
        const auto woken = [this] { return m_bThreadStop || m_bWakePending; };
        // Without a handle, or with a paused playback, there is nothing to poll and the sleep has
        // no timeout. A paused download keeps polling, because its silence and its finish are
        // still watched.
        if (m_nPlayHandle == 0 || (m_bPaused && !m_bDownload))
            m_wake.wait(lock, woken);
        else
            m_wake.wait_for(lock, kReportCheck, woken);
        m_bWakePending = false;
    }
}

bool CPlaybackSession::ReportOnce()
{
    if (!m_nPlayHandle || !m_pListener)
        return false;
    // Taking the flag and clearing it in one step runs the finish once for each request. A request
    // that comes before the handle is stored stays pending, since the handle is tested first.
    if (m_bFinishPending.exchange(false)) {
        FinishDownload();
        return false;
    }
    const qint64 now_s = m_services.clock_s();
    // Passes come about every 200 ms, but a position goes out only when the clock has moved on by
    // a full second. Only a reported position sets m_nLastReport_s, so a pass without one is tried
    // again at the next check.
    if (now_s - m_nLastReport_s < 1)
        return false;
    // Downloads leave m_nLastReport_s at 0, so their silence is checked on each pass rather than
    // once a second.
    if (m_bDownload) {
        CheckDownloadSilence(now_s);
        return false;
    }
    if (m_bPaused)
        return false;
    const int position = PlaybackPosition(now_s);
    if (position == kNoPosition)
        return false;
    m_pListener->OnPlaybackEvent(PLAYBACK_EVENT_PROGRESS, this, position);
    m_nLastReport_s = now_s;
    return true;
}

void CPlaybackSession::CheckDownloadSilence(qint64 now_s)
{
    // Once the device ended the download, only its finish reports.
    if (m_bEndReported)
        return;
    const qint64 lastData_s = m_nLastData_s;
    // A lost device is said as soon as its data stopped, rather than after the long silence.
    const qint64 silentSince_s = lastData_s != 0 ? lastData_s : m_nStarted_s.load();
    if (now_s - silentSince_s >= kGoneSilence_s && DeviceGone()) {
        ReportDownloadFailure(DOWNLOAD_FAILED_DEVICE_GONE);
        return;
    }
    // The long silence applies only after data has come and a total is known. With the last data
    // at second 100, the stall is reported from second 130 on.
    if (lastData_s == 0 || now_s - lastData_s < kStallSilence_s || m_nTotal == 0)
        return;
    // Only the device's end marks a download done, however far it got.
    ReportDownloadFailure(DOWNLOAD_FAILED_SILENT);
}

bool CPlaybackSession::DeviceGone() const
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(m_nDevId));
    // A changed login handle means the device logged in again, and the download still belongs to
    // the earlier login even if the device is reachable now.
    return !device || device->LoginHandle != m_nLoginHandle ||
           store->GetDeviceStatus(m_nDevId) == DEVICE_RECONNECTING;
}

void CPlaybackSession::ReportDownloadFailure(int reason)
{
    // Once a stall: data that flows again clears it.
    if (m_bStalled.exchange(true))
        return;
    m_pListener->OnPlaybackEvent(PLAYBACK_EVENT_STALLED, this, reason);
}

void CPlaybackSession::FinishDownload()
{
    // The recording's start is kept in seconds and handed over in milliseconds.
    const DownloadFinish::Outcome outcome =
        DownloadFinish::Finish(m_strDownloadPath, m_nRecordingStart_s * 1000, m_bThreadStop);
    // A stop ended the finish: the part stays, and nobody waits for a report.
    if (m_bThreadStop)
        return;
    if (outcome.result != DownloadFinish::FINISHED) {
        ReportDownloadFailure(outcome.result == DownloadFinish::UNREADABLE ? DOWNLOAD_FAILED_UNREADABLE
                                                                           : DOWNLOAD_FAILED_NOT_WRITTEN);
        return;
    }
    // The path is stored before the event, so a listener that asks for DownloadPath on the end
    // already gets the finished file's name.
    m_strDownloadPath = outcome.path;
    m_pListener->OnPlaybackEvent(PLAYBACK_EVENT_PROGRESS, this, PLAYBACK_PROGRESS_DONE);
}

int CPlaybackSession::PlaybackPosition(qint64 now_s)
{
    // Read once, so both tests of the mode in this pass work on the same value.
    const int mode = m_nMode;
    if (mode != PLAYBACK_MODE_FILE && mode != PLAYBACK_MODE_TIME)
        return kNoPosition;
    // Nothing follows the end until a seek or a new start.
    if (m_bEndReported)
        return kNoPosition;
    const qint64 begin = m_nSpanBegin;
    const qint64 end = m_nSpanEnd;
    if (begin == 0 || end == 0 || begin >= end)
        return kNoPosition;
    const qint64 time = PlayTime();
    if (time < 0)
        return kNoPosition;
    // Playbacks by time report the picture's time itself, limited to the range end; playbacks by
    // file report a share of the span. For a span from 1000 to 1600 and a picture at 1150, the
    // first gives 1150 and the second a quarter of PLAYBACK_PROGRESS_FULL.
    const bool silentEnd = SilenceMeansEnd(time, now_s);
    if (mode == PLAYBACK_MODE_TIME) {
        const qint64 value = silentEnd || time >= end ? end : time;
        // ReportProgress may have reported the end from an SDK thread since the test above; the
        // exchange decides which side does it, so the listener gets it once.
        if (value >= end && m_bEndReported.exchange(true))
            return kNoPosition;
        return static_cast<int>(value);
    }
    int position = 0;
    if (time >= end || silentEnd)
        position = PLAYBACK_PROGRESS_DONE;
    else if (time > begin)
        position = static_cast<int>((time - begin) * PLAYBACK_PROGRESS_FULL / (end - begin));
    if (position == PLAYBACK_PROGRESS_DONE && m_bEndReported.exchange(true))
        return kNoPosition;
    return position;
}

int CPlaybackSession::EndValue() const
{
    // A playback by time reports times, so its end is the end of its range.
    return m_nMode == PLAYBACK_MODE_TIME && m_nSpanEnd != 0 ? static_cast<int>(m_nSpanEnd) : PLAYBACK_PROGRESS_DONE;
}

bool CPlaybackSession::SilenceMeansEnd(qint64 time_s, qint64 now_s) const
{
    // Without data since the start (or after the device signalled the end) silence says nothing.
    const qint64 lastData_s = m_nLastData_s;
    if (lastData_s == 0)
        return false;
    const qint64 silence_s = now_s - lastData_s;
    // With an end at 1600, a picture at 1598 lies within the last three seconds, so 7 s of silence
    // mean the end. A picture at 1300 needs 11 s, since both limits must be exceeded.
    return (time_s + kNearEnd_s >= m_nSpanEnd && silence_s > kNearEndSilence_s) || silence_s > kEndSilence_s;
}

qint64 CPlaybackSession::PlayTime() const
{
    // Gives the time of the picture on the screen, which trails the data received by what the
    // decoder still buffers. That is why positions come from here and not from the SDK's progress
    // callback.
    CDecodeChannel* const channel = WindowChannel();
    if (!channel || !channel->m_bOpen)
        return -1;
    std::array<int, kPlayTimeFields> fields{};
    int returned = 0;
    if (!channel->QueryInfo(channel->GetPort(), kPlayTimeQuery, reinterpret_cast<char*>(fields.data()),
                            static_cast<int>(sizeof(fields)), &returned))
        return -1;
    // A query can succeed with a zero-filled or unset date, which must not become a position.
    if (fields[0] <= 1970 || fields[1] == 0 || fields[2] == 0)
        return -1;
    const QDateTime time(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
    return time.isValid() ? time.toSecsSinceEpoch() : -1;
}

void CPlaybackSession::OnProgress(int /*play*/, int total, int current, void* user)
{
    static_cast<CPlaybackSession*>(user)->ReportProgress(total, current);
}

// Runs on an SDK thread. For a playback only the end, marked by a current of -1, is passed on from
// here, because the thread reports the positions in between. A download reports each step, but
// leaves its end to the thread.
void CPlaybackSession::ReportProgress(int total, int current)
{
    if (!m_pListener)
        return;
    m_nLastData_s = m_services.clock_s();
    m_nTotal = total;
    m_nCurrent = current;
    int progress = 0;
    if (current == -1) {
        progress = EndValue();
        m_nCurrent = total;
        // Zero switches the silence rules off, as the device has nothing more to send.
        m_nLastData_s = 0;
    } else if (total != 0) {
        // The casts keep sizes of 2 GB and more usable, which arrive as negative ints: 3000000000
        // comes in as -1294967296 and is turned back here. A current of 1000 out of 4000 gives a
        // ratio of 0.25.
        const double ratio = double(static_cast<uint32_t>(current)) / double(static_cast<uint32_t>(total));
        progress = static_cast<int>(qMin(ratio * PLAYBACK_PROGRESS_FULL, double(PLAYBACK_PROGRESS_FULL)));
    }
    if (m_bDownload) {
        // A download's progress is its data: the watchdog and the stall rule see it flow.
        ++m_nDataCount;
        if (current != -1)
            m_bStalled = false;
    }
    if (!m_bDownload && current != -1)
        return;
    // A repeated end signal, or one after the thread already reported the end, stops here.
    if (current == -1 && m_bEndReported.exchange(true))
        return;
    if (m_bDownload && current == -1) {
        // The file is whole only once its part became it; the session's thread does that.
        m_bFinishPending = true;
        WakeThread();
        return;
    }
    m_pListener->OnPlaybackEvent(PLAYBACK_EVENT_PROGRESS, this, progress);
}

int CPlaybackSession::OnData(int /*play*/, int dataType, const unsigned char* buffer, int length, void* user)
{
    auto* session = static_cast<CPlaybackSession*>(user);
    // Time and counter are updated before any test, so data that is not decoded still counts as a
    // sign of life for the silence rules and CheckStall.
    session->m_nLastData_s = session->m_services.clock_s();
    ++session->m_nDataCount;
    // Also covers data that comes while a seek is under way; 0 tells the caller that nothing was
    // decoded.
    if (session->m_bDownload || session->m_bDropData)
        return 0;
    CDecodeChannel* const channel = session->WindowChannel();
    if (!channel || !channel->m_bOpen)
        return 0;
    return channel->InputData(channel->GetPort(), buffer, length, dataType) ? 1 : 0;
}

CNetSdkApi* CPlaybackSession::Binder(int fac) const
{
    return m_services.sdkManager ? m_services.sdkManager->GetNetSdk(fac) : nullptr;
}

CDecodeChannel* CPlaybackSession::WindowChannel() const
{
    // Read once, so the range test and the lookup use the same window even if Reset runs
    // meanwhile. A window of -1 means none is in use, as for downloads.
    const int window = m_nWindow;
    if (window < 0 || !m_services.decodeManager)
        return nullptr;
    return m_services.decodeManager->GetChannel(window + CDecodeManager::PLAYBACK_CHANNEL_BASE);
}

bool CPlaybackSession::OpenWindowChannel(int window, int32_t windowKey, WId handle, int fac)
{
    // Has to be set first, because WindowChannel finds the channel through it. It stays set on
    // failure, so that Started can close whatever was opened.
    m_nWindow = window;
    CDecodeChannel* const channel = WindowChannel();
    if (!channel)
        return false;
    if (windowKey != 0) {
        if (m_services.windowAttaching)
            m_services.windowAttaching();
        // Refused when the window closed while the start was on its way.
        if (!channel->AddWindowByKey(windowKey, handle, 0))
            return false;
    }
    return channel->OpenStreamEx(channel->GetPort(), fac, false) && channel->StartPlay(channel->GetPort(), handle);
}

void CPlaybackSession::CloseWindowChannel()
{
    CDecodeChannel* const channel = WindowChannel();
    if (!channel)
        return;
    // Undoes OpenWindowChannel in reverse: the playing stops before its stream is closed.
    channel->StopPlay(channel->GetPort(), 0);
    channel->CloseStream(channel->GetPort());
}

// Turns thousandths into an offset: a size of 50000 at ratio 250 gives 12500. The product is
// formed in double, so it cannot overflow an integer.
int CPlaybackSession::SeekPosition(const Record_File_Info_t& entry, int ratio)
{
    return static_cast<int>(double(entry.nFileSize) * (double(ratio) / 1000.0));
}

QByteArray CPlaybackSession::LocalDownloadPath() const
{
    const QByteArray utf8 = DownloadFinish::PartPath(m_strDownloadPath).toUtf8();
    QByteArray local(kLocalPath_bytes, '\0');
    Utf8ToLocal(utf8.constData(), local.data(), kLocalPath_bytes);
    return local;
}

bool CPlaybackSession::SetDownloadPath(const QString& path, bool openPicture)
{
    // Settles the target, checks the part's length, and only then touches the disk, so a refused
    // path leaves no folder or file behind.
    QString target = path;
    if (QFileInfo(path).isRelative()) {
        const CGlobalContext* context = CGlobalContext::GetInstance();
        target = QDir(context ? context->m_strRemoteRecordPath : QString()).absoluteFilePath(path);
    }
    const QString part = DownloadFinish::PartPath(target);
    // The part's path must reach the SDK whole.
    if (path.isEmpty() || part.toUtf8().size() >= kLocalPath_bytes)
        return false;
    const QString folder = QFileInfo(target).absolutePath();
    m_strMadeFolder.clear();
    // Must run before mkpath, while the missing folders can still be told from the existing ones.
    // If only /rec exists and the folder is /rec/a/b, the walk passes b and a and leaves /rec/a as
    // the outermost folder to be made.
    for (QFileInfo at(folder); !at.exists() && !at.isRoot(); at = QFileInfo(at.absolutePath()))
        m_strMadeFolder = at.absoluteFilePath();
    QDir().mkpath(folder);
    // Asked before the open below, which creates the part and would make it look like an earlier
    // one.
    m_bMadePart = !QFileInfo::exists(part);
    // DiscardDownloadPart works from this member, so it is set before the open that may fail.
    m_strDownloadPath = target;
    // Opened to append, so an earlier try's part is not emptied before the device answers.
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        DiscardDownloadPart();
        return false;
    }
    file.close();
    m_bOpenPicture = openPicture;
    return true;
}

void CPlaybackSession::DiscardDownloadPart()
{
    // An earlier try's part stays unless nothing of it is left: some SDKs empty it as they begin.
    const QString part = DownloadFinish::PartPath(m_strDownloadPath);
    // A missing part also has size 0; removing it then simply does nothing.
    if (m_bMadePart || QFileInfo(part).size() == 0)
        QFile::remove(part);
    if (!m_strMadeFolder.isEmpty()) {
        // Innermost first; a folder something else was put in meanwhile stays.
        for (QString folder = QFileInfo(m_strDownloadPath).absolutePath();
             folder.startsWith(m_strMadeFolder) && QDir().rmdir(folder); folder = QFileInfo(folder).absolutePath()) {
            if (folder == m_strMadeFolder)
                break;
        }
    }
    // Forgotten after the clean-up, so a second call does not treat a later part with content as
    // made by this try.
    m_bMadePart = false;
    m_strMadeFolder.clear();
}

// Has to run before a window is opened or the SDK is called, since those steps read the channel
// and m_nFac from the members.
CNetSdkApi* CPlaybackSession::TakeRequest(const DEVICEINFO& device, int deviceId, int channel, int serial)
{
    m_nDevId = deviceId;
    m_nChannel = channel;
    m_nSerial = serial;
    m_nFac = device.DevFac;
    return Binder(device.DevFac);
}

// Common end of the start methods. On failure the channel must be closed before Reset, which
// clears the window number needed to find it.
int CPlaybackSession::Started(int handle, bool withWindow)
{
    if (!handle) {
        if (withWindow)
            CloseWindowChannel();
        Reset();
        return 0;
    }
    m_nPlayHandle = handle;
    StartThread();
    return handle;
}

// Called before the SDK is asked to start, so the watch has its login and start time by the time
// the thread sees a handle.
void CPlaybackSession::StartDownloadWatch(int loginHandle, qint64 recordingStart_s)
{
    m_nLoginHandle = loginHandle;
    m_nStarted_s = m_services.clock_s();
    m_nRecordingStart_s = recordingStart_s;
}

int CPlaybackSession::PlayByFile(bool download, const Series_Play_Info_t* request, bool byTimeInFile, int ratio)
{
    m_bDownload = download;
    m_nMode = PLAYBACK_MODE_FILE;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(request->lDevID));
    if (!device)
        return -1;
    m_bByTimeInFile = byTimeInFile;
    CNetSdkApi* const sdk = TakeRequest(*device, request->lDevID, request->nChannel, request->lPlayID);
    if (!sdk)
        return 0;
    return download ? StartFileDownload(sdk, device->LoginHandle, request, byTimeInFile)
                    : StartFilePlayback(sdk, device->LoginHandle, request, byTimeInFile, ratio);
}

int CPlaybackSession::StartFilePlayback(CNetSdkApi* sdk, int loginHandle, const Series_Play_Info_t* request,
                                        bool byTimeInFile, int ratio)
{
    const bool hasEntry = request->nIndex >= 0 && size_t(request->nIndex) < request->records.size();
    // The window is opened even when the index is out of range; both failures then end in Started,
    // which closes it again.
    if (!OpenWindowChannel(request->nWndNo, request->nWndKey, request->hWnd, m_nFac) || !hasEntry)
        return Started(0, true);
    const Record_File_Info_t entry = request->records[size_t(request->nIndex)];
    // The span must be known before the start, since the thread can compute positions as soon as
    // it sees the handle.
    m_nSpanBegin = entry.tBegin;
    m_nSpanEnd = entry.tEnd;
    int handle = 0;
    if (!byTimeInFile) {
        // What the device sends before the starting seek took effect is not shown: its pictures
        // would report a position the playback never had.
        m_bDropData = true;
        handle = sdk->Brav_PlaybackByRecordFile(loginHandle, m_nChannel, &entry, reinterpret_cast<void*>(&OnData),
                                                reinterpret_cast<void*>(&OnProgress), this);
        if (handle) {
            // Stored already before the seek, so that Stop can end the playback if the seek fails.
            m_nPlayHandle = handle;
            WakeThread();
            const bool sought = sdk->Brav_SeekPlayBack(handle, -1, SeekPosition(entry, ratio), 0, 0);
            m_bDropData = false;
            if (!sought) {
                // Stop closes the channel and resets the session, so this path returns without
                // going through Started.
                Stop();
                return 0;
            }
        }
    } else {
        // Here the ratio becomes a start time instead of a seek: for an entry from 1000 to 1600,
        // half of PLAYBACK_PROGRESS_FULL starts at 1300. Widening to qint64 before the
        // multiplication keeps long entries from overflowing. An entry with no length starts at
        // its beginning.
        const qint64 start = entry.tBegin < entry.tEnd
                                 ? entry.tBegin + qint64(entry.tEnd - entry.tBegin) * ratio / PLAYBACK_PROGRESS_FULL
                                 : entry.tBegin;
        handle = sdk->Brav_PlaybackByTime(loginHandle, m_nChannel, start, entry.tEnd, reinterpret_cast<void*>(&OnData),
                                          reinterpret_cast<void*>(&OnProgress), this, static_cast<int>(request->hWnd),
                                          m_services.playbackData->nStreamType);
    }
    return Started(handle, true);
}

int CPlaybackSession::StartFileDownload(CNetSdkApi* sdk, int loginHandle, const Series_Play_Info_t* request,
                                        bool byTimeInFile)
{
    m_nMode = PLAYBACK_MODE_DOWNLOAD_FILE;
    if (request->nIndex < 0 || size_t(request->nIndex) >= request->records.size())
        return Started(0, false);
    const Record_File_Info_t entry = request->records[size_t(request->nIndex)];
    StartDownloadWatch(loginHandle, entry.tBegin);
    int handle = 0;
    if (byTimeInFile) {
        handle = sdk->Brav_PlaybackByTime(loginHandle, m_nChannel, entry.tBegin, entry.tEnd,
                                          reinterpret_cast<void*>(&OnData), reinterpret_cast<void*>(&OnProgress), this,
                                          m_services.playbackData->nStreamType, 0);
        // Started as a playback, so it must end as one.
        m_bStopAsDownload = false;
    } else {
        const QByteArray path = LocalDownloadPath();
        handle = sdk->Brav_DownLoadByRecordFile(loginHandle, m_nChannel, &entry, path.constData(),
                                                reinterpret_cast<void*>(&OnProgress), this);
    }
    return Started(handle, false);
}

int CPlaybackSession::PlayByTime(bool download, const Time_Play_Info_t* request)
{
    m_bDownload = download;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(request->lDevID));
    if (!device)
        return -1;
    m_nMode = PLAYBACK_MODE_TIME;
    CNetSdkApi* const sdk = TakeRequest(*device, request->lDevID, request->nChannel, request->lPlayID);
    if (!sdk)
        return 0;
    int handle = 0;
    if (download) {
        m_nMode = PLAYBACK_MODE_DOWNLOAD_TIME;
        StartDownloadWatch(device->LoginHandle, request->tBegin);
        // The named array keeps the path's bytes alive for the length of the SDK call.
        const QByteArray path = LocalDownloadPath();
        const CGlobalContext* context = CGlobalContext::GetInstance();
        handle = sdk->BRAV_DownLoadByTime(device->LoginHandle, m_nChannel, request->tBegin, request->tEnd, 0,
                                          path.constData(), false, reinterpret_cast<void*>(&OnProgress), this,
                                          context ? context->m_nRecordType : 0);
        return Started(handle, false);
    }
    if (!OpenWindowChannel(request->nWndNo, request->nWndKey, request->hWnd, m_nFac))
        return Started(0, true);
    // The span is the whole range, while the playback itself starts at tPlay, which may lie later.
    // Range end and silence are therefore judged the same way wherever the playback began.
    m_nSpanBegin = request->tBegin;
    m_nSpanEnd = request->tEnd;
    handle = sdk->Brav_PlaybackByTime(device->LoginHandle, m_nChannel, request->tPlay, request->tEnd,
                                      reinterpret_cast<void*>(&OnData), reinterpret_cast<void*>(&OnProgress), this,
                                      static_cast<int>(request->hWnd), m_services.playbackData->nStreamType);
    return Started(handle, true);
}

bool CPlaybackSession::SeekByFile(int ratio, const Series_Play_Info_t* request, bool restart)
{
    if (!m_nPlayHandle)
        return false;
    if (restart) {
        // Copied before Stop, whose Reset would clear it and change the way the entry is played.
        const bool byTimeInFile = m_bByTimeInFile;
        Stop();
        // Both failure values, 0 and -1, become false.
        return PlayByFile(false, request, byTimeInFile, ratio) > 0;
    }
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_nDevId));
    CNetSdkApi* const sdk = device ? Binder(m_nFac) : nullptr;
    if (!sdk || request->nIndex < 0 || size_t(request->nIndex) >= request->records.size())
        return false;
    // Set before the request, so that data the device still sends from the old position is not
    // decoded.
    m_bDropData = true;
    const bool sought =
        sdk->Brav_SeekPlayBack(m_nPlayHandle, -1, SeekPosition(request->records[size_t(request->nIndex)], ratio), 0, 0);
    AfterRemoteSeek(sought);
    return sought;
}

bool CPlaybackSession::SeekByTime(const Time_Play_Info_t* request, bool restart)
{
    if (!m_nPlayHandle)
        return false;
    if (restart) {
        Stop();
        return PlayByTime(false, request) > 0;
    }
    CNetSdkApi* const sdk = Binder(m_nFac);
    if (!sdk)
        return false;
    m_bDropData = true;
    // Seeks by time with -1 in the position's place, the reverse of SeekByFile.
    const bool sought = sdk->Brav_SeekPlayBack(m_nPlayHandle, request->tPlay, -1, 0, 0);
    AfterRemoteSeek(sought);
    return sought;
}

void CPlaybackSession::AfterRemoteSeek(bool sought)
{
    // Lifted after a refused seek as well, because the playback then goes on where it was and its
    // data has to reach the decoder.
    m_bDropData = false;
    if (!sought)
        return;
    // The pictures still buffered belong to where the playback was.
    if (CDecodeChannel* const channel = WindowChannel())
        channel->SetPlayPos(channel->GetPort(), kDropDecoderBuffer);
    // A seek back from the end lets positions and a later end be reported again.
    m_bEndReported = false;
}

bool CPlaybackSession::TogglePause()
{
    CNetSdkApi* const sdk = m_nPlayHandle ? Binder(m_nFac) : nullptr;
    if (!sdk)
        return false;
    const bool pause = !m_bPaused;
    // The device is asked first, and the flag follows only when it agreed, so a refusal leaves the
    // session's state unchanged.
    if (!sdk->Brav_PausePlayback(m_nPlayHandle, 0, 0, pause))
        return false;
    m_bPaused = pause;
    WakeThread();
    // The device sends nothing while paused; that silence is no sign of the end.
    if (!pause && m_nLastData_s != 0)
        m_nLastData_s = m_services.clock_s();
    if (m_bDownload)
        return true;
    CDecodeChannel* const channel = WindowChannel();
    // False here means only that the decoder did not follow; the device and m_bPaused have already
    // changed.
    return channel && channel->PlayPause(channel->GetPort(), pause);
}

bool CPlaybackSession::Control(int command, int value)
{
    CNetSdkApi* const sdk = m_nPlayHandle ? Binder(m_nFac) : nullptr;
    return sdk && sdk->Brav_PlaybackControl(m_nPlayHandle, command, value, 0, 0);
}

bool CPlaybackSession::Stop()
{
    CNetSdkApi* const sdk = m_nPlayHandle ? Binder(m_nFac) : nullptr;
    if (sdk) {
        // The thread ends before the SDK handle does, so it cannot report on a session that is
        // being closed or change the download path while the picture is opened.
        StopThread();
        if (m_bDownload) {
            // The call has to match the one that started the transfer, which m_bStopAsDownload
            // remembers.
            if (m_bStopAsDownload)
                sdk->Brav_StopDownLoad(m_nPlayHandle, 0, 0);
            else
                sdk->Brav_StopPlayback(m_nPlayHandle, 0, 0);
            if (m_bOpenPicture)
                OpenDownloadedPicture();
        } else {
            sdk->Brav_StopPlayback(m_nPlayHandle, 0, 0);
            CloseWindowChannel();
        }
    }
    // Runs without a handle too, so Stop can be called on an idle session and returns true there
    // as well.
    Reset();
    return true;
}

void CPlaybackSession::OpenDownloadedPicture() const
{
    // Only a picture goes to the desktop's viewer: whatever else the device sent stays unopened.
    if (m_services.openPicture && StartsWithJpegMagic(m_strDownloadPath))
        m_services.openPicture(m_strDownloadPath);
}

bool CPlaybackSession::SetDecodeParam(int mode, const char* password, QWidget* widget, WId handle)
{
    CDecodeChannel* const channel = WindowChannel();
    if (!channel)
        return false;
    DecodeParam::Apply(*channel, mode, password, widget, handle);
    return true;
}

// Meant to be polled by one caller; it reports only changes. If the counter reads 5, 5, 5, 8 after
// an earlier check saw 4, the results are 0, 1, 0, 2. A first check before any data finds 0
// unchanged and returns 1. It keeps its own stall flag, apart from m_bStalled.
int CPlaybackSession::CheckStall()
{
    const int count = m_nDataCount;
    if (m_bWatchStalled) {
        if (count == m_nLastSeenCount)
            return 0;
        m_bWatchStalled = false;
        m_nLastSeenCount = count;
        return 2;
    }
    if (count != m_nLastSeenCount) {
        m_nLastSeenCount = count;
        return 0;
    }
    m_bWatchStalled = true;
    return 1;
}
