// What the playback page does when the operator acts on the grid or chooses files: the grid's
// buttons, snapshot and clip names, playback by file and by time, time clips, local and
// downloaded files.

#include "CPlayBackWidget.h"

#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CTimeClipDialog.h"
#include "CaptureFileNames.h"
#include "DownloadFileNames.h"
#include "Download_Info_t.h"
#include "GuiThread.h"

#include <QDir>

#include <cstring>

namespace {

// Turns button presses and file or time choices into calls on m_pHandle. The common path looks up
// a window record with Wnd, asks IsMultiTimePlay whether several windows play together, fills a
// request with the window's number and handles, gives it to the handler, and then brings the
// buttons into step. slot_BtnClicked leads to the private helpers, while the other slots start
// playback or a seek directly. Window records and the store's requests, found by a window's
// m_nSerial, are the shared state, so buttons are set after the handler call that changes that
// state.
constexpr int kKindSnapshot = 1;
constexpr int kKindClip = 2;
constexpr int kRecordAvi = 1;
constexpr int kRecordMp4 = 2;
// Any other nSource is handled as a device's file: it is played or fetched through the handler
// rather than opened from disk.
constexpr int kLocalSource = 1;

const char* const kMultiplaying = "PlayBack.Multiplaying now,please first close multiplay!";
const char* const kSelectWindow = "PlayBack.Please select one Window!";

QString Translated(const char* key)
{
    return TranslateKey(QString::fromLatin1(key));
}

// The translated pattern, unless the translation would put a separator into the name.
QString NamePattern(const char* pattern)
{
    // The test runs on the bare pattern, before arg() fills it in. One translated pattern with a
    // separator falls back to the built-in text while the others stay translated.
    const QString translated = Translated(pattern);
    if (translated.contains(QLatin1Char('/')) || translated.contains(QLatin1Char('\\')))
        return QString::fromLatin1(pattern);
    return translated;
}

// Copies the path as UTF-8, so the limit counts bytes and not characters: a letter outside ASCII
// takes two to four. A path that would leave no byte for the terminator is refused rather than
// cut, since a cut path would name another file. The copy writes no terminator itself, so the
// entry's array has to be zeroed beforehand.
bool CopyPath(const QString& path, Record_File_Info_t& entry)
{
    const QByteArray utf8 = path.toUtf8();
    if (utf8.isEmpty() || utf8.size() >= int(sizeof(entry.szFileName)))
        return false;
    std::memcpy(entry.szFileName, utf8.constData(), size_t(utf8.size()));
    return true;
}

} // namespace

// The order of the checks decides which buttons work where. The split buttons concern the whole
// grid and return before a window is looked at. Zoom and opening a file come next and also work on
// an idle window. What follows needs a busy window and is ignored otherwise.
void CPlayBackWidget::slot_BtnClicked(int wndNo, Btn_type_EX type)
{
    ASSERT_GUI_THREAD();
    switch (type) {
    case BTN_PLAYBACK_SPLIT_1:
        m_pMosaiq->SetShowWndNo(1);
        return;
    case BTN_PLAYBACK_SPLIT_4:
        m_pMosaiq->SetShowWndNo(4);
        return;
    case BTN_PLAYBACK_SPLIT_6:
        m_pMosaiq->SetShowWndNo(6);
        return;
    case BTN_PLAYBACK_SPLIT_8:
        m_pMosaiq->SetShowWndNo(8);
        return;
    case BTN_PLAYBACK_SPLIT_9:
        m_pMosaiq->SetShowWndNo(9);
        return;
    default:
        break;
    }
    // Taken once, before anything below can start or stop playback, so the later test judges the
    // window as it was at the click.
    const bool busy = IsBusy(wndNo);
    if (!busy)
        m_pMosaiq->ResetWnd(wndNo);
    if (type == BTN_DIGITAL_ZOOM) {
        // The grid has turned the button already.
        ToggleRegionEnlarge(wndNo, false);
        return;
    }
    if (type == BTN_OPEN_LOCAL_FILE) {
        OpenLocalFile(wndNo);
        return;
    }
    if (!busy)
        return;
    switch (type) {
    case BTN_STOP_VIDEO:
        // Stop ends the whole group when several windows play together, and each window's buttons
        // are reset with it. Close, below, ends just the clicked window in either case.
        if (IsMultiTimePlay()) {
            m_pHandle->StopAll();
            for (int each = 0; each < WINDOW_COUNT; ++each)
                ResetWndBtnStatus(each);
        } else {
            m_pHandle->StopWnd(wndNo);
            ResetWndBtnStatus(wndNo);
        }
        break;
    case BTN_CLOSE_VIDEO:
        m_pHandle->StopWnd(wndNo);
        ResetWndBtnStatus(wndNo);
        break;
    case BTN_LOCAL_RECORD:
        ToggleClip(wndNo);
        break;
    case BTN_SNAPSHOT:
        TakeSnapshot(wndNo);
        break;
    case BTN_AUDIO:
        ToggleSound(wndNo);
        break;
    case BTN_PLAY_PAUSE:
        PlayPause(wndNo);
        break;
    case BTN_FAST:
    case BTN_SLOW:
        ChangeSpeed(wndNo, type == BTN_FAST);
        break;
    case BTN_TIME_CLIP:
        TimeClip(wndNo);
        break;
    default:
        break;
    }
}

void CPlayBackWidget::OpenLocalFile(int wndNo)
{
    // A single file cannot join a group playing by time, so the operator is told to end that
    // first, before any file dialog appears.
    if (IsMultiTimePlay()) {
        emit sig_Messagebox(Translated(kMultiplaying));
        return;
    }
    const QString path =
        m_seams.chooseFile(this, Translated("PlayBack.Select Files"), m_context->m_strHandleRecordPath,
                           QStringLiteral("records (*.dav *.h264 *.264 *.h265 *.265 *.avi *.mp4)"));
    if (path.isEmpty())
        return;
    PlayLocalPath(wndNo, path);
}

// Shared by the file dialog and by downloaded files. It wraps one path in a request with a single
// record. An unknown window, an empty path or one too long for the record ends it silently, before
// the view is changed or the handler called.
void CPlayBackWidget::PlayLocalPath(int wndNo, const QString& path)
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    Record_File_Info_t entry;
    if (!wnd || !CopyPath(path, entry))
        return;
    Series_Play_Info_t request;
    request.records.push_back(entry);
    request.nWndNo = wndNo;
    request.pWnd = wnd->m_pWnd;
    request.hWnd = uintptr_t(wnd->m_hWnd);
    request.nPlaySdk = 0;
    m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    m_pHandle->PlayLocalFile(request, true);
}

// The clip flag in the window record decides the direction. Starting sets flag and button after
// the handler has agreed, so a refused start leaves both as they were. Stopping clears both
// whatever the handler answers, and the answer decides just whether the file hint appears.
void CPlayBackWidget::ToggleClip(int wndNo)
{
    CPlayWndInfo* wnd = Wnd(wndNo);
    if (wnd->m_bRecording) {
        // Copied before the stop, so the hint does not depend on what the handler leaves in the
        // record.
        const QString file = wnd->m_strClipPath;
        const bool stopped = m_pHandle->SetLocalRecord(wndNo, QString(), 0, false);
        wnd->m_bRecording = 0;
        SetWndBtnState(wndNo, BTN_LOCAL_RECORD, 0);
        if (stopped)
            ShowHint(file, CHintDialog::FILE_ANSWER_HINT);
        return;
    }
    QString path;
    const int format = m_context->m_nRecordType;
    if (!MakeFileName(kKindClip, wndNo, path, format))
        return;
    if (m_pHandle->SetLocalRecord(wndNo, path, format, true)) {
        wnd->m_bRecording = 1;
        SetWndBtnState(wndNo, BTN_LOCAL_RECORD, 1);
    }
}

void CPlayBackWidget::TakeSnapshot(int wndNo)
{
    QString path;
    // The same format value picks the extension and goes to the capture, which keeps the name and
    // the picture's kind in agreement.
    const int format = m_context->m_nPictureType;
    if (!MakeFileName(kKindSnapshot, wndNo, path, format))
        return;
    if (m_pHandle->CapturePicture(wndNo, path, format))
        ShowHint(path, CHintDialog::FILE_ANSWER_HINT);
}

void CPlayBackWidget::ToggleSound(int wndNo)
{
    const bool on = !Wnd(wndNo)->m_bSoundOn;
    m_pHandle->SetSound(wndNo, on);
    // Read again rather than taken from the request: the button follows the state the record holds
    // after the call, so a sound that did not come on leaves it unlit.
    const bool nowOn = Wnd(wndNo)->m_bSoundOn != 0;
    SetWndBtnState(wndNo, BTN_AUDIO, nowOn ? 1 : 0);
    if (nowOn)
        m_pMosaiq->SetVoiceValue(wndNo, m_pHandle->GetVolume(wndNo));
}

void CPlayBackWidget::PlayPause(int wndNo)
{
    if (IsMultiTimePlay()) {
        // The handler is called for all nine windows so that the group pauses or resumes together.
        // Buttons are refreshed on busy windows alone, and after the call, because the play button
        // shows the state that results.
        for (int each = 0; each < WINDOW_COUNT; ++each) {
            m_pHandle->PauseWnd(each);
            if (IsBusy(each))
                ShowPlayState(each);
        }
        return;
    }
    m_pHandle->PauseWnd(wndNo);
    ShowPlayState(wndNo);
}

void CPlayBackWidget::ChangeSpeed(int wndNo, bool faster)
{
    // One loop serves both cases: 0 to 8 for a group, or a range that holds just the clicked
    // window. Speed is announced per window, and just where the handler acted, so a window that
    // refused keeps its display.
    const int first = IsMultiTimePlay() ? 0 : wndNo;
    const int last = IsMultiTimePlay() ? WINDOW_COUNT - 1 : wndNo;
    for (int each = first; each <= last; ++each) {
        const bool acted = faster ? m_pHandle->PlayFaster(each) : m_pHandle->PlaySlower(each);
        if (acted)
            emit sig_SetSpeedInfo(each, Wnd(each)->m_nSpeed);
    }
}

// Cuts a time range out of a device recording and queues it as a download. It applies to windows
// playing by time, because the clip is described by device, channel and times rather than by a
// file.
void CPlayBackWidget::TimeClip(int wndNo)
{
    CPlayWndInfo* wnd = Wnd(wndNo);
    if (wnd->m_nPlayState != PLAY_REMOTE || !wnd->m_bByTime)
        return;
    const Time_Play_Info_t* playing = m_pStore->GetTimePlayInfo(wnd->m_nSerial);
    CTimeClipDialog dialog(nullptr);
    dialog.m_clip.lDevID = wnd->m_nDevId;
    dialog.m_clip.nChannel = uint8_t(wnd->m_nChannel);
    // The playback request gives the start, with the window's own start time as a substitute when
    // the store has no request. The end is set equal to it, so the dialog opens on an empty range
    // for the operator to widen.
    dialog.m_clip.tBegin = playing ? playing->tBegin : wnd->m_nStartTime;
    dialog.m_clip.tEnd = dialog.m_clip.tBegin;
    // 1 is QDialog::Accepted. Any other result leaves the playback running, since the stop comes
    // after this test.
    if (m_seams.runDialog(&dialog) != 1)
        return;
    m_pHandle->StopWnd(wndNo);
    ResetWndBtnStatus(wndNo);
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(dialog.m_clip);
    item->lDevID = dialog.m_clip.lDevID;
    item->nChannel = dialog.m_clip.nChannel;
    item->tBegin = dialog.m_clip.tBegin;
    item->tEnd = dialog.m_clip.tEnd;
    item->nSize = 0;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_TIME;
    // On success the download list keeps the item, so it must not be deleted here. A refusal
    // leaves it with this method, which frees it.
    if (!AddDownload(item)) {
        delete item;
        return;
    }
    // The list opens first, so the notice finds a place beside it rather than beneath it.
    emit sig_btnDownload_click();
    ShowHint(Translated("PlayBack.Insert to the download list!"), CHintDialog::PLAIN_HINT);
}

// Builds a full path from the window's state and creates the folder if needed. Each failure
// returns before path is assigned, so the caller's string stays as it was. With the untranslated
// pattern, a jpg snapshot in window 3 of device Front, channel index 0, taken on 1 May 2024 at
// 10:15:00, is named Front_1_3CapTime_20240501_101500.jpg: the channel counts from 1, the window
// number is used as it stands.
bool CPlayBackWidget::MakeFileName(int kind, int wndNo, QString& path, int format)
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    if (!wnd || (kind != kKindSnapshot && kind != kKindClip))
        return false;
    const QString now = QDateTime::fromSecsSinceEpoch(m_seams.clock_s()).toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const bool remote = wnd->m_nPlayState == PLAY_REMOTE;
    QString device;
    if (remote) {
        if (!wnd->GetDeviceName(device))
            return false;
        // Device names come from devices and users: they never reach outside the folder.
        device = SafeFileNamePart(device);
    }
    const QString channel = QString::number(wnd->m_nChannel + 1);
    const QString window = QString::number(wndNo);
    QString folder;
    QString name;
    if (kind == kKindSnapshot) {
        folder = m_context->m_strPicturePath;
        const QString extension = Translated(format == 0 ? "jpg" : "bmp");
        // The values go into one arg() call, which replaces the markers in a single pass. Chained
        // calls would treat a device name containing %2 as a marker and fill it in.
        name = remote ? NamePattern("%1_%2_%3CapTime_%4.%5").arg(device, channel, window, now, extension)
                      : NamePattern("WndNo_%1CapTime_%2.%3").arg(window, now, extension);
    } else {
        folder = m_context->m_strHandleRecordPath;
        const QString extension = Translated(format == kRecordAvi ? "avi" : format == kRecordMp4 ? "mp4" : "h264");
        // With a file request under the window's serial, its nPlaySdk value becomes part of the
        // name; without one, the shorter patterns are used.
        const Series_Play_Info_t* request = m_pStore->GetPlayInfo(wnd->m_nSerial);
        if (request) {
            const QString sdk = QString::number(request->nPlaySdk);
            name = remote ? NamePattern("%1_Net_%2_%3_%4_StartTime_%5.%6")
                                .arg(sdk, device, channel, window, now, extension)
                          : NamePattern("%1_Local_WndNo_%2_StartTime_%3.%4").arg(sdk, window, now, extension);
        } else {
            name = remote ? NamePattern("Net_%1_%2_%3_StartTime_%4.%5").arg(device, channel, window, now, extension)
                          : NamePattern("Local_WndNo_%1_StartTime_%2.%3").arg(window, now, extension);
        }
    }
    // mkpath creates missing parent folders too and succeeds when the folder is already there.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The finished name is cleaned again because its pattern and extension are translations, and
    // the earlier pass covered just the device name.
    path = FreeFilePath(folder, SafeFileNamePart(name));
    return true;
}

QString CPlayBackWidget::PictureTarget(const Record_File_Info_t& entry)
{
    // A null result means the folder can be used; otherwise it is the translation key of the
    // message to show.
    if (const char* const problem = PrepareDownloadFolder(m_context->m_strRemoteRecordPath)) {
        emit sig_Messagebox(Translated(problem));
        return QString();
    }
    // Each picture gets its own file: the viewer may still show the previous one.
    const QString name = QStringLiteral("Picture_%1_%2_%3.jpg")
                             .arg(entry.lDevID)
                             .arg(entry.nChannel + 1)
                             .arg(QDateTime::fromSecsSinceEpoch(entry.tBegin).toString(QStringLiteral("yyyyMMdd_hhmmss")));
    return FreeFilePath(m_context->m_strRemoteRecordPath, name);
}

// Routes a chosen record four ways, by source and by whether it is a picture. Device pictures are
// downloaded, local ones go to the desktop's viewer, and recordings from either source play in the
// active window. A running group is stopped first, even if no window turns out to be selected.
void CPlayBackWidget::slot_StartFilePlayback(Series_Play_Info_t request)
{
    ASSERT_GUI_THREAD();
    if (IsMultiTimePlay())
        m_pHandle->StopAll();
    const CPlayWndInfo* wnd = Wnd(m_context->m_nActivePlaybackWnd);
    if (!wnd) {
        emit sig_Messagebox(Translated(kSelectWindow));
        return;
    }
    // The first record is read below, which an empty list does not allow.
    if (request.records.empty())
        return;
    request.pWnd = wnd->m_pWnd;
    request.nWndNo = wnd->m_nWndNo;
    request.hWnd = uintptr_t(wnd->m_hWnd);
    const bool picture = request.bPicture || request.records.front().bPicture;
    if (request.nSource != kLocalSource) {
        if (picture) {
            const QString target = PictureTarget(request.records.front());
            if (target.isEmpty())
                return;
            // This mark makes OnPlaybackProgress keep the transfer out of the download list and
            // stop it once it is done.
            request.bOpenWhenDone = 1;
            // The pointer refers to this slot's own copy of the request, which ends when the slot
            // returns.
            m_pHandle->DownloadFile(&request, target);
            return;
        }
        m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
        m_pHandle->PlayFile(&request);
        slot_SetToolBtnEnable(true, true);
        return;
    }
    if (picture) {
        const Record_File_Info_t& entry = request.records.front();
        // strnlen stops at the end of the array, so a name that fills it without a terminator is
        // still read within bounds.
        m_seams.openUrl(QUrl::fromLocalFile(
            QString::fromUtf8(entry.szFileName, int(strnlen(entry.szFileName, sizeof(entry.szFileName))))));
        return;
    }
    m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    m_pHandle->PlayLocalFile(request, true);
}

// What happens depends on what already plays. If the active window plays by time, the request
// becomes a seek. If a group plays and the active window is not part of it, the group is stopped
// and nothing starts; a second request is needed. Otherwise new playback is built from the device
// panel.
void CPlayBackWidget::slot_StartTimePlayback()
{
    ASSERT_GUI_THREAD();
    const int active = m_context->m_nActivePlaybackWnd;
    const CPlayWndInfo* wnd = Wnd(active);
    if (!wnd) {
        emit sig_Messagebox(Translated(kSelectWindow));
        return;
    }
    const bool activeByTime = wnd->m_nPlayState == PLAY_REMOTE && wnd->m_bByTime;
    if (IsMultiTimePlay()) {
        if (activeByTime) {
            slot_SeekTimePlayback(active);
            slot_SetToolBtnEnable(true, true);
        } else {
            m_pHandle->StopAll();
        }
        return;
    }
    if (activeByTime) {
        slot_SeekTimePlayback(active);
        return;
    }
    if (!m_bDeviceTab)
        return;
    short h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    // All six values are filled in, but just the first three, the start of the selection, are used
    // to build the requests.
    m_pMosaiq->GetSelectedTime(h1, m1, s1, h2, m2, s2);
    Time_Play_Info_t requests[WINDOW_COUNT];
    bool several = false;
    const int count = m_pDevicePanel->BuildTimePlayRequests(requests, h1, m1, s1, &several);
    if (count <= 0)
        return;
    // A lone request plays in the active window, unless the panel reports that several were asked
    // for; then it takes the group path below even with a count of 1.
    if (count == 1 && !several) {
        requests[0].pWnd = wnd->m_pWnd;
        requests[0].nWndNo = wnd->m_nWndNo;
        requests[0].hWnd = uintptr_t(wnd->m_hWnd);
        m_pHandle->PlayByTime(&requests[0]);
        m_pMosaiq->SetShowWndNo(1);
        ShowPlayState(active);
        return;
    }
    QList<Time_Play_Info_t> list;
    // In a group, request i goes to window i, counted from 0, whichever window is active.
    for (int i = 0; i < count && i < WINDOW_COUNT; ++i) {
        const CPlayWndInfo* target = Wnd(i);
        requests[i].pWnd = target->m_pWnd;
        requests[i].nWndNo = i;
        requests[i].hWnd = uintptr_t(target->m_hWnd);
        list.append(requests[i]);
    }
    // Rounds up to a layout the grid's split buttons also offer: 1 to 3 requests show 4 windows, 5
    // show 6, 7 show 8, and 4, 6, 8 or 9 fit exactly.
    const int shown = count < 4 ? 4 : count == 5 ? 6 : count == 7 ? 8 : count;
    m_pMosaiq->SetShowWndNo(shown);
    m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
    m_pHandle->PlayByTimeMulti(list);
    slot_SetToolBtnEnable(true, true);
}

void CPlayBackWidget::slot_SeekTimePlayback(int wndNo)
{
    ASSERT_GUI_THREAD();
    const CPlayWndInfo* wnd = Wnd(wndNo);
    if (!wnd || wnd->m_nPlayState != PLAY_REMOTE)
        return;
    Time_Play_Info_t* stored = m_pStore->GetTimePlayInfo(wnd->m_nSerial);
    if (!stored)
        return;
    short h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    m_pMosaiq->GetSelectedTime(h1, m1, s1, h2, m2, s2);
    // The selection holds a time of day without a date, so the date is taken from the end of the
    // request, in local time. With an end of 1 May 23:59:59 and 10:15:00 selected, tPlay becomes 1
    // May 10:15:00. It is written into the store's own request, which is then passed to the
    // handler.
    const QDate day = QDateTime::fromSecsSinceEpoch(stored->tEnd).date();
    stored->tPlay = int32_t(QDateTime(day, QTime(h1, m1, s1)).toSecsSinceEpoch());
    m_pHandle->SeekTimePlayback(stored);
}

void CPlayBackWidget::slot_OpenDownFile(QString path)
{
    ASSERT_GUI_THREAD();
    // The grid's active window comes first; a negative number there means none, and the number
    // kept in the context is used instead.
    const int wndNo = m_pMosaiq->activeWndNo() >= 0 ? m_pMosaiq->activeWndNo() : m_context->m_nActivePlaybackWnd;
    if (IsMultiTimePlay()) {
        emit sig_Messagebox(Translated(kMultiplaying));
        return;
    }
    PlayLocalPath(wndNo, path);
    slot_SetToolBtnEnable(true, true);
}
