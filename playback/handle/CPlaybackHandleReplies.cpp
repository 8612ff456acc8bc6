// The replies to 403 and 404, handled on the GUI thread where the windows' play state lives.

#include "CPlaybackHandle.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "GuiThread.h"
#include "IMainWindowCalls.h"
#include "IPlaybackPageCalls.h"
#include "MessageView.h"
#include "PlaybackMessages.h"

#include <QThread>

namespace {

constexpr int kDownloadStarted = 1;
constexpr int kDownloadRetry = 0;
constexpr int kPlaybackPage = 2;
constexpr int kTipPlain = 0;

// Why a download's start was refused and that it is tried again, as its row says it.
const char* DownloadRefusalKey(int result)
{
    switch (result) {
    case PLAYBACK_START_CHANNEL_BUSY:
        return LANG_KEY("PlayBack.Channel busy, retrying");
    case PLAYBACK_START_PATH_REFUSED:
        return LANG_KEY("PlayBack.File not writable, retrying");
    default:
        return LANG_KEY("PlayBack.Refused by the device, retrying");
    }
}

} // namespace

void CPlaybackHandle::OnReply(const Inner_Msg_t& request, const Inner_Msg_t& reply)
{
    // On the handler's own thread the reply is handled at once; from another thread both messages
    // are copied into the queued call, since the caller's references may be gone when it runs.
    if (QThread::currentThread() == thread()) {
        HandleReply(request, reply);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, request, reply] { HandleReply(request, reply); }, Qt::QueuedConnection);
}

void CPlaybackHandle::HandleReply(const Inner_Msg_t& request, const Inner_Msg_t& reply)
{
    ASSERT_GUI_THREAD();
    // Replies to other requests are ignored.
    if (request.nMsgId == MSG_PLAYBACK_START)
        OnStartReply(request, reply);
    else if (request.nMsgId == MSG_PLAYBACK_STOP)
        OnStopReply(request);
}

void CPlaybackHandle::EnableWindowDrawing(int wndNo) const
{
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed()) {
        mainWindow->SetEnableRefresWnd(wndNo, false, kPlaybackPage);
        mainWindow->EmitSetToolBtnEnable(true, true);
    }
}

void CPlaybackHandle::OnStartReply(const Inner_Msg_t& request, const Inner_Msg_t& reply)
{
    const PlaybackStartMsg start = ReadMsg<PlaybackStartMsg>(request);
    const int serial = start.serial;
    const int result = reply.nResult;
    CPlaybackData* const store = m_services.playbackData;

    if (start.mode == PLAYBACK_MODE_DOWNLOAD_FILE || start.mode == PLAYBACK_MODE_DOWNLOAD_TIME) {
        // A started download keeps its stored request; just its row in the page changes.
        if (result == 0) {
            if (m_pPage)
                m_pPage->FlushDownLoadStatus(serial, kDownloadStarted, TranslateKey(QStringLiteral("Playback.Down Loading")));
            return;
        }
        // The refused request leaves the store before the page is told, so a retry made from that
        // call does not meet the old record.
        if (start.mode == PLAYBACK_MODE_DOWNLOAD_FILE)
            store->DelPlayInfo(serial);
        else
            store->DelTimePlayInfo(serial);
        // Another download of the channel still ending, or a device refusing a second stream of
        // it: the list tries again rather than giving the item up, and its row says why.
        if (m_pPage)
            m_pPage->FlushDownLoadStatus(serial, kDownloadRetry,
                                         TranslateKey(QLatin1String(DownloadRefusalKey(result))));
        return;
    }

    const bool byTime = start.mode == PLAYBACK_MODE_TIME;
    int wndNo = -1;
    if (byTime) {
        const Time_Play_Info_t* const timeRequest = store->GetTimePlayInfo(serial);
        // The request may have been removed while the reply was on its way; then there is no
        // window left to update.
        if (!timeRequest)
            return;
        wndNo = timeRequest->nWndNo;
    } else {
        const Series_Play_Info_t* const fileRequest = store->GetPlayInfo(serial);
        if (!fileRequest)
            return;
        wndNo = fileRequest->nWndNo;
    }
    CPlayWndInfo* const wnd = Wnd(wndNo);
    // The window may have been given to another request since the start was posted. Its state is
    // touched only while it still holds this serial, so a late reply cannot mark or reset the
    // newer playback.
    const bool owns = wnd && wnd->m_nSerial == serial;
    if (owns) {
        wnd->m_bStarted = 1;
        // The position may move with the playback again, whether the start succeeded or was
        // refused.
        if (byTime)
            wnd->m_bHoldPosition = 0;
    }
    if (result == 0) {
        EnableWindowDrawing(wndNo);
        return;
    }
    if (owns)
        wnd->Reset();
    // A refused file playback ends without a message; the tip below is for playback by time on a
    // busy channel.
    if (!byTime) {
        store->DelPlayInfo(serial);
        return;
    }
    store->DelTimePlayInfo(serial);
    if (result == PLAYBACK_START_CHANNEL_BUSY) {
        if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
            mainWindow->EmitShowTipMessage(TranslateKey(QStringLiteral("Tip.Download or open!")), true, kTipPlain);
    }
}

bool CPlaybackHandle::PlaysNewer(int wndNo, int serial) const
{
    // A start stops what the window played first, so that stop's answer arrives after the start.
    const CPlayWndInfo* const wnd = Wnd(wndNo);
    // If window 2 already plays serial 12 when the stop of 11 is answered, this is true and the
    // buttons of 12 are left alone. An idle or unknown window gives false.
    return wnd && wnd->m_nPlayState != PLAY_IDLE && wnd->m_nSerial != serial;
}

void CPlaybackHandle::OnStopReply(const Inner_Msg_t& request)
{
    const PlaybackRefMsg stop = ReadMsg<PlaybackRefMsg>(request);
    switch (stop.mode) {
    case PLAYBACK_MODE_FILE:
    case PLAYBACK_MODE_DOWNLOAD_FILE:
        // Downloads share the store with playback by file but have no window buttons to reset.
        if (stop.mode == PLAYBACK_MODE_FILE && !PlaysNewer(stop.window, stop.serial))
            ResetButtons(stop.window);
        // A file request stays stored unless the stop carries this flag, so its records and index
        // can be used again. A time request below is deleted whatever the flag says.
        if (stop.flag)
            m_services.playbackData->DelPlayInfo(stop.serial);
        break;
    case PLAYBACK_MODE_TIME:
    case PLAYBACK_MODE_DOWNLOAD_TIME:
        if (stop.mode == PLAYBACK_MODE_TIME && !PlaysNewer(stop.window, stop.serial))
            ResetButtons(stop.window);
        m_services.playbackData->DelTimePlayInfo(stop.serial);
        break;
    default:
        break;
    }
    const auto waiting = m_localAfterStop.find(stop.window);
    // The serial must match as well as the window: the answer to some other stop does not prove
    // that the playback the files wait for has ended.
    if (waiting != m_localAfterStop.end() && waiting->second.stopSerial == stop.serial) {
        // Copied and erased before the start, because erasing destroys the stored request and
        // PlayLocalFile may itself put a new entry for this window into the map.
        const Series_Play_Info_t local = waiting->second.request;
        m_localAfterStop.erase(waiting);
        // The request was stored under its serial when it was first asked for, so it is not given
        // a fresh one.
        PlayLocalFile(local, false);
    }
}
