// The backup program's disk rules: recordings kept for the plan's days, the oldest covered when
// the disk is full and the plan allows it, recording stopped when it does not; nothing but the
// program's own finished recordings (named as it names them, in their day's folder) is ever
// deleted.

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
    Fixture()
        : guard(dir.path(), kLimit_mib, [this](const QString&) { return kDisk_mib - UsedMiB(); })
    {
    }
    static constexpr qint64 kLimit_mib = 10;
    static constexpr qint64 kDisk_mib = 20;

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
    qint64 UsedMiB() const
    {
        qint64 bytes = 0;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            bytes += QFileInfo(it.next()).size();
        return bytes >> 20;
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
};

void tst_VaultixDiskGuard::recordingsOlderThanTheDaysToKeepGo()
{
    Fixture f;
    f.Add(Own("20261210", "old"), 1, 7);
    const QString openOld = f.Add(Own("20261210", "open"), 1, 7);
    f.Add(Own("20261216", "new"), 1, 1);
    f.Add(QStringLiteral("20261210/notes.txt"), 0, 7); // not a recording
    f.Add(QStringLiteral("Vaultix3.log"), 0, 30);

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
    QVERIFY(!f.guard.Check(kNow, 0, true, {open}, &f.journal));
    QVERIFY(f.Exists(Own("20261203", "open")));
}

QTEST_GUILESS_MAIN(tst_VaultixDiskGuard)
} // namespace tst_vaultixdiskguard

#include "tst_vaultixdiskguard.moc"
