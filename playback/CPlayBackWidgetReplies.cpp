// Replies to the playback requests and the playback notifications. The dispatcher calls the
// three entry points on the message pump; each copies its message and queues it to the GUI
// thread, where the handling below runs in arrival order.

#include "CPlayBackWidget.h"

#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "DownloadFailureText.h"
#include "GuiThread.h"
#include "MessageView.h"
#include "NotifyMessages.h"
#include "PlaybackMessages.h"

#include <cstring>

namespace {

// Applies answers and events to the page by finding what they belong to: a query by its id, a
// playback or download by its serial in m_pStore. HandleAck sorts replies by the request's message
// id, and HandleNotify splits events into progress and failure. A playback's progress must still
// match the serial in its window record before it moves the bar or ends the playback. Results then
// reach the panels and windows through signals, and the handler is asked to stop what has ended.
constexpr int kDownloadFailed = 4;
constexpr int kPlaying = 1;
constexpr int kDeviceSource = 0;
// A window that was never sought counts as sought this long ago.
constexpr qint64 kNeverSought_s = 3;

} // namespace

void CPlayBackWidget::OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // With the page as context object, Qt drops a call that is still queued when the page is
    // destroyed, so the lambda does not run on a dead page.
    QMetaObject::invokeMethod(
        this, [this, request, response] { HandleAck(request, response); }, Qt::QueuedConnection);
}

void CPlayBackWidget::OnLogicMsgNotify(const Inner_Msg_t& message)
{
    QMetaObject::invokeMethod(this, [this, message] { HandleNotify(message); }, Qt::QueuedConnection);
}

void CPlayBackWidget::ShowWndMessage(int index, const QString& text)
{
    QMetaObject::invokeMethod(this, [this, index, text] { HandleWndMessage(index, text); }, Qt::QueuedConnection);
}

void CPlayBackWidget::HandleAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    ASSERT_GUI_THREAD();
    switch (request.nMsgId) {
    case MSG_PLAYBACK_QUERY:
        OnQueryResult(request, response);
        break;
    case MSG_PLAYBACK_START:
    case MSG_PLAYBACK_STOP:
        m_pHandle->OnReply(request, response);
        break;
    case MSG_PLAYBACK_SEEK:
        OnSeekReply(request);
        break;
    default:
        break;
    }
}

// Brings the windows back to normal speed after a seek. The sought window is also marked as
// playing, and its position hold is released so that progress by time or file can move the bar
// again. A linked window gets just the speed reset; a number outside 0 to 8 means there is none.
void CPlayBackWidget::OnSeekReply(const Inner_Msg_t& request)
{
    const PlaybackSeekMsg seek = ReadMsg<PlaybackSeekMsg>(request);
    if (CPlayWndInfo* wnd = Wnd(seek.window)) {
        wnd->m_nSpeed = CPlayWndInfo::kNormalSpeed;
        wnd->m_nPauseState = kPlaying;
        wnd->m_bHoldPosition = 0;
        emit sig_SetSpeedInfo(seek.window, CPlayWndInfo::kNormalSpeed);
        ShowPlayState(seek.window);
    }
    if (seek.linkedWnd >= 0 && seek.linkedWnd < WINDOW_COUNT) {
        if (CPlayWndInfo* linked = Wnd(seek.linkedWnd)) {
            linked->m_nSpeed = CPlayWndInfo::kNormalSpeed;
            emit sig_SetSpeedInfo(seek.linkedWnd, CPlayWndInfo::kNormalSpeed);
        }
    }
}

// Settles one search and starts the next waiting one. Failed, missing and empty results all reach
// the last step, so one bad channel does not end a search over several.
void CPlayBackWidget::OnQueryResult(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    const int queryId = ReadMsg<PlaybackQueryMsg>(request).queryId;
    Query_Condition_t condition;
    const bool known = m_pStore->GetQueryCondition(queryId, &condition) == 0;
    // An id the store no longer knows counts as a device search, so the queue still moves on at
    // the end.
    const bool deviceSearch = !known || condition.nSource == kDeviceSource;
    auto forget = [this, queryId] {
        m_pStore->DelQueryCondition(queryId);
        m_pStore->DelQueryResult(queryId);
    };

    if (known) {
        m_lLastDevID = condition.lDevID;
        m_nLastChannel = condition.nChannel;
        // Names the channel in messages as address:number, counting from 1, so index 0 reads as 1.
        const QString label = QString::fromUtf8(condition.szDevAddress, int(strnlen(condition.szDevAddress,
                                                                                    sizeof(condition.szDevAddress)))) +
                              QLatin1Char(':') + QString::number(condition.nChannel + 1);
        if (deviceSearch && queryId != m_pDevicePanel->m_nCurQueryID) {
            // A newer search has started: this answer is of no use any more.
            forget();
            // Returning here skips the next-condition step, which would act on the newer search's
            // list.
            m_pDevicePanel->EnableSearch(true);
            return;
        }
        VG_Record_Result_Info result;
        if (response.nResult != 0) {
            forget();
            emit sig_Messagebox(label + TranslateKey(QStringLiteral("PlayBack.Query Failed!")));
        } else if (m_pStore->GetQueryResult(queryId, &result) != 0) {
            forget();
        } else if (result.nTotal > 0) {
            // A several-channel picture search comes back unmarked from the device library:
            // its entries are pictures all the same, to be shown, not played.
            if (condition.bPicture) {
                for (int i = 0; i < result.nTotal && result.pRecords; ++i)
                    result.pRecords[i].bPicture = 1;
            }
            // Of several channels searched, just the one whose id the panel gives for index 0 is
            // drawn now. Another can be shown later by its query id through slot_chanelListChange.
            if (deviceSearch && queryId == m_pDevicePanel->GetConditionQueryId(0, false))
                ShowDevRecords(result);
        } else {
            // An empty answer also wipes the list and bar, which would otherwise still show the
            // previous search.
            emit sig_ClearSearchResult();
            ClearTimeline();
            ShowTimeline();
            emit sig_Messagebox(label + TranslateKey(condition.bPicture ? QStringLiteral("PlayBack.No Picture!")
                                                                         : QStringLiteral("PlayBack.No record!")));
        }
    }
    if (deviceSearch)
        m_pDevicePanel->QueryNextCondition();
}

void CPlayBackWidget::ClearTimeline()
{
    // The size stays the same, so the buffer is not reallocated by clearing.
    std::fill(m_timeline.begin(), m_timeline.end(), 0x80808080u);
}

// The result list is always updated, but the bar is left alone while the active window plays a
// different channel by time, because it then shows that channel's recordings.
void CPlayBackWidget::ShowDevRecords(const VG_Record_Result_Info& result)
{
    ASSERT_GUI_THREAD();
    emit sig_ShowDevRecords(result);
    CPlayWndInfo* active = Wnd(m_context->m_nActivePlaybackWnd);
    const bool activeByTime = active && active->m_nPlayState == PLAY_REMOTE && active->m_bByTime;
    if (activeByTime && !active->IsChannel(int(m_lLastDevID), m_nLastChannel))
        return;
    // Cleared before drawing, or stretches from the previous result would remain between the new
    // ones.
    ClearTimeline();
    CPlaybackHandle::DrawTimeline(m_timeline.data(), result);
    if (activeByTime)
        active->SetPicture(reinterpret_cast<const unsigned char*>(m_timeline.data()));
    ShowTimeline();
}

void CPlayBackWidget::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId)
{
    VG_Record_Result_Info result;
    // A failed lookup is replaced by a fresh empty result, so the old channel's recordings do not
    // stay on show.
    if (m_pStore->GetQueryResult(queryId, &result) != 0)
        result = VG_Record_Result_Info();
    ShowDevRecords(result);
}

void CPlayBackWidget::HandleNotify(const Inner_Msg_t& message)
{
    ASSERT_GUI_THREAD();
    const PlaybackEventMsg event = ReadMsg<PlaybackEventMsg>(message);
    if (event.event == PLAYBACK_EVENT_PROGRESS) {
        const bool downloaded = event.value == PLAYBACK_PROGRESS_DONE && (event.mode == PLAYBACK_MODE_DOWNLOAD_FILE ||
                                                                          event.mode == PLAYBACK_MODE_DOWNLOAD_TIME);
        // Going through uint32_t keeps a negative serial from being sign-extended where ulong has
        // 64 bits: -1 becomes 4294967295.
        if (downloaded)
            m_pDownloadDlg->SetDownloadFile(ulong(uint32_t(event.serial)), QString::fromUtf8(message.szText1));
        OnPlaybackProgress(event.mode, event.serial, event.value, event.total);
    } else if (event.event == PLAYBACK_EVENT_STALLED) {
        // In a stall event the value field carries the failure reason, not a position.
        OnPlaybackFailed(event.mode, event.serial, event.value);
    }
}

// Ends whatever failed, by mode. Downloads are acted on just while the store still has their
// request, so a late or repeated event cannot mark a finished item as failed.
void CPlayBackWidget::OnPlaybackFailed(int mode, int serial, int reason)
{
    const QString error = TranslateKey(QLatin1String(DownloadFailureKey(reason)));
    switch (mode) {
    case PLAYBACK_MODE_TIME:
        m_pHandle->StopTimePlayback(serial);
        break;
    case PLAYBACK_MODE_DOWNLOAD_TIME:
        // Stopped like a download by file: a session left running would hold its channel, and
        // the list could never start the item again.
        if (m_pStore->GetTimePlayInfo(serial)) {
            FlushDownLoadStatus(serial, kDownloadFailed, error);
            m_pHandle->StopDownloadByTime(serial);
        }
        break;
    case PLAYBACK_MODE_DOWNLOAD_FILE:
        if (m_pStore->GetPlayInfo(serial)) {
            FlushDownLoadStatus(serial, kDownloadFailed, error);
            m_pHandle->StopDownloadFile(serial);
        }
        break;
    case PLAYBACK_MODE_FILE:
        // True is also what a normal end passes after the last record, so the series does not go
        // on.
        m_pHandle->StopFilePlayback(serial, true);
        break;
    default:
        break;
    }
}

void CPlayBackWidget::OnPlaybackProgress(int mode, int serial, int value, int total)
{
    switch (mode) {
    case PLAYBACK_MODE_DOWNLOAD_TIME:
        m_pDownloadDlg->SetDownloadPose(ulong(uint32_t(serial)), value, ulong(uint32_t(total)));
        return;
    case PLAYBACK_MODE_DOWNLOAD_FILE: {
        const Series_Play_Info_t* request = m_pStore->GetPlayInfo(serial);
        // Pictures fetched to be opened at once have no row in the download list, so their
        // progress is ignored until they are done.
        if (!request || !request->bOpenWhenDone)
            m_pDownloadDlg->SetDownloadPose(ulong(uint32_t(serial)), value, ulong(uint32_t(total)));
        else if (value == PLAYBACK_PROGRESS_DONE)
            m_pHandle->StopDownloadFile(serial);
        return;
    }
    case PLAYBACK_MODE_TIME: {
        const Time_Play_Info_t* request = m_pStore->GetTimePlayInfo(serial);
        CPlayWndInfo* wnd = request ? Wnd(request->nWndNo) : nullptr;
        // The window may have been given to a newer playback since this event was sent; its serial
        // then differs and the event is dropped.
        if (!wnd || wnd->m_nSerial != serial)
            return;
        if (request->nWndNo == m_context->m_nActivePlaybackWnd && !wnd->m_bHoldPosition)
            emit sig_wndPose(request->nWndNo, ulong(uint32_t(value)), true);
        // Checked for inactive and held windows too, so playback ends on time even when the bar is
        // not following it.
        if (value >= request->tEnd)
            m_pHandle->StopTimePlayback(serial);
        return;
    }
    case PLAYBACK_MODE_FILE: {
        const Series_Play_Info_t* request = m_pStore->GetPlayInfo(serial);
        CPlayWndInfo* wnd = request ? Wnd(request->nWndNo) : nullptr;
        if (!wnd || wnd->m_nSerial != serial)
            return;
        if (value == PLAYBACK_PROGRESS_DONE) {
            // True after the last record: with three records, index 2 gives 3 >= 3, while index 1
            // gives 2 >= 3 and leaves one to play.
            m_pHandle->StopFilePlayback(serial, request->nIndex + 1 >= int(request->records.size()));
            return;
        }
        const qint64 now_s = m_seams.clock_s();
        // For a seek at second 100, progress at 102 is held back, since 2 is not greater than 2,
        // and at 103 it moves the bar. The seek time is then cleared, and zero stands for no seek,
        // which passes with 3.
        const qint64 sought_s = wnd->m_nSeekTime != 0 ? now_s - wnd->m_nSeekTime : kNeverSought_s;
        if (request->nWndNo == m_context->m_nActivePlaybackWnd && !wnd->m_bHoldPosition && sought_s > kSeekHold_s) {
            wnd->m_nSeekTime = 0;
            emit sig_wndPose(request->nWndNo, ulong(uint32_t(value)), false);
        }
        return;
    }
    default:
        return;
    }
}

void CPlayBackWidget::HandleWndMessage(int wndNo, const QString& text)
{
    ASSERT_GUI_THREAD();
    if (wndNo < 0 || wndNo >= WINDOW_COUNT)
        return;
    // A text that arrives after its window has gone idle is replaced by an empty one, so it does
    // not linger there.
    emit sig_SetWndMessage(wndNo, IsBusy(wndNo) ? text : QString());
}
