// Log-database figures: the cost of InsertAlarm (one transaction per call, as the main window
// writes them) and of the log viewer's alarm searches, limit 200, over a table of 100,000 rows
// (or the row count given as the first argument).

#include "BenchAlarmRows.h"
#include "BenchTiming.h"
#include "CGlobalContext.h"
#include "CProcessInfoDb.h"
#include "FixtureTree.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <vector>

namespace {

constexpr int kTimedInserts = 10000;
constexpr int kDefaultRows = 100000;
constexpr int kSearchRuns = 21;
constexpr int kViewerLimit = 200;

double InsertRows(CProcessInfoDb& db, int from, int to, qint64 firstTime)
{
    const BenchClock::time_point start = BenchClock::now();
    for (int i = from; i < to; ++i)
        db.InsertAlarm(BenchAlarmRow(i, firstTime));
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
        const BenchClock::time_point start = BenchClock::now();
        found = db.QueryAlarms(query);
        times.push_back(MillisecondsSince(start));
    }
    std::printf("  %-44s %4d rows  median %7.2f ms  worst %7.2f ms\n", name, found, Median(times),
                *std::max_element(times.begin(), times.end()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int totalRows = argc > 1 ? qMax(kTimedInserts, QByteArray(argv[1]).toInt()) : kDefaultRows;
    FixtureTree tree;
    // A retention longer than the rows' span, so the clean-up thread finds nothing to do.
    tree.WriteConfig("[Logs]\nAlarmLogSaveTime=3650\nSystemLogSaveTime=3650\n");
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CProcessInfoDb db;
    db.SetCurrentUser(QStringLiteral("admin"));
    if (!db.Open()) {
        std::fprintf(stderr, "ProcessInfo.db does not open\n");
        return 1;
    }
    db.CreateTables();

    const qint64 firstTime = QDateTime::currentSecsSinceEpoch() - qint64(totalRows) * kBenchAlarmSpacing_s;
    const double insertMs = InsertRows(db, 0, kTimedInserts, firstTime);
    std::printf("InsertAlarm x %d: %.1f ms total, %.1f us per call\n", kTimedInserts, insertMs,
                insertMs * 1000 / kTimedInserts);
    const QString dbPath = CGlobalContext::GetInstance()->m_strOrgPath + QStringLiteral("/ProcessInfo.db");
    const BenchClock::time_point fillStart = BenchClock::now();
    if (!FillBenchAlarmRows(dbPath, QStringLiteral("alarmadmin"), kTimedInserts, totalRows, firstTime)) {
        std::fprintf(stderr, "the table could not be filled\n");
        return 1;
    }
    std::printf("%d more rows in one transaction: %.0f ms\n", totalRows - kTimedInserts, MillisecondsSince(fillStart));

    const qint64 lastTime = firstTime + qint64(totalRows) * kBenchAlarmSpacing_s;
    std::printf("QueryAlarms, limit %d, over %d rows (%d runs each):\n", kViewerLimit, totalRows, kSearchRuns);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = firstTime;
    query.tEnd = lastTime;
    TimeSearch(db, "every alarm of the whole range", query);

    Alarm_Log_Query_t lastHour = query;
    lastHour.tStart = lastTime - 3600;
    TimeSearch(db, "every alarm of the last hour", lastHour);

    Alarm_Log_Query_t oneType = query;
    oneType.nAlarmType = 6;
    TimeSearch(db, "one type, every device", oneType);

    Alarm_Log_Query_t oneDeviceLastHour = lastHour;
    oneDeviceLastHour.nDevID = 7;
    TimeSearch(db, "one device, every type, last hour", oneDeviceLastHour);

    Alarm_Log_Query_t oneDevice = query;
    oneDevice.nDevID = 7;
    oneDevice.nAlarmType = 6;
    TimeSearch(db, "one device, one type (sparse)", oneDevice);

    Alarm_Log_Query_t oneChannel = oneDevice;
    oneChannel.nChannel = 6;
    TimeSearch(db, "one device, channel and type", oneChannel);

    Alarm_Log_Query_t none = query;
    none.nDevID = 999;
    TimeSearch(db, "unknown device", none);

    db.StopCleanup();
    db.Close();
    CGlobalContext::ReleaseInstance();
    return 0;
}
