// Playback panel figures: building the device panel over 256 logged-in devices of 64 channels,
// drawing the day timeline of 320 found files, and a local search of one channel's day in a
// recording index of 100,000 rows.

#include "BenchOrganisation.h"
#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CRecordFileStore.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Clock = BenchClock;

// 256 devices of 64 channels make 16,384 channels in the panel. The 100,000 index rows over 50
// channels give each channel 2,000 rows.
constexpr int kDevices = 256;
constexpr int kChannels = 64;
constexpr int kTimelineEntries = 320;
constexpr int kTimelineRounds = 50;
constexpr int kIndexRows = 100000;
constexpr int kSearchRounds = 5;
constexpr int kIndexedChannels = 50;

QByteArray DataFile()
{
    QByteArray devices;
    for (int d = 0; d < kDevices; ++d) {
        const QByteArray id = QByteArray::number(100 + d);
        devices += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"\" DevName=\"NVR " + id + "\" Adress=\"127.0.1." +
                   QByteArray::number(d % 250) + "\" Port=\"" + QByteArray::number(10000 + d) +
                   "\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"" + QByteArray::number(kChannels) +
                   "\" DigitChannel=\"0\" AlarmChannel=\"4\" DevFac=\"0\" DevType=\"4\" OrgID=\"0\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1000\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           devices + "</DeviceInfo>\n";
}

// CPU time of the calling thread.
double ThreadCpuMilliseconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return cpu.tv_sec * 1000.0 + cpu.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext* const context = CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile()));
    // The clip written further down goes into this folder, and opening a file for writing does not
    // create missing folders.
    QDir(root.path()).mkpath(QStringLiteral("Organization/records"));
    context->LoadImages();
    context->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    CDataCenter* const store = CDataCenter::GetInstance();
    store->LoadAll();
    // The ids are those DataFile gave out, from 100 up. The handles are set before the panel is
    // built, so that its construction meets logged-in devices.
    for (int d = 0; d < kDevices; ++d)
        DeviceRef(store->GetDevice(100 + d))->LoginHandle = 1;
    CPlaybackData playbackData;
    PlaybackHandleServices services;
    services.context = context;
    services.playbackData = &playbackData;
    CPlaybackHandle handle(services);

    // Times the constructor alone; the panel is never shown, so no painting is in the figure.
    const auto buildStart = Clock::now();
    auto* panel = new CPlaybackMenuwnd(nullptr, CPlaybackMenuwnd::DEVICE_PANEL, &handle, &playbackData);
    const double build_ms = MillisecondsSince(buildStart);

    // A day of 320 files of four minutes, every fifth named with a type letter.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    std::vector<Record_File_Info_t> entries(kTimelineEntries);
    // A file starts every 270 seconds and lasts 240, so 320 of them fill the 86,400 seconds of the
    // day with gaps of 30. The record types go from 0 to 5 in turn, and 64 of the names carry the
    // letter.
    for (int i = 0; i < kTimelineEntries; ++i) {
        entries[size_t(i)].tBegin = int32_t(midnight.toSecsSinceEpoch() + i * 270);
        entries[size_t(i)].tEnd = entries[size_t(i)].tBegin + 240;
        entries[size_t(i)].nRecordType = uint8_t(i % 6);
        CopyFixedText(entries[size_t(i)].szFileName, i % 5 == 0 ? "ch01_[M]_0001.264" : "ch01_0001.264");
    }
    VG_Record_Result_Info result;
    result.nTotal = kTimelineEntries;
    result.pRecords = entries.data();
    std::vector<uint32_t> picture(CPlaybackHandle::TIMELINE_SECONDS);
    std::vector<double> timeline_ms;
    std::vector<double> timelineCpu_ms;
    for (int round = 0; round < kTimelineRounds; ++round) {
        // Done before either clock is read: every round draws on the same plain background, and
        // filling it is not counted.
        std::fill(picture.begin(), picture.end(), 0x80808080u);
        const double cpuStart_ms = ThreadCpuMilliseconds();
        const auto start = Clock::now();
        // The last argument is the same midnight the entries were counted from, so their offsets
        // into the day run from 0 to 86,130 seconds. The call is made on this thread, whose CPU
        // time is read around it.
        CPlaybackHandle::DrawTimeline(picture.data(), result, midnight.toSecsSinceEpoch());
        timeline_ms.push_back(MillisecondsSince(start));
        timelineCpu_ms.push_back(ThreadCpuMilliseconds() - cpuStart_ms);
    }

    // The index: rows spread over 50 channels and ten days, files that exist.
    CRecordFileStore* const index = CRecordFileStore::GetInstance();
    const QString file = root.filePath(QStringLiteral("Organization/records/clip.mp4"));
    QFile clip(file);
    clip.open(QIODevice::WriteOnly);
    clip.write("x");
    clip.close();
    // One row is used for the whole index: the path, type and device are set once, and the loop
    // changes just the channel and the times. All rows name the one clip.
    Record_File_Info_t row;
    CopyFixedText(row.szFileName, file.toUtf8());
    row.nRecordType = 4;
    row.lDevID = 100;
    const qint64 firstDay = midnight.addDays(-5).toSecsSinceEpoch();
    // The remainder picks the channel and the quotient the time: row 107 is channel 7, step 2,
    // starting 864 seconds after the first day began. The 2,000 steps of 432 seconds are ten days,
    // five before the searched midnight and five from it on.
    for (int i = 0; i < kIndexRows; ++i) {
        row.nChannel = uint8_t(i % kIndexedChannels);
        row.tBegin = int32_t(firstDay + qint64(i / kIndexedChannels) * 432);
        row.tEnd = row.tBegin + 400;
        index->AddFile(row);
    }
    Query_Condition_t condition;
    // Looks for channel 7 on the sixth of the ten days. At one row every 432 seconds that day
    // holds 200 of them, and the row before it ends 32 seconds before midnight, so none reaches in
    // from the day before.
    condition.lDevID = 100;
    condition.nChannel = 7;
    condition.nRecordType = 4;
    condition.nMaxCount = CPlaybackMenuwnd::MAX_RESULTS;
    condition.nSource = 1;
    condition.tBegin = int32_t(midnight.toSecsSinceEpoch());
    // The last second of the day, 23:59:59, and not the next midnight, where another row begins.
    condition.tEnd = int32_t(midnight.toSecsSinceEpoch() + 86399);
    // QueryFiles gets a bare pointer and no size, so the buffer must have room for the nMaxCount
    // entries asked for above; both use MAX_RESULTS.
    std::vector<Record_File_Info_t> found(CPlaybackMenuwnd::MAX_RESULTS);
    std::vector<double> search_ms;
    int count = 0;
    for (int round = 0; round < kSearchRounds; ++round) {
        const auto start = Clock::now();
        // The same search runs in each round, so the count kept from the last one stands for all
        // five.
        count = index->QueryFiles(condition, found.data());
        search_ms.push_back(MillisecondsSince(start));
    }

    std::printf("panel of %d devices x %d channels built in %.1f ms (goal under 1000 ms)\n", kDevices, kChannels,
                build_ms);
    std::printf("timeline of %d entries drawn in %.3f ms (%.3f ms of the thread's CPU), median of %d "
                "(goal under 1 ms)\n",
                kTimelineEntries, Median(timeline_ms), Median(timelineCpu_ms), kTimelineRounds);
    std::printf("local search of one channel's day over %d index rows: %d entries in %.1f ms, median of %d "
                "(goal under 200 ms)\n",
                kIndexRows, count, Median(search_ms), kSearchRounds);
    PrintGoalBelow("playback_panel_build", build_ms, "ms", 1000);
    // By the drawing thread's CPU time: on a busy machine the wall clock counts the time the
    // thread waited for a core.
    PrintGoalBelow("playback_timeline_320_draw_cpu", Median(timelineCpu_ms), "ms", 1);
    PrintGoalBelow("playback_local_search", Median(search_ms), "ms", 200);
    // The panel holds pointers to the handle and the playback data, which are local variables, so
    // it is deleted before main returns and destroys them.
    delete panel;
    CRecordFileStore::ReleaseInstance();
    return 0;
}
