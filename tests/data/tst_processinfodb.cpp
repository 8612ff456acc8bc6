// The log database: per-user tables in ProcessInfo.db, the alarm and operation searches, the
// daily retention clean-up, the deferred writer's queue, connections per thread and user names
// that are not identifiers.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CProcessInfoDb.h"
#include "CSqliteConnections.h"
#include "FixtureTree.h"
#include "SqliteInspect.h"

#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The user name becomes part of the table names, which is why the SQL in later tests reads
// alarmadmin and operateradmin.
const QString kUser = QStringLiteral("admin");

// A local time on the test day (or a number of days after it).
qint64 At(int hour, int minute, int second, int dayOffset = 0)
{
    // The offset moves the calendar date and keeps the wall-clock time: At(12, 0, 0, -3) is noon
    // on 2 March 2024, local time.
    return QDateTime(QDate(2024, 3, 5).addDays(dayOffset), QTime(hour, minute, second)).toSecsSinceEpoch();
}

Alarm_Log_Entry_t Alarm(int deviceId, int channel, int type, qint64 time)
{
    Alarm_Log_Entry_t entry{};
    entry.nDevId = deviceId;
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nAlarmType = static_cast<uint8_t>(type);
    entry.nAlarmTime = time;
    return entry;
}

// The table names of a database file.
QStringList TablesOf(const QString& path)
{
    // SQLite makes sqlite_sequence itself once a table uses AUTOINCREMENT, so it is left out of
    // the comparison.
    QStringList tables = SqliteColumn(
        path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'"));
    // Sorted so that the expected lists need not follow the order in which the tables were
    // created.
    tables.sort();
    return tables;
}

} // namespace

class tst_ProcessInfoDb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rangeIncludesStartExcludesEnd();
    void searchForms_data();
    void searchForms();
    void limitCutsTheRows();
    void withoutArrayOrWithNegativeDeviceNothingIsWritten();
    void operationsKeepTimeAndText();
    void deletions();
    void reopeningKeepsRows();
    void damagedFileIsSetAsideAndLogsGoOn_data();
    void damagedFileIsSetAsideAndLogsGoOn();
    void cleanupKeepsRetention_data();
    void cleanupKeepsRetention();
    void cleanupRunsAgainADayLater();
    void userNamesThatAreNotIdentifiers_data();
    void userNamesThatAreNotIdentifiers();
    void threadsWriteAndSearchAtOnce();
    void everyThreadsConnectionBoundsItsPageCache();
    void missingOrganisationFolderIsReported();
    void dataStoreOpensTheUsersTables();
    void queuedBurstLandsWholeAndInOrder();
    void stoppingWritesWhatIsQueued();
    void searchSeesQueuedWrites();

private:
    // A fresh installation with the given Logs settings, and an open database for kUser.
    void OpenStore(int alarmDays = 30, int operationDays = 30);
    // As above, with the deferred writer looking every few milliseconds and told the time by
    // m_now_s; it writes once m_now_s is more than 30 s past its last write (0 at first).
    void OpenStoreWithDeferredClock();
    // Needs m_tree, so it may be called only after one of the OpenStore helpers has run.
    QString DbPath() const { return m_tree->OrgFolder() + QStringLiteral("/ProcessInfo.db"); }
    // Works on its own copy of the query and points that copy at a local array, so the caller's
    // pRecords stays as it was. The room must be at least the query's nMax, because QueryAlarms
    // gets a bare pointer and cannot know how long the array is.
    QList<Alarm_Log_Entry_t> Search(Alarm_Log_Query_t query, int room = 300);

    // Holds the folder in which the database file lives, so it has to outlast m_db.
    std::unique_ptr<FixtureTree> m_tree;
    std::unique_ptr<CProcessInfoDb> m_db;
    // Atomic because the store calls its clock from background work while the test thread moves
    // the time on.
    std::atomic<qint64> m_now_s{0};
};

// Qt drops the patterns given to failOnWarning when a test function ends, so they are set here,
// before each test, and not once for the class.
void tst_ProcessInfoDb::init()
{
    // A Qt connection used on a thread that did not make it warns; that must never happen.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling thread|still in use")));
}

void tst_ProcessInfoDb::cleanup()
{
    // The store goes first, while the settings and the folder it works with still exist. Its
    // background work may call the clock, which reads m_now_s, until this reset is done.
    m_db.reset();
    CGlobalContext::ReleaseInstance();
    m_tree.reset();
}

void tst_ProcessInfoDb::OpenStore(int alarmDays, int operationDays)
{
    m_tree = std::make_unique<FixtureTree>();
    // The settings are written before the global context and the store are made, so both find them
    // in place.
    m_tree->WriteConfig(QStringLiteral("[Logs]\nAlarmLogSaveTime=%1\nSystemLogSaveTime=%2\n")
                            .arg(alarmDays)
                            .arg(operationDays)
                            .toUtf8());
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    m_db = std::make_unique<CProcessInfoDb>();
    // Must come before CreateTables(), which names the tables after the current user.
    m_db->SetCurrentUser(kUser);
    QVERIFY(m_db->Open());
    m_db->CreateTables();
}

void tst_ProcessInfoDb::OpenStoreWithDeferredClock()
{
    m_tree = std::make_unique<FixtureTree>();
    m_tree->WriteConfig("[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n");
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    m_db = std::make_unique<CProcessInfoDb>();
    m_db->SetCurrentUser(kUser);
    // Far from the test day's rows, so the clean-up keeps them.
    m_now_s = 10;
    // At second 10 nothing queued is due, since 10 is not more than 30 past a last write at 0. The
    // clock and the periods are set before Open(), so the background work it starts uses them from
    // the beginning.
    m_db->SetClock([this] { return m_now_s.load(); });
    m_db->SetDeferredWritePeriods(5, CProcessInfoDb::kDeferredWriteAge_s);
    QVERIFY(m_db->Open());
    m_db->CreateTables();
}

QList<Alarm_Log_Entry_t> tst_ProcessInfoDb::Search(Alarm_Log_Query_t query, int room)
{
    std::vector<Alarm_Log_Entry_t> rows(room);
    query.pRecords = rows.data();
    const int count = m_db->QueryAlarms(query);
    // A failed search comes back as an empty list, the same as one that found nothing. Tests that
    // must tell -1 from 0 call QueryAlarms directly.
    return count < 0 ? QList<Alarm_Log_Entry_t>() : QList<Alarm_Log_Entry_t>(rows.begin(), rows.begin() + count);
}

void tst_ProcessInfoDb::rangeIncludesStartExcludesEnd()
{
    OpenStore();
    // Two of the rows lie on the bounds themselves and two lie one second before them, so an error
    // of a single second at either end changes the result.
    for (qint64 time : {At(9, 59, 59), At(10, 0, 0), At(10, 30, 0), At(10, 59, 59), At(11, 0, 0)})
        QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, time)));

    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = At(10, 0, 0);
    query.tEnd = At(11, 0, 0);
    QList<qint64> times;
    for (const Alarm_Log_Entry_t& row : Search(query))
        times << row.nAlarmTime;
    // The lists are compared in order, so the rows must also come back from earliest to latest.
    QCOMPARE(times, (QList<qint64>{At(10, 0, 0), At(10, 30, 0), At(10, 59, 59)}));
}

void tst_ProcessInfoDb::searchForms_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("found"); // "device:channel:type", sorted

    // In the columns below, device 0 asks for any device, channel -1 for any channel and type 13
    // for any type.
    const QStringList all{"5:0:7", "5:1:1", "5:2:1", "5:2:7", "6:0:1", "6:2:7"};
    QTest::newRow("any device, any type") << 0 << -1 << 13 << all;
    // A channel has a meaning only within a device, so without a device the 2 must not narrow the
    // search.
    QTest::newRow("any device, channel ignored") << 0 << 2 << 13 << all;
    QTest::newRow("any device, disconnection") << 0 << -1 << 7 << QStringList{"5:0:7", "5:2:7", "6:2:7"};
    QTest::newRow("device 5, any type") << 5 << -1 << 13 << QStringList{"5:0:7", "5:1:1", "5:2:1", "5:2:7"};
    QTest::newRow("device 5, motion") << 5 << -1 << 1 << QStringList{"5:1:1", "5:2:1"};
    // A disconnection concerns the whole device, so asking for type 7 on channel 2 also finds the
    // one logged on channel 0.
    QTest::newRow("device 5 channel 2, disconnection is device-wide") << 5 << 2 << 7 << QStringList{"5:0:7", "5:2:7"};
    QTest::newRow("device 5 channel 2, motion") << 5 << 2 << 1 << QStringList{"5:2:1"};
    // The device-wide rule applies only when type 7 is asked for by itself: here the channel
    // counts again and 5:0:7 stays out.
    QTest::newRow("device 5 channel 2, any type") << 5 << 2 << 13 << QStringList{"5:2:1", "5:2:7"};
    QTest::newRow("unknown device") << 9 << -1 << 13 << QStringList{};
}

void tst_ProcessInfoDb::searchForms()
{
    QFETCH(int, deviceId);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(QStringList, found);

    OpenStore();
    // Inserted in a mixed order; the found keys are sorted before the comparison, so this test
    // says nothing about the order of rows.
    const int rows[][3] = {{5, 2, 7}, {5, 0, 7}, {5, 2, 1}, {5, 1, 1}, {6, 2, 7}, {6, 0, 1}};
    for (const auto& row : rows)
        QVERIFY(m_db->InsertAlarm(Alarm(row[0], row[1], row[2], At(10, 0, 0))));
    // Outside the searched range: never found.
    QVERIFY(m_db->InsertAlarm(Alarm(5, 2, 7, At(12, 0, 0))));

    Alarm_Log_Query_t query;
    query.nDevID = deviceId;
    query.nChannel = channel;
    query.nAlarmType = type;
    query.tStart = At(9, 0, 0);
    query.tEnd = At(11, 0, 0);
    QStringList keys;
    for (const Alarm_Log_Entry_t& row : Search(query))
        keys << QStringLiteral("%1:%2:%3").arg(row.nDevId).arg(row.nChannel).arg(row.nAlarmType);
    keys.sort();
    QCOMPARE(keys, found);
}

void tst_ProcessInfoDb::limitCutsTheRows()
{
    OpenStore();
    for (int i = 0; i < 250; ++i)
        QVERIFY(m_db->InsertAlarm(Alarm(3, 0, 1, At(10, 0, 0) + i)));

    // One element more than the limit, which must stay as it was.
    std::vector<Alarm_Log_Entry_t> rows(201);
    // The device id -77 marks the element just past the limit; 250 matching rows are waiting, so a
    // search that ignored nMax would overwrite it.
    rows[200] = Alarm(-77, 0, 0, 0);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = At(0, 0, 0);
    query.tEnd = At(23, 0, 0);
    query.nMax = 200;
    query.pRecords = rows.data();
    QCOMPARE(m_db->QueryAlarms(query), 200);
    // The last element within the limit was filled, so the search used all of its 200 places.
    QCOMPARE(rows[199].nDevId, 3);
    QCOMPARE(rows[200].nDevId, -77);

    // A negative limit finds nothing rather than every row.
    query.nMax = -1;
    // SQLite takes a negative LIMIT as no limit at all, which here would send 250 rows into an
    // array of 201.
    QCOMPARE(m_db->QueryAlarms(query), 0);
    QCOMPARE(rows[200].nDevId, -77);
}

void tst_ProcessInfoDb::withoutArrayOrWithNegativeDeviceNothingIsWritten()
{
    OpenStore();
    QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, At(10, 0, 0))));
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0);
    // The query has no array yet, and the search must report -1 instead of writing through the
    // missing pointer.
    QCOMPARE(m_db->QueryAlarms(query), -1);

    Alarm_Log_Entry_t untouched = Alarm(42, 9, 9, 99);
    query.pRecords = &untouched;
    // Device 0 means any device, but a negative id is an error: the search returns -1 and leaves
    // the row it was given alone.
    query.nDevID = -1;
    QCOMPARE(m_db->QueryAlarms(query), -1);
    QCOMPARE(untouched.nDevId, 42);

    Operate_Log_Query_t operations;
    operations.tEnd = At(23, 0, 0);
    operations.nMax = 10;
    QCOMPARE(m_db->QueryOperations(operations), -1);
}

void tst_ProcessInfoDb::operationsKeepTimeAndText()
{
    OpenStore();
    // Holds letters of more than one byte in UTF-8, both kinds of quote, a semicolon and an SQL
    // comment mark. Text pasted into a statement without quoting would break on these.
    const QByteArray text = QStringLiteral("Gerät 'Tür 3' geöffnet; -- \"x\"").toUtf8();
    Alarm_Log_Entry_t time = Alarm(0, 0, 0, At(10, 15, 0));
    Operate_Log_Record_t record;
    // An operation has no time of its own; it is taken from the alarm entry that pEntry points to.
    record.pEntry = &time;
    qstrncpy(record.szDescription, text.constData(), sizeof record.szDescription);
    QVERIFY(m_db->InsertOperation(record));
    // Without an entry there is no time to log, so the insert is refused. The search below, which
    // finds one row, confirms that nothing was stored.
    record.pEntry = nullptr;
    QVERIFY(!m_db->InsertOperation(record));

    Alarm_Log_Entry_t entries[2] = {};
    Operate_Log_Record_t rows[2];
    // The search writes each time through pEntry, so the caller has to give every row an entry of
    // its own first; two rows sharing one would overwrite each other's time.
    rows[0].pEntry = &entries[0];
    rows[1].pEntry = &entries[1];
    Operate_Log_Query_t query;
    query.tStart = At(10, 0, 0);
    query.tEnd = At(11, 0, 0);
    query.pRecords = rows;
    query.nMax = 2;
    QCOMPARE(m_db->QueryOperations(query), 1);
    QCOMPARE(entries[0].nAlarmTime, At(10, 15, 0));
    QCOMPARE(QByteArray(rows[0].szDescription), text);
}

void tst_ProcessInfoDb::deletions()
{
    OpenStore();
    QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, At(10, 0, 0))));
    QVERIFY(m_db->InsertAlarm(Alarm(1, 1, 2, At(10, 1, 0))));
    QVERIFY(m_db->InsertAlarm(Alarm(2, 0, 1, At(10, 2, 0))));
    QVERIFY(m_db->InsertAlarm(Alarm(3, 0, 1, At(10, 3, 0))));
    Alarm_Log_Query_t everything;
    everything.nAlarmType = ALARM_TYPE_ANY;
    everything.tEnd = At(23, 0, 0);

    // Removes both alarms of device 1 whatever their channel or type, which takes the table from
    // four rows to two.
    QVERIFY(m_db->DeleteAlarmsOfDevice(1));
    QCOMPARE(Search(everything).size(), 2);
    QVERIFY(m_db->DeleteAlarm(Alarm(2, 0, 1, At(10, 2, 0))));
    QCOMPARE(Search(everything).size(), 1);
    QCOMPARE(Search(everything).first().nDevId, 3);

    Alarm_Log_Entry_t time = Alarm(0, 0, 0, At(10, 5, 0));
    Operate_Log_Record_t operation;
    operation.pEntry = &time;
    QVERIFY(m_db->InsertOperation(operation));
    // Operations are deleted by their time alone.
    QVERIFY(m_db->DeleteOperation(At(10, 5, 0)));
    Alarm_Log_Entry_t entry{};
    Operate_Log_Record_t row;
    row.pEntry = &entry;
    Operate_Log_Query_t operations;
    operations.tEnd = At(23, 0, 0);
    operations.pRecords = &row;
    operations.nMax = 1;
    QCOMPARE(m_db->QueryOperations(operations), 0);

    m_db->DropTables(kUser);
    QCOMPARE(TablesOf(m_tree->OrgFolder() + "/ProcessInfo.db"), QStringList());
    everything.pRecords = &entry;
    // The array is valid this time, so the -1 comes from the dropped table: a missing table is an
    // error and not an empty result.
    QCOMPARE(m_db->QueryAlarms(everything), -1);
}

void tst_ProcessInfoDb::reopeningKeepsRows()
{
    OpenStore();
    QVERIFY(m_db->InsertAlarm(Alarm(4, 1, 3, At(10, 0, 0))));
    // The clean-up is stopped before the connection closes, so that it does not touch the file in
    // between.
    m_db->StopCleanup();
    m_db->Close();

    // The new store is constructed before the assignment destroys the old one, so the two exist
    // together for a moment; the old one has been closed by then.
    m_db = std::make_unique<CProcessInfoDb>();
    m_db->SetCurrentUser(kUser);
    QVERIFY(m_db->Open());
    // Runs on a file that already has the tables and must leave them and their rows as they are.
    m_db->CreateTables();
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0);
    const QList<Alarm_Log_Entry_t> rows = Search(query);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().nDevId, 4);
    QCOMPARE(rows.first().nChannel, uint8_t(1));
    QCOMPARE(rows.first().nAlarmType, uint8_t(3));
    QCOMPARE(rows.first().nAlarmTime, At(10, 0, 0));
}

// What a file becomes: its whole bytes, the first part of them, or bytes of another kind.
enum class Damage { None, CutInHalf, NotADatabase, NotADatabaseWithLog, Emptied };
// Lets Qt Test carry a Damage value in a data column.
Q_DECLARE_METATYPE(Damage)

void tst_ProcessInfoDb::damagedFileIsSetAsideAndLogsGoOn_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("setAside");
    QTest::newRow("whole file") << Damage::None << false;
    // An empty file is what SQLite itself makes for a new database.
    QTest::newRow("empty file") << Damage::Emptied << false;
    QTest::newRow("cut in half") << Damage::CutInHalf << true;
    QTest::newRow("not a database") << Damage::NotADatabase << true;
    QTest::newRow("not a database, with a write-ahead log") << Damage::NotADatabaseWithLog << true;
}

void tst_ProcessInfoDb::damagedFileIsSetAsideAndLogsGoOn()
{
    QFETCH(Damage, damage);
    QFETCH(bool, setAside);
    // A file of some pages, so that a cut loses rows and tables.
    OpenStore();
    for (int i = 0; i < 500; ++i)
        QVERIFY(m_db->InsertAlarm(Alarm(4, 1, 3, At(9, i / 60, i % 60))));
    // Closed before the file is read, so that the bytes copied and damaged below are those of a
    // finished database.
    m_db->StopCleanup();
    m_db->Close();
    QFile file(DbPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    // More than 16384 bytes, or four pages of 4096, so the half that is cut off takes whole pages
    // with it.
    QVERIFY(content.size() > 4 * 4096);
    const QByteArray log("a write-ahead log of another file");
    if (damage == Damage::CutInHalf)
        content = content.left(content.size() / 2);
    else if (damage == Damage::NotADatabase || damage == Damage::NotADatabaseWithLog)
        content = QByteArray("this is not a database, only words repeated. ").repeated(20);
    else if (damage == Damage::Emptied)
        content.clear();
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    if (damage == Damage::NotADatabaseWithLog) {
        // The name under which SQLite looks for the write-ahead log of this database, so the store
        // meets it as if it belonged to the damaged file.
        QFile wal(DbPath() + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly) && wal.write(log) == log.size());
    }

    // Has to be registered before Open(), where the warning appears. It also demands the warning:
    // Qt fails the test if an expected message never comes.
    if (setAside)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ProcessInfo.db cannot be read .*; kept as ")));
    m_db = std::make_unique<CProcessInfoDb>();
    m_db->SetCurrentUser(kUser);
    QVERIFY(m_db->Open());
    m_db->CreateTables();

    const QString keptAs = m_db->FileSetAside();
    // FileSetAside() gives the new path of the damaged file, or an empty string when the file was
    // usable and stayed where it was.
    QCOMPARE(!keptAs.isEmpty(), setAside);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0);
    query.nMax = 1000;
    // Only the whole file still has its 500 rows. In the other cases logging starts again from
    // empty tables.
    const int before = damage == Damage::None ? 500 : 0;
    QCOMPARE(Search(query, query.nMax).size(), before);
    // The damaged bytes are kept whole under the new name, beside the log they came with.
    if (setAside) {
        QVERIFY(keptAs.startsWith(DbPath() + QStringLiteral(".corrupt-")));
        QFile kept(keptAs);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        if (damage == Damage::NotADatabaseWithLog) {
            // The log has to move along with its database; left behind, it would lie beside the
            // new file under the name SQLite opens.
            QFile keptLog(keptAs + QStringLiteral("-wal"));
            QVERIFY(keptLog.open(QIODevice::ReadOnly));
            QCOMPARE(keptLog.readAll(), log);
        }
    }
    // Alarms and operations are logged again, and found.
    QVERIFY(m_db->InsertAlarm(Alarm(7, 2, 1, At(12, 0, 0))));
    Alarm_Log_Entry_t time = Alarm(0, 0, 0, At(12, 0, 1));
    Operate_Log_Record_t record;
    record.pEntry = &time;
    QVERIFY(m_db->InsertOperation(record));
    QCOMPARE(Search(query, query.nMax).size(), before + 1);
    // Both tables must be there under the usual file name in every case, whether the file was
    // kept, filled for the first time or replaced.
    QCOMPARE(TablesOf(DbPath()), QStringList({QStringLiteral("alarmadmin"), QStringLiteral("operateradmin")}));
}

void tst_ProcessInfoDb::cleanupKeepsRetention_data()
{
    QTest::addColumn<int>("alarmDays");
    QTest::addColumn<int>("operationDays");
    QTest::addColumn<QList<qint64>>("alarmsKept");
    QTest::addColumn<QList<qint64>>("operationsKept");

    // The clean-up runs at 12:00:00 of the test day; rows lie 3 days and 1 day before, at that
    // very moment and an hour later.
    const qint64 threeDaysAgo = At(12, 0, 0, -3);
    const qint64 dayAgo = At(12, 0, 0, -1);
    const qint64 now = At(12, 0, 0);
    const qint64 later = At(13, 0, 0);
    // With 0 days the cut-off is the moment of the clean-up, and a row at exactly 12:00:00 goes
    // too; only the one at 13:00 stays.
    QTest::newRow("0 days: everything up to now goes") << 0 << 0 << QList<qint64>{later} << QList<qint64>{later};
    // Two days back from noon on 5 March is noon on 3 March: the alarm of 2 March goes and the one
    // of 4 March stays. Operations follow their own setting.
    QTest::newRow("2 days of alarms, 0 of operations")
        << 2 << 0 << QList<qint64>{dayAgo, now, later} << QList<qint64>{later};
    // Five days back reaches 29 February, before the oldest row, so no operation is deleted.
    QTest::newRow("0 days of alarms, 5 of operations")
        << 0 << 5 << QList<qint64>{later} << QList<qint64>{threeDaysAgo, dayAgo, now, later};
}

void tst_ProcessInfoDb::cleanupKeepsRetention()
{
    QFETCH(int, alarmDays);
    QFETCH(int, operationDays);
    QFETCH(QList<qint64>, alarmsKept);
    QFETCH(QList<qint64>, operationsKept);

    OpenStore(alarmDays, operationDays);
    const QList<qint64> times{At(12, 0, 0, -3), At(12, 0, 0, -1), At(12, 0, 0), At(13, 0, 0)};
    // Another user's rows, which the clean-up of this user's run leaves alone.
    m_db->SetCurrentUser(QStringLiteral("other"));
    m_db->CreateTables();
    QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, times.first())));
    m_db->SetCurrentUser(kUser);
    for (qint64 time : times) {
        QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, time)));
        Alarm_Log_Entry_t entry = Alarm(0, 0, 0, time);
        Operate_Log_Record_t operation;
        operation.pEntry = &entry;
        QVERIFY(m_db->InsertOperation(operation));
    }
    // Stopped so that the clock and the tick can be changed with no clean-up running.
    m_db->StopCleanup();

    m_db->SetClock([] { return At(12, 0, 0); });
    m_db->SetCleanupTick(1);
    // The store is already open; this call starts the clean-up again, now at the fixed noon.
    QVERIFY(m_db->Open());
    // The clean-up runs in the background, so the test waits for the first finished run before it
    // looks at the rows.
    QTRY_VERIFY(m_db->CleanupsDone() >= 1);

    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    // Reaches into the next day, so the row at 13:00 is within the range and a wrongly deleted one
    // would be missed.
    query.tEnd = At(23, 0, 0, 1);
    QList<qint64> alarms;
    for (const Alarm_Log_Entry_t& row : Search(query))
        alarms << row.nAlarmTime;
    QCOMPARE(alarms, alarmsKept);

    Alarm_Log_Entry_t entries[4] = {};
    Operate_Log_Record_t rows[4];
    for (int i = 0; i < 4; ++i)
        rows[i].pEntry = &entries[i];
    Operate_Log_Query_t operations;
    operations.tEnd = query.tEnd;
    operations.pRecords = rows;
    operations.nMax = 4;
    QList<qint64> kept;
    // The search runs once, in the loop's first clause; if it returned -1 the loop would not start
    // and the comparison below would fail.
    for (int i = 0, count = m_db->QueryOperations(operations); i < count; ++i)
        kept << entries[i].nAlarmTime;
    QCOMPARE(kept, operationsKept);

    // A query may name another user's tables while the current user stays the same. That user's
    // alarm is three days old and must survive even where the retention is 0 days.
    query.strUser = QStringLiteral("other");
    QCOMPARE(Search(query).size(), 1);
}

void tst_ProcessInfoDb::cleanupRunsAgainADayLater()
{
    OpenStore(0, 0);
    m_db->StopCleanup();
    // The store calls its clock until cleanup() destroys it, after this function returned.
    m_now_s = At(12, 0, 0);
    m_db->SetClock([this] { return m_now_s.load(); });
    m_db->SetCleanupTick(1);
    QVERIFY(m_db->Open());
    QTRY_VERIFY(m_db->CleanupsDone() >= 1);

    // A row of the past written after the clean-up stays until a day has gone by.
    QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, At(11, 0, 0))));
    // One day and one second after the first run, just enough for the second to be due.
    m_now_s = At(12, 0, 1, 1);
    QTRY_VERIFY(m_db->CleanupsDone() >= 2);
    m_db->StopCleanup();
    // Read after the stop, when the count can no longer change. Exactly 2 shows that the many
    // ticks in between did not clean up.
    QCOMPARE(m_db->CleanupsDone(), 2);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0, 1);
    QCOMPARE(Search(query).size(), 0);
}

void tst_ProcessInfoDb::userNamesThatAreNotIdentifiers_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("blank") << "two words";
    // Ends a name quoted with double quotes early and goes on with a statement of its own, so the
    // quotes inside a name have to be doubled.
    QTest::newRow("double quote") << "x\"; DROP TABLE \"alarmadmin";
    QTest::newRow("statement") << "admin'); DROP TABLE operateradmin;--";
    QTest::newRow("keyword") << "select";
}

void tst_ProcessInfoDb::userNamesThatAreNotIdentifiers()
{
    QFETCH(QString, user);
    OpenStore();
    // The admin's alarm is of device 1 and the other user's of device 2, so the device id found
    // tells which table answered.
    QVERIFY(m_db->InsertAlarm(Alarm(1, 0, 1, At(10, 0, 0))));

    m_db->SetCurrentUser(user);
    m_db->CreateTables();
    QVERIFY(m_db->InsertAlarm(Alarm(2, 0, 1, At(10, 0, 0))));
    Alarm_Log_Entry_t time = Alarm(0, 0, 0, At(10, 0, 0));
    Operate_Log_Record_t operation;
    operation.pEntry = &time;
    qstrncpy(operation.szDescription, "it's done", sizeof operation.szDescription);
    QVERIFY(m_db->InsertOperation(operation));

    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0);
    QCOMPARE(Search(query).size(), 1);
    QCOMPARE(Search(query).first().nDevId, 2);
    // Looks into the admin's tables while the oddly named user is still the current one.
    query.strUser = kUser;
    QCOMPARE(Search(query).size(), 1);
    QCOMPARE(Search(query).first().nDevId, 1);

    QStringList expected{"alarm" + kUser, "alarm" + user, "operater" + kUser, "operater" + user};
    expected.sort();
    // All four tables must exist under their exact names, which shows that no DROP inside a user
    // name was carried out and no name was altered.
    QCOMPARE(TablesOf(m_tree->OrgFolder() + "/ProcessInfo.db"), expected);
}

void tst_ProcessInfoDb::threadsWriteAndSearchAtOnce()
{
    OpenStore();
    constexpr int kWriters = 3;
    constexpr int kRowsEach = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Takes w by value because the loop changes it while the threads run; failures is shared
        // and therefore atomic.
        writers.emplace_back([this, w, &failures] {
            for (int i = 0; i < kRowsEach; ++i)
                if (!m_db->InsertAlarm(Alarm(w + 1, 0, 1, At(10, 0, 0) + i)))
                    ++failures;
        });
    }
    // Searches on this thread meanwhile.
    std::vector<Alarm_Log_Entry_t> rows(kWriters * kRowsEach);
    Alarm_Log_Query_t query;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tEnd = At(23, 0, 0);
    query.nMax = kWriters * kRowsEach;
    query.pRecords = rows.data();
    // How many rows are found depends on how far the writers have come, so only an error counts: a
    // search must not fail because others are writing.
    for (int i = 0; i < 20; ++i)
        QVERIFY(m_db->QueryAlarms(query) >= 0);
    for (std::thread& writer : writers)
        writer.join();
    // The workers only count their failures; the check itself is left to the test's own thread.
    QCOMPARE(failures.load(), 0);
    // With the writers finished, the full 3 x 150 = 450 rows must be there.
    QCOMPARE(m_db->QueryAlarms(query), kWriters * kRowsEach);
}

// The page cache the connection may hold in KiB, or 0 where the pragma cannot be read.
static int PageCache_KiB(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA cache_size")) || !query.next())
        return 0;
    // Negative sizes count KiB, positive ones pages.
    const int size = query.value(0).toInt();
    // A setting of -2000 comes back as 2000. One given in pages comes back as 0, so it can never
    // pass for the bound in KiB.
    return size < 0 ? -size : 0;
}

void tst_ProcessInfoDb::everyThreadsConnectionBoundsItsPageCache()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // Lives in an inner block so that its connections are closed before the temporary folder
        // is removed.
        CSqliteConnections connections(QStringLiteral("cache-bound"));
        QVERIFY(connections.Open(folder.filePath(QStringLiteral("bound.db"))));
        QCOMPARE(PageCache_KiB(connections.Database()), CSqliteConnections::kPageCache_KiB);
        // Neither a cache size nor the 0 of a failed read, so a worker that never reported would
        // be noticed.
        int workerCache_KiB = -1;
        std::thread worker([&] {
            workerCache_KiB = PageCache_KiB(connections.Database());
            // A Qt connection has to be given up on the thread that made it. The copy passed to
            // PageCache_KiB is gone by this line, so Qt has no reason to warn that it is still in
            // use.
            connections.ReleaseThisThread();
        });
        worker.join();
        QCOMPARE(workerCache_KiB, CSqliteConnections::kPageCache_KiB);
    }
}

void tst_ProcessInfoDb::missingOrganisationFolderIsReported()
{
    m_tree = std::make_unique<FixtureTree>();
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    // No settings were written for this tree, so the global context has no organisation folder to
    // offer.
    QVERIFY(CGlobalContext::GetInstance()->m_strOrgPath.isEmpty());
    m_db = std::make_unique<CProcessInfoDb>();
    m_db->SetCurrentUser(kUser);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("organisation folder is missing")));
    QVERIFY(!m_db->Open());
    // Called although Open() failed: it must not bring a database into being, and the insert and
    // the search after it still have to report failure.
    m_db->CreateTables();
    QVERIFY(!m_db->InsertAlarm(Alarm(1, 0, 1, At(10, 0, 0))));
    Alarm_Log_Entry_t row{};
    Alarm_Log_Query_t query;
    query.pRecords = &row;
    query.tEnd = At(23, 0, 0);
    QCOMPARE(m_db->QueryAlarms(query), -1);
    // No database appeared anywhere, temporary or not.
    QDirIterator files(m_tree->Root(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!files.hasNext());
}

void tst_ProcessInfoDb::dataStoreOpensTheUsersTables()
{
    m_tree = std::make_unique<FixtureTree>();
    m_tree->WriteConfig("[Logs]\nAlarmLogSaveTime=30\n");
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    CDataCenter* store = CDataCenter::GetInstance();
    // Set before LoadAll(), which opens the database and creates the tables named after this user.
    store->m_strUserName = QStringLiteral("operator");
    store->LoadAll();
    QVERIFY(store->GetProcessInfoDb().InsertAlarm(Alarm(1, 0, 1, At(10, 0, 0))));
    // Released before the file is inspected, so the store no longer has it open.
    CDataCenter::ReleaseInstance();
    QCOMPARE(TablesOf(m_tree->OrgFolder() + "/ProcessInfo.db"), (QStringList{"alarmoperator", "operateroperator"}));
}

void tst_ProcessInfoDb::queuedBurstLandsWholeAndInOrder()
{
    OpenStoreWithDeferredClock();
    constexpr int kBurst = 500;
    // AlarmInsert only builds the statement and QueueStatement only puts it in line. Device ids
    // run from 1 to 500 in queue order, so the order of the rows can be checked at the end.
    for (int i = 0; i < kBurst; ++i)
        m_db->QueueStatement(m_db->AlarmInsert(Alarm(i + 1, i % 4, 1, At(10, 0, 0) + i)));
    // The writer looks every few milliseconds, but by the store's clock nothing is due yet, so all
    // 500 still wait and the table is empty.
    QCOMPARE(m_db->QueuedStatements(), kBurst);
    QCOMPARE(SqliteColumn(DbPath(), "SELECT count(*) FROM alarmadmin"), QStringList{"0"});

    // Due: the writer lands the whole burst in one transaction, so a reader from outside sees
    // none of it or all of it.
    m_now_s = 10 + CProcessInfoDb::kDeferredWriteAge_s + 1;
    QSet<QString> countsSeen;
    // The lambda runs again at each try and notes the count it saw, so the wait also collects
    // evidence for the check after it.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString count = SqliteColumn(DbPath(), "SELECT count(*) FROM alarmadmin").value(0);
            countsSeen << count;
            return count == QString::number(kBurst);
        }(),
        20000);
    const QSet<QString> wholeOrNothing{"0", QString::number(kBurst)};
    // Whatever remains after taking away 0 and 500 would be a count seen in the middle of the
    // burst.
    QCOMPARE(countsSeen - wholeOrNothing, QSet<QString>());
    QCOMPARE(m_db->QueuedStatements(), 0);
    QStringList expected;
    for (int i = 0; i < kBurst; ++i)
        expected << QString::number(i + 1);
    // The id grows with each insert, so sorting by it gives the order in which the rows were
    // written.
    QCOMPARE(SqliteColumn(DbPath(), "SELECT devID FROM alarmadmin ORDER BY id"), expected);
}

void tst_ProcessInfoDb::stoppingWritesWhatIsQueued()
{
    OpenStoreWithDeferredClock();
    // Written once: the next write is not due for another 30 s of the store's clock.
    m_now_s = 100;
    // With the clock at 100 and the last write at 0 this one is due at once. It moves the last
    // write to 100, and since the clock then stands still, nothing queued later becomes due.
    m_db->QueueStatement(m_db->AlarmInsert(Alarm(1, 0, 1, At(9, 0, 0))));
    QTRY_COMPARE_WITH_TIMEOUT(m_db->QueuedStatements(), 0, 20000);
    // All 20 operations share this time, so only the row id can show their order.
    Alarm_Log_Entry_t entry = Alarm(0, 0, 0, At(10, 0, 0));
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        Operate_Log_Record_t record{};
        record.pEntry = &entry;
        const QByteArray text = "operation " + QByteArray::number(i);
        qstrncpy(record.szDescription, text.constData(), sizeof(record.szDescription));
        m_db->QueueStatement(m_db->OperationInsert(record));
        expected << QString::fromLatin1(text);
    }
    // Still waiting, as intended; otherwise the stop below would have nothing left to write.
    QCOMPARE(m_db->QueuedStatements(), 20);

    // Has to write what is queued even though the clock says it is not due, or the last entries
    // before the program ends would be lost.
    m_db->StopDeferredWriter();
    QCOMPARE(m_db->QueuedStatements(), 0);
    QCOMPARE(SqliteColumn(DbPath(), "SELECT description FROM operateradmin ORDER BY id"), expected);
}

void tst_ProcessInfoDb::searchSeesQueuedWrites()
{
    OpenStoreWithDeferredClock();
    // The clock stays at 10, so the writer leaves these alone; only the search can bring them into
    // the table.
    for (int channel = 0; channel < 3; ++channel)
        m_db->QueueStatement(m_db->AlarmInsert(Alarm(7, channel, 1, At(10, channel, 0))));
    Alarm_Log_Query_t query;
    query.nDevID = 7;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = At(10, 0, 0);
    query.tEnd = At(11, 0, 0);
    const QList<Alarm_Log_Entry_t> rows = Search(query);
    QCOMPARE(rows.size(), 3);
    for (int channel = 0; channel < 3; ++channel)
        QCOMPARE(rows.at(channel).nChannel, uint8_t(channel));
    // The search wrote the waiting statements before it read, and left none behind that would be
    // written a second time.
    QCOMPARE(m_db->QueuedStatements(), 0);
}

QTEST_GUILESS_MAIN(tst_ProcessInfoDb)
#include "tst_processinfodb.moc"
