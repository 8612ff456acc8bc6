// Indexes of the log database and the recording index: the plan SQLite makes for every search
// the two stores run, and files written without indexes, which gain them and keep their rows.
#include "CGlobalContext.h"
#include "CProcessInfoDb.h"
#include "CStorageInfoDb.h"
#include "FixedText.h"
#include "FixtureTree.h"
#include "LogTimeText.h"
#include "SqliteInspect.h"

#include <QtTest>

#include <memory>
#include <vector>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_logindexes {

namespace {

// The log tables carry this name: the fixtures fill alarmadmin and operateradmin, and the expected
// index names start with the same words. A change here has to be made in all of them.
const QString kUser = QStringLiteral("admin");

// Seconds since the epoch for a time on one fixed day, taken as local time. Rows and searches both
// get their times from here, so they lie on the same day and can be compared.
qint64 At(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute)).toSecsSinceEpoch();
}

// The plan of a statement, one line per step, read through a connection of the test's own.
QStringList PlanOf(const QString& dbPath, const BoundStatement& statement)
{
    const QString connection = QStringLiteral("plan");
    QStringList steps;
    {
        // The inner block ends the lives of the query and the database object before
        // removeDatabase is called. Otherwise Qt would warn that the connection is still in use,
        // and init makes that warning fail the test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        QSqlQuery plan(db);
        // EXPLAIN QUERY PLAN only describes the statement and does not run it, so even the delete
        // of RECORDING_BY_PATH can be planned here. If the file does not open or the statement
        // fails, the list stays empty, which the caller checks.
        if (db.open() && ExecBound(plan, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values)) {
            // Column 3 of a plan row holds the readable description of the step; the columns
            // before it only link the steps.
            while (plan.next())
                steps << plan.value(3).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return steps;
}

// Runs statements on a database file through a connection of the test's own.
bool RunOn(const QString& dbPath, const QStringList& statements)
{
    const QString connection = QStringLiteral("fixture");
    bool ran = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        // One transaction: a commit per row would wait for the disk every time.
        ran = db.open() && db.transaction();
        // After a first failure ran stays false and the remaining statements are skipped. The
        // commit below is still called, so the transaction is closed, but the result stays false.
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            ran = ran && query.exec(sql);
        }
        ran = db.commit() && ran;
    }
    QSqlDatabase::removeDatabase(connection);
    return ran;
}

QStringList IndexesOf(const QString& dbPath)
{
    // Indexes that SQLite makes by itself for a constraint have no SQL text and are left out.
    // Sorting gives a fixed order, the one in which kLogIndexes is written.
    QStringList indexes =
        SqliteColumn(dbPath, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
    indexes.sort();
    return indexes;
}

// The log database's indexes as CreateTables leaves them.
const QStringList kLogIndexes{"alarmadmin_device_time_type_channel", "alarmadmin_time", "operateradmin_time"};

// The alarm rows of an earlier version's file: 4 devices, 3 channels, 5 types, one row a
// minute from 08:00, in the order they arrived.
QStringList OldAlarmRows()
{
    QStringList rows;
    // The cycles of 4, 3 and 5 share no factor, so a combination of device, channel and type
    // returns only after 60 rows, and the 240 rows hold each one four times. Row 61, for example,
    // is device 2, channel 1, type 4 at 09:01, and the last row is at 11:59.
    for (int i = 0; i < 240; ++i)
        rows << QStringLiteral("INSERT INTO alarmadmin(devID,channelNo,alarmType,receiveTime)VALUES(%1,%2,%3,'%4')")
                    .arg(1 + i % 4)
                    .arg(i % 3)
                    .arg(3 + i % 5)
                    .arg(LogTimeText(At(8, 0) + i * 60));
    return rows;
}

// The tests pass device 0 for every device and channel -1 for every channel. pRecords is not set
// here; Found points it to a buffer of its own.
Alarm_Log_Query_t AlarmQuery(int deviceId, int channel, int type, qint64 start, qint64 end, int limit)
{
    Alarm_Log_Query_t query;
    query.nDevID = deviceId;
    query.nChannel = channel;
    query.nAlarmType = type;
    query.tStart = start;
    query.tEnd = end;
    query.nMax = limit;
    return query;
}

// A search for manual recordings of device 3, channel 1.
Query_Condition_t ManualRecordings(qint64 begin, qint64 end)
{
    Query_Condition_t condition;
    condition.lDevID = 3;
    condition.nChannel = 1;
    condition.nRecordType = RECORD_TYPE_MANUAL;
    // The condition holds its times in 32 bits. The times of the fixed day in 2024 fit, but a day
    // after January 2038 would not.
    condition.tBegin = static_cast<int32_t>(begin);
    condition.tEnd = static_cast<int32_t>(end);
    condition.nMaxCount = 200;
    return condition;
}

// Rows as comparable text: device, channel, type, time.
QStringList Found(CProcessInfoDb& db, Alarm_Log_Query_t query)
{
    // The buffer has room for nMax rows, the number the query may return, and at least one so that
    // there is an element to point to. The query is taken by value, so the pointer to this local
    // buffer does not reach the caller's copy.
    std::vector<Alarm_Log_Entry_t> rows(qMax(query.nMax, 1));
    query.pRecords = rows.data();
    const int count = db.QueryAlarms(query);
    QStringList found;
    // A count of 0 or below leaves the list empty, so a failed query looks the same as one without
    // rows.
    for (int i = 0; i < count; ++i)
        found << QStringLiteral("%1/%2/%3/%4")
                     .arg(rows[i].nDevId)
                     .arg(rows[i].nChannel)
                     .arg(rows[i].nAlarmType)
                     .arg(rows[i].nAlarmTime);
    return found;
}

// Names the search that a data row wants planned. A new kind also needs a case in the switch of
// everySearchUsesItsIndex, or its statement would stay empty and the test would fail.
enum SearchKind {
    ALARMS_ANY_DEVICE,
    ALARMS_OF_TYPE,
    ALARMS_OF_DEVICE,
    ALARMS_OF_DEVICE_AND_TYPE,
    ALARMS_OF_DEVICE_WIDE_TYPE,
    ALARMS_OF_CHANNEL_AND_TYPE,
    ALARMS_OF_CHANNEL,
    OPERATIONS,
    RECORDINGS_OF_CHANNEL,
    PICTURES_OF_CHANNEL,
    TIMED_RECORDINGS_OF_CHANNEL,
    OLDEST_RECORDINGS_UNDER_FOLDER,
    OLDEST_RECORDINGS_AFTER_ROW,
    RECORDING_BY_PATH,
};

} // namespace

// Two ways of checking the same indexes. One test lets the stores make new tables and asks SQLite
// how it would run their statements. The others write a database file by hand with RunOn before
// the store opens it, call the store's table creation and look at the indexes and rows afterwards;
// two of them also compare the same search before and after. MakeTree must run first in each test,
// since the file paths and the stores depend on the folders and the context it sets up.
class tst_LogIndexes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everySearchUsesItsIndex_data();
    void everySearchUsesItsIndex();
    void oldLogFileGainsIndexesAndKeepsAnswers_data();
    void oldLogFileGainsIndexesAndKeepsAnswers();
    void replacedIndexesAreDropped();
    void oldRecordingIndexGainsIndexesAndKeepsAnswers();

private:
    void MakeTree();
    // Both paths lead to the files the stores open themselves, so rows written there beforehand
    // are the ones the store finds. They need m_tree and are valid only after MakeTree.
    QString LogPath() const { return m_tree->OrgFolder() + QStringLiteral("/ProcessInfo.db"); }
    QString RecordingPath() const { return m_tree->OrgFolder() + QStringLiteral("/StoryageInfo.db"); }

    std::unique_ptr<FixtureTree> m_tree;
};

void tst_LogIndexes::init()
{
    // Qt only prints a warning when a connection is used from a wrong thread or removed while in
    // use. This turns such a warning into a failure of the running test, and it is set in init so
    // that it holds for each one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling thread|still in use")));
}

void tst_LogIndexes::cleanup()
{
    // The reverse of the order in MakeTree: the context was created on a folder of the tree, so it
    // goes before the tree does.
    CGlobalContext::ReleaseInstance();
    m_tree.reset();
}

void tst_LogIndexes::MakeTree()
{
    m_tree = std::make_unique<FixtureTree>();
    // The settings are written before the context is created, so they are in place when it starts
    // on that folder.
    m_tree->WriteConfig("[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n");
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
}

void tst_LogIndexes::everySearchUsesItsIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("index");

    QTest::newRow("alarms of every device and type") << int(ALARMS_ANY_DEVICE) << "alarmadmin_time";
    QTest::newRow("alarms of one type") << int(ALARMS_OF_TYPE) << "alarmadmin_time";
    // One index has to serve all searches for a device, with or without a type and a channel.
    // Searches across all devices are expected on the time index instead.
    const QString device = QStringLiteral("alarmadmin_device_time_type_channel");
    QTest::newRow("alarms of one device") << int(ALARMS_OF_DEVICE) << device;
    QTest::newRow("alarms of one device and type") << int(ALARMS_OF_DEVICE_AND_TYPE) << device;
    QTest::newRow("device-wide alarms, channel ignored") << int(ALARMS_OF_DEVICE_WIDE_TYPE) << device;
    QTest::newRow("alarms of one channel and type") << int(ALARMS_OF_CHANNEL_AND_TYPE) << device;
    QTest::newRow("alarms of one channel, every type") << int(ALARMS_OF_CHANNEL) << device;
    QTest::newRow("operations") << int(OPERATIONS) << "operateradmin_time";
    QTest::newRow("manual recordings of a channel") << int(RECORDINGS_OF_CHANNEL) << "ManualRecord_channel_span";
    QTest::newRow("pictures of a channel") << int(PICTURES_OF_CHANNEL) << "Picture_channel_span";
    QTest::newRow("timed recordings of a channel") << int(TIMED_RECORDINGS_OF_CHANNEL) << "TimeRecord_channel_span";
    QTest::newRow("oldest recordings under a folder") << int(OLDEST_RECORDINGS_UNDER_FOLDER) << "ManualRecord_start";
    QTest::newRow("oldest recordings after a row") << int(OLDEST_RECORDINGS_AFTER_ROW) << "ManualRecord_start";
    QTest::newRow("a recording by its path") << int(RECORDING_BY_PATH) << "ManualRecord_path";
}

void tst_LogIndexes::everySearchUsesItsIndex()
{
    QFETCH(int, kind);
    QFETCH(QString, index);
    // SQLite plans from the schema alone (no statistics are gathered), so the stores' fresh
    // tables show the plans of full ones.
    MakeTree();
    CProcessInfoDb log;
    log.SetCurrentUser(kUser);
    QVERIFY(log.Open());
    log.CreateTables();
    CStorageInfoDb recordings;
    QVERIFY(recordings.Open());
    for (int table : {STORAGE_MANUAL_RECORD, STORAGE_TIME_RECORD, STORAGE_PICTURE})
        recordings.CreateTable(table);

    Query_Condition_t condition = ManualRecordings(At(10, 0), At(11, 0));
    StoredFile after;
    // Stands for the last file already seen. The search is to go on after it in order of start
    // time, while the case with nullptr begins at the oldest file.
    after.nRowId = 12;
    after.entry.tBegin = static_cast<int32_t>(At(9, 0));

    BoundStatement statement;
    // The log searches use this default. The cases for recordings switch to the other file, as a
    // plan can only be made where the tables exist.
    QString dbPath = LogPath();
    switch (kind) {
    case ALARMS_ANY_DEVICE:
        statement = log.AlarmSearch(AlarmQuery(0, -1, ALARM_TYPE_ANY, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_TYPE:
        statement = log.AlarmSearch(AlarmQuery(0, -1, 3, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_DEVICE:
        statement = log.AlarmSearch(AlarmQuery(5, -1, ALARM_TYPE_ANY, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_DEVICE_AND_TYPE:
        statement = log.AlarmSearch(AlarmQuery(5, -1, 3, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_DEVICE_WIDE_TYPE:
        // Type 7 concerns the whole device, so the search leaves out the channel 2 given here. The
        // case after it passes the same channel with type 3, where it counts.
        statement = log.AlarmSearch(AlarmQuery(5, 2, 7, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_CHANNEL_AND_TYPE:
        statement = log.AlarmSearch(AlarmQuery(5, 2, 3, At(10, 0), At(11, 0), 200));
        break;
    case ALARMS_OF_CHANNEL:
        statement = log.AlarmSearch(AlarmQuery(5, 2, ALARM_TYPE_ANY, At(10, 0), At(11, 0), 200));
        break;
    case OPERATIONS: {
        Operate_Log_Query_t query;
        query.tStart = At(10, 0);
        query.tEnd = At(11, 0);
        query.nMax = 200;
        statement = log.OperationSearch(query);
        break;
    }
    case RECORDINGS_OF_CHANNEL:
        dbPath = RecordingPath();
        statement = CStorageInfoDb::SelectStatement(condition);
        break;
    case PICTURES_OF_CHANNEL:
        dbPath = RecordingPath();
        // The record type in the condition is still manual, yet the plan has to name the picture
        // index: the picture flag decides the table.
        condition.bPicture = 1;
        statement = CStorageInfoDb::SelectStatement(condition);
        break;
    case TIMED_RECORDINGS_OF_CHANNEL:
        dbPath = RecordingPath();
        // This record type leads to the table of timed recordings, as the expected index name
        // shows.
        condition.nRecordType = 5;
        statement = CStorageInfoDb::SelectStatement(condition);
        break;
    case OLDEST_RECORDINGS_UNDER_FOLDER:
        dbPath = RecordingPath();
        statement =
            CStorageInfoDb::OldestUnderStatement(QStringLiteral("/records"), STORAGE_MANUAL_RECORD, nullptr, 10);
        break;
    case OLDEST_RECORDINGS_AFTER_ROW:
        dbPath = RecordingPath();
        statement = CStorageInfoDb::OldestUnderStatement(QStringLiteral("/records"), STORAGE_MANUAL_RECORD, &after, 10);
        break;
    case RECORDING_BY_PATH:
        dbPath = RecordingPath();
        statement = CStorageInfoDb::DeleteStatement(QStringLiteral("/records/a.mp4"), STORAGE_MANUAL_RECORD);
        break;
    }

    const QStringList plan = PlanOf(dbPath, statement);
    // An empty plan means that the file did not open or the statement was refused, so the SQL is
    // shown rather than the steps.
    QVERIFY2(!plan.isEmpty(), qPrintable(statement.sql));
    const QString steps = plan.join(QLatin1String(" | "));
    // "SEARCH t USING INDEX i (...)", or "USING COVERING INDEX" when the index holds every column read.
    QVERIFY2(QRegularExpression(QStringLiteral("USING (COVERING )?INDEX %1\\b").arg(index)).match(steps).hasMatch(),
             qPrintable(steps));
    // Neither a read of the whole table nor a sort of what it found.
    for (const QString& step : plan) {
        // SQLite names a temporary B-tree in the plan when it has to sort or group rows itself,
        // because the index does not deliver them in the wanted order.
        QVERIFY2(!step.contains(QLatin1String("TEMP B-TREE")), qPrintable(steps));
        // The pattern fits a step that is nothing but "SCAN" and a table name. A step such as
        // "SCAN t USING INDEX i" reads along an index and is let through.
        QVERIFY2(!QRegularExpression(QStringLiteral("^SCAN \\S+$")).match(step).hasMatch(), qPrintable(steps));
    }
}

void tst_LogIndexes::oldLogFileGainsIndexesAndKeepsAnswers_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("limit");

    QTest::newRow("every alarm") << 0 << -1 << int(ALARM_TYPE_ANY) << 300;
    QTest::newRow("every alarm, cut by the limit") << 0 << -1 << int(ALARM_TYPE_ANY) << 25;
    QTest::newRow("one type") << 0 << -1 << 4 << 300;
    QTest::newRow("one device") << 2 << -1 << int(ALARM_TYPE_ANY) << 300;
    // Device 2 has a row every four minutes from 09:01, 30 of them between 09:00 and 11:00, so a
    // limit of 7 cuts the answer. If an index changed the order of the rows, other ones would come
    // back and the comparison would fail.
    QTest::newRow("one device, cut by the limit") << 2 << -1 << int(ALARM_TYPE_ANY) << 7;
    QTest::newRow("one device and type") << 2 << -1 << 5 << 300;
    QTest::newRow("device-wide type, channel ignored") << 3 << 1 << 7 << 300;
    QTest::newRow("one channel and type") << 1 << 0 << 3 << 300;
    QTest::newRow("one channel, every type") << 4 << 2 << int(ALARM_TYPE_ANY) << 300;
    // The fixture has devices 1 to 4 only, so the answer has to be empty both before and after.
    QTest::newRow("unknown device") << 9 << -1 << int(ALARM_TYPE_ANY) << 300;
}

void tst_LogIndexes::oldLogFileGainsIndexesAndKeepsAnswers()
{
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(int, limit);
    MakeTree();
    // The tables as an earlier version made them: no index beyond the row id.
    QStringList old{
        QStringLiteral("CREATE TABLE alarmadmin(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
                       "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)"),
        QStringLiteral("CREATE TABLE operateradmin(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
                       "description VARCHAR(256) NOT NULL)")};
    QVERIFY(RunOn(LogPath(), old + OldAlarmRows()));
    QVERIFY(IndexesOf(LogPath()).isEmpty());

    CProcessInfoDb db;
    db.SetCurrentUser(kUser);
    QVERIFY(db.Open());
    // Between 09:00 and 11:00: rows on both sides of the range stay out.
    const Alarm_Log_Query_t query = AlarmQuery(device, channel, type, At(9, 0), At(11, 0), limit);
    // Asked while the file has no index yet, so this answer cannot depend on one. The later answer
    // has to match it row by row, order included.
    const QStringList before = Found(db, query);
    db.CreateTables();

    QCOMPARE(IndexesOf(LogPath()), kLogIndexes);
    QCOMPARE(SqliteColumn(LogPath(), QStringLiteral("SELECT count(*) FROM alarmadmin")), QStringList({"240"}));
    QCOMPARE(Found(db, query), before);
    // The cleanup is stopped and the database closed before the test returns, ahead of the release
    // of the context and the folder in cleanup.
    db.StopCleanup();
    db.Close();
}

void tst_LogIndexes::replacedIndexesAreDropped()
{
    MakeTree();
    // A file of the version that kept an index per combination of device, type and channel.
    QStringList old{
        QStringLiteral("CREATE TABLE alarmadmin(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
                       "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)"),
        QStringLiteral("CREATE TABLE operateradmin(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
                       "description VARCHAR(256) NOT NULL)"),
        QStringLiteral("CREATE INDEX alarmadmin_time ON alarmadmin(receiveTime)"),
        QStringLiteral("CREATE INDEX alarmadmin_device_time ON alarmadmin(devID, receiveTime)"),
        QStringLiteral("CREATE INDEX alarmadmin_device_type_time ON alarmadmin(devID, alarmType, receiveTime)"),
        QStringLiteral("CREATE INDEX alarmadmin_device_channel_time ON alarmadmin(devID, channelNo, receiveTime)"),
        QStringLiteral("CREATE INDEX operateradmin_time ON operateradmin(receiveTime)")};
    QVERIFY(RunOn(LogPath(), old + OldAlarmRows()));

    CProcessInfoDb db;
    db.SetCurrentUser(kUser);
    QVERIFY(db.Open());
    db.CreateTables();
    // The three older device indexes have to be gone and the combined one present, while the two
    // time indexes, whose names are the same in the old file, remain.
    QCOMPARE(IndexesOf(LogPath()), kLogIndexes);
    // Device 2 means i % 4 = 1 and type 5 means i % 5 = 2, which holds for i = 17, 37 and so on up
    // to 237: 12 rows, all within the four hours searched.
    QCOMPARE(Found(db, AlarmQuery(2, -1, 5, At(8, 0), At(12, 0), 300)).size(), 12);
    db.StopCleanup();
    db.Close();
}

void tst_LogIndexes::oldRecordingIndexGainsIndexesAndKeepsAnswers()
{
    MakeTree();
    QStringList old{
        QStringLiteral("CREATE TABLE ManualRecord (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT NULL, "
                       "ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, "
                       "endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT NULL, "
                       "fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)")};
    // Ten-minute files of two channels from 08:00, in the order they were written.
    for (int i = 0; i < 40; ++i) {
        // i / 2 gives both channels the same start: rows 0 and 1 begin at 08:00, rows 2 and 3 at
        // 08:10, and the last pair at 11:10.
        const qint64 start = At(8, 0) + (i / 2) * 600;
        old << QStringLiteral("INSERT INTO ManualRecord "
                              "(devID,ip,channelNo,startTime,endTime,recordType,fileSize,fileDriver,filePath)"
                              "VALUES(3,'192.168.1.64',%1,%2,%3,4,2048,'','/records/%4.mp4')")
                   .arg(i % 2)
                   .arg(start)
                   .arg(start + 600)
                   .arg(i);
    }
    QVERIFY(RunOn(RecordingPath(), old));

    CStorageInfoDb db;
    QVERIFY(db.Open());
    // The range starts inside a file: the one from 09:00 runs until 09:10 and so counts. The file
    // that starts at 10:00 counts too, as the end of the range is included.
    const Query_Condition_t condition = ManualRecordings(At(9, 5), At(10, 0));
    // Runs the same search each time it is called and returns the paths in the order found, so the
    // answers before and after the indexes were added can be compared directly.
    const auto paths = [&] {
        QList<StoredFile> files;
        db.Select(condition, files);
        QStringList found;
        for (const StoredFile& file : files)
            found << file.strPath;
        return found;
    };
    const QStringList before = paths();
    QCOMPARE(before.size(), 7); // those starting 09:00 to 10:00 overlap 09:05-10:00
    // ManualRecord already exists here, so its creation must add the indexes and keep the 40 rows.
    // The other two tables are missing from this file.
    for (int table : {STORAGE_MANUAL_RECORD, STORAGE_TIME_RECORD, STORAGE_PICTURE})
        db.CreateTable(table);

    QVERIFY(IndexesOf(RecordingPath()).contains(QStringLiteral("ManualRecord_channel_span")));
    QCOMPARE(SqliteColumn(RecordingPath(), QStringLiteral("SELECT count(*) FROM ManualRecord")), QStringList({"40"}));
    QCOMPARE(paths(), before);
    db.Close();
}

QTEST_GUILESS_MAIN(tst_LogIndexes)
}  // namespace tst_logindexes

#include "tst_logindexes.moc"
