// Log-database figures: the cost of InsertAlarm (one transaction per call, as the main window
// writes them) and of the log viewer's alarm searches, limit 200, over a table of 100,000 rows
// (or the row count given as the first argument; 1000000 is the long case). The inserts are also
// timed on a table stripped of its indexes, since what an index costs on insert is part of its goal.

#include "BenchAlarmRows.h"
#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CGlobalContext.h"
#include "CProcessInfoDb.h"
#include "FixtureTree.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTimedInserts = 10000;
constexpr int kDefaultRows = 100000;
constexpr int kSearchRuns = 21;
constexpr int kViewerLimit = 200;
// Rounds with and without the indexes, by turns, so a busy spell of the machine weighs on both.
constexpr int kInsertRounds = 5;

// Wall-clock and processor time of a piece of work; processor time is what the indexes cost
// wherever the machine is busy with other work.
struct Cost
{
    double wall_ms = 0;
    double cpu_ms = 0;
};

Cost InsertRows(CProcessInfoDb& db, int from, int to, qint64 firstTime)
{
    const BenchClock::time_point start = BenchClock::now();
    const double startCpu_s = ProcessCpuSeconds();
    for (int i = from; i < to; ++i)
        db.InsertAlarm(BenchAlarmRow(i, firstTime));
    return {MillisecondsSince(start), (ProcessCpuSeconds() - startCpu_s) * 1000};
}

// Drops every index of the database's own: what inserts cost without them is the base of the
// index's insert goal.
bool DropIndexes(const QString& dbPath)
{
    const QString connection = QStringLiteral("bench-indexes");
    bool dropped = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery query(db);
            QStringList names;
            dropped = query.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_autoindex%'"));
            while (query.next())
                names << query.value(0).toString();
            for (const QString& name : names)
                dropped = query.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)) && dropped;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return dropped;
}

// InsertAlarm x kTimedInserts into a new ProcessInfo.db, with or without its indexes; negative
// times where the database did not open.
Cost TimeInserts(const QString& dbPath, bool withIndexes, qint64 firstTime)
{
    QFile::remove(dbPath);
    CProcessInfoDb db;
    db.SetCurrentUser(QStringLiteral("admin"));
    if (!db.Open())
        return {-1, -1};
    db.CreateTables();
    if (!withIndexes && !DropIndexes(dbPath))
        return {-1, -1};
    const Cost inserts = InsertRows(db, 0, kTimedInserts, firstTime);
    db.StopCleanup();
    db.Close();
    return inserts;
}

// The median time of a search, and the rows it found, as a goal line.
bool TimeSearch(CProcessInfoDb& db, const char* name, const std::string& goal, Alarm_Log_Query_t query, double goal_ms)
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
    return PrintGoalBelow(goal.c_str(), Median(times), "ms", goal_ms);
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
    const QString dbPath = CGlobalContext::GetInstance()->m_strOrgPath + QStringLiteral("/ProcessInfo.db");
    const qint64 firstTime = QDateTime::currentSecsSinceEpoch() - qint64(totalRows) * kBenchAlarmSpacing_s;
    std::vector<double> bareWall, bareCpu, indexedWall, indexedCpu;
    for (int round = 0; round < kInsertRounds; ++round) {
        const Cost bare = TimeInserts(dbPath, false, firstTime);
        const Cost indexed = TimeInserts(dbPath, true, firstTime);
        if (bare.wall_ms < 0 || indexed.wall_ms < 0) {
            std::fprintf(stderr, "ProcessInfo.db does not open\n");
            return 1;
        }
        bareWall.push_back(bare.wall_ms);
        bareCpu.push_back(bare.cpu_ms);
        indexedWall.push_back(indexed.wall_ms);
        indexedCpu.push_back(indexed.cpu_ms);
    }
    std::printf("InsertAlarm x %d, medians of %d rounds: %.1f ms (%.1f ms processor time), %.1f us "
                "per call; without the indexes %.1f ms (%.1f ms processor time)\n",
                kTimedInserts, kInsertRounds, Median(indexedWall), Median(indexedCpu),
                Median(indexedWall) * 1000 / kTimedInserts, Median(bareWall), Median(bareCpu));
    PrintGoalAtMost("log_insert_cost_vs_no_index", Median(indexedCpu) / Median(bareCpu), "x", 1.5);
    CProcessInfoDb db;
    db.SetCurrentUser(QStringLiteral("admin"));
    if (!db.Open()) {
        std::fprintf(stderr, "ProcessInfo.db does not open\n");
        return 1;
    }
    const BenchClock::time_point fillStart = BenchClock::now();
    if (!FillBenchAlarmRows(dbPath, QStringLiteral("alarmadmin"), kTimedInserts, totalRows, firstTime)) {
        std::fprintf(stderr, "the table could not be filled\n");
        return 1;
    }
    std::printf("%d more rows in one transaction: %.0f ms\n", totalRows - kTimedInserts, MillisecondsSince(fillStart));

    const qint64 lastTime = firstTime + qint64(totalRows) * kBenchAlarmSpacing_s;
    // Searches stay under 5 ms at 100,000 rows and under 15 ms at 1,000,000.
    const double goal_ms = totalRows > kDefaultRows ? 15 : 5;
    const std::string prefix = "log_query_" + std::to_string(totalRows) + "_";
    std::printf("QueryAlarms, limit %d, over %d rows (%d runs each):\n", kViewerLimit, totalRows, kSearchRuns);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = firstTime;
    query.tEnd = lastTime;
    TimeSearch(db, "every alarm of the whole range", prefix + "whole_range", query, goal_ms);

    Alarm_Log_Query_t lastHour = query;
    lastHour.tStart = lastTime - 3600;
    TimeSearch(db, "every alarm of the last hour", prefix + "last_hour", lastHour, goal_ms);

    Alarm_Log_Query_t oneType = query;
    oneType.nAlarmType = 6;
    TimeSearch(db, "one type, every device", prefix + "one_type", oneType, goal_ms);

    Alarm_Log_Query_t oneDeviceLastHour = lastHour;
    oneDeviceLastHour.nDevID = 7;
    TimeSearch(db, "one device, every type, last hour", prefix + "one_device_last_hour", oneDeviceLastHour, goal_ms);

    Alarm_Log_Query_t oneDevice = query;
    oneDevice.nDevID = 7;
    oneDevice.nAlarmType = 6;
    TimeSearch(db, "one device, one type (sparse)", prefix + "one_device_one_type", oneDevice, goal_ms);

    Alarm_Log_Query_t oneChannel = oneDevice;
    oneChannel.nChannel = 6;
    TimeSearch(db, "one device, channel and type", prefix + "one_channel", oneChannel, goal_ms);

    Alarm_Log_Query_t none = query;
    none.nDevID = 999;
    TimeSearch(db, "unknown device", prefix + "unknown_device", none, goal_ms);

    db.StopCleanup();
    db.Close();
    CGlobalContext::ReleaseInstance();
    return 0;
}
