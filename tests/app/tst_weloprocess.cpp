// The real program in a throw-away installation: it comes up on the first-run wizard and leaves
// cleanly when its session asks it to stop.
#include "FixtureTree.h"

#include <QtTest>
#include <csignal>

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
    QTest::newRow("first-run wizard") << QByteArray("[Login]\nFirst=true\n[style]\nstyle=1\n");
    QTest::newRow("main window") << QByteArray("[Login]\nAutoLogin=true\nUser=admin\n[style]\nstyle=2\n");
}

void tst_WeloProcess::quitsCleanlyOnTerminationSignal()
{
    QFETCH(QByteArray, config);
    FixtureTree tree;
    tree.WriteConfig(config);
    const QString program = tree.ProgramFolder() + "/Welo";
    QVERIFY(QFile::copy(qEnvironmentVariable("WELO_DIST_DIR") + "/bin/Welo", program));

    QProcess welo;
    welo.setProcessChannelMode(QProcess::ForwardedChannels);
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    // The lock is taken once start-up reached the organisation folder; a loaded machine may take
    // a while to get there.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tree.OrgFolder() + "/Welo.lock"), 20000);
    QTest::qWait(300);
    QCOMPARE(welo.state(), QProcess::Running);

    ::kill(pid_t(welo.processId()), SIGTERM);
    QVERIFY(welo.waitForFinished(10000));
    QCOMPARE(welo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(welo.exitCode(), 0);
    QVERIFY2(!QFile::exists(tree.OrgFolder() + "/Welo.lock"), "the instance lock is released");
}

QTEST_GUILESS_MAIN(tst_WeloProcess)
#include "tst_weloprocess.moc"
