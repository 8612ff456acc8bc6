/*
 * Starts and stops playback and downloads by posting messages that carry a serial, while the
 * details of each request sit in the playback data store under that serial. A start takes a new
 * serial, registers the request, fills in the window's state and then posts. A stop goes the other
 * way, from serial to request to window, and acts only if the window still holds that serial.
 * StopWnd ends whatever a window plays, remote or local, and the two play methods call it before
 * they take a window over.
 */
#include "CPlaybackHandle.h"

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "DeviceRef.h"
#include "GuiThread.h"
#include "IMainWindowCalls.h"
#include "IPlaybackPageCalls.h"
#include "MessageView.h"
#include "PlaybackMessages.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex g_instanceMutex;
CPlaybackHandle* g_instance = nullptr;

} // namespace

// The lock covers creation and release only. The returned pointer is good until ReleaseInstance,
// after which the next call builds a new object.
CPlaybackHandle* CPlaybackHandle::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CPlaybackHandle(PlaybackHandleServices::ProcessWide());
    return g_instance;
}

void CPlaybackHandle::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

CPlaybackHandle::CPlaybackHandle(const PlaybackHandleServices& services)
    : m_services(services)
{
}

CPlaybackHandle::~CPlaybackHandle() = default;

void CPlaybackHandle::SetPageCalls(IPlaybackPageCalls* page)
{
    ASSERT_GUI_THREAD();
    m_pPage = page;
}

CPlayWndInfo* CPlaybackHandle::Wnd(int wndNo) const
{
    return m_services.context->GetPlaybackWndInfo(wndNo);
}

// Playback windows use the decode channels from PLAYBACK_CHANNEL_BASE upwards. The result is null
// for a window number out of range or without a decode manager, so callers have to test it.
CDecodeChannel* CPlaybackHandle::Channel(int wndNo) const
{
    if (wndNo < 0 || wndNo >= WINDOW_COUNT || !m_services.decodeManager)
        return nullptr;
    return m_services.decodeManager->GetChannel(wndNo + CDecodeManager::PLAYBACK_CHANNEL_BASE);
}

Inner_Msg_t CPlaybackHandle::Request(int msgId)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_REQUEST;
    return message;
}

int CPlaybackHandle::NextSerial() const
{
    return m_services.context->GetNextSerial();
}

// Without an installed main window the message is dropped and the caller is not told. A true
// result from the start and stop methods therefore means the request was handed on, not that the
// device obeyed.
void CPlaybackHandle::Post(Inner_Msg_t& message) const
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

void CPlaybackHandle::ResetButtons(int wndNo) const
{
    if (m_pPage)
        m_pPage->ResetWndBtnStatus(wndNo);
}

// An unknown device and every address kind but kAddressP2pV1 give true. For that kind the answer
// is true only when askLogin is set and the low byte of ServiceFlag is not zero.
bool CPlaybackHandle::FileByTime(int devId, bool askLogin)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!device || device->bIp != kAddressP2pV1)
        return true;
    return askLogin && (device->ServiceFlag & 0xFF) != 0;
}

// Channels count from 0: with 16 analog channels, 15 has audio and 16 has not. An unknown device
// has none.
bool CPlaybackHandle::HasAudio(int devId, int channel)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    return device && channel < device->AnalogChannel;
}

bool CPlaybackHandle::PostStart(int serial, int mode, bool byTime, const QString& path) const
{
    Inner_Msg_t start = Request(MSG_PLAYBACK_START);
    WriteMsg(PlaybackStartMsg{serial, mode, byTime}, start);
    const QByteArray text = path.toUtf8();
    // The length is counted in UTF-8 bytes, not characters, and must leave one byte for the
    // closing zero, which the zeroed message already holds. A path that is too long is refused,
    // since a cut one would name another file.
    if (text.size() >= int(sizeof(start.szText1)))
        return false;
    std::memcpy(start.szText1, text.constData(), size_t(text.size()));
    Post(start);
    return true;
}

void CPlaybackHandle::StartQuery(int queryId)
{
    ASSERT_GUI_THREAD();
    Inner_Msg_t query = Request(MSG_PLAYBACK_QUERY);
    WriteMsg(PlaybackQueryMsg{queryId}, query);
    Post(query);
}

bool CPlaybackHandle::PlayFile(Series_Play_Info_t* request)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(request->nWndNo);
    // These checks come before StopWnd, so a request with a bad window or index leaves the current
    // playback running.
    if (!wnd || request->nIndex < 0 || request->nIndex >= int(request->records.size()))
        return false;
    const bool byTime = FileByTime(request->lDevID, true);
    // The old playback has to end before the window is filled in: stopping reads the window's old
    // serial and then resets its state, which would wipe the new values.
    StopWnd(request->nWndNo);
    request->lPlayID = NextSerial();
    request->nWndKey = wnd->m_nWndKey;
    // The start message carries the serial but not the files, so the request is registered before
    // the message is posted. StopFilePlayback later finds it by the same serial.
    m_services.playbackData->AddPlayInfo(request->lPlayID, request);

    const Record_File_Info_t& entry = request->records[size_t(request->nIndex)];
    wnd->m_nDevId = request->lDevID;
    wnd->m_nChannel = request->nChannel;
    wnd->m_nFileSize = entry.nFileSize;
    wnd->m_nSource = entry.nSource;
    wnd->m_nStartTime = entry.tBegin;
    wnd->m_nFileStart = entry.tBegin;
    wnd->m_nEndTime = entry.tEnd;
    wnd->m_nSerial = request->lPlayID;
    wnd->m_nPlayState = PLAY_REMOTE;
    wnd->m_nPauseState = 1;
    wnd->m_nTimePlayKind = 0;
    wnd->m_bBelowChannelCount = HasAudio(request->lDevID, request->nChannel) ? 1 : 0;
    return PostStart(request->lPlayID, PLAYBACK_MODE_FILE, byTime, QString());
}

bool CPlaybackHandle::PlayByTime(Time_Play_Info_t* request)
{
    ASSERT_GUI_THREAD();
    const bool audio = HasAudio(request->lDevID, request->nChannel);
    CPlayWndInfo* const wnd = Wnd(request->nWndNo);
    if (!wnd)
        return false;
    StopWnd(request->nWndNo);
    request->lPlayID = NextSerial();
    request->nWndNo = wnd->m_nWndNo;
    request->pWnd = wnd->m_pWnd;
    request->nWndKey = wnd->m_nWndKey;

    wnd->m_nDevId = request->lDevID;
    wnd->m_nChannel = request->nChannel;
    wnd->m_nStartTime = request->tBegin;
    wnd->m_nEndTime = request->tEnd;
    wnd->m_nSerial = request->lPlayID;
    wnd->m_bBelowChannelCount = audio ? 1 : 0;
    wnd->m_nPlayState = PLAY_REMOTE;
    wnd->m_bByTime = 1;
    wnd->m_nPauseState = 1;
    wnd->m_nTimePlayKind = 1;
    wnd->m_bHoldPosition = 1;
    m_services.playbackData->SetTimePlayInfo(request->lPlayID, request);
    ResetTimeline(wnd, *request);
    return PostStart(request->lPlayID, PLAYBACK_MODE_TIME, false, QString());
}

void CPlaybackHandle::ResetTimeline(CPlayWndInfo* wnd, const Time_Play_Info_t& request) const
{
    // One value per second of the timeline. Without a stored result for this channel the strip
    // keeps its uniform fill, which also replaces the picture of the window's previous playback.
    std::vector<uint32_t> picture(TIMELINE_SECONDS, 0x80808080u);
    VG_Record_Result_Info result;
    if (m_services.playbackData->FindResultFor(request.lDevID, request.nChannel, &result))
        DrawTimeline(picture.data(), result, request.tBegin);
    wnd->SetPicture(reinterpret_cast<const unsigned char*>(picture.data()));
}

void CPlaybackHandle::PlayByTimeMulti(QList<Time_Play_Info_t> requests)
{
    ASSERT_GUI_THREAD();
    // Results are ignored on purpose of the loop: a request whose window does not exist does not
    // hold back the others. StopWnd leaves the flag set below alone; StopAll clears it.
    for (Time_Play_Info_t& request : requests)
        PlayByTime(&request);
    m_bMultiTimePlay = true;
}

// A download occupies no window, so nothing is stopped first. Each call takes a fresh serial, and
// a stop must use the latest one.
bool CPlaybackHandle::DownloadFile(Series_Play_Info_t* request, const QString& path)
{
    ASSERT_GUI_THREAD();
    request->lPlayID = NextSerial();
    m_services.playbackData->AddPlayInfo(request->lPlayID, request);
    return PostStart(request->lPlayID, PLAYBACK_MODE_DOWNLOAD_FILE, false, path);
}

bool CPlaybackHandle::DownloadByTime(Time_Play_Info_t* request, const QString& path)
{
    ASSERT_GUI_THREAD();
    request->lPlayID = NextSerial();
    m_services.playbackData->SetTimePlayInfo(request->lPlayID, request);
    return PostStart(request->lPlayID, PLAYBACK_MODE_DOWNLOAD_TIME, false, path);
}

bool CPlaybackHandle::StopDownloadFile(int serial)
{
    return PostDownloadStop(serial, PLAYBACK_MODE_DOWNLOAD_FILE);
}

bool CPlaybackHandle::StopDownloadByTime(int serial)
{
    return PostDownloadStop(serial, PLAYBACK_MODE_DOWNLOAD_TIME);
}

bool CPlaybackHandle::PostDownloadStop(int serial, int mode) const
{
    ASSERT_GUI_THREAD();
    Inner_Msg_t stop = Request(MSG_PLAYBACK_STOP);
    // A download has no window.
    PlaybackRefMsg view{serial, mode};
    view.linkedWnd = 0;
    WriteMsg(view, stop);
    Post(stop);
    return true;
}

// Ends the current file and, unless the stop is final, goes on to the next one under the same
// serial. With three files, a stop at index 1 moves on to index 2; a stop at index 2 is final
// because 2 + 1 reaches the count.
bool CPlaybackHandle::StopFilePlayback(int serial, bool final)
{
    ASSERT_GUI_THREAD();
    Series_Play_Info_t* const request = m_services.playbackData->GetPlayInfo(serial);
    CPlayWndInfo* const wnd = request ? Wnd(request->nWndNo) : nullptr;
    // A window that has since taken another request holds a different serial, and a late stop for
    // the old one must not touch it.
    if (!wnd || wnd->m_nSerial != serial)
        return false;
    // Without a next file the stop is the final one, so that its reply forgets the request.
    final = final || request->nIndex + 1 >= int(request->records.size());
    Inner_Msg_t stop = Request(MSG_PLAYBACK_STOP);
    WriteMsg(PlaybackRefMsg{serial, PLAYBACK_MODE_FILE, -1, final, request->nWndNo}, stop);
    Post(stop);
    if (final) {
        wnd->Reset();
        return true;
    }
    // The stop is posted before the index moves, and the start of the next file follows it. The
    // window is not reset here, so its device, channel and serial carry over and only the speed
    // and the per-file values are set anew.
    ++request->nIndex;
    const Record_File_Info_t& entry = request->records[size_t(request->nIndex)];
    wnd->m_nSpeed = NORMAL_SPEED;
    wnd->m_nFileSize = entry.nFileSize;
    wnd->m_nSource = entry.nSource;
    wnd->m_nStartTime = entry.tBegin;
    wnd->m_nFileStart = entry.tBegin;
    wnd->m_nEndTime = entry.tEnd;
    return PostStart(serial, PLAYBACK_MODE_FILE, FileByTime(request->lDevID, false), QString());
}

// A time range has no next file, so the window is reset at once, without waiting for a reply to
// the stop.
bool CPlaybackHandle::StopTimePlayback(int serial)
{
    ASSERT_GUI_THREAD();
    Time_Play_Info_t* const request = m_services.playbackData->GetTimePlayInfo(serial);
    CPlayWndInfo* const wnd = request ? Wnd(request->nWndNo) : nullptr;
    if (!wnd || wnd->m_nSerial != serial)
        return false;
    Inner_Msg_t stop = Request(MSG_PLAYBACK_STOP);
    WriteMsg(PlaybackRefMsg{serial, PLAYBACK_MODE_TIME, -1, false, request->nWndNo}, stop);
    Post(stop);
    wnd->Reset();
    return true;
}

void CPlaybackHandle::StopWnd(int wndNo)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    if (!wnd)
        return;
    // Whatever the window does next, files still waiting for it no longer start.
    m_localAfterStop.erase(wndNo);
    if (wnd->m_nPlayState == PLAY_REMOTE) {
        // The two kinds of request are stored separately, so m_bByTime decides which lookup the
        // serial is valid for.
        const bool stopped = wnd->m_bByTime ? StopTimePlayback(wnd->m_nSerial) : StopFilePlayback(wnd->m_nSerial, true);
        // A window whose request is gone has nothing left to stop, but must not stay busy.
        if (!stopped)
            wnd->Reset();
    } else if (wnd->m_nPlayState == PLAY_LOCAL) {
        // A running clip recording is ended first, while its source still plays. The file-end
        // callback is removed before StopPlay so that it cannot fire for a window being torn down,
        // and the file is closed last.
        if (CDecodeChannel* const channel = Channel(wndNo)) {
            const int port = channel->GetPort();
            if (!wnd->m_strClipPath.isEmpty())
                channel->StopDataRecord(port);
            channel->SetFileEndCallBack(port, nullptr, nullptr);
            channel->StopPlay(port, 0);
            channel->CloseFile(port);
        }
        // The window is freed even when it has no decode channel to stop.
        wnd->Reset();
    }
}

void CPlaybackHandle::StopAll()
{
    // Covers each window number in turn; StopWnd does nothing to playback in a window that is
    // idle.
    ASSERT_GUI_THREAD();
    for (int wndNo = 0; wndNo < WINDOW_COUNT; ++wndNo)
        StopWnd(wndNo);
    m_bMultiTimePlay = false;
}
