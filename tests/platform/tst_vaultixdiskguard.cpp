// The backup program's disk rules: recordings kept for the plan's days, the oldest covered when
// the disk is full and the plan allows it, as far as that makes room and not at all when deleting
// every one cannot (other files hold the space), recording stopped when it does not; nothing but
// the program's own finished recordings (named as it names them, in their day's folder) is ever
// deleted. Nothing is deleted for space in vain: a recording with other links, or on another
// disk, is passed over; the space deleting frees is awaited while recording goes on, on XFS and
// btrfs images too, and once deleting gave no space back by then (something else holds the
// files) no more is deleted until the free space comes up by half of it, net of what the program
// wrote, or above the limit. The recordings are read from the folder once; those finished
// later, and those put into the folder behind the program's back, join them, and each check looks
// again at a slice of them, so that what is kept in memory follows the folder.

#include "VaultixDiskGuard.h"
#include "VaultixDiskSpace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tst_vaultixdiskguard {

const QDateTime kNow = QDateTime(QDate(2026, 12, 17), QTime(12, 0));

// The name the program gives a recording of that device started in that day folder at 12:00:00.
QString Own(const QString& day, const QString& device)
{
    return QStringLiteral("%1/00_%2_1_%1_120000.mp4").arg(day, device);
}

// A record folder on a pretend disk of fixed size: the free space is what the files leave (a file
// with several links taking its space once), what another program takes outside the folder, and
// what files deleted but still held by something else (a snapshot, a program that has them
// open) keep.
// The space deleting freed is judged at the check after the deleting one, unless a test waits
// longer.
struct Fixture
{
    explicit Fixture(qint64 disk_mib = 20, qint64 spaceBackWait_ms = 0)
        : guard(
              dir.path(), kLimit_mib,
              [this, disk_mib](const QString&) {
                  return VaultixDiskGuard::Space{(disk_mib << 20) - UsedBytes() - taken_bytes - HeldBytes(),
                                                 disk_mib << 20, -1};
              },
              spaceBackWait_ms)
    {
    }
    static constexpr qint64 kLimit_mib = 10;

    // The program's start: the folder is watched, then what it holds is read.
    void ReadFolder()
    {
        guard.WatchFolder();
        const std::atomic<bool> stop{false};
        guard.SetRecordings(VaultixDiskGuard::ReadRecordings(dir.path(), stop));
    }
    // A recording the program finished after its start.
    void Finish(const QString& name) { guard.AddRecording(dir.filePath(name)); }

    // A file of that many MiB, last written that many days before now.
    QString Add(const QString& name, int mib, double daysOld) { return AddBytes(name, qint64(mib) << 20, daysOld); }
    QString AddBytes(const QString& name, qint64 bytes, double daysOld)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(bytes);
        file.setFileTime(kNow.addSecs(qint64(-daysOld * 86400)), QFileDevice::FileModificationTime);
        return QFileInfo(path).absoluteFilePath();
    }
    // Something else holds the file: deleting it frees nothing until it lets go.
    void Hold(const QString& name) { held.insert(dir.filePath(name), QFileInfo(dir.filePath(name)).size()); }
    void LetGo() { held.clear(); }

    qint64 UsedBytes() const
    {
        qint64 bytes = 0;
        QSet<QPair<quint64, quint64>> inodes;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            struct stat status = {};
            if (::lstat(QFile::encodeName(it.next()).constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            const QPair<quint64, quint64> inode{quint64(status.st_dev), quint64(status.st_ino)};
            if (status.st_nlink > 1 && inodes.contains(inode))
                continue;
            inodes.insert(inode);
            bytes += status.st_size;
        }
        return bytes;
    }
    qint64 HeldBytes() const
    {
        qint64 bytes = 0;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (!QFileInfo::exists(it.key()))
                bytes += it.value();
        return bytes;
    }
    bool Exists(const QString& name) const { return QFileInfo::exists(dir.filePath(name)); }
    int Deleted() const
    {
        return int(std::count_if(journal.cbegin(), journal.cend(),
                                 [](const QString& line) { return line.startsWith(QLatin1String("deleted ")); }));
    }

    QTemporaryDir dir;
    qint64 taken_bytes = 0;
    QHash<QString, qint64> held;
    VaultixDiskGuard guard;
    QStringList journal;
};

// Four recordings of 4 MiB, the oldest first, each held by something else once deleted.
QStringList AddFourHeldRecordings(Fixture& f)
{
    QStringList own;
    for (int i = 0; i < 4; ++i) {
        own << Own(QStringLiteral("2026120%1").arg(i + 1), QStringLiteral("dvr"));
        f.Add(own.constLast(), 4, 16 - i);
        f.Hold(own.constLast());
    }
    return own;
}

class tst_VaultixDiskGuard : public QObject
{
    Q_OBJECT
private slots:
    void recordingsOlderThanTheDaysToKeepGo();
    void onlyItsOwnRecordingsAreDeleted_data();
    void onlyItsOwnRecordingsAreDeleted();
    void coverDeletesTheOldestUntilThereIsRoom();
    void withoutCoverRecordingStopsUntilSpaceComesBack();
    void coverWithNothingToDeleteStops();
    void coverDeletesOnlyWhatMakesRoom_data();
    void coverDeletesOnlyWhatMakesRoom();
    void finishedRecordingsJoinByTheirLastWrite();
    void onlyItsOwnFinishedFilesJoin();
    void aRecordingDeletedByHandIsNotCountedOn();
    void deletingThatGivesNoSpaceBackStops();
    void deletingThatGaveNoSpaceBackIsNotRepeated_data();
    void deletingThatGaveNoSpaceBackIsNotRepeated();
    void recordingsWithOtherLinksArePassedOver();
    void aRecordingOnAnotherDiskIsPassedOver();
    void aLinkToARecordingIsNotOne();
    void aRecordingStillNamedAsWrittenIsKeptForLater();
    void whatIsKeptFollowsTheFolder();
    void theDisksFreeSpaceIsWhatTheProgramMayWrite();
    void nothingIsJudgedBeforeTheFolderIsRead();
    void spaceFreedLateIsAwaitedWhileRecordingGoesOn_data();
    void spaceFreedLateIsAwaitedWhileRecordingGoesOn();
    void onARealFileSystemTheSpaceFreedLateIsAwaited_data();
    void onARealFileSystemTheSpaceFreedLateIsAwaited();
    void otherFilesLeaveOutTheReserve_data();
    void otherFilesLeaveOutTheReserve();
    void recordingsPutIntoTheFolderJoin_data();
    void recordingsPutIntoTheFolderJoin();
};

void tst_VaultixDiskGuard::recordingsOlderThanTheDaysToKeepGo()
{
    Fixture f;
    f.Add(Own("20261210", "old"), 1, 7);
    const QString openOld = f.Add(Own("20261210", "open"), 1, 7);
    f.Add(Own("20261216", "new"), 1, 1);
    f.Add(QStringLiteral("20261210/notes.txt"), 0, 7); // not a recording
    f.Add(QStringLiteral("Vaultix3.log"), 0, 30);
    f.ReadFolder();

    QVERIFY(f.guard.Check(kNow, 5, false, {openOld}, &f.journal));
    QVERIFY(!f.Exists(Own("20261210", "old")));
    QVERIFY(f.Exists(Own("20261210", "open")));
    QVERIFY(f.Exists(Own("20261216", "new")));
    QVERIFY(f.Exists(QStringLiteral("20261210/notes.txt")));
    QVERIFY(f.Exists(QStringLiteral("Vaultix3.log")));
    QCOMPARE(f.journal.filter(QStringLiteral("deleted")).size(), 1);

    // 0 days keeps everything.
    f.journal.clear();
    QVERIFY(f.guard.Check(kNow.addYears(1), 0, false, {}, &f.journal));
    QVERIFY(f.journal.isEmpty());
    QVERIFY(f.Exists(Own("20261216", "new")));
}

void tst_VaultixDiskGuard::onlyItsOwnRecordingsAreDeleted_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("own");
    QTest::newRow("its name") << "20261210/00_Front DVR_2_20261210_093015.mp4" << true;
    QTest::newRow("its name, numbered in the same second") << "20261210/00_Front DVR_2_20261210_093015_2.mp4" << true;
    QTest::newRow("device name with underscores") << "20261210/12_Back_IPC_16_20261210_235959.mp4" << true;
    QTest::newRow("an operator's export") << "20261210/operator_export.mp4" << false;
    QTest::newRow("another day's name in this folder") << "20261210/00_Front DVR_2_20261209_093015.mp4" << false;
    QTest::newRow("no factory") << "20261210/Front DVR_2_20261210_093015.mp4" << false;
    QTest::newRow("no channel") << "20261210/00_Front DVR_20261210_093015.mp4" << false;
    QTest::newRow("time cut short") << "20261210/00_Front DVR_2_20261210_0930.mp4" << false;
    QTest::newRow("another extension") << "20261210/00_Front DVR_2_20261210_093015.mp4.part" << false;
    QTest::newRow("upper-case extension") << "20261210/00_Front DVR_2_20261210_093015.MP4" << false;
    QTest::newRow("its name outside a day folder") << "2026121/00_Front DVR_2_2026121_093015.mp4" << false;
    QTest::newRow("its name in a sub-folder") << "20261210/saved/00_Front DVR_2_20261210_093015.mp4" << false;
    QTest::newRow("its name in the record folder") << "00_Front DVR_2_20261210_093015.mp4" << false;
}

void tst_VaultixDiskGuard::onlyItsOwnRecordingsAreDeleted()
{
    QFETCH(QString, file);
    QFETCH(bool, own);
    // Neither by age nor for space: the disk is full, covering is on, and the file is old.
    for (const bool forSpace : {false, true}) {
        Fixture f;
        f.Add(file, 12, 30);
        f.ReadFolder();
        f.guard.Check(kNow, 5, forSpace, {}, &f.journal);
        QCOMPARE(f.Exists(file), !own);
        QCOMPARE(f.journal.filter(QStringLiteral("deleted")).size(), own ? 1 : 0);
    }
}

void tst_VaultixDiskGuard::coverDeletesTheOldestUntilThereIsRoom()
{
    Fixture f;
    const QString open = f.Add(Own("20261201", "a-open"), 3, 16); // oldest, being written
    f.Add(Own("20261202", "b"), 3, 15);
    f.Add(Own("20261203", "c"), 3, 14);
    f.Add(Own("20261204", "d"), 3, 13);
    f.ReadFolder();
    // 12 MiB used of 20: 8 free, below the 10 MiB limit; one file makes room.
    QVERIFY(f.guard.Check(kNow, 0, true, {open}, &f.journal));
    QVERIFY(f.Exists(Own("20261201", "a-open")));
    QVERIFY(!f.Exists(Own("20261202", "b")));
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("20261202")))); // its empty day goes too
    QVERIFY(f.Exists(Own("20261203", "c")));
    QVERIFY(f.Exists(Own("20261204", "d")));
    QVERIFY(f.journal.filter(QStringLiteral("disk full")).size() == 1); // the deletion's reason only
}

void tst_VaultixDiskGuard::withoutCoverRecordingStopsUntilSpaceComesBack()
{
    Fixture f;
    f.Add(Own("20261202", "b"), 6, 15);
    f.Add(Own("20261203", "c"), 6, 14);
    f.ReadFolder();
    QVERIFY(!f.guard.Check(kNow, 0, false, {}, &f.journal));
    QVERIFY(!f.guard.Check(kNow, 0, false, {}, &f.journal));
    QCOMPARE(f.journal, QStringList{QStringLiteral("disk full: less than 10 MiB free; recording stops")});
    QVERIFY(f.Exists(Own("20261202", "b")));

    QFile::remove(f.dir.filePath(Own("20261203", "c"))); // the operator made room
    QVERIFY(f.guard.Check(kNow, 0, false, {}, &f.journal));
    QCOMPARE(f.journal.constLast(), QStringLiteral("disk space back; recording goes on"));
}

void tst_VaultixDiskGuard::coverWithNothingToDeleteStops()
{
    Fixture f;
    const QString open = f.Add(Own("20261203", "open"), 12, 0);
    f.ReadFolder();
    QVERIFY(!f.guard.Check(kNow, 0, true, {open}, &f.journal));
    QVERIFY(f.Exists(Own("20261203", "open")));
}

void tst_VaultixDiskGuard::coverDeletesOnlyWhatMakesRoom_data()
{
    QTest::addColumn<int>("foreign_mib");    // an operator's file in the record folder
    QTest::addColumn<QList<int>>("own_mib"); // the program's recordings, oldest first
    QTest::addColumn<int>("deleted");        // how many of the oldest go
    QTest::addColumn<bool>("recording");     // whether recording goes on
    // A 20 MiB disk of which more than 10 MiB are to stay free.
    QTest::newRow("no other files: the oldest makes room") << 0 << QList<int>{3, 3, 3, 3} << 1 << true;
    QTest::newRow("other files: as many as it takes") << 8 << QList<int>{1, 1, 1} << 2 << true;
    QTest::newRow("other files: every one it has") << 9 << QList<int>{1, 1} << 2 << true;
    QTest::newRow("other files: every one would not do") << 10 << QList<int>{1, 1, 1} << 0 << false;
    QTest::newRow("other files: a MiB short") << 10 << QList<int>{2, 2} << 0 << false;
    QTest::newRow("other files fill the disk") << 18 << QList<int>{1} << 0 << false;
    QTest::newRow("no recordings at all") << 12 << QList<int>{} << 0 << false;
}

void tst_VaultixDiskGuard::coverDeletesOnlyWhatMakesRoom()
{
    QFETCH(int, foreign_mib);
    QFETCH(QList<int>, own_mib);
    QFETCH(int, deleted);
    QFETCH(bool, recording);
    Fixture f;
    const QString foreign = QStringLiteral("operator export.mkv");
    f.Add(foreign, foreign_mib, 20);
    QStringList own;
    for (int i = 0; i < own_mib.size(); ++i) {
        own << Own(QStringLiteral("202612%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("dvr"));
        f.Add(own.constLast(), own_mib[i], 16 - i);
    }
    f.ReadFolder();

    QCOMPARE(f.guard.Check(kNow, 0, true, {}, &f.journal), recording);
    for (int i = 0; i < own.size(); ++i)
        QVERIFY2(f.Exists(own[i]) == (i >= deleted), qPrintable(own[i]));
    QVERIFY(f.Exists(foreign));
    QCOMPARE(f.journal.filter(QStringLiteral("deleted ")).size(), deleted);
    if (recording)
        return;
    // Why: the space the other files hold, and that nothing went for nothing.
    QCOMPARE(f.journal.size(), 1);
    const QString line = f.journal.constFirst();
    QVERIFY2(line.startsWith(QLatin1String("disk full: ")) && line.endsWith(QLatin1String("; recording stops")) &&
                 line.contains(QStringLiteral("other files hold %1 MiB of the disk's 20 MiB").arg(foreign_mib)) &&
                 line.contains(QLatin1String("; recordings kept;")),
             qPrintable(line));
    // Said once while it lasts; the operator's file gone, recording goes on with nothing deleted.
    QVERIFY(!f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.journal.size(), 1);
    QVERIFY(QFile::remove(f.dir.filePath(foreign)));
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.journal.constLast(), QStringLiteral("disk space back; recording goes on"));
    for (const QString& name : std::as_const(own))
        QVERIFY(f.Exists(name));
}

void tst_VaultixDiskGuard::finishedRecordingsJoinByTheirLastWrite()
{
    Fixture f;
    f.Add(Own("20261207", "read"), 2, 10);
    f.ReadFolder();
    f.Add(QStringLiteral("operator export.mkv"), 7, 0);
    // Finished after the start: one written a day ago, then one whose last write was earlier.
    f.Add(Own("20261216", "late"), 2, 1);
    f.Finish(Own("20261216", "late"));
    f.Add(Own("20261212", "early"), 2, 5);
    f.Finish(Own("20261212", "early"));
    QCOMPARE(f.guard.RecordingCount(), 3);

    // 13 MiB used, 7 free: two recordings make room, the two written first.
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(!f.Exists(Own("20261207", "read")));
    QVERIFY(!f.Exists(Own("20261212", "early")));
    QVERIFY(f.Exists(Own("20261216", "late")));
    QCOMPARE(f.guard.RecordingCount(), 1);

    // The age rule takes them in the same order.
    f.Add(Own("20261215", "older"), 1, 2);
    f.Finish(Own("20261215", "older"));
    QVERIFY(f.guard.Check(kNow, 2, true, {}, &f.journal));
    QVERIFY(!f.Exists(Own("20261215", "older")));
    QVERIFY(f.Exists(Own("20261216", "late")));
}

void tst_VaultixDiskGuard::onlyItsOwnFinishedFilesJoin()
{
    Fixture f;
    f.ReadFolder();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(Own("20261216", "dvr"));
    QVERIFY(QDir().mkpath(QFileInfo(outside).absolutePath()));
    QFile outsideFile(outside);
    QVERIFY(outsideFile.open(QIODevice::WriteOnly) && outsideFile.resize(qint64(4) << 20));
    outsideFile.close();
    const QStringList notOwn{QStringLiteral("20261216/operator export.mp4"),
                             QStringLiteral("20261216/saved/") + Own("20261216", "dvr").mid(9),
                             Own("20261215", "dvr").replace(QLatin1String("20261215/"), QLatin1String("20261216/"))};
    for (const QString& name : notOwn) {
        f.Add(name, 4, 1);
        f.Finish(name);
    }
    f.guard.AddRecording(outside);
    f.guard.AddRecording(f.dir.filePath(Own("20261216", "never written")));
    f.Add(Own("20261216", "dvr"), 1, 1);
    f.Finish(Own("20261216", "dvr"));
    QCOMPARE(f.guard.RecordingCount(), 1);
    QCOMPARE(f.guard.RecordingBytes(), qint64(1) << 20);

    // 13 MiB used, 7 free: the one recording cannot make room, and the rest is not its to delete.
    QVERIFY(!f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(f.journal.filter(QStringLiteral("deleted ")).isEmpty());
    for (const QString& name : notOwn)
        QVERIFY2(f.Exists(name), qPrintable(name));
    QVERIFY(QFileInfo::exists(outside));
}

void tst_VaultixDiskGuard::aRecordingDeletedByHandIsNotCountedOn()
{
    Fixture f(30);
    f.Add(Own("20261201", "a"), 3, 16);
    f.Add(Own("20261202", "b"), 3, 15);
    f.Add(Own("20261203", "c"), 3, 14);
    f.ReadFolder();
    QVERIFY(QFile::remove(f.dir.filePath(Own("20261201", "a"))));
    QVERIFY(QFile::remove(f.dir.filePath(Own("20261202", "b"))));
    f.Add(QStringLiteral("operator export.mkv"), 20, 0);
    // 23 MiB used of 30, 7 free: the 3 MiB left of the 9 read cannot make room, so it stays.
    QVERIFY(!f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(f.Exists(Own("20261203", "c")));
    QCOMPARE(f.guard.RecordingCount(), 1);
    QVERIFY2(f.journal.constFirst().contains(QLatin1String("deleting all 1 recordings of this program (3 MiB)")),
             qPrintable(f.journal.constFirst()));
}

void tst_VaultixDiskGuard::deletingThatGivesNoSpaceBackStops()
{
    // Recordings something else holds (a snapshot, a program that has them open): deleting them
    // here frees nothing.
    QTemporaryDir dir;
    VaultixDiskGuard guard(
        dir.path(), 10, [](const QString&) { return VaultixDiskGuard::Space{qint64(5) << 20, qint64(20) << 20, -1}; },
        0);
    QStringList own;
    for (int i = 0; i < 4; ++i) {
        own << dir.filePath(Own(QStringLiteral("2026120%1").arg(i + 1), QStringLiteral("dvr")));
        QDir().mkpath(QFileInfo(own.constLast()).absolutePath());
        QFile file(own.constLast());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(3) << 20));
        file.setFileTime(kNow.addDays(i - 10), QFileDevice::FileModificationTime);
    }
    const std::atomic<bool> stop{false};
    guard.SetRecordings(VaultixDiskGuard::ReadRecordings(dir.path(), stop));
    QStringList journal;
    // 6 MiB are missing: the two oldest go, and their space is awaited while recording goes on;
    // no more go once that gave nothing back.
    QVERIFY(guard.Check(kNow, 0, true, {}, &journal));
    QVERIFY2(journal.constLast().contains(QLatin1String("has not come back yet")), qPrintable(journal.join('\n')));
    QVERIFY(guard.AwaitsSpaceBack());
    QVERIFY(!guard.Check(kNow, 0, true, {}, &journal));
    QVERIFY(!guard.AwaitsSpaceBack());
    QVERIFY(!QFileInfo::exists(own[0]));
    QVERIFY(!QFileInfo::exists(own[1]));
    QVERIFY(QFileInfo::exists(own[2]));
    QVERIFY(QFileInfo::exists(own[3]));
    QVERIFY2(journal.constLast().contains(QLatin1String("gives no space back")), qPrintable(journal.join('\n')));
}

void tst_VaultixDiskGuard::deletingThatGaveNoSpaceBackIsNotRepeated_data()
{
    QTest::addColumn<QList<int>>("taken_kib"); // another program's space, changed before a check each
    QTest::addColumn<bool>("letGo");           // what held the deleted recordings lets go
    QTest::addColumn<int>("grown_kib");        // the file being written grows
    QTest::addColumn<int>("deleted");          // recordings deleted after the first round
    QTest::addColumn<bool>("recording");
    // 4 MiB deleted in vain, 7 MiB free of the 10 MiB to be kept free.
    QTest::newRow("nothing changes") << QList<int>{} << false << 0 << 0 << false;
    QTest::newRow("another program takes more") << QList<int>{3072} << false << 0 << 0 << false;
    QTest::newRow("another program takes space and gives it back")
        << QList<int>{3072, -3072} << false << 0 << 0 << false;
    QTest::newRow("another program frees less than half of it") << QList<int>{-1536} << false << 0 << 0 << false;
    QTest::newRow("the file being written takes the space") << QList<int>{} << false << 3072 << 0 << false;
    // Something moved: one more round, which gives nothing back either.
    QTest::newRow("another program frees half of it, short of the limit")
        << QList<int>{-2048} << false << 0 << 1 << false;
    QTest::newRow("room from elsewhere, then full again") << QList<int>{-4096, 4096} << false << 0 << 1 << false;
    // Room.
    QTest::newRow("another program frees enough") << QList<int>{-4096} << false << 0 << 0 << true;
    QTest::newRow("what held them lets go") << QList<int>{} << true << 0 << 0 << true;
    QTest::newRow("what held them lets go while the file being written grows")
        << QList<int>{} << true << 3072 << 1 << true;
}

void tst_VaultixDiskGuard::deletingThatGaveNoSpaceBackIsNotRepeated()
{
    QFETCH(QList<int>, taken_kib);
    QFETCH(bool, letGo);
    QFETCH(int, grown_kib);
    QFETCH(int, deleted);
    QFETCH(bool, recording);
    // A 30 MiB disk: four recordings of 4 MiB that a snapshot holds and 7 MiB of another program's.
    Fixture f(30);
    const QStringList own = AddFourHeldRecordings(f);
    f.taken_bytes = qint64(7) << 20;
    f.ReadFolder();
    const QString writing = Own(QStringLiteral("20261217"), QStringLiteral("dvr"));
    const QSet<QString> open{f.AddBytes(writing, 0, 0)};

    // The oldest goes and gives nothing back by the next check: recording stops, and checks that
    // see nothing move delete nothing more and say nothing more.
    QVERIFY(f.guard.Check(kNow, 0, true, open, &f.journal));
    QVERIFY(!f.Exists(own[0]));
    for (int check = 0; check < 3; ++check)
        QVERIFY(!f.guard.Check(kNow, 0, true, open, &f.journal));
    QCOMPARE(f.Deleted(), 1);
    QCOMPARE(f.journal.size(), 3);
    QVERIFY2(f.journal.constLast().contains(QLatin1String("gives no space back (4 MiB deleted")),
             qPrintable(f.journal.constLast()));

    for (const int kib : std::as_const(taken_kib)) {
        f.taken_bytes += qint64(kib) * 1024;
        f.guard.Check(kNow, 0, true, open, &f.journal);
    }
    if (letGo)
        f.LetGo();
    if (grown_kib > 0)
        f.AddBytes(writing, qint64(grown_kib) << 10, 0);
    QCOMPARE(f.guard.Check(kNow, 0, true, open, &f.journal), recording);
    QCOMPARE(f.Deleted() - 1, deleted);
    // The oldest first, and never the file being written.
    for (int i = 1; i < own.size(); ++i)
        QCOMPARE(f.Exists(own[i]), i > deleted);
    QVERIFY(f.Exists(writing));
    // Told once each time recording stops: recording went on between while the space of one more
    // deleted was awaited.
    const bool goneOnBetween = (taken_kib.size() == 2 && taken_kib[0] == -4096) || (deleted == 1 && !recording);
    QCOMPARE(f.journal.filter(QStringLiteral("disk full: ")).size(), goneOnBetween ? 2 : 1);
    if (recording)
        QCOMPARE(f.journal.constLast(), QStringLiteral("disk space back; recording goes on"));
}

// Hard links in the record folder, as an operator keeps evidence: the disk holds each once.
void tst_VaultixDiskGuard::recordingsWithOtherLinksArePassedOver()
{
    Fixture f;
    QStringList own;
    for (int i = 0; i < 4; ++i) {
        own << Own(QStringLiteral("2026120%1").arg(i + 1), QStringLiteral("dvr"));
        f.Add(own.constLast(), 3, 16 - i);
    }
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("evidence")));
    const QStringList evidence{f.dir.filePath(QStringLiteral("evidence/a.mp4")),
                               f.dir.filePath(QStringLiteral("evidence/b.mp4"))};
    for (int i = 0; i < 2; ++i)
        QCOMPARE(
            ::link(QFile::encodeName(f.dir.filePath(own[i])).constData(), QFile::encodeName(evidence[i]).constData()),
            0);
    f.ReadFolder();

    // 12 MiB used, 8 free: the two oldest would free nothing, so the third makes room.
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(f.Exists(own[0]) && f.Exists(own[1]) && !f.Exists(own[2]) && f.Exists(own[3]));

    // Another 6 MiB taken: the one left that frees space cannot make room, and nothing goes.
    f.Add(QStringLiteral("operator export.mkv"), 6, 0);
    QVERIFY(!f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.Deleted(), 1);
    QVERIFY2(f.journal.constLast().contains(QLatin1String(
                 "deleting all 1 recordings of this program (3 MiB) cannot make room: other files hold 6 MiB of the "
                 "disk's 20 MiB; 2 more (6 MiB) would free nothing, having other links or lying on another disk; "
                 "recordings kept")),
             qPrintable(f.journal.constLast()));
    QVERIFY(!f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.Deleted(), 1);

    // The operator removes the evidence: the oldest two free space again and go first.
    for (const QString& path : evidence)
        QVERIFY(QFile::remove(path));
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(!f.Exists(own[0]) && !f.Exists(own[1]) && f.Exists(own[3]));
    QCOMPARE(f.Deleted(), 3);
}

void tst_VaultixDiskGuard::aRecordingOnAnotherDiskIsPassedOver()
{
    // A day moved to another disk and linked back in its place.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/vaultix-XXXXXX"));
    Fixture f;
    struct stat here = {};
    struct stat there = {};
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(f.dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        QSKIP("no second file system at /dev/shm");
    QVERIFY(QFile::link(elsewhere.path(), f.dir.filePath(QStringLiteral("20261201"))));
    const QString moved = Own(QStringLiteral("20261201"), QStringLiteral("dvr"));
    f.Add(moved, 6, 16);
    const QString kept = Own(QStringLiteral("20261202"), QStringLiteral("dvr"));
    f.Add(kept, 3, 15);
    f.Add(QStringLiteral("operator export.mkv"), 9, 0);
    f.ReadFolder();
    QCOMPARE(f.guard.RecordingCount(), 2);
    // 12 MiB used here, 8 free: the day elsewhere frees nothing here.
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(f.Exists(moved));
    QVERIFY(!f.Exists(kept));
}

void tst_VaultixDiskGuard::aLinkToARecordingIsNotOne()
{
    Fixture f;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("00_dvr_1_20261201_120000.mp4"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(12) << 20));
    file.close();
    const QString link = Own(QStringLiteral("20261201"), QStringLiteral("dvr"));
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("20261201")));
    QVERIFY(QFile::link(target, f.dir.filePath(link)));
    f.Add(QStringLiteral("operator export.mkv"), 12, 0);
    f.ReadFolder();
    QCOMPARE(f.guard.RecordingCount(), 0);
    QVERIFY(!f.guard.Check(kNow.addYears(1), 5, true, {}, &f.journal));
    QCOMPARE(f.Deleted(), 0);
    QVERIFY(QFileInfo(f.dir.filePath(link)).isSymLink());
    QVERIFY(QFileInfo::exists(target));
}

// The status names a channel's file until the session's next report, so a check can see a file
// already finished, and joined, named as being written.
void tst_VaultixDiskGuard::aRecordingStillNamedAsWrittenIsKeptForLater()
{
    Fixture f;
    f.ReadFolder();
    const QString name = Own(QStringLiteral("20261217"), QStringLiteral("dvr"));
    const QString path = f.Add(name, 12, 0);
    f.Finish(name);
    QVERIFY(!f.guard.Check(kNow, 0, true, {path}, &f.journal));
    QVERIFY(f.Exists(name));
    QCOMPARE(f.guard.RecordingCount(), 1);
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QVERIFY(!f.Exists(name));
}

void tst_VaultixDiskGuard::whatIsKeptFollowsTheFolder()
{
    constexpr int kRecordings = 2500;
    constexpr int kDeletedByHand = 2000;
    Fixture f(1000);
    QStringList names;
    for (int i = 0; i < kRecordings; ++i) {
        names << Own(QStringLiteral("20261210"), QStringLiteral("dvr%1").arg(i, 4, 10, QLatin1Char('0')));
        f.AddBytes(names.constLast(), 1024, 7);
    }
    f.ReadFolder();
    QCOMPARE(f.guard.RecordingCount(), kRecordings);
    // Every other of the first 4,000 names, say, deleted, moved away or archived by hand.
    for (int i = 0; i < kDeletedByHand; ++i)
        QVERIFY(QFile::remove(
            f.dir.filePath(names[i < kDeletedByHand / 2 ? i : kRecordings - 1 - i + kDeletedByHand / 2])));
    f.AddBytes(names[kDeletedByHand / 2], 5 * 1024, 7); // one kept is rewritten larger

    // Checks with room to spare forget them, a slice each.
    const int checks = (kRecordings + VaultixDiskGuard::kLookAgainPerCheck - 1) / VaultixDiskGuard::kLookAgainPerCheck;
    for (int check = 0; check < checks; ++check)
        QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.guard.RecordingCount(), kRecordings - kDeletedByHand);
    QCOMPARE(f.guard.RecordingBytes(), qint64(kRecordings - kDeletedByHand + 4) * 1024);
    QVERIFY(f.journal.isEmpty());
}

void tst_VaultixDiskGuard::theDisksFreeSpaceIsWhatTheProgramMayWrite()
{
    // Not the free blocks kept for the administrator: writes fail once the rest is taken.
    qunsetenv("VAULTIX3_DISK_MIB");
    QTemporaryDir dir;
    const auto available = [&dir] {
        struct statvfs status = {};
        return ::statvfs(QFile::encodeName(dir.path()).constData(), &status) == 0
                   ? qint64(status.f_bavail) * qint64(status.f_frsize)
                   : qint64(-1);
    };
    const qint64 before_bytes = available();
    const VaultixDiskGuard::Space space = DiskSpaceReader()(dir.path());
    const qint64 after_bytes = available();
    // Other programs write meanwhile.
    constexpr qint64 kSlack_bytes = qint64(256) << 20;
    QVERIFY2(
        space.free_bytes >= std::min(before_bytes, after_bytes) - kSlack_bytes &&
            space.free_bytes <= std::max(before_bytes, after_bytes) + kSlack_bytes,
        qPrintable(
            QStringLiteral("%1 free, %2 and %3 available").arg(space.free_bytes).arg(before_bytes).arg(after_bytes)));
}

void tst_VaultixDiskGuard::nothingIsJudgedBeforeTheFolderIsRead()
{
    Fixture f;
    f.Add(Own("20261201", "old"), 12, 16);
    QVERIFY(f.guard.Check(kNow, 5, true, {}, &f.journal));
    QVERIFY(f.journal.isEmpty());
    QVERIFY(f.Exists(Own("20261201", "old")));
    f.ReadFolder();
    QVERIFY(f.guard.Check(kNow, 5, true, {}, &f.journal));
    QVERIFY(!f.Exists(Own("20261201", "old")));
}

void tst_VaultixDiskGuard::spaceFreedLateIsAwaitedWhileRecordingGoesOn_data()
{
    QTest::addColumn<int>("checksUntilFreed"); // checks after the deleting one; -1: never
    QTest::addColumn<qint64>("wait_ms");
    QTest::addColumn<bool>("stops");
    QTest::newRow("freed by the next check") << 1 << qint64(60000) << false;
    QTest::newRow("freed after several checks within the wait") << 5 << qint64(60000) << false;
    QTest::newRow("never freed: judged once the wait ran out") << -1 << qint64(0) << true;
    QTest::newRow("freed only after the wait ran out") << 2 << qint64(0) << true;
}

void tst_VaultixDiskGuard::spaceFreedLateIsAwaitedWhileRecordingGoesOn()
{
    QFETCH(int, checksUntilFreed);
    QFETCH(qint64, wait_ms);
    QFETCH(bool, stops);
    // A file system that gives a deleted file's space back later (XFS, btrfs): 4 MiB recordings,
    // 7 MiB free of the 10 to be kept free.
    Fixture f(30, wait_ms);
    const QStringList own = AddFourHeldRecordings(f);
    f.taken_bytes = qint64(7) << 20;
    f.ReadFolder();

    // The oldest goes; its space not back yet, recording goes on and nothing more is deleted.
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.Deleted(), 1);
    QVERIFY(f.guard.AwaitsSpaceBack());
    QVERIFY2(f.journal.constLast().contains(QLatin1String("the space of the 4 MiB deleted has not come back yet")),
             qPrintable(f.journal.join('\n')));
    bool recording = true;
    bool stopped = false;
    for (int check = 1; check <= std::max(checksUntilFreed, 3); ++check) {
        if (check == checksUntilFreed)
            f.LetGo();
        recording = f.guard.Check(kNow, 0, true, {}, &f.journal);
        stopped = stopped || !recording;
        if (!stops)
            QVERIFY2(recording, qPrintable(f.journal.join('\n')));
    }
    QCOMPARE(stopped, stops);
    // Once the space is back, recording goes on, however late.
    QCOMPARE(recording, checksUntilFreed >= 0);
    QCOMPARE(f.Deleted(), 1);
    QVERIFY(!f.guard.AwaitsSpaceBack());
    const QString said = f.journal.join('\n');
    // Only what is true: something holding the files is said only once the wait ran out.
    QCOMPARE(said.contains(QLatin1String("something still holds them")), stops);
    QCOMPARE(said.contains(QLatin1String("the space of the 4 MiB deleted came back after")), !stops);
    QCOMPARE(f.journal.filter(QStringLiteral("disk full: ")).size(), stops ? 1 : 0);
}

// A loop image of that file system mounted for the test; empty with the reason it cannot be.
struct LoopMount
{
    LoopMount(const QString& type, int size_mib)
    {
        if (::geteuid() != 0) {
            why = QStringLiteral("mounting a loop image needs root");
            return;
        }
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.") + type,
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (mkfs.isEmpty()) {
            why = QStringLiteral("mkfs.%1 is not installed (scripts/install-deps.sh installs it)").arg(type);
            return;
        }
        const QString image = dir.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(size_mib) << 20)) {
            why = QStringLiteral("cannot make the image");
            return;
        }
        file.close();
        point = dir.filePath(QStringLiteral("mount"));
        QDir().mkpath(point);
        if (!Run(mkfs, {QStringLiteral("-q"), image}) ||
            !Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, point})) {
            why = QStringLiteral("cannot make or mount a %1 loop image here: %2").arg(type, output);
            point.clear();
        }
    }
    ~LoopMount()
    {
        if (!point.isEmpty())
            Run(QStringLiteral("umount"), {point});
    }
    bool Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                          process.exitCode() == 0;
        output = QString::fromUtf8(process.readAll()).trimmed();
        return done;
    }

    QTemporaryDir dir;
    QString point;
    QString why;
    QString output;
};

// Files of that many MiB of real blocks.
bool WriteBlocks(const QString& path, int mib, double daysOld)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, 'v');
    for (int i = 0; i < mib; ++i)
        if (file.write(block) != block.size())
            return false;
    return file.flush() &&
           file.setFileTime(kNow.addSecs(qint64(-daysOld * 86400)), QFileDevice::FileModificationTime);
}

void tst_VaultixDiskGuard::onARealFileSystemTheSpaceFreedLateIsAwaited_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size_mib");
    QTest::newRow("xfs") << "xfs" << 400;
    QTest::newRow("btrfs") << "btrfs" << 400;
}

void tst_VaultixDiskGuard::onARealFileSystemTheSpaceFreedLateIsAwaited()
{
    QFETCH(QString, type);
    QFETCH(int, size_mib);
    qunsetenv("VAULTIX3_DISK_MIB");
    LoopMount disk(type, size_mib);
    if (disk.point.isEmpty())
        QSKIP(qPrintable(disk.why));
    const QString folder = disk.point + QStringLiteral("/records");
    // Ten recordings of 8 MiB, written through, and another program's file.
    QStringList own;
    for (int i = 0; i < 10; ++i) {
        own << folder + QLatin1Char('/') + Own(QStringLiteral("202612%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("dvr"));
        QVERIFY(WriteBlocks(own.constLast(), 8, 16 - i));
    }
    QVERIFY(WriteBlocks(disk.point + QStringLiteral("/other.bin"), 64, 0));
    ::sync();
    const VaultixDiskGuard::SpaceReader space = DiskSpaceReader();
    const qint64 free_mib = space(folder).free_bytes >> 20;
    // 20 MiB short of the limit: three recordings go.
    const qint64 limit_mib = free_mib + 20;
    VaultixDiskGuard guard(folder, limit_mib, space);
    guard.WatchFolder();
    const std::atomic<bool> stop{false};
    guard.SetRecordings(VaultixDiskGuard::ReadRecordings(folder, stop));
    QCOMPARE(guard.RecordingCount(), 10);

    QStringList journal;
    QVERIFY2(guard.Check(kNow, 0, true, {}, &journal), qPrintable(journal.join('\n')));
    const auto deletedLines = [&journal] {
        return int(std::count_if(journal.cbegin(), journal.cend(),
                                 [](const QString& line) { return line.startsWith(QLatin1String("deleted ")); }));
    };
    const int deleted = deletedLines();
    QVERIFY2(deleted == 3, qPrintable(journal.join('\n')));
    // Recording goes on while the file system gives the space back, however late.
    QTRY_VERIFY2_WITH_TIMEOUT(guard.Check(kNow, 0, true, {}, &journal) && !guard.AwaitsSpaceBack(),
                              qPrintable(journal.join('\n')), int(VaultixDiskGuard::kSpaceBackWait_ms) + 30000);
    QVERIFY(guard.Check(kNow, 0, true, {}, &journal));
    const QString said = journal.join('\n');
    QVERIFY2(!said.contains(QLatin1String("disk full:")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("holds")), qPrintable(said));
    QCOMPARE(deletedLines(), deleted);
    QVERIFY(space(folder).free_bytes >> 20 > limit_mib);
    qInfo("%s", qPrintable(type + QStringLiteral(": ") + journal.filter(QStringLiteral("space of the")).join(" / ")));
}

void tst_VaultixDiskGuard::otherFilesLeaveOutTheReserve_data()
{
    QTest::addColumn<qint64>("reserve_mib");
    QTest::addColumn<QString>("said");
    // 100 MiB disk, 5 MiB free to the program, 6 MiB of recordings.
    QTest::newRow("no reserve") << qint64(0) << "other files hold 89 MiB of the disk's 100 MiB; ";
    QTest::newRow("a reserve")
        << qint64(27)
        << "other files hold 62 MiB of the disk's 100 MiB, and the file system keeps 27 MiB for the administrator";
}

void tst_VaultixDiskGuard::otherFilesLeaveOutTheReserve()
{
    QFETCH(qint64, reserve_mib);
    QFETCH(QString, said);
    QTemporaryDir dir;
    VaultixDiskGuard guard(dir.path(), 50, [reserve_mib](const QString&) {
        return VaultixDiskGuard::Space{qint64(5) << 20, qint64(100) << 20, qint64(5 + reserve_mib) << 20};
    });
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(Own(QStringLiteral("2026120%1").arg(i + 1), QStringLiteral("dvr")));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(3) << 20));
    }
    const std::atomic<bool> stop{false};
    guard.SetRecordings(VaultixDiskGuard::ReadRecordings(dir.path(), stop));
    QStringList journal;
    QVERIFY(!guard.Check(kNow, 0, true, {}, &journal));
    QVERIFY2(journal.constLast().contains(said), qPrintable(journal.constLast()));
    QVERIFY(guard.FullWhy().contains(said));
}

void tst_VaultixDiskGuard::recordingsPutIntoTheFolderJoin_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a day folder copied in") << "copy day";
    QTest::newRow("a day folder moved in") << "move day";
    QTest::newRow("files copied into a day kept") << "copy files";
    QTest::newRow("files moved into a day kept") << "move files";
    QTest::newRow("the record folder removed and made again") << "remake folder";
}

void tst_VaultixDiskGuard::recordingsPutIntoTheFolderJoin()
{
    QFETCH(QString, how);
    Fixture f(1000);
    // Kept since the start: 20261210 and 20261211, 2 MiB each.
    f.Add(Own("20261210", "kept"), 2, 7);
    f.Add(Own("20261211", "kept"), 2, 6);
    f.ReadFolder();
    QCOMPARE(f.guard.RecordingCount(), 2);
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));

    // A day restored behind the program's back: two recordings of 20261201, older than the rest,
    // and an operator's file beside them.
    const QStringList restored{Own("20261201", "restored"), Own("20261201", "restored").replace("_1_", "_2_")};
    QTemporaryDir elsewhere;
    QStringList sources;
    for (const QString& name : restored) {
        sources << elsewhere.filePath(name);
        QDir().mkpath(QFileInfo(sources.constLast()).absolutePath());
        QFile file(sources.constLast());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(3) << 20));
        QVERIFY(file.setFileTime(kNow.addDays(-16), QFileDevice::FileModificationTime));
    }
    const QString day = f.dir.filePath(QStringLiteral("20261201"));
    if (how == QLatin1String("remake folder")) {
        QVERIFY(QDir(f.dir.path()).removeRecursively());
        QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal)); // the folder is gone
        QVERIFY(QDir().mkpath(day));
    } else if (how.endsWith(QLatin1String("files"))) {
        QVERIFY(QDir().mkpath(day));
        QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal)); // the day is known, empty
    }
    if (how == QLatin1String("move day")) {
        // Within the disk, as a day is brought back from a folder beside the record folder.
        QTemporaryDir beside(f.dir.path() + QStringLiteral("/../restore-XXXXXX"));
        QVERIFY(QDir().rename(QFileInfo(sources[0]).absolutePath(), beside.filePath(QStringLiteral("20261201"))));
        QVERIFY(QDir().rename(beside.filePath(QStringLiteral("20261201")), day));
    } else {
        QVERIFY(QDir().mkpath(day));
        for (int i = 0; i < restored.size(); ++i) {
            const QString target = f.dir.filePath(restored[i]);
            QVERIFY(how.startsWith(QLatin1String("move")) ? QFile::rename(sources[i], target)
                                                          : QFile::copy(sources[i], target));
            QFile copy(target);
            QVERIFY(copy.open(QIODevice::ReadWrite) &&
                    copy.setFileTime(kNow.addDays(-16), QFileDevice::FileModificationTime));
        }
    }
    f.Add(QStringLiteral("20261201/operator export.mp4"), 1, 16);

    const int kept = how == QLatin1String("remake folder") ? 0 : 2;
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.guard.RecordingCount(), kept + 2);
    QVERIFY2(f.journal.constLast().startsWith(QStringLiteral("recordings 2 found in the folder join those kept (6 MiB)")),
             qPrintable(f.journal.join('\n')));
    // Deleted by age, the oldest first, as though read at start.
    QVERIFY(f.guard.Check(kNow, 10, true, {}, &f.journal));
    for (const QString& name : restored)
        QVERIFY2(!f.Exists(name), qPrintable(name));
    QVERIFY(f.Exists(QStringLiteral("20261201/operator export.mp4")));
    QCOMPARE(f.guard.RecordingCount(), kept);
    if (kept > 0)
        QVERIFY(f.Exists(Own("20261210", "kept")));
    // The program's own file finished meanwhile is counted once, whichever was heard of first.
    f.Add(Own("20261217", "own"), 1, 0);
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    f.Finish(Own("20261217", "own"));
    QVERIFY(f.guard.Check(kNow, 0, true, {}, &f.journal));
    QCOMPARE(f.guard.RecordingCount(), kept + 1);
    QCOMPARE(f.guard.RecordingBytes(), qint64(kept * 2 + 1) << 20);
}

QTEST_GUILESS_MAIN(tst_VaultixDiskGuard)
} // namespace tst_vaultixdiskguard

#include "tst_vaultixdiskguard.moc"
