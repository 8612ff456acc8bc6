// The backup program's disk rules: recordings kept for the plan's days, the oldest covered when
// the disk is full and the plan allows it, as far as that makes room and not at all when deleting
// every one cannot (other files hold the space), recording stopped when it does not; nothing but
// the program's own finished recordings (named as it names them, in their day's folder) is ever
// deleted. The recordings are read from the folder once; those finished later join them.

#include "VaultixDiskGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_vaultixdiskguard {

const QDateTime kNow = QDateTime(QDate(2026, 12, 17), QTime(12, 0));

// The name the program gives a recording of that device started in that day folder at 12:00:00.
QString Own(const QString& day, const QString& device)
{
    return QStringLiteral("%1/00_%2_1_%1_120000.mp4").arg(day, device);
}

// A record folder on a pretend disk of fixed size: the free space is what the files leave.
struct Fixture
{
    explicit Fixture(qint64 disk_mib = 20)
        : guard(dir.path(), kLimit_mib, [this, disk_mib](const QString&) {
            return VaultixDiskGuard::Space{(disk_mib << 20) - UsedBytes(), disk_mib << 20};
        })
    {
    }
    static constexpr qint64 kLimit_mib = 10;

    // The program's start: what the folder holds is read.
    void ReadFolder()
    {
        const std::atomic<bool> stop{false};
        guard.SetRecordings(VaultixDiskGuard::ReadRecordings(dir.path(), stop));
    }
    // A recording the program finished after its start.
    void Finish(const QString& name) { guard.AddRecording(dir.filePath(name)); }

    // A file of that many MiB, last written that many days before now.
    QString Add(const QString& name, int mib, double daysOld)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(qint64(mib) << 20);
        file.setFileTime(kNow.addSecs(qint64(-daysOld * 86400)), QFileDevice::FileModificationTime);
        return QFileInfo(path).absoluteFilePath();
    }
    qint64 UsedBytes() const
    {
        qint64 bytes = 0;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            bytes += QFileInfo(it.next()).size();
        return bytes;
    }
    bool Exists(const QString& name) const { return QFileInfo::exists(dir.filePath(name)); }

    QTemporaryDir dir;
    VaultixDiskGuard guard;
    QStringList journal;
};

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
    void nothingIsJudgedBeforeTheFolderIsRead();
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
    // Recordings linked elsewhere too: deleting them here frees nothing.
    QTemporaryDir dir;
    VaultixDiskGuard guard(dir.path(), 10, [](const QString&) {
        return VaultixDiskGuard::Space{qint64(5) << 20, qint64(20) << 20};
    });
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
    // 6 MiB are missing: the two oldest go, and no more once that gave nothing back.
    QVERIFY(!guard.Check(kNow, 0, true, {}, &journal));
    QVERIFY(!QFileInfo::exists(own[0]));
    QVERIFY(!QFileInfo::exists(own[1]));
    QVERIFY(QFileInfo::exists(own[2]));
    QVERIFY(QFileInfo::exists(own[3]));
    QVERIFY2(journal.constLast().contains(QLatin1String("gives no space back")), qPrintable(journal.join('\n')));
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

QTEST_GUILESS_MAIN(tst_VaultixDiskGuard)
} // namespace tst_vaultixdiskguard

#include "tst_vaultixdiskguard.moc"
