// The recording and picture index: searches by time span, purge of vanished files, and the
// disk recycling of the manual-recording folder, on real files in a temporary installation.
#include "CGlobalContext.h"
#include "CRecordFileStore.h"
#include "DiskSpace.h"
#include "FixedText.h"
#include "FixtureTree.h"
#include "SqliteInspect.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// QDateTime takes the date and time as local time, so the number depends on the machine's time
// zone. Stored, searched and expected times all come from here, so the checks do not.
qint64 At(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// The defaults, type 4 and no picture, put the entry in the ManualRecord table, the one the
// recycling tests work on.
Record_File_Info_t Entry(const QString& path, qint64 begin, qint64 end, int deviceId = 3, int channel = 1, int type = 4,
                         bool picture = false)
{
    Record_File_Info_t entry;
    entry.lDevID = deviceId;
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nRecordType = static_cast<uint8_t>(type);
    entry.bPicture = picture ? 1 : 0;
    // The times are kept as 32-bit seconds; a 2024 date is about 1.7 billion, below the limit of
    // 2,147,483,647.
    entry.tBegin = static_cast<int32_t>(begin);
    entry.tEnd = static_cast<int32_t>(end);
    // A fixed number, not the size of the file on disk, so a search returning 2048 shows the value
    // came from the index.
    entry.nFileSize = 2048;
    CopyFixedText(entry.szFileName, path.toUtf8());
    CopyFixedText(entry.szDevAddress, "192.168.1.64");
    return entry;
}

// The defaults mirror those of Entry, so a plain condition finds a plain entry.
Query_Condition_t Condition(qint64 begin, qint64 end, int deviceId = 3, int channel = 1, int type = 4,
                            bool picture = false)
{
    Query_Condition_t condition;
    condition.bPicture = picture ? 1 : 0;
    condition.lDevID = deviceId;
    condition.nChannel = channel;
    condition.nRecordType = type;
    condition.tBegin = static_cast<int32_t>(begin);
    condition.tEnd = static_cast<int32_t>(end);
    // The caller's result array needs room for this many entries.
    condition.nMaxCount = 320;
    return condition;
}

bool MakeFile(const QString& path)
{
    // The result of mkpath is not needed: without the folder the open below fails and the function
    // returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("recording") > 0;
}

// One column of a table, in row order.
QStringList ColumnOf(const QString& dbPath, const QString& table, const QString& column)
{
    // Table and column names cannot be bound as SQL parameters, so they go into the text; pass
    // fixed names only.
    return SqliteColumn(dbPath, QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(column, table));
}

// A free-space test that reports a full disk until a number of files has left the folder.
class FreeAfterDeletions
{
public:
    // Counts the files at construction, so create it after the recordings are in place.
    FreeAfterDeletions(const QString& folder, int needed)
        : m_strFolder(folder)
        , m_nStartCount(Count())
        , m_nNeeded(needed)
    {
    }
    // Counts the folder anew on each call and ignores both arguments. With 25 files and 12 needed
    // it still gives -2 after 10 deletions and gives 0 after 20.
    int operator()(const QString&, int) const { return m_nStartCount - Count() >= m_nNeeded ? 0 : -2; }

private:
    // Looks at the disk, not the index, so purging the row of a vanished file does not count as a
    // deletion.
    int Count() const { return QDir(m_strFolder).entryList(QDir::Files).size(); }
    // Must stay declared before m_nStartCount: members are initialised in declaration order, and
    // Count() reads this folder.
    QString m_strFolder;
    int m_nStartCount;
    int m_nNeeded;
};

} // namespace

// Runs each test against a real index and real files in a FixtureTree of its own. The store and
// the global context are singletons, so a test creates them after its tree and configuration, and
// cleanup() releases them before the next test or data row. RequestCleanup hands the recycling to
// a worker thread, so a free-space callback that shares data with the test needs atomics or a
// lock.
class tst_RecordFileStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchFindsOverlappingSpans();
    void tableByPictureFlagAndType_data();
    void tableByPictureFlagAndType();
    void vanishedFilesArePurged();
    void driveTextIsTheMountRoot();
    void recyclingDeletesOldestUntilRoom_data();
    void recyclingDeletesOldestUntilRoom();
    void diskWithRoomOrUnknownDeletesNothing_data();
    void diskWithRoomOrUnknownDeletesNothing();
    void cleanupStartsBelowTheLimitInGigabytes_data();
    void cleanupStartsBelowTheLimitInGigabytes();
    void undeletableFileEndsThePass();
    void pathsOutsideTheFolderAreNeverDeleted();
    void waitingForTheCleanupIsBounded();
    void missingOrganisationFolderIsReported();
    void damagedIndexIsSetAsideAndNewFilesAreIndexed();

private:
    void OpenStore(int miniLimitSpace = 0);
    // Needs m_tree, so call it after the tree is made; the same holds for DbPath().
    QString Records() const { return m_tree->Root() + "/records"; }
    QString DbPath() const { return m_tree->OrgFolder() + "/StoryageInfo.db"; }
    QStringList Search(const Query_Condition_t& condition);

    std::unique_ptr<FixtureTree> m_tree;
    // Not owned here: ReleaseInstance() ends the store's life, and this pointer is then reset.
    CRecordFileStore* m_store = nullptr;
};

void tst_RecordFileStore::init()
{
    // Qt SQL prints these when a connection is used outside its own thread or removed while
    // queries still use it. Qt Test forgets the pattern after each test function, so it is set
    // again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling thread|still in use")));
}

void tst_RecordFileStore::cleanup()
{
    // Tears down in the reverse order of creation: the store, then the context, and last the tree
    // that holds the index and the recordings.
    CRecordFileStore::ReleaseInstance();
    m_store = nullptr;
    CGlobalContext::ReleaseInstance();
    m_tree.reset();
}

void tst_RecordFileStore::OpenStore(int miniLimitSpace)
{
    m_tree = std::make_unique<FixtureTree>();
    QVERIFY(QDir().mkpath(Records()));
    // The configuration has to be on disk before the context and the store are created below.
    m_tree->WriteConfig(QStringLiteral("[Storage]\nHandleRecordPath=%1\nMiniLimitSpace=%2\n")
                            .arg(Records())
                            .arg(miniLimitSpace)
                            .toUtf8());
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    m_store = CRecordFileStore::GetInstance();
}

// The paths found, in the order returned.
QStringList tst_RecordFileStore::Search(const Query_Condition_t& condition)
{
    // The store fills a plain array, so the buffer is sized from the condition's own limit.
    std::vector<Record_File_Info_t> files(condition.nMaxCount + 1);
    const int count = m_store->QueryFiles(condition, files.data());
    QStringList paths;
    // A result of -1 skips the loop, so a failed search looks like an empty one here; tests of
    // failure call QueryFiles directly.
    for (int i = 0; i < count; ++i)
        paths << QString::fromUtf8(FixedText(files[i].szFileName));
    return paths;
}

void tst_RecordFileStore::searchFindsOverlappingSpans()
{
    OpenStore();
    const QString early = Records() + "/0930.avi";
    const QString late = Records() + "/1050.avi";
    const QString before = Records() + "/0800.avi";
    const QString otherChannel = Records() + "/ch2.avi";
    for (const QString& path : {early, late, before, otherChannel})
        QVERIFY(MakeFile(path));
    // Searched from 10:00 to 11:00, this one overlaps the start and the next overlaps the end, so
    // both count although neither lies inside the span.
    QVERIFY(m_store->AddFile(Entry(early, At(9, 30), At(10, 15))));
    QVERIFY(m_store->AddFile(Entry(late, At(10, 50), At(12, 0))));
    // Ends at 9:59, a minute before the span begins, and must not be found.
    QVERIFY(m_store->AddFile(Entry(before, At(8, 0), At(9, 59))));
    // Lies fully inside the span but on channel 2, so the channel alone rules it out.
    QVERIFY(m_store->AddFile(Entry(otherChannel, At(10, 0), At(10, 30), 3, 2)));

    const Query_Condition_t condition = Condition(At(10, 0), At(11, 0));
    std::vector<Record_File_Info_t> files(condition.nMaxCount);
    QCOMPARE(m_store->QueryFiles(condition, files.data()), 2);
    QCOMPARE(QString::fromUtf8(files[0].szFileName), early);
    QCOMPARE(QString::fromUtf8(files[1].szFileName), late);
    const Record_File_Info_t& found = files[0];
    // Entry does not set nSource, yet a file found in the index must report 1.
    QCOMPARE(found.nSource, uint8_t(1));
    QCOMPARE(found.bPicture, uint8_t(0));
    QCOMPARE(found.lDevID, 3);
    QCOMPARE(found.nChannel, uint8_t(1));
    QCOMPARE(found.nRecordType, uint8_t(4));
    QCOMPARE(qint64(found.tBegin), At(9, 30));
    QCOMPARE(qint64(found.tEnd), At(10, 15));
    QCOMPARE(found.nFileSize, 2048);
    // The address is read from the table itself; the first row is the first file added.
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "ip").first(), QStringLiteral("192.168.1.64"));

    Query_Condition_t room = condition;
    // With room for one, the search must stop after the earlier match and not overrun the array.
    room.nMaxCount = 1;
    QCOMPARE(Search(room), QStringList{early});
    // A negative limit finds nothing and returns 0, unlike the -1 of a search without an index.
    room.nMaxCount = -1;
    QCOMPARE(m_store->QueryFiles(room, files.data()), 0);
}

void tst_RecordFileStore::tableByPictureFlagAndType_data()
{
    QTest::addColumn<bool>("storedPicture");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<bool>("searchedPicture");
    QTest::addColumn<int>("searchedType");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("found");
    // The picture flag decides first: a picture goes to Picture even with type 4. Among
    // recordings, type 4 goes to ManualRecord and type 5 to TimeRecord.
    QTest::newRow("manual recording") << false << 4 << false << 4 << "ManualRecord" << true;
    QTest::newRow("intelligent recording in TimeRecord") << false << 5 << false << 5 << "TimeRecord" << true;
    QTest::newRow("type 5 not among manual ones") << false << 4 << false << 5 << "ManualRecord" << false;
    QTest::newRow("picture whatever its type") << true << 4 << true << 4 << "Picture" << true;
    // Both sides have type 4 and differ in the flag alone, so the search must choose its table by
    // the flag too.
    QTest::newRow("picture not among recordings") << true << 4 << false << 4 << "Picture" << false;
    QTest::newRow("recording not among pictures") << false << 4 << true << 4 << "ManualRecord" << false;
}

void tst_RecordFileStore::tableByPictureFlagAndType()
{
    QFETCH(bool, storedPicture);
    QFETCH(int, storedType);
    QFETCH(bool, searchedPicture);
    QFETCH(int, searchedType);
    QFETCH(QString, table);
    QFETCH(bool, found);

    OpenStore();
    // The same name without an extension serves pictures and recordings, so the table cannot be
    // chosen from the path.
    const QString path = Records() + "/file";
    QVERIFY(MakeFile(path));
    QVERIFY(m_store->AddFile(Entry(path, At(10, 0), At(10, 5), 3, 1, storedType, storedPicture)));
    // Checks the table directly, so a wrong table shows up even if storing and searching agree
    // with each other.
    QCOMPARE(ColumnOf(DbPath(), table, "filePath"), QStringList{path});

    std::vector<Record_File_Info_t> files(320);
    const int count =
        m_store->QueryFiles(Condition(At(9, 0), At(11, 0), 3, 1, searchedType, searchedPicture), files.data());
    QCOMPARE(count, found ? 1 : 0);
    if (found)
        QCOMPARE(files[0].bPicture, uint8_t(searchedPicture ? 1 : 0));
}

void tst_RecordFileStore::vanishedFilesArePurged()
{
    OpenStore();
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << Records() + QStringLiteral("/%1.avi").arg(i);
        QVERIFY(MakeFile(paths.last()));
        QVERIFY(m_store->AddFile(Entry(paths.last(), At(10, i), At(10, i + 1))));
    }
    // Removes the file but leaves its row in the index.
    QVERIFY(QFile::remove(paths[1]));

    QCOMPARE(Search(Condition(At(9, 0), At(11, 0))), (QStringList{paths[0], paths[2]}));
    // Read after the search on purpose: the search must drop the row of the missing file, not
    // merely skip it in its result.
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "filePath"), (QStringList{paths[0], paths[2]}));
}

void tst_RecordFileStore::driveTextIsTheMountRoot()
{
    OpenStore();
    const QString absolute = Records() + "/a.avi";
    // Neither file is created: AddFile has to accept a path that is not on disk.
    QVERIFY(m_store->AddFile(Entry(absolute, At(10, 0), At(10, 1))));
    QVERIFY(m_store->AddFile(Entry("relative.avi", At(10, 0), At(10, 1))));
    const QStringList drives = ColumnOf(DbPath(), "ManualRecord", "fileDriver");
    QCOMPARE(drives.size(), 2);
    QVERIFY(!drives[0].isEmpty());
    QCOMPARE(drives[0], GetDriveOfPath(absolute));
    // A relative path has no mount root to name, so its drive text is empty.
    QCOMPARE(drives[1], QString());
}

void tst_RecordFileStore::recyclingDeletesOldestUntilRoom_data()
{
    QTest::addColumn<bool>("passB");
    QTest::addColumn<int>("vanished"); // oldest rows whose file is already gone
    QTest::addColumn<int>("deleted");
    // 25 files; the disk has room once 12 are deleted. Each cycle deletes up to 10 files, pass
    // A looking at 10 rows, pass B at 50, and tests the space before the next.
    QTest::newRow("pass B") << true << 0 << 20;
    // One cycle deletes 10, short of the 12 needed, so a second runs in full and the total is 20,
    // not 12.
    QTest::newRow("pass A") << false << 0 << 20;
    QTest::newRow("pass B past vanished files") << true << 5 << 20;
    // Pass A's first 10 rows hold 5 vanished files, so it deletes 5, then 10 more, and stops at
    // 15. Pass B sees all 30 rows at once and still finds 10 files per cycle.
    QTest::newRow("pass A past vanished files") << false << 5 << 15;
}

void tst_RecordFileStore::recyclingDeletesOldestUntilRoom()
{
    QFETCH(bool, passB);
    QFETCH(int, vanished);
    QFETCH(int, deleted);

    OpenStore();
    constexpr int kFiles = 25;
    // Indexed in an order unlike their start times, so the table's order is not the age.
    QList<int> order;
    // 7 shares no factor with 25 or 30, so each minute comes up exactly once: 0, 7, 14, 21, 3 and
    // so on for 25.
    for (int i = 0; i < kFiles + vanished; ++i)
        order << (i * 7) % (kFiles + vanished);
    for (int minute : std::as_const(order)) {
        const QString path = Records() + QStringLiteral("/%1.avi").arg(minute, 2, 10, QLatin1Char('0'));
        // The oldest minutes get a row but no file, which puts the vanished files at the front of
        // the recycling order.
        if (minute >= vanished)
            QVERIFY(MakeFile(path));
        QVERIFY(m_store->AddFile(Entry(path, At(10, minute), At(10, minute + 1))));
    }
    // An index row of another folder on the same disk is not the clean-up's to delete.
    const QString elsewhere = m_tree->Root() + "/elsewhere/old.avi";
    QVERIFY(MakeFile(elsewhere));
    // Starts at 1:00, earlier than all the others, so a clean-up going by age alone would take it
    // first.
    QVERIFY(m_store->AddFile(Entry(elsewhere, At(1, 0), At(1, 1))));

    // Set after the files exist, as the check takes its starting count now.
    m_store->SetFreeSpaceCheck(FreeAfterDeletions(Records(), 12));
    // The second argument makes the call wait for the worker; true means it finished in time, so
    // the folder can be inspected.
    QVERIFY(m_store->RequestCleanup(passB, true));

    QStringList expectedLeft;
    // With 5 vanished and 15 deleted, minutes 20 to 29 remain. The two-digit names make sorting by
    // name the same as sorting by minute.
    for (int minute = vanished + deleted; minute < kFiles + vanished; ++minute)
        expectedLeft << QStringLiteral("%1.avi").arg(minute, 2, 10, QLatin1Char('0'));
    QCOMPARE(QDir(Records()).entryList(QDir::Files, QDir::Name), expectedLeft);
    // The extra row is the file elsewhere; the rows of vanished files must be gone as well.
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "filePath").size(), expectedLeft.size() + 1);
    QVERIFY(QFile::exists(elsewhere));
}

void tst_RecordFileStore::diskWithRoomOrUnknownDeletesNothing_data()
{
    QTest::addColumn<int>("miniLimitSpace");
    QTest::addColumn<int>("freeSpaceResult");
    QTest::addColumn<int>("limitSeen_mb");
    QTest::newRow("room, limit 0 counts as 1 GB") << 0 << 0 << 1024;
    QTest::newRow("room, limit 20 GB") << 20 << 0 << 20 * 1024;
    // -1 means the free space is unknown, which must not be taken for a full disk.
    QTest::newRow("drive cannot be measured") << 20 << -1 << 20 * 1024;
}

void tst_RecordFileStore::diskWithRoomOrUnknownDeletesNothing()
{
    QFETCH(int, miniLimitSpace);
    QFETCH(int, freeSpaceResult);
    QFETCH(int, limitSeen_mb);

    OpenStore(miniLimitSpace);
    const QString path = Records() + "/a.avi";
    QVERIFY(MakeFile(path));
    QVERIFY(m_store->AddFile(Entry(path, At(10, 0), At(10, 1))));
    // Atomic because the worker thread runs the callback while the test thread sets and reads
    // these values.
    std::atomic<int> result{freeSpaceResult};
    std::atomic<int> limitSeen{0};
    m_store->SetFreeSpaceCheck([&](const QString& folder, int limit_mb) {
        // A check of any other folder records -100, which matches no row and fails the comparison
        // below.
        limitSeen = folder == Records() ? limit_mb : -100;
        return result.load();
    });
    QVERIFY(m_store->RequestCleanup(true, true));
    QVERIFY(m_store->RequestCleanup(false, true));
    QCOMPARE(limitSeen.load(), limitSeen_mb);
    QVERIFY(QFile::exists(path));

    // Once the disk is full, a new request starts the worker again and recycles.
    result = -2;
    QVERIFY(m_store->RequestCleanup(true, true));
    QVERIFY(!QFile::exists(path));
    // The check still reports a full disk after the one file is gone, so the worker must also stop
    // when no recordings are left.
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "filePath"), QStringList());
}

void tst_RecordFileStore::cleanupStartsBelowTheLimitInGigabytes_data()
{
    QTest::addColumn<int>("miniLimitSpace");
    QTest::addColumn<int>("free_mb");
    QTest::addColumn<bool>("recycled");
    QTest::newRow("20 GB limit, 100 MiB free") << 20 << 100 << true;
    // 20 * 1024 - 100 is 20380 MiB, just under the limit of 20480. A limit taken as 20 MiB would
    // see plenty of room here.
    QTest::newRow("20 GB limit, 19.9 GB free") << 20 << 20 * 1024 - 100 << true;
    // Free space equal to the limit counts as too little: the check asks for more than the limit.
    QTest::newRow("20 GB limit, just 20 GB free") << 20 << 20 * 1024 << true;
    QTest::newRow("20 GB limit, 21 GB free") << 20 << 21 * 1024 << false;
    QTest::newRow("limit 0 is 1 GB, 500 MiB free") << 0 << 500 << true;
    QTest::newRow("limit 0 is 1 GB, 2 GB free") << 0 << 2048 << false;
}

void tst_RecordFileStore::cleanupStartsBelowTheLimitInGigabytes()
{
    QFETCH(int, miniLimitSpace);
    QFETCH(int, free_mb);
    QFETCH(bool, recycled);

    OpenStore(miniLimitSpace);
    const QString older = Records() + "/older.avi";
    const QString newer = Records() + "/newer.avi";
    QVERIFY(MakeFile(older));
    QVERIFY(MakeFile(newer));
    QVERIFY(m_store->AddFile(Entry(older, At(9, 0), At(9, 1))));
    QVERIFY(m_store->AddFile(Entry(newer, At(10, 0), At(10, 1))));
    // A drive with that much free space in MiB, compared with the limit as CheckDiskFreeSpace
    // compares it.
    m_store->SetFreeSpaceCheck([free_mb](const QString&, int limit_mb) { return free_mb > limit_mb ? 0 : -2; });
    QVERIFY(m_store->RequestCleanup(true, true));

    // One cycle deletes up to ten of the oldest recordings.
    QCOMPARE(QFile::exists(older), !recycled);
    QCOMPARE(QFile::exists(newer), !recycled);
}

void tst_RecordFileStore::undeletableFileEndsThePass()
{
    OpenStore();
    // A folder where a recording should be cannot be deleted as a file, by anyone.
    const QString stuck = Records() + "/stuck.avi";
    // Creating a file below this path turns "stuck.avi" itself into a folder that is not empty.
    QVERIFY(MakeFile(stuck + "/inside"));
    QVERIFY(m_store->AddFile(Entry(stuck, At(9, 0), At(9, 1))));
    const QString newer = Records() + "/newer.avi";
    QVERIFY(MakeFile(newer));
    QVERIFY(m_store->AddFile(Entry(newer, At(10, 0), At(10, 1))));

    // The disk stays full for good, so the passes have to end on their own when nothing more can
    // be deleted.
    m_store->SetFreeSpaceCheck([](const QString&, int) { return -2; });
    QVERIFY(m_store->RequestCleanup(true, true));
    QVERIFY(m_store->RequestCleanup(false, true));
    QVERIFY(QFileInfo::exists(stuck));
    // The stuck entry is older and comes first, but must not keep the newer recording from being
    // recycled.
    QVERIFY(!QFile::exists(newer));
    // The row of what could not be deleted stays in the index.
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "filePath"), QStringList{stuck});
}

void tst_RecordFileStore::pathsOutsideTheFolderAreNeverDeleted()
{
    OpenStore();
    const QString outside = m_tree->Root() + "/outside/x.avi";
    // "records2" begins with the text "records", so a comparison without the path separator would
    // take it for part of the folder.
    const QString sibling = m_tree->Root() + "/records2/y.avi";
    const QString target = m_tree->Root() + "/outside/target.avi";
    const QString link = Records() + "/link.avi";
    for (const QString& path : {outside, sibling, target})
        QVERIFY(MakeFile(path));
    QVERIFY(QFile::link(target, link));
    // The third path starts with the folder's name but leads out of it through "..", and the link
    // lies inside while its target lies outside. Comparing the text of the paths would accept
    // both.
    const QStringList indexed{outside, sibling, Records() + "/../outside/x.avi", link};
    for (const QString& path : indexed)
        QVERIFY(m_store->AddFile(Entry(path, At(9, 0), At(9, 1))));
    const QString inside = Records() + "/inside.avi";
    QVERIFY(MakeFile(inside));
    // Newer than the four entries above, so the clean-up must get past them to reach it.
    QVERIFY(m_store->AddFile(Entry(inside, At(10, 0), At(10, 1))));

    m_store->SetFreeSpaceCheck([](const QString&, int) { return -2; });
    QVERIFY(m_store->RequestCleanup(true, true));
    QVERIFY(!QFile::exists(inside));
    for (const QString& path : {outside, sibling, target})
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // The link itself must survive, not just the file it points to.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ColumnOf(DbPath(), "ManualRecord", "filePath"), indexed);
}

void tst_RecordFileStore::waitingForTheCleanupIsBounded()
{
    OpenStore();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    // Holds the worker inside the check until the test lets go. The wait gives up the mutex
    // meanwhile, so the test can read and set the flags.
    m_store->SetFreeSpaceCheck([&](const QString&, int) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return 0;
    });
    m_store->SetCleanupWaitLimit(20);
    // The worker cannot finish within 20 ms, so the waiting call must give up and return false
    // instead of hanging.
    QVERIFY(!m_store->RequestCleanup(true, true));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The 20 ms may pass before the worker reaches the check, so this waits until it is there.
        changed.wait(lock, [&] { return entered; });
        released = true;
    }
    changed.notify_all();
    // A generous limit for the real finish. The callback uses locals of this function by
    // reference, so the test must not return while the worker may still call it.
    m_store->SetCleanupWaitLimit(CRecordFileStore::kCleanupWaitLimit_ms * 10);
    QVERIFY(m_store->RequestCleanup(false, true));
}

void tst_RecordFileStore::missingOrganisationFolderIsReported()
{
    m_tree = std::make_unique<FixtureTree>();
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    // Registered before the store is created, because the warning comes during creation; the test
    // also fails if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("organisation folder is missing")));
    m_store = CRecordFileStore::GetInstance();
    QVERIFY(!m_store->AddFile(Entry(m_tree->Root() + "/a.avi", At(10, 0), At(10, 1))));
    std::vector<Record_File_Info_t> files(320);
    // -1 tells "no index" apart from 0, which means nothing was found.
    QCOMPARE(m_store->QueryFiles(Condition(At(9, 0), At(11, 0)), files.data()), -1);
    // The failed calls must leave no file behind, so no index may be created anywhere in the tree.
    QDirIterator anything(m_tree->Root(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!anything.hasNext());
}

void tst_RecordFileStore::damagedIndexIsSetAsideAndNewFilesAreIndexed()
{
    // Does the steps of OpenStore by hand, because the damaged index must be in place before the
    // store opens it.
    m_tree = std::make_unique<FixtureTree>();
    QVERIFY(QDir().mkpath(Records()));
    m_tree->WriteConfig(QStringLiteral("[Storage]\nHandleRecordPath=%1\n").arg(Records()).toUtf8());
    // 27 bytes repeated 40 times make 1080, well past SQLite's 100-byte header, so the file has a
    // wrong header rather than a short one.
    const QByteArray damaged = QByteArray("not an index of recordings ").repeated(40);
    QFile db(DbPath());
    QVERIFY(db.open(QIODevice::WriteOnly) && db.write(damaged) == damaged.size());
    // Closing flushes the bytes to disk before the store opens the same file.
    db.close();
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("StoryageInfo.db cannot be read .*; kept as ")));
    m_store = CRecordFileStore::GetInstance();

    const QString keptAs = m_store->IndexSetAside();
    QVERIFY(keptAs.startsWith(DbPath() + QStringLiteral(".corrupt-")));
    QFile kept(keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old index must be kept byte for byte, not emptied or repaired.
    QCOMPARE(kept.readAll(), damaged);
    const QString recording = Records() + "/1000.avi";
    QVERIFY(MakeFile(recording));
    QVERIFY(m_store->AddFile(Entry(recording, At(10, 0), At(10, 30))));
    // A new index has to work at once in the same run, without a restart.
    QCOMPARE(Search(Condition(At(9, 0), At(11, 0))), QStringList{recording});
}

// The tests share one process, which is why cleanup() has to release both singletons.
QTEST_GUILESS_MAIN(tst_RecordFileStore)
#include "tst_recordfilestore.moc"
