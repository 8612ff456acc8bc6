// Log-database figures: the cost of InsertAlarm (one transaction per call, as the main window
// writes them) and of the log viewer's alarm searches, limit 200, over 100,000 rows.

#include "CGlobalContext.h"
#include "CProcessInfoDb.h"
#include "FixtureTree.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimedInserts = 10000;
constexpr int kTotalRows = 100000;
constexpr int kRowSpacing_s = 5;
constexpr int kSearchRuns = 21;
constexpr int kViewerLimit = 200;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Alarm_Log_Entry_t Row(int index, qint64 firstTime)
{
    Alarm_Log_Entry_t entry{};
    entry.nDevId = 1 + index % 50;
    entry.nChannel = static_cast<uint8_t>(index % 16);
    entry.nAlarmType = static_cast<uint8_t>(index % 9);
    entry.nAlarmTime = firstTime + qint64(index) * kRowSpacing_s;
    return entry;
}

double InsertRows(CProcessInfoDb& db, int from, int to, qint64 firstTime)
{
    const Clock::time_point start = Clock::now();
    for (int i = from; i < to; ++i)
        db.InsertAlarm(Row(i, firstTime));
    return MillisecondsSince(start);
}

// The median time of a search, and the rows it found.
void TimeSearch(CProcessInfoDb& db, const char* name, Alarm_Log_Query_t query)
{
    std::vector<Alarm_Log_Entry_t> rows(kViewerLimit);
    query.pRecords = rows.data();
    query.nMax = kViewerLimit;
    std::vector<double> times;
    int found = 0;
    for (int run = 0; run < kSearchRuns; ++run) {
        const Clock::time_point start = Clock::now();
        found = db.QueryAlarms(query);
        times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-44s %4d rows  median %7.2f ms  worst %7.2f ms\n", name, found, times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixtureTree tree;
    tree.WriteConfig("[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n");
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CProcessInfoDb db;
    db.SetCurrentUser(QStringLiteral("admin"));
    if (!db.Open()) {
        std::fprintf(stderr, "ProcessInfo.db does not open\n");
        return 1;
    }
    db.CreateTables();

    // The rows end now, well inside the retention, so the clean-up thread finds nothing to do.
    const qint64 firstTime = QDateTime::currentSecsSinceEpoch() - qint64(kTotalRows) * kRowSpacing_s;
    const double insertMs = InsertRows(db, 0, kTimedInserts, firstTime);
    std::printf("InsertAlarm x %d: %.1f ms total, %.1f us per call\n", kTimedInserts, insertMs, insertMs * 1000 / kTimedInserts);
    const double fillMs = InsertRows(db, kTimedInserts, kTotalRows, firstTime);
    std::printf("InsertAlarm x %d more (table to %d rows): %.1f us per call\n", kTotalRows - kTimedInserts, kTotalRows,
                fillMs * 1000 / (kTotalRows - kTimedInserts));

    const qint64 lastTime = firstTime + qint64(kTotalRows) * kRowSpacing_s;
    std::printf("QueryAlarms, limit %d, over %d rows (%d runs each):\n", kViewerLimit, kTotalRows, kSearchRuns);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = firstTime;
    query.tEnd = lastTime;
    TimeSearch(db, "every alarm of the whole range", query);

    Alarm_Log_Query_t lastHour = query;
    lastHour.tStart = lastTime - 3600;
    TimeSearch(db, "every alarm of the last hour", lastHour);

    Alarm_Log_Query_t oneDevice = query;
    oneDevice.nDevID = 7;
    oneDevice.nAlarmType = 6;
    TimeSearch(db, "one device, one type (sparse)", oneDevice);

    Alarm_Log_Query_t oneChannel = oneDevice;
    oneChannel.nChannel = 6;
    TimeSearch(db, "one device, channel and type", oneChannel);

    Alarm_Log_Query_t none = query;
    none.nDevID = 999;
    TimeSearch(db, "unknown device (whole table read)", none);

    db.StopCleanup();
    db.Close();
    CGlobalContext::ReleaseInstance();
    return 0;
}
