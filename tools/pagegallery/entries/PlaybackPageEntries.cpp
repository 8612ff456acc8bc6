// The playback page over the demo devices: a day's search result shown on the timeline, on the
// device tab and on the local tab.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIconButton.h"
#include "CPlayBackWidget.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "DeviceRef.h"

#include <QApplication>
#include <QDateTime>

#include <vector>

namespace {

int FirstLoggedInDevice()
{
    CDataCenter* store = CDataCenter::GetInstance();
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        const DeviceRef held(device);
        if (device->LoginHandle != 0)
            return device->ID;
    }
    return 0;
}

// Recordings of every kind spread over the day, as a search of the first demo device finds them.
CPlayBackWidget* PageWithResult(bool deviceTab)
{
    auto* page = new CPlayBackWidget(nullptr, CGlobalContext::GetInstance(), CPlaybackHandle::GetInstance(),
                                     CPlaybackData::GetInstance());
    const int devId = FirstLoggedInDevice();
    const qint64 day = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    std::vector<Record_File_Info_t> entries;
    for (int i = 0; i < 24; ++i) {
        Record_File_Info_t entry;
        entry.lDevID = devId;
        entry.nRecordType = uint8_t(1 + i % 5);
        entry.tBegin = int32_t(day + i * 3600 + 300);
        entry.tEnd = entry.tBegin + 1200 + (i % 4) * 600;
        entry.nFileSize = 18432 + i * 512;
        entries.push_back(entry);
    }
    VG_Record_Result_Info result;
    result.nTotal = int32_t(entries.size());
    result.pRecords = entries.data();
    page->slot_onSearched(devId, 0, QString(), 0);
    page->ShowDevRecords(result);
    if (!deviceTab)
        page->LocalTabButton()->click();
    page->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("playback_page_device", QSize(1280, 720), true, [](PageGalleryHost&) -> QWidget* {
    return PageWithResult(true);
});
REGISTER_GALLERY_PAGE("playback_page_local", QSize(1280, 720), true, [](PageGalleryHost&) -> QWidget* {
    return PageWithResult(false);
});
