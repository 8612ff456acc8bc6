// Playback figures: the processor time that idle playback sessions cost (each runs a thread that
// sleeps until a playback starts), and how long the playback store takes to hand out stored requests and to
// find a channel's search result among many.

#include "BenchTiming.h"
#include "CPlaybackData.h"
#include "CPlaybackSession.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kPlaybackWindows = 9;
constexpr int kIdle_ms = 3000;
constexpr int kResults = 1000;
constexpr int kEntriesPerResult = 320;
constexpr int kLookups = 100000;

// Counts the processor time of all threads of the process, so the main thread can read what the
// sessions' threads used.
double ProcessCpu_ms()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return cpu.tv_sec * 1000.0 + cpu.tv_nsec / 1e6;
}

void IdleSessions()
{
    PlaybackServices services;
    // The clock is the one service filled in; the sessions here never start a playback.
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    std::vector<std::unique_ptr<CPlaybackSession>> sessions;
    for (int window = 0; window < kPlaybackWindows; ++window)
        sessions.push_back(std::make_unique<CPlaybackSession>(nullptr, services));
    // Read once all sessions exist, so constructing them is not charged to the idle time.
    const double cpuBefore = ProcessCpu_ms();
    const auto start = BenchClock::now();
    // The main thread sleeps too and adds next to nothing itself. The share printed is processor
    // time over wall time: 3 ms used in 3,000 ms would be 0.10 % for all nine together.
    QThread::msleep(kIdle_ms);
    const double wall_ms = MillisecondsSince(start);
    const double cpu_ms = ProcessCpu_ms() - cpuBefore;
    std::printf("idle sessions: %d threads, %.2f %% of one core together (%.1f ms processor in %.0f ms)\n",
                kPlaybackWindows, 100.0 * cpu_ms / wall_ms, cpu_ms, wall_ms);
}

void StoreLookups()
{
    CPlaybackData store;
    for (int id = 0; id < kResults; ++id) {
        VG_Record_Result_Info result;
        result.nTotal = kEntriesPerResult;
        result.pRecords = new Record_File_Info_t[kEntriesPerResult];
        // Each result carries its own device number in its first record, so the search for device
        // 999 further down is aimed at the result stored last.
        result.pRecords[0].lDevID = id;
        store.SetQueryResult(id, &result);
        Series_Play_Info_t request;
        request.records.resize(4);
        store.AddPlayInfo(id, &request);
    }
    auto start = BenchClock::now();
    int found = 0;
    // The ids wrap round at 1,000, so each request is fetched 100 times. The count puts every
    // answer to use and shows in the printed line whether all 100,000 look-ups found their
    // request.
    for (int lookup = 0; lookup < kLookups; ++lookup)
        found += store.GetPlayInfo(lookup % kResults) != nullptr ? 1 : 0;
    // Milliseconds times 1,000 are microseconds: 50 ms for the 100,000 look-ups would print as
    // 0.500 us each.
    std::printf("request look-up: %.3f us each (%d found)\n", 1000.0 * MillisecondsSince(start) / kLookups, found);
    start = BenchClock::now();
    constexpr int kSearches = 2000;
    for (int search = 0; search < kSearches; ++search)
        found += store.HasResultFor(kResults - 1, 0) ? 1 : 0;
    std::printf("channel result among %d stored results (the last one): %.2f us each\n", kResults,
                1000.0 * MillisecondsSince(start) / kSearches);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Runs first, and its sessions are destroyed when it returns, before the look-ups are timed.
    IdleSessions();
    StoreLookups();
    return 0;
}
