// The backup program's disk rules: recordings kept for the plan's days, the oldest covered when
// the disk is full and the plan allows it, recording stopped when it does not; nothing but the
// program's own finished recordings is ever deleted.

#include "VaultixDiskGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_vaultixdiskguard {

const QDateTime kNow = QDateTime(QDate(2026, 12, 17), QTime(12, 0));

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
    void coverDeletesTheOldestUntilThereIsRoom();
    void withoutCoverRecordingStopsUntilSpaceComesBack();
    void coverWithNothingToDeleteStops();
};

void tst_VaultixDiskGuard::recordingsOlderThanTheDaysToKeepGo()
{
    Fixture f;
    f.Add(QStringLiteral("20261210/old.mp4"), 1, 7);
    const QString openOld = f.Add(QStringLiteral("20261210/open.mp4"), 1, 7);
    f.Add(QStringLiteral("20261216/new.mp4"), 1, 1);
    f.Add(QStringLiteral("20261210/notes.txt"), 0, 7); // not a recording
    f.Add(QStringLiteral("elsewhere/old.mp4"), 0, 7);  // not in a day folder
    f.Add(QStringLiteral("Vaultix3.log"), 0, 30);

    QVERIFY(f.guard.Check(kNow, 5, false, {openOld}, &f.journal));
    QVERIFY(!f.Exists(QStringLiteral("20261210/old.mp4")));
    QVERIFY(f.Exists(QStringLiteral("20261210/open.mp4")));
    QVERIFY(f.Exists(QStringLiteral("20261216/new.mp4")));
    QVERIFY(f.Exists(QStringLiteral("20261210/notes.txt")));
    QVERIFY(f.Exists(QStringLiteral("elsewhere/old.mp4")));
    QVERIFY(f.Exists(QStringLiteral("Vaultix3.log")));
    QCOMPARE(f.journal.filter(QStringLiteral("deleted")).size(), 1);

    // 0 days keeps everything.
    f.journal.clear();
    QVERIFY(f.guard.Check(kNow.addYears(1), 0, false, {}, &f.journal));
    QVERIFY(f.journal.isEmpty());
    QVERIFY(f.Exists(QStringLiteral("20261216/new.mp4")));
}

void tst_VaultixDiskGuard::coverDeletesTheOldestUntilThereIsRoom()
{
    Fixture f;
    const QString open = f.Add(QStringLiteral("20261201/a-open.mp4"), 3, 16); // oldest, being written
    f.Add(QStringLiteral("20261202/b.mp4"), 3, 15);
    f.Add(QStringLiteral("20261203/c.mp4"), 3, 14);
    f.Add(QStringLiteral("20261204/d.mp4"), 3, 13);
    // 12 MiB used of 20: 8 free, below the 10 MiB limit; one file makes room.
    QVERIFY(f.guard.Check(kNow, 0, true, {open}, &f.journal));
    QVERIFY(f.Exists(QStringLiteral("20261201/a-open.mp4")));
    QVERIFY(!f.Exists(QStringLiteral("20261202/b.mp4")));
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("20261202")))); // its empty day goes too
    QVERIFY(f.Exists(QStringLiteral("20261203/c.mp4")));
    QVERIFY(f.Exists(QStringLiteral("20261204/d.mp4")));
    QVERIFY(f.journal.filter(QStringLiteral("disk full")).size() == 1); // the deletion's reason only
}

void tst_VaultixDiskGuard::withoutCoverRecordingStopsUntilSpaceComesBack()
{
    Fixture f;
    f.Add(QStringLiteral("20261202/b.mp4"), 6, 15);
    f.Add(QStringLiteral("20261203/c.mp4"), 6, 14);
    QVERIFY(!f.guard.Check(kNow, 0, false, {}, &f.journal));
    QVERIFY(!f.guard.Check(kNow, 0, false, {}, &f.journal));
    QCOMPARE(f.journal, QStringList{QStringLiteral("disk full: less than 10 MiB free; recording stops")});
    QVERIFY(f.Exists(QStringLiteral("20261202/b.mp4")));

    QFile::remove(f.dir.filePath(QStringLiteral("20261203/c.mp4"))); // the operator made room
    QVERIFY(f.guard.Check(kNow, 0, false, {}, &f.journal));
    QCOMPARE(f.journal.constLast(), QStringLiteral("disk space back; recording goes on"));
}

void tst_VaultixDiskGuard::coverWithNothingToDeleteStops()
{
    Fixture f;
    const QString open = f.Add(QStringLiteral("20261203/open.mp4"), 12, 0);
    QVERIFY(!f.guard.Check(kNow, 0, true, {open}, &f.journal));
    QVERIFY(f.Exists(QStringLiteral("20261203/open.mp4")));
}

QTEST_GUILESS_MAIN(tst_VaultixDiskGuard)
} // namespace tst_vaultixdiskguard

#include "tst_vaultixdiskguard.moc"
