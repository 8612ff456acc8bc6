// The real program keeps its log in its own installation, whatever folder it was started from,
// and says on standard error at once when it cannot keep one there.
#include "ProgramInstallation.h"

#include <QScopeGuard>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>

using namespace ProgramInstallation;

namespace {

constexpr int kWait_ms = 20000;
const QStringList kLogFiles{QStringLiteral("ClienetLog_*.log")};

// The program on the first-run wizard, which it shows until it is answered.
QString InstallProgram(const FixtureTree& tree)
{
    tree.WriteConfig("[Login]\nFirst=true\n[style]\nstyle=1\n");
    return CopyProgram(tree);
}

// Ends the program once its start-up took the instance lock: by then it quits cleanly on the
// signal.
void Stop(const FixtureTree& tree, QProcess* welo)
{
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tree.OrgFolder() + "/Welo.lock"), kWait_ms);
    ::kill(pid_t(welo->processId()), SIGTERM);
    QVERIFY(welo->waitForFinished(kWait_ms));
    QCOMPARE(welo->exitStatus(), QProcess::NormalExit);
}

} // namespace

class tst_ProgramLog : public QObject
{
    Q_OBJECT
private slots:
    void logStaysWithTheProgram_data();
    void logStaysWithTheProgram();
    void unwritableLogIsToldAtStart();
};

void tst_ProgramLog::logStaysWithTheProgram_data()
{
    QTest::addColumn<bool>("fromRoot"); // else from a home folder of its own
    QTest::newRow("started from /") << true;
    QTest::newRow("started from the home folder") << false;
}

void tst_ProgramLog::logStaysWithTheProgram()
{
    QFETCH(bool, fromRoot);
    FixtureTree tree;
    const QString program = InstallProgram(tree);
    QVERIFY(!program.isEmpty());
    QTemporaryDir home;
    const QString startFolder = fromRoot ? QStringLiteral("/") : home.path();
    const bool hadLogFolder = QFileInfo::exists(startFolder + "/log");
    const QStringList logsBefore = QDir(startFolder + "/log").entryList(kLogFiles, QDir::Files);
    // A log left in the start folder goes again, whatever the test found.
    const auto removeStrayLogs = qScopeGuard([&] {
        QDir strays(startFolder + "/log");
        for (const QString& name : strays.entryList(kLogFiles, QDir::Files)) {
            if (!logsBefore.contains(name))
                strays.remove(name);
        }
        if (!hadLogFolder)
            QDir(startFolder).rmdir(QStringLiteral("log"));
    });

    QProcess welo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    welo.setProcessEnvironment(environment);
    welo.setWorkingDirectory(startFolder);
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    const QDir logFolder(tree.ProgramFolder() + "/log");
    QTRY_COMPARE_WITH_TIMEOUT(logFolder.entryList(kLogFiles, QDir::Files).size(), 1, kWait_ms);
    Stop(tree, &welo);

    QCOMPARE(QFileInfo::exists(startFolder + "/log"), hadLogFolder);
    QCOMPARE(QDir(startFolder + "/log").entryList(kLogFiles, QDir::Files), logsBefore);
    QVERIFY2(!welo.readAllStandardError().contains("No log is kept"), "the log was written");
}

// Run as root, a folder's rights do not stop the program: a file where the log folder should be
// does.
void tst_ProgramLog::unwritableLogIsToldAtStart()
{
    FixtureTree tree;
    const QString program = InstallProgram(tree);
    QVERIFY(!program.isEmpty());
    const QString logPath = tree.ProgramFolder() + "/log";
    tree.WriteFile(QStringLiteral("bin/log"), "not a folder");

    QProcess welo;
    welo.setWorkingDirectory(QDir::rootPath());
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT((told += welo.readAllStandardError()).contains('\n'), kWait_ms);
    Stop(tree, &welo);

    QVERIFY2(told.contains("No log is kept: cannot write " + logPath.toUtf8() + "/ClienetLog_"), told.constData());
    QVERIFY2(told.contains(".log: " + QByteArray(std::strerror(ENOTDIR)) + "\n"), told.constData());
    QCOMPARE(tree.ReadFile(QStringLiteral("bin/log")), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(tst_ProgramLog)
#include "tst_programlog.moc"
