// The real program in a throw-away installation: it comes up on the first-run wizard, or logs the
// administrator in from the user store by itself, and leaves cleanly when its session asks it to
// stop.
#include "ProgramInstallation.h"

#include <QtTest>
#include <csignal>

using namespace ProgramInstallation;

class tst_WeloProcess : public QObject
{
    Q_OBJECT
private slots:
    void quitsCleanlyOnTerminationSignal_data();
    void quitsCleanlyOnTerminationSignal();
};

void tst_WeloProcess::quitsCleanlyOnTerminationSignal_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("duringStartup");
    QTest::newRow("first-run wizard") << QByteArray("[Login]\nFirst=true\n[style]\nstyle=1\n") << false << false;
    QTest::newRow("main window") << QByteArray("[style]\nstyle=2\n") << true << false;
    // Start-up pumps events outside any loop while the main window comes up; a signal taken
    // then must still end the program.
    QTest::newRow("main window coming up") << QByteArray("[style]\nstyle=2\n") << true << true;
}

void tst_WeloProcess::quitsCleanlyOnTerminationSignal()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, loggedIn);
    QFETCH(bool, duringStartup);
    FixtureTree tree;
    tree.WriteConfig(loggedIn ? WriteAdministrator(tree) + config : config);
    const QString program = CopyProgram(tree);
    QVERIFY(!program.isEmpty());

    QProcess welo;
    welo.setProcessChannelMode(QProcess::ForwardedChannels);
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    // The lock is taken once start-up reached the organisation folder; a loaded machine may take
    // a while to get there.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tree.OrgFolder() + "/Welo.lock"), 20000);
    // The data store opens the log database only once a user is logged in.
    if (loggedIn)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tree.OrgFolder() + "/ProcessInfo.db"), 20000);
    // The first-run wizard shows nothing a test can see from outside (it writes and prints nothing
    // until it is answered); the signal sent before its loop runs waits in the signal pipe and is
    // read by that loop, so the quit path is the same.
    if (!duringStartup) {
        QCOMPARE(welo.state(), QProcess::Running);
        QCOMPARE(QFile::exists(tree.OrgFolder() + "/ProcessInfo.db"), loggedIn);
    }

    ::kill(pid_t(welo.processId()), SIGTERM);
    QVERIFY(welo.waitForFinished(30000));
    QCOMPARE(welo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(welo.exitCode(), 0);
    QVERIFY2(!QFile::exists(tree.OrgFolder() + "/Welo.lock"), "the instance lock is released");
}

QTEST_GUILESS_MAIN(tst_WeloProcess)
#include "tst_weloprocess.moc"
