// Download list and results figures: one scheduler tick over 2,000 waiting items whose devices
// are offline (every row is looked at and skipped), and filling the results table with 320 rows.

#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CSeachResultsDialog.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using Clock = BenchClock;

// Ids run from 100 to 115 (100 + d in DataFile); main picks the device of an item as 100 + i %
// kDevices, so both must use the same base and count.
constexpr int kDevices = 16;
constexpr int kItems = 2000;
constexpr int kTicks = 50;
constexpr int kResultRows = 320;
constexpr int kFills = 20;
// The bench ticks the scheduler itself.
constexpr int kNoTick_ms = 3600 * 1000;

// Every device hangs directly under the root organisation (OrgID 0), since no group tree is needed
// here. TotalChannel is 16, which covers the channels 0 to 15 that main hands out.
QByteArray DataFile()
{
    QByteArray devices;
    for (int d = 0; d < kDevices; ++d) {
        const QByteArray id = QByteArray::number(100 + d);
        devices += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"\" DevName=\"NVR " + id + "\" Adress=\"127.0.1." +
                   QByteArray::number(d) + "\" Port=\"" + QByteArray::number(10000 + d) +
                   "\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"16\" DigitChannel=\"0\" AlarmChannel=\"4\""
                   " DevFac=\"0\" DevType=\"4\" OrgID=\"0\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1000\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           devices + "</DeviceInfo>\n";
}

// A recording of 240 seconds. The callers choose the spacing of the start times, so that length
// decides whether neighbouring entries overlap: results 270 seconds apart leave a gap of 30.
Record_File_Info_t Entry(int devId, int channel, int32_t begin_s)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    entry.nChannel = uint8_t(channel);
    entry.tBegin = begin_s;
    entry.tEnd = begin_s + 240;
    entry.nFileSize = 65536;
    return entry;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext* const context = CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile()));
    context->m_strRemoteRecordPath = root.filePath(QStringLiteral("download"));
    // The store has to hold the devices before the items refer to them. Nothing here sets a login
    // handle, so they stay offline and a tick finds nothing to start.
    CDataCenter::GetInstance()->LoadAll();
    CPlaybackData playbackData;
    PlaybackHandleServices services;
    services.context = context;
    // The services carry plain pointers to the context and to playbackData. playbackData is
    // declared before the handle, so it is destroyed after it.
    services.playbackData = &playbackData;
    CPlaybackHandle handle(services);

    const int32_t day = int32_t(QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch());
    auto* list = new CDownloadDialog(nullptr, &handle, kNoTick_ms);
    for (int i = 0; i < kItems; ++i) {
        auto* item = new Download_Info_t;
        item->bFromRecords = 1;
        // Device and channel both follow i modulo 16: item 17 is device 101, channel 1. The same
        // channel comes round every 16 items, 480 seconds later, so its recordings of 240 seconds
        // do not overlap.
        item->lDevID = 100 + i % kDevices;
        item->nChannel = i % 16;
        item->nDownMode = PLAYBACK_MODE_DOWNLOAD_FILE;
        item->records.push_back(Entry(item->lDevID, item->nChannel, day + i * 30));
        list->AddDownload(item);
    }
    std::vector<double> ticks;
    for (int round = 0; round < kTicks; ++round) {
        const auto start = Clock::now();
        list->StartDownload();
        ticks.push_back(MillisecondsSince(start));
    }
    // A tick that started a download would have measured something other than the skipping of
    // rows. The report then carries a note, but the exit code stays 0.
    const bool idle = !list->IsBusy();

    auto* results = new CSeachResultsDialog(nullptr, &playbackData);
    std::vector<Record_File_Info_t> entries;
    for (int i = 0; i < kResultRows; ++i)
        entries.push_back(Entry(100, 0, day + i * 270));
    VG_Record_Result_Info result;
    result.nTotal = kResultRows;
    // The result points into the vector, so entries must not grow or go away while the fills run.
    // The last of the 320 entries ends 86370 seconds after midnight, still within the day.
    result.pRecords = entries.data();
    std::vector<double> fills;
    for (int round = 0; round < kFills; ++round) {
        const auto start = Clock::now();
        results->ShowResult(result);
        fills.push_back(MillisecondsSince(start));
    }

    std::printf("download list: one scheduler tick over %d waiting items of offline devices: %.2f ms (median of %d, "
                "goal under 10 ms)%s\n",
                kItems, Median(ticks), kTicks, idle ? "" : " [an item started]");
    std::printf("results dialog: filling %d rows: %.2f ms (median of %d, goal under 150 ms), %d rows shown\n",
                kResultRows, Median(fills), kFills, results->Table()->rowCount());
    PrintGoalBelow("download_list_tick_2000", Median(ticks), "ms", 10);
    PrintGoalBelow("download_results_fill_320", Median(fills), "ms", 150);
    // Both dialogs go before main returns, because they hold pointers to playbackData and handle,
    // which live on the stack.
    delete results;
    delete list;
    return 0;
}
