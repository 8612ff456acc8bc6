// The backup controller against the real stand-in program, started on a free loopback port from
// a throw-away installation, with each of its scripted faults.
#include "BackupCommands.h"
#include "BackupStatusFile.h"
#include "CClient.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DeviceSimProcess.h"
#include "IBackupClientHost.h"
#include "MediaFileProbe.h"
#include "ModalAnswer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Translation keys, not the shown texts: the tests pass them through TranslateKey before comparing
// them with a message box.
const QString kBreakDown = QStringLiteral("Tip.The backup progress brake down!");
const QString kStartError = QStringLiteral("Tip.Start backup error!");

// The main window as the controller sees it: status changes and close requests, counted.
struct RecordingHost : IBackupClientHost
{
    void EmitBackStatusChange() override { ++statusChanges; }
    // The pair keeps the argument order, bExit first and bShowTip second, so a stored (true,
    // false) is an exit without the tip.
    void on_closeBtn_clicked(bool bExit, bool bShowTip) override { closes.append({bExit, bShowTip}); }
    int statusChanges = 0;
    QList<QPair<bool, bool>> closes;
};

// Port 0 lets the system pick an unused port. The probe closes when it goes out of scope, which
// leaves the port for the backup program to bind.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Pids of processes running exactly this program file.
QList<int> RunningCopies(const QString& programFile)
{
    QList<int> pids;
    // The exe links under /proc hold resolved paths, so the program's path is resolved too; a
    // temporary folder reached through a symbolic link would otherwise never match.
    const QString target = QFileInfo(programFile).canonicalFilePath();
    // A program file that does not exist has an empty canonical path, and an exe link that cannot
    // be read has an empty target. Without the first check those two would count as a match.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs))
        if (!target.isEmpty() && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == target)
            pids << pid.toInt();
    return pids;
}

QStringList CommandLine(int pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    file.open(QIODevice::ReadOnly);
    QStringList parts;
    // The kernel separates the arguments with NUL bytes. Part 0 is the program itself, so callers
    // skip it with mid(1); empty arguments are dropped.
    for (const QByteArray& part : file.readAll().split('\0'))
        if (!part.isEmpty())
            parts << QString::fromUtf8(part);
    return parts;
}

// bin/Vaultix3 beside an Organization folder whose Config.ini sends the program's journal to a
// recording folder the test reads.
class BackupInstall
{
public:
    // Writes a complete installation except for the program file, which a test adds with
    // InstallProgram, so that a missing program can be tested as well.
    BackupInstall()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Organization"));
        QDir(m_dir.path()).mkpath(QStringLiteral("records"));
        WriteFile(QStringLiteral("Organization/Config.ini"),
                  "[Storage]\nBackupRecordPath=" + (m_dir.path() + QStringLiteral("/records")).toUtf8() + "\n");
        // One channel, number 0 of device 1. The journal shows it as "plan channels=1" and "due
        // 1:0 Channel0", and AddRecordingDevice gives its device the same ID.
        WriteFile(QStringLiteral("Organization/backup.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><ChannelS>"
                  "<Channel channeltype=\"2\" DevID=\"1\" ChannelNo=\"0\" Name=\"Channel0\"/>"
                  "</ChannelS></BackupManager>\n");
        // Each of the seven days has one period from 0 to 86400 seconds, so the plan is due at
        // whatever time the test runs. These are the "periods=7" of the journal.
        QByteArray week = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Weeks>";
        for (int day = 0; day < 7; ++day)
            week += "<Week WeekNo=\"" + QByteArray::number(day) +
                    "\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"86400\" type=\"4\"/></Week>";
        WriteFile(QStringLiteral("Organization/backupPeriod.xml"), week + "</Weeks></BackupManager>\n");
        // The context was created on the general temporary folder, before m_dir existed; from here
        // on it points at this installation.
        context.m_strOrgPath = m_dir.path() + QStringLiteral("/Organization");
        store.m_strUserName = QStringLiteral("operator1");
        settings.programFile = ProgramFile();
        settings.port = FreePort();
    }
    ~BackupInstall()
    {
        // The client goes first because it was built on the context and the store, which are
        // released below. Left to the member destructors, it would outlive both.
        client.reset();
        // The fault is set in the test's own environment, so it would carry over to the programs
        // of the next test.
        qunsetenv("VAULTIX3_FAULT");
        // Catches a program left running by a test that stopped early, before m_dir removes the
        // folder it runs from.
        for (int pid : RunningCopies(ProgramFile()))
            ::kill(pid, SIGKILL);
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    // The plan's device on the simulator, through the run tree's device library: the program
    // records its channel.
    bool AddRecordingDevice()
    {
        // The ports are given as 0 and the one really used is asked for afterwards through
        // DevicePort. If the simulator or the SDK link fails, data.xml is not written.
        if (!m_sim.Start(R"({"control_port": 0, "devices": [{"id": 1, "name": "dvr", "port": 0, "user": "admin",
                             "password": "pw", "class": 0, "analog_channels": 1}]})") ||
            !QFile::link(RunTree::BinFolder() + QStringLiteral("/SDK"), m_dir.path() + QStringLiteral("/bin/SDK")))
            return false;
        WriteFile(QStringLiteral("Organization/data.xml"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"2\"/>\n<DeviceInfo>\n"
                  "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Front DVR\" Adress=\"127.0.0.1\" Port=\"" +
                      QByteArray::number(m_sim.DevicePort(1)) +
                      "\" UserName=\"admin\" PassWord=\"pw\" TotalChannel=\"1\" DigitChannel=\"0\" "
                      "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n</DeviceInfo>\n");
        return true;
    }
    QString ProgramFile() const { return m_dir.path() + QStringLiteral("/bin/Vaultix3"); }
    // A failed QVERIFY here marks the test as failed but returns only from this helper.
    // QFile::copy does not overwrite, so call it once for each installation.
    void InstallProgram() const { QVERIFY(QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), ProgramFile())); }
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.path() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Built at the first call, so a test can still change settings beforehand, as the quitKill_s
    // test does. After client.reset() another call would build a new controller.
    CClient& Client()
    {
        if (!client)
            client = std::make_unique<CClient>(context, store, host, settings);
        return *client;
    }
    // Reads the whole file anew on each call, so it can be polled. A journal that does not exist
    // yet gives an empty list rather than a failure.
    QStringList Journal() const
    {
        QFile file(m_dir.path() + QStringLiteral("/records/Vaultix3.log"));
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        // The first word of each line is cut off, leaving text that can be compared exactly. In a
        // line without a space indexOf gives -1, and mid(0) keeps it whole.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        return lines;
    }
    // Counts whole lines only: "connection" does not count a longer line that contains the word.
    // The "\\n" in the expected command lines is a backslash and an n, as the journal prints them.
    int JournalCount(const QString& line) const { return int(Journal().count(line)); }
    // The states the program last wrote for its plan's channels.
    QStringList ChannelStates() const
    {
        QStringList states;
        for (const BackupChannelStatus& channel :
             ReadBackupStatus(BackupStatusFilePath(m_dir.path() + QStringLiteral("/records"))))
            states << channel.state;
        return states;
    }

    CGlobalContext& context = *CGlobalContext::CreateInstance(QDir::tempPath());
    CDataCenter& store = *CDataCenter::GetInstance();
    RecordingHost host;
    CClient::Settings settings;
    // Held by pointer so that a test can end the controller early with reset() and then look at
    // what is left of the program.
    std::unique_ptr<CClient> client;

private:
    QTemporaryDir m_dir;
    DeviceSimProcess m_sim;
};

} // namespace

// A typical test installs the program, sets VAULTIX3_FAULT, calls StartBackup and waits for
// "listening" in the journal before it sends a command. The fault must be set before the start,
// because a process gets its environment when it is created. The outcome is read from three sides:
// m_nBackupState (2 recording, 3 paused, 0 stopped), the calls counted in the host, and the
// program's own journal.
class TestBackupClient : public QObject
{
    Q_OBJECT
private slots:
    void startsOneProgramWithTheOperator();
    void stateMovesOnRepliesOnly();
    void programAlreadyRunning();
    void faultyReplies_data();
    void faultyReplies();
    void droppedConnectionReconnects();
    void missingProgramThenInstalled();
    void crashIsReportedAndRestartable();
    void quitPendingContinuesTheExit();
    void quitWithoutProcessOrListener();
    void lingeringProgramIsKilledAfterTheQuitDelay();
    void destroyedWhileWatching();
    void theClientsEndLetsTheProgramCloseItsFiles_data();
    void theClientsEndLetsTheProgramCloseItsFiles();
    void aTakenPortIsSaid_data();
    void aTakenPortIsSaid();
    void theProgramsOutputIsNotKeptInTheClient();
    void noDescriptorOfTheClientReachesTheProgram();
};

void TestBackupClient::startsOneProgramWithTheOperator()
{
    BackupInstall install;
    install.InstallProgram();
    QVERIFY(install.Client().StartBackup(true));
    // A second start also reports success, but it must find the running program instead of
    // starting another; the single pid below shows that.
    QVERIFY(install.Client().StartBackup(true));
    // The state is 2 straight after the start, before any reply. The later tests rely on this as
    // their starting point.
    QCOMPARE(install.context.m_nBackupState.load(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("listening 127.0.0.1:%1").arg(install.settings.port)),
                              1, 10000);
    const QList<int> pids = RunningCopies(install.ProgramFile());
    QCOMPARE(pids.size(), 1);
    // The first argument is the store's m_strUserName; the second goes with the true passed to
    // StartBackup.
    QCOMPARE(CommandLine(pids[0]).mid(1), QStringList({"operator1", "TimeRecord"}));
    // The plan was read at start; nothing connects before the first command.
    QVERIFY(install.Journal().contains(QStringLiteral("plan channels=1 periods=7")));
    QVERIFY(install.Journal().contains(QStringLiteral("due 1:0 Channel0")));
    QCOMPARE(install.JournalCount(QStringLiteral("connection")), 0);
}

void TestBackupClient::stateMovesOnRepliesOnly()
{
    BackupInstall install;
    install.InstallProgram();
    install.Client().StartBackup(true);
    // Waiting for the listener makes sure that the first command finds someone to connect to, so
    // the connection counts below are exact.
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);

    QVERIFY(install.Client().SendPause());
    QTRY_COMPARE_WITH_TIMEOUT(install.context.m_nBackupState.load(), 3, 10000);
    // One change for the pause and a second for the start; the restart further down must leave the
    // count at 2.
    QCOMPARE(install.host.statusChanges, 1);
    QVERIFY(install.Client().SendStart());
    QTRY_COMPARE_WITH_TIMEOUT(install.context.m_nBackupState.load(), 2, 10000);
    QCOMPARE(install.host.statusChanges, 2);
    // Restart: the plan is read again and the state stays as it was.
    QVERIFY(install.Client().SendRestart());
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("reply qprocess::restart\\n")), 1, 10000);
    // The first plan line comes from the program's start and the second from the restart command,
    // so a count of 2 proves that the plan was read again.
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("plan channels=1 periods=7")), 2, 10000);
    QCOMPARE(install.context.m_nBackupState.load(), 2);
    QCOMPARE(install.host.statusChanges, 2);
    // Each command came over a connection of its own: closed after the reply, made again.
    QCOMPARE(install.JournalCount(QStringLiteral("connection")), 3);
}

void TestBackupClient::programAlreadyRunning()
{
    BackupInstall install;
    install.InstallProgram();
    // A copy of the program elsewhere does not count as ours.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.path() + QStringLiteral("/Vaultix3");
    QVERIFY(QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), copy));
    QProcess other;
    other.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        // A port of its own keeps this copy from competing with ours, so the two differ in path
        // and port but not in file name.
        env.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(FreePort()));
        return env;
    }());
    other.start(copy, {QStringLiteral("x"), QStringLiteral("TimeRecord")});
    QVERIFY(other.waitForStarted());

    // Ours, started before the controller, paused.
    QProcess ours;
    ours.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        // Here the port is the controller's, because the controller has to reach a program that it
        // did not start itself.
        env.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(install.settings.port));
        return env;
    }());
    ours.start(install.ProgramFile(), {QStringLiteral("operator1"), QStringLiteral("NoTimeRecord")});
    QVERIFY(ours.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);

    QVERIFY(install.Client().StartBackup(true));
    QCOMPARE(RunningCopies(install.ProgramFile()).size(), 1);
    // The test sends no command, so this status request comes from the controller itself on
    // finding the running program.
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("command qprocess::status\\n")), 1, 10000);
    // The status reply brings the program's own state.
    QTRY_COMPARE_WITH_TIMEOUT(install.context.m_nBackupState.load(), 3, 10000);
    for (QProcess* process : {&other, &ours}) {
        process->kill();
        process->waitForFinished();
    }
}

void TestBackupClient::faultyReplies_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("statusChanges");
    // The command is always a pause, sent while the program records (state 2).
    QTest::newRow("reply is the pause line, split over two writes") << "split" << 3 << 1;
    QTest::newRow("two lines in one write act in order") << "twolines" << 3 << 1;
    // The state is 2 before and after, yet the host is still told once, so the number of changes
    // is not the number of different states.
    QTest::newRow("a line outside the protocol counts as recording") << "unknown" << 2 << 1;
    QTest::newRow("a status line as reply changes nothing") << "echo" << 2 << 0;
}

void TestBackupClient::faultyReplies()
{
    QFETCH(QString, fault);
    QFETCH(int, state);
    QFETCH(int, statusChanges);
    BackupInstall install;
    install.InstallProgram();
    // Set before StartBackup, since a program that is already running would not see the change.
    qputenv("VAULTIX3_FAULT", fault.toUtf8());
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);

    // This row sends a restart in place of the pause, and its reply must neither move the state
    // nor reach the host.
    if (fault == QLatin1String("echo")) {
        // The echo of a status line: kept as it is, as for a restart line.
        install.context.m_nBackupState = 2;
        QVERIFY(install.Client().SendRestart());
        QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("reply qprocess::restart\\n")), 1, 10000);
    } else {
        QVERIFY(install.Client().SendPause());
        QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("reply")).isEmpty(), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(install.host.statusChanges, statusChanges, 10000);
    QCOMPARE(install.context.m_nBackupState.load(), state);
    // The next command is sent over a new connection.
    QVERIFY(install.Client().SendStart());
    // The first connection carried the command above and the second carries this start. The count
    // shows that an odd reply does not stop the controller from sending again.
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("connection")), 2, 10000);
}

void TestBackupClient::droppedConnectionReconnects()
{
    BackupInstall install;
    install.InstallProgram();
    qputenv("VAULTIX3_FAULT", "drop");
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    QVERIFY(install.Client().SendPause());
    // The program writes this line each time it drops a connection. Waiting for it makes sure that
    // the first command is over before the next one is sent.
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("drop")), 1, 10000);
    QVERIFY(install.Client().SendStart());
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("drop")), 2, 10000);
    QCOMPARE(install.JournalCount(QStringLiteral("connection")), 2);
    // No reply ever arrived, so the state is still the 2 set by StartBackup and the host was not
    // called.
    QCOMPARE(install.context.m_nBackupState.load(), 2);
    QCOMPARE(install.host.statusChanges, 0);
}

void TestBackupClient::missingProgramThenInstalled()
{
    BackupInstall install;
    MessageBoxAnswer boxes;
    // Set to 0 beforehand, so that the check below shows a failed start does not leave the state
    // at 2.
    install.context.m_nBackupState = 0;
    // The call returns true even though nothing could be started; the failure shows in the message
    // box and in the state.
    QVERIFY(install.Client().StartBackup(true));
    QCOMPARE(boxes.texts, QStringList{TranslateKey(kStartError)});
    QCOMPARE(install.context.m_nBackupState.load(), 0);

    install.InstallProgram();
    QVERIFY(install.Client().StartBackup(true));
    QCOMPARE(install.context.m_nBackupState.load(), 2);
    QCOMPARE(RunningCopies(install.ProgramFile()).size(), 1);
    // Still the one box from the first attempt: the successful start adds none.
    QCOMPARE(boxes.Count(), 1);
}

void TestBackupClient::crashIsReportedAndRestartable()
{
    BackupInstall install;
    install.InstallProgram();
    MessageBoxAnswer boxes;
    qputenv("VAULTIX3_FAULT", "crash");
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    // Kept for comparison with the pids after the restart, which shows that a new process took
    // over rather than the old one living on.
    const QList<int> before = RunningCopies(install.ProgramFile());
    install.Client().SendPause();
    // The box appears only after the pause, the command on which the program ends with this fault.
    // The report comes through the event loop, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{TranslateKey(kBreakDown)}, 10000);
    QCOMPARE(install.context.m_nBackupState.load(), 0);
    QCOMPARE(install.host.statusChanges, 1);
    // The exit flags are not set, so the end of the program is only reported and does not ask the
    // main window to close.
    QVERIFY(install.host.closes.isEmpty());

    qunsetenv("VAULTIX3_FAULT");
    install.Client().StartBackup(true);
    const QList<int> after = RunningCopies(install.ProgramFile());
    QCOMPARE(after.size(), 1);
    QVERIFY(after != before);
    QCOMPARE(install.context.m_nBackupState.load(), 2);
}

void TestBackupClient::quitPendingContinuesTheExit()
{
    BackupInstall install;
    install.InstallProgram();
    MessageBoxAnswer boxes;
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    install.context.m_bExitApp = true;
    // With both flags set the quit belongs to an exit under way, so the end of the program must
    // lead to a close request instead of the break-down message.
    install.context.m_bQuitPending = true;
    QVERIFY(install.Client().QuitBackup());
    // The state drops to 0 as soon as the quit is sent, without waiting for the program to end.
    QCOMPARE(install.context.m_nBackupState.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(install.host.closes.size(), 1, 10000);
    QCOMPARE(install.host.closes[0], qMakePair(true, false));
    QTRY_VERIFY_WITH_TIMEOUT(RunningCopies(install.ProgramFile()).isEmpty(), 10000);
    QCOMPARE(install.context.m_nBackupState.load(), 0);
    QCOMPARE(boxes.Count(), 0);
    // Checked again now that the process is gone, since its end must not ask for the exit a second
    // time.
    QCOMPARE(install.host.closes.size(), 1);
}

void TestBackupClient::quitWithoutProcessOrListener()
{
    BackupInstall install;
    install.InstallProgram();
    install.context.m_nBackupState = 3;
    // Nothing runs, so there is nothing to quit and the call returns false, but the stale state 3
    // is cleared all the same.
    QVERIFY(!install.Client().QuitBackup());
    QCOMPARE(install.context.m_nBackupState.load(), 0);

    MessageBoxAnswer boxes;
    qputenv("VAULTIX3_FAULT", "notlistening");
    install.Client().StartBackup(true);
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("not listening")), 1, 10000);
    // The process exists but cannot be reached with a quit line. The call returns true, and the
    // check for running copies below does not wait, so the process must be gone by the time the
    // call returns.
    QVERIFY(install.Client().QuitBackup());
    QCOMPARE(install.context.m_nBackupState.load(), 0);
    QVERIFY(RunningCopies(install.ProgramFile()).isEmpty());
    QCOMPARE(boxes.Count(), 0);
    QVERIFY(install.host.closes.isEmpty());
}

void TestBackupClient::lingeringProgramIsKilledAfterTheQuitDelay()
{
    BackupInstall install;
    install.InstallProgram();
    // Shortens the wait before the kill to 2 seconds. It has to be set before the first Client()
    // call, which builds the controller from these settings.
    install.settings.quitKill_s = 2;
    qputenv("VAULTIX3_FAULT", "linger");
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    // Only the exit flag is set here. The check of m_bQuitPending at the end therefore shows that
    // the controller set that one itself.
    install.context.m_bExitApp = true;
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    QVERIFY(install.Client().QuitBackup());
    // The program answers "recording" to the quit line and stays.
    QTRY_COMPARE_WITH_TIMEOUT(install.context.m_nBackupState.load(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(install.host.closes.size(), 1, 15000);
    // The close request may not come before the delay has passed, as that would cut short the time
    // the program has to end by itself.
    QVERIFY(sinceQuit.elapsed() >= 2000);
    QCOMPARE(install.host.closes[0], qMakePair(true, false));
    QVERIFY(install.context.m_bQuitPending);
    // Checked without waiting: when the host is asked to close, the program must already have been
    // killed.
    QVERIFY(RunningCopies(install.ProgramFile()).isEmpty());
}

void TestBackupClient::destroyedWhileWatching()
{
    BackupInstall install;
    install.InstallProgram();
    qputenv("VAULTIX3_FAULT", "linger");
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    QVERIFY(install.Client().QuitBackup());
    // The quit set the state to 0, so 2 means that the program has answered and is staying. From
    // here on the controller is waiting to kill it.
    QTRY_COMPARE_WITH_TIMEOUT(install.context.m_nBackupState.load(), 2, 10000);
    // The watchdog sleeps out its 45 s; the controller goes now and takes the program with it.
    install.client.reset();
    QVERIFY(RunningCopies(install.ProgramFile()).isEmpty());
    // Ending the controller must also end the watch without a late call into the host.
    QVERIFY(install.host.closes.isEmpty());
}

void TestBackupClient::theClientsEndLetsTheProgramCloseItsFiles_data()
{
    QTest::addColumn<bool>("quitFirst");
    QTest::addColumn<QString>("fault");
    // Exit, switch user and restart send the quit line, and the client ends right after.
    QTest::newRow("after the quit line") << true << QString();
    // A termination signal ends the client without it.
    QTest::newRow("without a quit line") << false << QString();
    QTest::newRow("after the quit line, the answer split") << true << QStringLiteral("split");
    QTest::newRow("after the quit line, no answer") << true << QStringLiteral("silent");
}

void TestBackupClient::theClientsEndLetsTheProgramCloseItsFiles()
{
    QFETCH(bool, quitFirst);
    QFETCH(QString, fault);
    BackupInstall install;
    install.InstallProgram();
    QVERIFY(install.AddRecordingDevice());
    MessageBoxAnswer boxes;
    qputenv("VAULTIX3_FAULT", fault.toUtf8());
    install.Client().StartBackup(true);
    QTRY_COMPARE_WITH_TIMEOUT(install.ChannelStates(), QStringList{kBackupStateRecording}, 30000);
    // Besides the recording state, a file must really be open, or there would be nothing under way
    // for the program to finish.
    QTRY_VERIFY_WITH_TIMEOUT(
        !install.Journal().filter(QRegularExpression(QStringLiteral("^file .* opened$"))).isEmpty(), 30000);
    if (quitFirst)
        QVERIFY(install.Client().QuitBackup());
    QElapsedTimer ending;
    ending.start();
    // No events are processed after the quit, so the controller's destructor has to see the
    // program through to its end.
    install.client.reset();
    // Staying below quitWait_ms shows that the program ended by itself and that the destructor did
    // not use up its whole wait.
    QVERIFY(ending.elapsed() < install.settings.quitWait_ms);
    QVERIFY(RunningCopies(install.ProgramFile()).isEmpty());
    const QStringList journal = install.Journal();
    // "exit" as the last line marks an orderly end; a killed program could not have written it.
    QVERIFY2(journal.endsWith(QStringLiteral("exit")), qPrintable(journal.join('\n')));
    // Exactly one in each row: the destructor sends the quit line if QuitBackup has not, and does
    // not repeat it if it has.
    QCOMPARE(install.JournalCount(QStringLiteral("command qprocess::quite\\n")), 1);
    QCOMPARE(install.ChannelStates(), QStringList{kBackupStateIdle});
    // The file under way was finished whole: it plays from a key frame, every picture in it.
    static const QRegularExpression kClosed(QStringLiteral("^file (.*) closed \\(stop\\): (\\d+) pictures"));
    QStringList closed;
    for (const QString& line : journal) {
        const QRegularExpressionMatch match = kClosed.match(line);
        if (!match.hasMatch())
            continue;
        const MediaFileProbe probe = MediaFileProbe::Decode(match.captured(1));
        QVERIFY2(probe.opened && probe.first_is_key && probe.pictures == match.captured(2).toInt(), qPrintable(line));
        closed << line;
    }
    QCOMPARE(closed.size(), 1);
    QCOMPARE(boxes.Count(), 0);
}

void TestBackupClient::aTakenPortIsSaid_data()
{
    QTest::addColumn<bool>("anotherInstallation");
    QTest::newRow("another installation's backup program") << true;
    QTest::newRow("another program") << false;
}

void TestBackupClient::aTakenPortIsSaid()
{
    QFETCH(bool, anotherInstallation);
    BackupInstall install;
    install.InstallProgram();
    QTemporaryDir elsewhere;
    QProcess otherProgram;
    QByteArray otherOutput;
    QTcpServer otherListener;
    if (anotherInstallation) {
        const QString copy = elsewhere.path() + QStringLiteral("/Vaultix3");
        QVERIFY(QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), copy));
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(install.settings.port));
        otherProgram.setProcessEnvironment(environment);
        // The test reads this copy's lines from its output, so both output channels are joined
        // into one.
        otherProgram.setProcessChannelMode(QProcess::MergedChannels);
        otherProgram.start(copy, {QStringLiteral("other"), QStringLiteral("TimeRecord")});
        QVERIFY(otherProgram.waitForStarted());
        // The macro evaluates its expression repeatedly, and each time whatever has arrived is
        // appended, so a line delivered in pieces is still found.
        QTRY_VERIFY_WITH_TIMEOUT((otherOutput += otherProgram.readAll()).contains("listening 127.0.0.1:"), 10000);
    } else {
        QVERIFY(otherListener.listen(QHostAddress::LocalHost, install.settings.port));
    }

    MessageBoxAnswer boxes;
    // The start itself succeeds, because the program runs first and only then finds the port
    // taken. The message therefore arrives later and is waited for.
    QVERIFY(install.Client().StartBackup(true));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{CClient::PortTakenText(install.settings.port)}, 10000);
    QVERIFY(boxes.texts[0].contains(QString::number(install.settings.port)));
    QCOMPARE(install.context.m_nBackupState.load(), 0);
    QCOMPARE(install.host.statusChanges, 1);
    QVERIFY(
        install.Journal().contains(QStringLiteral("cannot listen on 127.0.0.1:%1: The bound address is already in use")
                                       .arg(install.settings.port)));
    // It ended before it read the plan, logged in to a device or deleted a recording.
    QCOMPARE(install.JournalCount(QStringLiteral("plan channels=1 periods=7")), 0);
    // Nothing reached the program holding the port.
    QVERIFY(!otherListener.hasPendingConnections());
    if (anotherInstallation) {
        // For the other installation's program, its own output shows whether the controller
        // connected to it; the pending-connection check covers the row with the listener in the
        // test.
        QVERIFY(!(otherOutput += otherProgram.readAll()).contains("connection"));
        otherProgram.kill();
        otherProgram.waitForFinished();
    }
    otherListener.close();

    // With the port free again, the next start records.
    install.Client().StartBackup(true);
    // The first attempt never got as far as listening, so the one line counted here belongs to the
    // new start.
    QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("listening 127.0.0.1:%1").arg(install.settings.port)),
                              1, 10000);
    QCOMPARE(install.context.m_nBackupState.load(), 2);
    QCOMPARE(boxes.Count(), 1);
}

void TestBackupClient::theProgramsOutputIsNotKeptInTheClient()
{
    BackupInstall install;
    install.InstallProgram();
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(install.Client().SendPause());
        // The journal grows by one such line with each pause, so the count equals the round, and
        // by the end the program has written plenty.
        QTRY_COMPARE_WITH_TIMEOUT(install.JournalCount(QStringLiteral("reply qprocess::pause\\n")), round, 10000);
    }
    // The journal is in its file; none of it waits unread in the client.
    auto* process = install.Client().findChild<QProcess*>();
    QVERIFY(process);
    // Gives output that has arrived but has not been handled yet a chance to show up in the
    // process object before it is checked.
    QCoreApplication::processEvents();
    QCOMPARE(process->bytesAvailable(), 0);
    // bytesAvailable covers only the current read channel, so standard error is checked by reading
    // it.
    QCOMPARE(process->readAllStandardError(), QByteArray());
}

// The run command's successor lock is a descriptor the client inherits without close-on-exec; a
// program the client starts, which records on after the client is killed, must not hold it.
void TestBackupClient::noDescriptorOfTheClientReachesTheProgram()
{
    QTemporaryDir dir;
    const QByteArray lockPath = QFile::encodeName(dir.filePath(QStringLiteral("client.lock")));
    const QByteArray otherPath = QFile::encodeName(dir.filePath(QStringLiteral("other.bin")));
    // One as the run command hands it over (descriptor 9), one as the client might open a file.
    const int opened = ::open(lockPath.constData(), O_CREAT | O_RDWR, 0644);
    QVERIFY(opened >= 0);
    // dup2 puts the lock on exactly descriptor 9 and leaves the copy without close-on-exec, so a
    // child would inherit it unless the start prevents that.
    const int lock = ::dup2(opened, 9);
    ::close(opened);
    // Opened without O_CLOEXEC and before StartBackup, so this one would reach the program in the
    // same way.
    const int other = ::open(otherPath.constData(), O_CREAT | O_RDWR, 0644);
    QVERIFY(lock == 9 && other >= 0);
    BackupInstall install;
    install.InstallProgram();
    install.Client().StartBackup(true);
    QTRY_VERIFY_WITH_TIMEOUT(!install.Journal().filter(QStringLiteral("listening")).isEmpty(), 10000);
    const QList<int> pids = RunningCopies(install.ProgramFile());
    QCOMPARE(pids.size(), 1);
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pids[0]));
    // System is needed because links to sockets and pipes point at no real file, and QDir leaves
    // such entries out by default.
    const QStringList held = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // An empty list would let the loop below pass without having checked anything.
    QVERIFY(!held.isEmpty());
    for (const QString& fd : held) {
        const QByteArray target = QFile::encodeName(QFile::symLinkTarget(fds.filePath(fd)));
        // Compared by path and not by number, since the program may use descriptor 9 for a file of
        // its own.
        QVERIFY2(target != lockPath && target != otherPath, qPrintable(fd + QStringLiteral(" -> ") + target));
    }
    ::close(lock);
    ::close(other);
}

QTEST_MAIN(TestBackupClient)
#include "tst_backupclient.moc"
