/*
 * Runs the separate crash_probe program once for each fatal signal and checks that it leaves a
 * report in Test.dmp and still dies of that same signal.
 */
#include <QtTest>
#include <csignal>

class tst_CrashDump : public QObject
{
    Q_OBJECT
private slots:
    void fatalSignalWritesReportAndDies_data();
    void fatalSignalWritesReportAndDies();
};

void tst_CrashDump::fatalSignalWritesReportAndDies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("null pointer") << "segv" << SIGSEGV;
    QTest::newRow("abort") << "abort" << SIGABRT;
    QTest::newRow("floating point") << "fpe" << SIGFPE;
    QTest::newRow("illegal instruction") << "ill" << SIGILL;
    QTest::newRow("bus error") << "bus" << SIGBUS;
}

void tst_CrashDump::fatalSignalWritesReportAndDies()
{
    QFETCH(QString, kind);
    QFETCH(int, signalNumber);
    // Each row has its own folder, so a report left by an earlier signal cannot satisfy this one.
    QTemporaryDir cwd;
    QProcess probe;
    probe.setWorkingDirectory(cwd.path());
    probe.start(QCoreApplication::applicationDirPath() + "/crash_probe", {kind});
    QVERIFY(probe.waitForFinished(10000));
    // For a crashed process on Unix, Qt gives the signal number as the exit code. Both checks
    // together show that the signal really ended the probe, which did not just write its report
    // and exit.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QCOMPARE(probe.exitCode(), signalNumber);

    QFile dump(cwd.path() + "/Test.dmp");
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray report = dump.readAll();
    QVERIFY(report.contains("signal: " + QByteArray::number(signalNumber) + "\n"));
    QVERIFY2(report.contains("backtrace:\n") && report.size() > 100, report.constData());
}

QTEST_GUILESS_MAIN(tst_CrashDump)
#include "tst_crashdump.moc"
