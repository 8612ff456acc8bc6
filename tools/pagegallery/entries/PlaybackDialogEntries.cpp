// The playback page's dialogs: the download list with waiting, running, failed and finished
// rows (one picture a tab), the time-clip dialog refusing a reversed clip, and the search
// results of a demo device's day.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CSeachResultsDialog.h"
#include "CTimeClipDialog.h"
#include "DeviceRef.h"
#include "DownloadFailureText.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// The gallery ticks the list itself.
constexpr int kNoTick_ms = 3600 * 1000;

qint64 At(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute)).toSecsSinceEpoch();
}

// The logged-in demo devices, at most two.
QList<int> LoggedInDevices()
{
    QList<int> ids;
    CDataCenter* store = CDataCenter::GetInstance();
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        const DeviceRef held(device);
        if (device->LoginHandle != 0 && ids.size() < 2)
            ids << device->ID;
    }
    return ids;
}

Download_Info_t* FileItem(int devId, int channel, qint64 begin_s)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    entry.nChannel = uint8_t(channel);
    entry.tBegin = int32_t(begin_s);
    entry.tEnd = int32_t(begin_s + 600);
    entry.nFileSize = 18432;
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = devId;
    item->nChannel = channel;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_FILE;
    return item;
}

// The serial of the download that runs, 0 when none does.
ulong RunningSerial(const CDownloadDialog& list)
{
    const QTableWidgetItem* first = list.ExportingTable()->item(list.CurrentRow(), 0);
    const Download_Info_t* item =
        first ? list.Item(first->data(CDownloadDialog::ROLE_DOWNLOAD_ID).toInt()) : nullptr;
    return item ? ulong(item->lPlayID) : 0;
}

// One item finished, one failed, one at 45.3 % and one waiting for a playback of its channel.
CDownloadDialog* DownloadList()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    // The demo settings name no download folder; the gallery's installation holds one.
    if (context->m_strRemoteRecordPath.isEmpty())
        context->m_strRemoteRecordPath = context->m_strOrgPath + QStringLiteral("/../RemoteRecord");
    auto* list = new CDownloadDialog(nullptr, CPlaybackHandle::GetInstance(), kNoTick_ms);
    const QList<int> devices = LoggedInDevices();
    if (devices.isEmpty())
        return list;
    const int second = devices.last();
    list->AddDownload(FileItem(devices.first(), 0, At(7, 0)));
    list->AddDownload(FileItem(second, 1, At(8, 10)));
    list->AddDownload(FileItem(devices.first(), 1, At(9, 20)));
    list->AddDownload(FileItem(second, 0, At(10, 30)));
    list->StartDownload();
    list->SetDownloadPose(RunningSerial(*list), PLAYBACK_PROGRESS_DONE, 0);
    list->StartDownload();
    list->SetDownloadStatus(RunningSerial(*list), 4,
                            TranslateKey(QLatin1String(DownloadFailureKey(DOWNLOAD_FAILED_DEVICE_GONE))));
    list->StartDownload();
    list->SetDownloadPose(RunningSerial(*list), 453, 18432);
    // The last row waits for a playback of its channel to end.
    list->slot_playing(list->ExportingTable()->rowCount() - 1, true);
    return list;
}

} // namespace

REGISTER_GALLERY_PAGE("playback_download_list", QSize(750, 500), true, [](PageGalleryHost&) -> QWidget* {
    return DownloadList();
});
REGISTER_GALLERY_PAGE("playback_download_list_exported", QSize(750, 500), true, [](PageGalleryHost&) -> QWidget* {
    CDownloadDialog* list = DownloadList();
    list->findChild<QTabWidget*>(QStringLiteral("Expordetab"))->setCurrentIndex(CDownloadDialog::EXPORTED_TAB);
    return list;
});
REGISTER_GALLERY_PAGE("playback_download_list_refused", QSize(750, 500), true, [](PageGalleryHost&) -> QWidget* {
    CDownloadDialog* list = DownloadList();
    // The device refuses the download that ran; the list tries it again.
    list->SetDownloadStatus(RunningSerial(*list), 0,
                            TranslateKey(QStringLiteral("PlayBack.Refused by the device, retrying")));
    list->StartDownload();
    return list;
});
REGISTER_GALLERY_PAGE("playback_time_clip", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* dialog = new CTimeClipDialog(nullptr);
    dialog->m_clip.tBegin = int32_t(At(12, 0));
    dialog->findChild<QTimeEdit*>(QStringLiteral("StartTimeEdit"))->setTime(QTime(9, 30, 0));
    dialog->findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"))->setTime(QTime(8, 0, 0));
    dialog->btnDownSeleted_click();
    return dialog;
});
REGISTER_GALLERY_PAGE("playback_search_results", QSize(600, 400), true, [](PageGalleryHost&) -> QWidget* {
    auto* dialog = new CSeachResultsDialog(nullptr, CPlaybackData::GetInstance());
    const QList<int> devices = LoggedInDevices();
    const int devId = devices.isEmpty() ? 0 : devices.first();
    dialog->slot_onSearched(devId, 0, QStringLiteral("2024.03.05 00:00:00-2024.03.05 23:59:59"), 0);
    std::vector<Record_File_Info_t> entries;
    for (int i = 0; i < 12; ++i) {
        Record_File_Info_t entry;
        entry.lDevID = devId;
        entry.bPicture = i % 5 == 4 ? 1 : 0;
        entry.tBegin = int32_t(At(0, 0) + i * 600);
        entry.tEnd = entry.tBegin + 20;
        entry.nFileSize = 18432 + i * 512;
        entries.push_back(entry);
    }
    VG_Record_Result_Info result;
    result.nTotal = int32_t(entries.size());
    result.pRecords = entries.data();
    dialog->ShowResult(result);
    dialog->Table()->item(1, 0)->setCheckState(Qt::Checked);
    dialog->Table()->item(3, 0)->setCheckState(Qt::Checked);
    // The cell widgets are placed by the table's delayed layout, which the picture must not beat.
    dialog->resize(600, 400);
    dialog->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return dialog;
});
