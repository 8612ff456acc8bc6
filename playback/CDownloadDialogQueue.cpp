// The download list's queue: filing items, the scheduler, progress and states of the running
// request, pausing, resuming and deleting rows.

#include "CDownloadDialog.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPortTable.h"
#include "CaptureFileNames.h"
#include "DeviceRef.h"
#include "DownloadFileNames.h"
#include "GuiThread.h"
#include "PlaybackRecords.h"

#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Moves items through waiting, running, paused, failed and completed, with one request running at
// a time. AddDownload files an item, a timer tick has StartDownload pick a waiting row, and
// StartRow posts its request to the playback handler. Reports come back by request id: progress
// through a signal, states through SetDownloadStatus. m_bBusy and m_nCurRow describe the running
// row, so whatever ends a request must reset both, or later ticks start nothing. The list mutex is
// not recursive: a method called with it held must not lock it again.
constexpr int kStatusRetry = 0;
constexpr int kStatusStarted = 1;
constexpr int kStatusFailed = 4;

// Download ids of the whole process; the first is 1. Taken under a list mutex.
int g_lastDownloadId = 0;

QString ErrorIconPath()
{
    return CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/Playback/MentionIconError.png");
}

} // namespace

bool CDownloadDialog::AddDownload(Download_Info_t* item)
{
    ASSERT_GUI_THREAD();
    QMutexLocker lock(&m_listMutex);
    // Counted up before use, so 0 is never an id and IdOfRow can return it for no row.
    const int id = ++g_lastDownloadId;
    // The map owns the item from here on. The raw pointer below stays good because the entry is
    // erased only by DeleteRow. The item must not be null.
    m_items[id].reset(item);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(item->lDevID));
    // An item of an unknown device stays filed and is never started; one by records needs them.
    if (!device || (item->bFromRecords == 1 && item->records.empty()))
        return true;
    AppendExportingRow(id, *item, *device);
    return true;
}

// Touches no widget and takes no lock; the signal carries the values over to slot_DownLoadPose on
// the GUI thread.
void CDownloadDialog::SetDownloadPose(ulong lPlayID, int nPose, ulong Total)
{
    emit sig_downLoadPose(lPlayID, nPose, Total);
}

// Looks for a playback window that plays this very channel of this device remotely. Window numbers
// without an entry are skipped.
bool CDownloadDialog::IsRemotePlaying(int devId, int channel) const
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (int wndNo = 0; wndNo < CGlobalContext::PLAYBACK_WNDS; ++wndNo) {
        const CPlayWndInfo* wnd = context->GetPlaybackWndInfo(wndNo);
        if (wnd && wnd->m_nPlayState == PLAY_REMOTE && wnd->m_nDevId == devId && wnd->m_nChannel == channel)
            return true;
    }
    return false;
}

// Holds the mutex to the end, through StartRow, HoldByDevice and FailRow, so none of them may lock
// it.
void CDownloadDialog::StartDownload()
{
    ASSERT_GUI_THREAD();
    QMutexLocker lock(&m_listMutex);
    if (m_bBusy)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    // Goes from the top and passes over rows that cannot start: with row 0 offline, row 1 paused
    // and row 2 waiting, row 2 is started. When none can, the next tick looks again.
    for (int row = 0; row < m_pTable1->rowCount(); ++row) {
        Download_Info_t* item = ItemOfRow(m_pTable1, row);
        if (!item || item->nState != DOWNLOAD_WAITING)
            continue;
        const DeviceRef device(store->GetDevice(item->lDevID));
        if (!device)
            continue;
        // No login counts as offline. The row stays waiting and is looked at again on the next
        // tick, so it starts by itself once the device is back.
        if (device->LoginHandle == 0) {
            HoldByDevice(row, *item, TranslateKey(QStringLiteral("PlayBack.Device offline, retrying")));
            continue;
        }
        // A download runs beside a playback of its channel, unless the device refused that.
        if (item->bAfterPlayback) {
            if (IsRemotePlaying(item->lDevID, item->nChannel))
                continue;
            item->bAfterPlayback = false;
        }
        // A row whose target cannot be made fails on its own and lets the next one try.
        if (StartRow(row, *item, *device))
            return;
    }
}

// Needs the list mutex held and a device that is logged in. The checks that can fail come before
// the request is posted, so a false return leaves m_bBusy and m_nCurRow untouched and nothing to
// stop.
bool CDownloadDialog::StartRow(int row, Download_Info_t& item, const DEVICEINFO& device)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString folder = context->m_strRemoteRecordPath;
    if (const char* const problem = PrepareDownloadFolder(folder)) {
        FailRow(row, item, TranslateKey(QLatin1String(problem)));
        return false;
    }
    const bool byFile = item.nDownMode == PLAYBACK_MODE_DOWNLOAD_FILE;
    // The first record decides for the whole item whether it is a picture.
    const bool picture = byFile && !item.records.empty() && item.records.front().bPicture != 0;
    const QString extension = DownloadExtension(device.DevFac, context->m_nRecordType, picture);
    QString name;
    if (byFile) {
        if (item.records.empty()) {
            FailRow(row, item, TranslateKey(QStringLiteral("PlayBack.No recording was chosen")));
            return false;
        }
        const QString label = QString::fromUtf8(device.DevName[0] ? device.DevName : device.Adress);
        name = DownloadFileName(device.DevFac, label, item.nChannel, item.records.front().tBegin, extension);
    } else {
        // A time range has no record to be named after, so its name is made from the address and
        // both ends of the range.
        name = DownloadRangeName(QString::fromUtf8(device.Adress), item.nChannel, item.tBegin, item.tEnd, extension);
    }
    // Never over an earlier download; never a path cut to fit the request.
    const QString path = FreeFilePath(folder, name);
    // Counted in UTF-8 bytes, not in characters: a letter such as é takes two. A path of exactly
    // the maximum still passes.
    if (path.toUtf8().size() > DOWNLOAD_TARGET_MAX_BYTES) {
        FailRow(row, item, TranslateKey(QStringLiteral("PlayBack.The file path is too long")));
        return false;
    }
    // The handler writes the request's id into the request, which is a local here, so it must be
    // there when the call returns. The handler must not report a state from inside the call:
    // SetDownloadStatus would wait for the mutex that StartDownload holds.
    int serial = 0;
    if (byFile) {
        Series_Play_Info_t request;
        request.lDevID = item.lDevID;
        request.nChannel = item.nChannel;
        request.bPicture = item.records.front().bPicture;
        request.records = item.records;
        m_pHandle->DownloadFile(&request, path);
        serial = request.lPlayID;
    } else {
        Time_Play_Info_t request;
        request.lDevID = item.lDevID;
        request.nChannel = item.nChannel;
        request.tBegin = item.tBegin;
        request.tEnd = item.tEnd;
        m_pHandle->DownloadByTime(&request, path);
        serial = request.lPlayID;
    }
    // The id by which later reports find this row. A non-zero value also tells PauseRow that the
    // item was started before.
    item.lPlayID = serial;
    item.nState = DOWNLOAD_RUNNING;
    item.strFilePath = path;
    m_bBusy = true;
    m_nCurRow = row;
    return true;
}

// Tests the same mode as StartRow, so a request is stopped by the counterpart of the call that
// posted it.
void CDownloadDialog::StopRequest(const Download_Info_t& item) const
{
    if (item.nDownMode == PLAYBACK_MODE_DOWNLOAD_FILE)
        m_pHandle->StopDownloadFile(item.lPlayID);
    else
        m_pHandle->StopDownloadByTime(item.lPlayID);
}

// Leaves m_bBusy alone: StartRow fails before setting it, and SetDownloadStatus clears it before
// calling here.
void CDownloadDialog::FailRow(int row, Download_Info_t& item, const QString& reason)
{
    item.nState = DOWNLOAD_FAILED;
    // Cleared so that a later wait on the device is logged again.
    item.bHeldByDevice = false;
    // A checked button lets the operator retry: unchecking it, or the toolbar's start, leads to
    // ResumeRow, which accepts failed rows. setChecked does not emit clicked, so PauseRow is not
    // run here.
    if (QPushButton* pause = PauseButtonOfRow(m_pTable1, row))
        pause->setChecked(true);
    auto* icon = new QTableWidgetItem(QIcon(ErrorIconPath()), reason);
    icon->setToolTip(reason);
    // The next progress shows the bar again.
    ShowStatusNote(row, icon);
}

void CDownloadDialog::HoldByDevice(int row, Download_Info_t& item, const QString& note)
{
    const QTableWidgetItem* shown = m_pTable1->item(row, STATUS_COLUMN);
    // The scheduler looks every tick: the same note is not laid out anew each time.
    if (!shown || shown->text() != note)
        ShowStatusNote(row, new QTableWidgetItem(note));
    // One log line for each wait: a device that is offline for 60 ticks is logged on the first of
    // them only.
    if (item.bHeldByDevice)
        return;
    item.bHeldByDevice = true;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(item.lDevID));
    qWarning("The download of %s channel %d waits: %s",
             device ? (device->DevName[0] ? device->DevName : device->Adress) : "an unknown device", item.nChannel + 1,
             qPrintable(note));
}

// Does nothing for a row that is not held, so an error or a playing note in its status cell stays.
void CDownloadDialog::ReleaseFromDevice(int row, Download_Info_t& item)
{
    if (!item.bHeldByDevice)
        return;
    item.bHeldByDevice = false;
    ShowStatusBar(row);
}

void CDownloadDialog::slot_DownLoadPose(ulong lPlayID, int nPose, ulong Total)
{
    ASSERT_GUI_THREAD();
    QMutexLocker lock(&m_listMutex);
    if (!m_bBusy || m_nCurRow < 0)
        return;
    const int row = m_nCurRow;
    Download_Info_t* item = ItemOfRow(m_pTable1, row);
    // Reports of an earlier request end here. Going through 32 bits keeps a negative id comparable
    // where ulong has 64: -1 becomes 4294967295 and not the 64-bit maximum.
    if (!item || ulong(uint32_t(item->lPlayID)) != lPlayID)
        return;
    // Ordinary progress, below the value that marks the end. A report of 455 sets the bar to 455,
    // and both the tooltip and the bar's text say 45.5%.
    if (nPose >= 0 && nPose < PLAYBACK_PROGRESS_DONE) {
        QProgressBar* bar = BarOfRow(m_pTable1, row);
        if (!bar)
            return;
        // Data is arriving, so the row no longer waits on its device; ShowStatusBar below removes
        // whatever note is still shown.
        item->bHeldByDevice = false;
        if (nPose <= bar->maximum())
            bar->setValue(nPose);
        bar->setToolTip(QString::number(nPose / 10.0, 'g', 6) + QLatin1Char('%'));
        const double percent =
            double(bar->value() - bar->minimum()) * 100.0 / double(bar->maximum() - bar->minimum());
        bar->setFormat(QStringLiteral("%1%").arg(percent, 0, 'f', 1));
        ShowStatusBar(row);
        const QSignalBlocker blocker(m_pTable1);
        const QString total = SizeText(qint64(Total));
        QTableWidgetItem* size = m_pTable1->item(row, 3);
        // A Total of 0 leaves the size from the list in place. The text is set only when it
        // differs, which saves a repaint on most reports.
        if (Total != 0 && size && size->text() != total)
            size->setText(total);
        return;
    }
    // Negative values and those above the end mark are ignored.
    if (nPose != PLAYBACK_PROGRESS_DONE)
        return;
    item->nState = DOWNLOAD_COMPLETED;
    StopRequest(*item);
    auto* hint = new CHintDialog(this);
    hint->SetHint(item->strFilePath, CHintDialog::FILE_HINT);
    hint->ShowHint();
    // The new row copies this one's cells, so it has to be made before the removal. The item stays
    // in m_items under the same id and now belongs to the Exported row.
    AppendExportedRow(row);
    m_pTable1->removeRow(row);
    // The next waiting row is started by the next tick, not from here: StartDownload would lock
    // the mutex this slot holds.
    m_bBusy = false;
    m_nCurRow = -1;
}

void CDownloadDialog::SetDownloadFile(ulong lPlayID, const QString& path)
{
    ASSERT_GUI_THREAD();
    QMutexLocker lock(&m_listMutex);
    // Has an effect only while the request runs. It must come before the final progress report,
    // which shows the path in the hint and clears m_bBusy.
    Download_Info_t* item = m_bBusy ? ItemOfRow(m_pTable1, m_nCurRow) : nullptr;
    if (item && ulong(uint32_t(item->lPlayID)) == lPlayID && !path.isEmpty())
        item->strFilePath = path;
}

void CDownloadDialog::SetDownloadStatus(ulong lPlayID, int nType, QString strinfo)
{
    ASSERT_GUI_THREAD();
    // Other state numbers are dropped before any row is looked at.
    if (nType != kStatusFailed && nType != kStatusRetry && nType != kStatusStarted)
        return;
    QMutexLocker lock(&m_listMutex);
    for (int row = 0; row < m_pTable1->rowCount(); ++row) {
        Download_Info_t* item = ItemOfRow(m_pTable1, row);
        if (!item || ulong(uint32_t(item->lPlayID)) != lPlayID)
            continue;
        // Late reports of a request that was paused or stopped meanwhile change nothing.
        if (item->nState != DOWNLOAD_RUNNING)
            return;
        if (nType == kStatusStarted) {
            ReleaseFromDevice(row, *item);
            return;
        }
        // The place is free before the outcome is handled, so the next tick can start another row
        // even if this one has to wait.
        if (row == m_nCurRow) {
            m_bBusy = false;
            m_nCurRow = -1;
        }
        // A start that may be retried goes back to waiting, so the queue never stalls on it; one
        // refused while its channel plays back waits for that playback to end.
        if (nType == kStatusRetry) {
            item->nState = DOWNLOAD_WAITING;
            // While this is set, StartDownload passes the row over until no window plays the
            // channel any more. Without such a playback the row is tried again on the next tick.
            item->bAfterPlayback = IsRemotePlaying(item->lDevID, item->nChannel);
            if (item->bAfterPlayback)
                emit sig_playing(row, true);
            else
                HoldByDevice(row, *item,
                             strinfo.isEmpty()
                                 ? TranslateKey(QStringLiteral("PlayBack.Refused by the device, retrying"))
                                 : strinfo);
        } else {
            // A failure always says why.
            FailRow(row, *item,
                    strinfo.isEmpty() ? TranslateKey(QStringLiteral("toolFuction.Playback or download error!")) : strinfo);
        }
        return;
    }
}

void CDownloadDialog::PauseRow(int row)
{
    Download_Info_t* item = ItemOfRow(m_pTable1, row);
    // An item never started keeps waiting; the timer still starts it.
    if (!item || item->lPlayID == 0 || item->nState == DOWNLOAD_COMPLETED)
        return;
    // The request is stopped before the state changes. Afterwards late reports fall away:
    // SetDownloadStatus finds the row no longer running, and slot_DownLoadPose finds no busy row
    // or one with another id.
    if (item->nState == DOWNLOAD_RUNNING) {
        StopRequest(*item);
        if (row == m_nCurRow) {
            m_bBusy = false;
            m_nCurRow = -1;
        }
    }
    item->nState = DOWNLOAD_PAUSED;
    // A paused row is not tried again.
    ReleaseFromDevice(row, *item);
}

// Only marks the row as waiting; the timer starts it when its turn comes. StartRow then posts the
// whole item again under a newly chosen path, so nothing continues from where it stopped.
void CDownloadDialog::ResumeRow(int row)
{
    Download_Info_t* item = ItemOfRow(m_pTable1, row);
    if (item && (item->nState == DOWNLOAD_PAUSED || item->nState == DOWNLOAD_FAILED))
        item->nState = DOWNLOAD_WAITING;
}

void CDownloadDialog::btnPause_click()
{
    ASSERT_GUI_THREAD();
    const int row = RowOfSender(m_pTable1);
    const QPushButton* pause = PauseButtonOfRow(m_pTable1, row);
    // Also the way out when no row was found: row -1 has no button.
    if (!pause)
        return;
    m_pTable1->selectRow(row);
    // Qt switches a checkable button before it emits clicked, so this is already the state the
    // operator asked for.
    if (pause->isChecked())
        PauseRow(row);
    else
        ResumeRow(row);
}

void CDownloadDialog::btnPause1_click()
{
    ASSERT_GUI_THREAD();
    for (int row = 0; row < m_pTable1->rowCount(); ++row) {
        QPushButton* pause = PauseButtonOfRow(m_pTable1, row);
        if (pause && IsRowChecked(m_pTable1, row) && !pause->isChecked()) {
            // Changing the button from code emits no clicked signal, so PauseRow has to be called
            // as well.
            pause->setChecked(true);
            PauseRow(row);
        }
    }
}

void CDownloadDialog::btnStart1_click()
{
    ASSERT_GUI_THREAD();
    for (int row = 0; row < m_pTable1->rowCount(); ++row) {
        QPushButton* pause = PauseButtonOfRow(m_pTable1, row);
        // Failed rows have their button checked too, so the toolbar's start retries them along
        // with the paused ones.
        if (pause && IsRowChecked(m_pTable1, row) && pause->isChecked()) {
            pause->setChecked(false);
            ResumeRow(row);
        }
    }
}

void CDownloadDialog::btnDelete_click()
{
    ASSERT_GUI_THREAD();
    QTableWidget* table = CurrentTable();
    const int row = RowOfSender(table);
    if (row < 0)
        return;
    table->selectRow(row);
    DeleteRow(table, row);
}

void CDownloadDialog::btnDelete1_click()
{
    ASSERT_GUI_THREAD();
    QTableWidget* table = CurrentTable();
    // From the bottom up, so a removal does not shift the rows still to come: with rows 1 and 3
    // checked, 3 goes first and 1 keeps its number.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        // A question may have let rows go meanwhile.
        if (row < table->rowCount() && IsRowChecked(table, row))
            DeleteRow(table, row);
    }
}

bool CDownloadDialog::DeleteRow(QTableWidget* table, int row)
{
    // The id is kept because the row number may be out of date once the question is answered.
    const int id = IdOfRow(table, row);
    const Download_Info_t* item = Item(id);
    if (item && item->nState == DOWNLOAD_RUNNING) {
        // Asked without the mutex: exec() runs the event loop, where timer ticks and progress
        // reports go on and need to lock it.
        CInformation question(this);
        question.SetText(TranslateKey("Playback.This item is loading now,are you sure to stop it?"));
        question.ShowCancel();
        if (question.exec() != QDialog::Accepted)
            return false;
        // The download may have ended, or the row moved, while the question was open.
        row = RowOfId(table, id);
        // A download that finished meanwhile has moved to the Exported table. It has no row here
        // any more, and its item stays filed.
        if (row < 0)
            return true;
        item = Item(id);
    }
    {
        QMutexLocker lock(&m_listMutex);
        // The state is read again, since the request may have failed or been paused during the
        // question and then needs no stop.
        if (item && item->nState == DOWNLOAD_RUNNING) {
            StopRequest(*item);
            m_bBusy = false;
        }
        // Frees the item, so the pointer must not be used below. An id that is not filed is simply
        // ignored.
        m_items.erase(id);
    }
    table->removeRow(row);
    // Keeps m_nCurRow on the running row: with row 3 running, removing row 1 makes it 2, removing
    // row 5 changes nothing and removing row 3 gives -1. Rows of the Exported table are numbered
    // separately and do not count.
    if (table == m_pTable1) {
        if (row == m_nCurRow)
            m_nCurRow = -1;
        else if (row < m_nCurRow)
            --m_nCurRow;
    }
    return true;
}
