// Record search and download through NySDK against the simulator on loopback: the time of a
// search of 130 recordings (three pages), the download rate of a recording, and the time of a
// LAN search.

#include "BenchTiming.h"
#include "DeviceSimProcess.h"
#include "NySdkLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 10;
constexpr int kWait_ms = 60000;

// At one recording every 600 s, 130 of them take 78,000 s, which fits in the 86,400 s of the day
// that main searches. The LAN search port is given as 0, and main asks the running simulator for
// the actual one.
QByteArray Config()
{
    return R"({
      "lan_search": {"port": 0},
      "devices": [
        {"id": 1, "password": "bench", "analog_channels": 1, "main_stream": "704x576",
         "recordings": {"day": "2024-03-05", "count": 130, "length_s": 60, "period_s": 600}}]})";
}

// Carries one search result from the callback to main. The fields are written before the semaphore
// is released and read after it is acquired, so they need no lock of their own.
struct Search
{
    QSemaphore done;
    int count = 0;
    Record_File_Info_t first{};
};

// The first record is copied so main can use it after the callback returns; with no results it
// stays zeroed.
void OnSearch(const Record_File_Info_t* files, int count, void* user)
{
    auto* search = static_cast<Search*>(user);
    search->count = count;
    if (count > 0)
        search->first = files[0];
    search->done.release();
}

// The flag is atomic because the callback sets it while main polls it.
struct Download
{
    std::atomic<bool> ended{false};
};

void OnProgress(int /*handle*/, int /*total*/, int position, void* user)
{
    // Only position -1 ends the wait; other progress reports are ignored.
    if (position == -1)
        static_cast<Download*>(user)->ended = true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    DeviceSimProcess sim;
    if (!sim.Start(Config())) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    // Set before the library is loaded and initialised, so the address is in place from the start.
    qputenv("NY_NETSDK_LAN_SEARCH", "127.0.0.1:" + QByteArray::number(sim.LanSearchPort()));
    NySdkLibrary sdk;
    if (!sdk.Load(DeviceSimProcess::BinFolder()) || !sdk.Brav_InitSDK(0)) {
        std::fprintf(stderr, "NySDK did not load: %s\n", qPrintable(sdk.ErrorString()));
        return 1;
    }
    DEVLOGININFO info{};
    int error = 0;
    const int login = sdk.Brav_LoginDevice("127.0.0.1", sim.DevicePort(1), "admin", "bench", &info, &error, 0);
    if (login == 0) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    Query_Condition_t condition;
    condition.lLoginHandle = login;
    condition.tBegin = static_cast<int32_t>(QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch());
    // The last second of the day, 23:59:59: 86,399 s after local midnight.
    condition.tEnd = condition.tBegin + 24 * 3600 - 1;
    condition.nMaxCount = 320;

    std::vector<double> searches_ms;
    double first_ms = 0;
    Record_File_Info_t first_file{};
    // One run more than kRuns: run 0 is reported separately as the first search, leaving ten for
    // the median.
    for (int run = 0; run <= kRuns; ++run) {
        Search search;
        QElapsedTimer timer;
        timer.start();
        // A non-zero return means the query was not accepted, so it is retried every 100
        // microseconds. That waiting counts in the measured time.
        while (sdk.Brav_QueryRecrodFile(&condition, &OnSearch, &search) != 0)
            QThread::usleep(100);
        // A timeout or any count but 130 ends the benchmark, so no figure comes from a partial
        // result.
        if (!search.done.tryAcquire(1, kWait_ms) || search.count != 130) {
            std::fprintf(stderr, "search failed: %d\n", search.count);
            return 1;
        }
        const double elapsed_ms = timer.nsecsElapsed() / 1e6;
        if (run == 0)
            first_ms = elapsed_ms;
        else
            searches_ms.push_back(elapsed_ms);
        first_file = search.first;
    }

    QTemporaryDir dir;
    std::vector<double> rates;
    for (int run = 0; run < 3; ++run) {
        Download download;
        // Each run writes its own file, so the size read below belongs to that run alone.
        const QString path = dir.filePath(QStringLiteral("bench%1.h264").arg(run));
        QElapsedTimer timer;
        timer.start();
        const int handle =
            sdk.Brav_DownLoadByRecordFile(login, 0, &first_file, path.toUtf8().constData(), &OnProgress, &download);
        // A zero handle skips the wait. Polling once a millisecond adds about that much to the
        // measured time.
        while (handle && !download.ended && timer.elapsed() < kWait_ms)
            QThread::msleep(1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        sdk.Brav_StopDownLoad(handle, 0, 0);
        // Megabytes are decimal: 30,000,000 bytes in 0.5 s give 60 MB/s.
        rates.push_back(QFileInfo(path).size() / 1e6 / seconds);
    }

    std::vector<double> lan_ms;
    for (int run = 0; run < kRuns; ++run) {
        // The result buffer is allocated before the timer starts, so only the search call is
        // timed.
        std::vector<SEARCHDEVINFO> results(100);
        int count = 0;
        QElapsedTimer timer;
        timer.start();
        sdk.Brav_SearchDevice(results.data(), &count, 5000);
        lan_ms.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("record search of 130 files (3 pages): first %.1f ms (with encoding the loop), then median %.1f ms\n",
                first_ms, Median(searches_ms));
    std::printf("download of a 60 s 704x576 recording (%d bytes): median %.1f MB/s\n", first_file.nFileSize,
                Median(rates));
    std::printf("LAN search: median %.2f ms\n", Median(lan_ms));
    sdk.Brav_Logout(login);
    sdk.Brav_UnInitSDK();
    return 0;
}
