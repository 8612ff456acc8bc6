// The client's files written over old ones, each through the one safe replace: a write that
// fails (a full disk, made here with a file-size limit, or a folder in the file's place) leaves
// the old file byte for byte, or the folder, returns the failure and logs why; nothing of the
// attempt is left beside it. A write that can succeed still replaces the file whole.

#include "AutoStartEntry.h"
#include "BackupStatusFile.h"
#include "CDataCenter.h"
#include "DeviceListFile.h"
#include "FileSizeLimit.h"
#include "LogExportXml.h"
#include "MainWindowRig.h"
#include "UntoldConfigRepairs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_failedfilewrites {

namespace {

// Smaller than any of the files written, larger than none of the old ones.
constexpr rlim_t kLimit_bytes = 32;
const QByteArray kOldBytes = "the old file\n";

struct Writer
{
    const char* name;
    // The file it writes, for the test's folder.
    std::function<QString(const QString& folder)> path;
    std::function<bool(const QString& path)> write;
    // What it logs when the write fails; empty when its caller tells instead.
    QString warning;
};

ConfigRepair SetAside()
{
    ConfigRepair repair;
    repair.keptAs = QStringLiteral("/x/Config.ini.corrupt-1");
    repair.settingsKept = true;
    return repair;
}

const QList<Writer>& Writers()
{
    static const QList<Writer> writers = {
        {"backup status", [](const QString& folder) { return BackupStatusFilePath(folder); },
         [](const QString& path) {
             return WriteBackupStatus(path, {{1, 0, QStringLiteral("Front DVR:1"), kBackupStateDiskFull, QString()},
                                             {1, 1, QStringLiteral("Front DVR:2"), kBackupStateDiskFull, QString()}});
         },
         QString()},
        {"config repairs", [](const QString& folder) { return UntoldConfigRepairs(folder).FilePath(); },
         [](const QString& path) { return UntoldConfigRepairs(QFileInfo(path).absolutePath()).Keep(SetAside()); },
         QStringLiteral("ConfigRepairs.json cannot be written \\(.+\\)")},
        {"device list", [](const QString& folder) { return folder + QStringLiteral("/devices.xml"); },
         [](const QString& path) { return WriteDeviceListFile(CDataCenter::GetInstance(), path); },
         QStringLiteral("The device list cannot be exported to .* \\(.+\\)")},
        {"log export", [](const QString& folder) { return folder + QStringLiteral("/log.xml"); },
         [](const QString& path) {
             return WriteLogXml(path, {{QStringLiteral("Time"), QStringLiteral("Event")},
                                       {{QStringLiteral("2026-12-18 10:00:00"), QStringLiteral("disk full")}}});
         },
         QStringLiteral("The log cannot be exported to .* \\(.+\\)")},
        {"autostart entry", [](const QString&) { return AutoStartEntryPath(); },
         [](const QString&) { return WriteAutoStartEntry(QStringLiteral("/opt/welo/bin/Welo")); },
         QStringLiteral("The autostart entry .* cannot be written \\(.+\\)")},
    };
    return writers;
}

enum Failure { kNone, kFileSizeLimit, kFolderInPlace };

} // namespace

class tst_FailedFileWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void oldFileKeptAndFailureReturned_data();
    void oldFileKeptAndFailureReturned();

private:
    QTemporaryDir m_xdg;
    std::unique_ptr<MainWindowRig> m_rig;
};

void tst_FailedFileWrites::initTestCase()
{
    QVERIFY(m_xdg.isValid());
    // The autostart entry goes to the desktop's configuration folder: this test's own.
    qputenv("XDG_CONFIG_HOME", m_xdg.path().toUtf8());
    // The device list is written from the store.
    m_rig = std::make_unique<MainWindowRig>();
}

void tst_FailedFileWrites::cleanupTestCase()
{
    m_rig.reset();
}

void tst_FailedFileWrites::oldFileKeptAndFailureReturned_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("failure");
    for (int writer = 0; writer < Writers().size(); ++writer) {
        const char* name = Writers().at(writer).name;
        QTest::addRow("%s: written", name) << writer << int(kNone);
        QTest::addRow("%s: file-size limit", name) << writer << int(kFileSizeLimit);
        QTest::addRow("%s: folder in the file's place", name) << writer << int(kFolderInPlace);
    }
}

void tst_FailedFileWrites::oldFileKeptAndFailureReturned()
{
    QFETCH(int, writer);
    QFETCH(int, failure);
    const Writer& w = Writers().at(writer);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = w.path(folder.path());
    // The autostart entry's folder is the test's: what an earlier row left goes.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (failure == kFolderInPlace) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(kOldBytes), kOldBytes.size());
    }
    const QStringList before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    if (failure != kNone && !w.warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(w.warning));
    // The config repairs read the old file first: what it holds is no list of repairs.
    if (QString(w.name) == QLatin1String("config repairs"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    bool written = false;
    if (failure == kFileSizeLimit) {
        const FileSizeLimit limit(kLimit_bytes);
        written = w.write(path);
    } else {
        written = w.write(path);
    }

    QCOMPARE(written, failure == kNone);
    // Nothing of the attempt is left beside the file.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (failure == kFolderInPlace) {
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (failure == kFileSizeLimit)
        QCOMPARE(after, kOldBytes);
    else
        QVERIFY2(after.size() > qint64(kLimit_bytes) && after != kOldBytes, after.constData());
}

QTEST_MAIN(tst_FailedFileWrites)
} // namespace tst_failedfilewrites

#include "tst_failedfilewrites.moc"
