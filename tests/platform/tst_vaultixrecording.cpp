// The backup program against the device simulator, through NySDK loaded by SDKInfo.xml: it
// records the plan's due channels into files of the packet length that play whole, ends a file
// whole when a device is lost or stalls and goes on in a new one once the device is back,
// closes every file on pause and quit, records an alarm or motion period only while the event
// lasts, and says what each channel is doing in the status file the record plan page reads.
// Its disk rules run on a record folder of a pretend disk (VAULTIX3_DISK_MIB) that other files
// fill: its own recordings, those of earlier runs and those it records, make room as far as they
// can, and when they cannot none is deleted and recording stops until space comes back. Those
// that would free nothing (linked elsewhere too) are never deleted for space, what the operator
// deletes by hand or other programs free or take is followed, and a limit the client changed
// holds from the program's next start. On a small real disk that an operator's file fills while
// it records, the status file keeps saying what it does (the stop included) and every recording
// cut by the full disk plays clean to its end.

#include "BackupStatusFile.h"
#include "DeviceSimProcess.h"
#include "MediaFileProbe.h"
#include "OutsidePlayerVerdict.h"
#include "RunTree.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace tst_vaultixrecording {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dvr", "port": 0, "user": "admin", "password": "pw1", "class": 0, "analog_channels": 2},
    {"id": 2, "name": "ipc", "port": 0, "user": "admin", "password": "pw2", "class": 2, "analog_channels": 1}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kPacket_s = 3;
constexpr int kRegular = 4;
constexpr int kMotion = 2;
// The site's disk limit (Config.ini's 1 GiB) and a pretend disk a little larger.
constexpr qint64 kLimit_mib = 1024;
constexpr qint64 kDisk_mib = kLimit_mib + 16;
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;

// A file of that size (its blocks unwritten: the pretend disk counts sizes), last written that
// many days ago.
bool MakeFile(const QString& path, qint64 bytes, int daysOld)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.resize(bytes) &&
           file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime);
}

// Recordings an earlier run left, oldest first, named as the program names them.
QStringList EarlierRecordings(const QString& records, int count, qint64 bytes)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = records + QStringLiteral("/20200101/00_Front DVR_1_20200101_%1.mp4")
                                           .arg(QTime(10, i).toString(QStringLiteral("hhmmss")));
        if (!MakeFile(path, bytes, 10 - i))
            return {};
        paths << path;
    }
    return paths;
}

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A run tree of its own: bin/Vaultix3 with the run tree's SDK folder, an organisation folder
// naming the simulator's devices, and the record folder.
class Install
{
public:
    // periodType 0 leaves today without a period (every other day is recorded whole).
    bool Start(const QByteArray& channels, int periodType, bool withDevice2 = true)
    {
        const QString tree = m_dir.path();
        QDir(tree).mkpath(QStringLiteral("bin"));
        QDir(tree).mkpath(QStringLiteral("Organization"));
        if (!QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), tree + QStringLiteral("/bin/Vaultix3")) ||
            !QFile::link(RunTree::BinFolder() + QStringLiteral("/SDK"), tree + QStringLiteral("/bin/SDK")) ||
            !m_sim.Start(kSimConfig))
            return false;
        WriteConfig();
        QByteArray devices = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"3\"/>\n<DeviceInfo>\n" +
                             Device(1, "Front DVR", "pw1");
        if (withDevice2)
            devices += Device(2, "Back/IPC", "pw2"); // a name that is no file name
        Write(QStringLiteral("Organization/data.xml"), devices + "</DeviceInfo>\n");
        Write(QStringLiteral("Organization/backup.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager>" +
                                                             m_mainInfo + "<ChannelS>" + channels +
                                                             "</ChannelS></BackupManager>\n");
        QByteArray week = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Weeks>";
        const int today = QDate::currentDate().dayOfWeek() % 7;
        for (int day = 0; day < 7; ++day)
            week += "<Week WeekNo=\"" + QByteArray::number(day) +
                    "\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"86400\" type=\"" +
                    QByteArray::number(periodType != 0 ? periodType : (day == today ? 0 : kRegular)) + "\"/></Week>";
        Write(QStringLiteral("Organization/backupPeriod.xml"), week + "</Weeks></BackupManager>\n");

        m_port = FreePort();
        return StartProgram();
    }
    // The client's way to a new disk limit: Config.ini changed, the program quit and started again.
    bool StartAgain(int diskLimit_gib)
    {
        const bool quit = Command("qprocess::quite") == "qprocess::quite" && m_program.waitForFinished(kWait_ms);
        m_output += m_program.readAll();
        if (!quit || m_program.exitStatus() != QProcess::NormalExit || m_program.exitCode() != 0)
            return false;
        m_diskLimit_gib = diskLimit_gib;
        WriteConfig();
        return StartProgram();
    }
    ~Install()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        if (m_bMounted)
            QProcess::execute(QStringLiteral("umount"), {Records()});
    }
    // Before Start: the record folder on a file system of its own of that many MiB; why not,
    // empty when it is mounted.
    QString MountSmallDisk(int mib)
    {
        QDir().mkpath(Records());
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1m").arg(mib), QStringLiteral("tmpfs"), Records()});
        if (!mount.waitForFinished(kWait_ms) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return QStringLiteral("mount -t tmpfs failed: %1").arg(QString::fromUtf8(mount.readAll()).trimmed());
        m_bMounted = true;
        return {};
    }

    // Quits the program unless it has ended; what went wrong in its run, empty when nothing did:
    // an exit other than its own after the quit line (a crash, a sanitizer's exit code) or a
    // sanitizer's report in its output.
    QString Finish()
    {
        QStringList problems;
        if (m_program.state() != QProcess::NotRunning) {
            const QByteArray answer = Command("qprocess::quite");
            if (!m_program.waitForFinished(kWait_ms)) {
                problems << QStringLiteral("still running after the quit line (answer \"%1\")")
                                .arg(QString::fromUtf8(answer));
                m_program.kill();
                m_program.waitForFinished();
            }
        }
        m_output += m_program.readAll();
        if (m_program.exitStatus() != QProcess::NormalExit || m_program.exitCode() != 0)
            problems << QStringLiteral("ended with %1 %2")
                            .arg(m_program.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code")
                                                                                : QStringLiteral("signal"))
                            .arg(m_program.exitCode());
        // Each report whole, from its first line to its summary, so a failure shows where.
        static const QRegularExpression kReport(QStringLiteral("Sanitizer|runtime error:"));
        bool inReport = false;
        for (const QString& line : Journal()) {
            inReport = inReport || kReport.match(line).hasMatch();
            if (inReport)
                problems << line;
            if (line.startsWith(QLatin1String("SUMMARY:")))
                inReport = false;
        }
        return problems.join(QLatin1Char('\n'));
    }

    // Before Start: the plan's general values (backup.xml's Maininfo attributes) and more of the
    // program's environment.
    void SetMainInfo(const QByteArray& attributes) { m_mainInfo = "<Maininfo " + attributes + "/>"; }
    void SetEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    void SetDiskLimit_gib(int diskLimit_gib) { m_diskLimit_gib = diskLimit_gib; }

    static QByteArray Channel(int devId, int channel)
    {
        return "<Channel DevID=\"" + QByteArray::number(devId) + "\" ChannelNo=\"" + QByteArray::number(channel) +
               "\" Name=\"Channel" + QByteArray::number(channel) + "\" channeltype=\"2\"/>";
    }

    // Sends one control line and returns the answer line.
    QByteArray Command(const QByteArray& line)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(5000))
            return {};
        socket.write(line + '\n');
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
        }
        return socket.readLine().trimmed();
    }
    QString Control(const QString& command) { return m_sim.Control(command); }

    QStringList Journal() const { return QString::fromUtf8(m_output).split(QLatin1Char('\n')); }
    int Count(const QString& text) const { return int(Journal().filter(text).size()); }
    QString State(int devId, int channel) const
    {
        for (const BackupChannelStatus& c : ReadBackupStatus(BackupStatusFilePath(Records())))
            if (c.devId == devId && c.channel == channel)
                return c.state;
        return QString();
    }
    // Every recording in the record folder's day folders.
    QStringList Recordings() const
    {
        QStringList files;
        QDirIterator it(Records(), {QStringLiteral("*.mp4")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // Files the journal says were finished whole; each must play from a key frame to its end.
    QString CheckFinishedFiles() const
    {
        static const QRegularExpression kClosed(QStringLiteral("^file (.*) closed \\((.*)\\): (\\d+) pictures"));
        int checked = 0;
        for (const QString& line : Journal()) {
            const QRegularExpressionMatch m = kClosed.match(line);
            if (!m.hasMatch())
                continue;
            const MediaFileProbe probe = MediaFileProbe::Decode(m.captured(1));
            if (!probe.opened || !probe.first_is_key || probe.pictures != m.captured(3).toInt())
                return QStringLiteral("%1: opened %2, key first %3, %4 pictures")
                    .arg(line)
                    .arg(probe.opened)
                    .arg(probe.first_is_key)
                    .arg(probe.pictures);
            ++checked;
        }
        return checked > 0 ? QString() : QStringLiteral("no file was finished");
    }
    QString Records() const { return m_dir.path() + QStringLiteral("/records"); }
    QProcess& Program() { return m_program; }

private:
    bool StartProgram()
    {
        const QString tree = m_dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(m_port));
        env.insert(QStringLiteral("VAULTIX3_PACKET_S"), QString::number(kPacket_s));
        for (const QString& name : m_environment.keys())
            env.insert(name, m_environment.value(name));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        if (!m_bReading)
            QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_bReading = true;
        m_program.start(tree + QStringLiteral("/bin/Vaultix3"),
                        {QStringLiteral("operator"), QStringLiteral("TimeRecord")});
        return m_program.waitForStarted();
    }
    QByteArray Device(int id, const QByteArray& name, const QByteArray& password) const
    {
        return "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"" + name +
               "\" Adress=\"127.0.0.1\" Port=\"" + QByteArray::number(m_sim.DevicePort(id)) +
               "\" UserName=\"admin\" PassWord=\"" + password +
               "\" TotalChannel=\"2\" DigitChannel=\"0\" AlarmChannel=\"2\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n";
    }
    void WriteConfig() const
    {
        Write(QStringLiteral("Organization/Config.ini"), "[Storage]\nBackupRecordPath=" + Records().toUtf8() +
                                                             "\nMiniLimitSpace=" + QByteArray::number(m_diskLimit_gib) +
                                                             "\n");
    }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.path() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    DeviceSimProcess m_sim;
    QProcess m_program;
    QByteArray m_mainInfo;
    QProcessEnvironment m_environment;
    QByteArray m_output;
    bool m_bReading = false;
    bool m_bMounted = false;
    quint16 m_port = 0;
    int m_diskLimit_gib = 1;
};

class tst_VaultixRecording : public QObject
{
    Q_OBJECT
private slots:
    // Every run of the program ends by its quit line and is judged by its exit and its output.
    void cleanup();
    void recordsTheDueChannelsInPackets();
    void aLostDeviceEndsItsFileAndGoesOnInANewOne_data();
    void aLostDeviceEndsItsFileAndGoesOnInANewOne();
    void pauseAndQuitCloseEveryFileWhole();
    void aMotionPeriodRecordsWhileThereIsMotion();
    void outsideItsPeriodsNothingIsRecorded();
    void itsJournalFileStaysWithinItsBound();
    void aDiskOtherFilesHoldStopsRecordingAndKeepsItsOwn();
    void coverDeletesOnlyAsFarAsItMakesRoom();
    void whatItRecordsMakesRoomAfterWhatWasThere();
    void recordingsLinkedElsewhereAreNotDeletedForSpace();
    void coverFollowsWhatOthersAndTheOperatorDo();
    void aLimitChangedByTheClientHoldsFromTheNextStart();
    void aDiskFilledWhileRecordingKeepsTheStatusAndWholeFiles();

private:
    // An install whose plan covers old recordings, on the pretend disk, checked every second.
    Install& NewCoveringInstall()
    {
        Install& install = NewInstall();
        install.SetMainInfo(R"(Name="" PacketTime="15" Cover="1" Reservetime="0" Linkpackettime="1")");
        install.SetEnvironment(QStringLiteral("VAULTIX3_DISK_MIB"), QString::number(kDisk_mib));
        install.SetEnvironment(QStringLiteral("VAULTIX3_DISK_CHECK_S"), QStringLiteral("1"));
        return install;
    }

    Install& NewInstall()
    {
        m_install = std::make_unique<Install>();
        return *m_install;
    }

    // Recording stops for space, the journal says why once, and over the next checks (one a
    // second) nothing is recorded and none of the recordings given is deleted.
    static void ExpectStoppedKeeping(Install& install, const QStringList& own, const QString& why)
    {
        QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 0), QString(kBackupStateDiskFull), kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(install.Count(QStringLiteral("disk full: ")), 1, kWait_ms);
        const QString full = install.Journal().filter(QStringLiteral("disk full: ")).constFirst();
        QVERIFY2(full.contains(why), qPrintable(full));
        QTest::qWait(2500);
        QCOMPARE(install.Count(QStringLiteral("disk full: ")), 1);
        QCOMPARE(install.Count(QStringLiteral("deleted ")), 0);
        QCOMPARE(install.Count(QStringLiteral(" opened")), 0);
        for (const QString& path : own)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    std::unique_ptr<Install> m_install;
};

void tst_VaultixRecording::cleanup()
{
    if (!m_install)
        return;
    const QString problems = m_install->Finish();
    m_install.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_VaultixRecording::recordsTheDueChannelsInPackets()
{
    Install& install = NewInstall();
    QVERIFY(install.Start(Install::Channel(1, 0) + Install::Channel(1, 1) + Install::Channel(2, 0) +
                              Install::Channel(7, 0) /* a device no longer in the list */,
                          kRegular));
    // Two packets finished on every channel.
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("Front DVR_1_")) >= 4 &&
                                 install.Count(QStringLiteral("Front DVR_2_")) >= 4 &&
                                 install.Count(QStringLiteral("Back_IPC_1_")) >= 4,
                             kWait_ms);
    QCOMPARE(install.State(1, 0), QString(kBackupStateRecording));
    QCOMPARE(install.State(2, 0), QString(kBackupStateRecording));
    QCOMPARE(install.State(7, 0), QString(kBackupStateNoDevice));
    QVERIFY2(install.CheckFinishedFiles().isEmpty(), qPrintable(install.CheckFinishedFiles()));
    // A packet holds about its length of pictures at 25 a second.
    const QStringList closed = install.Journal().filter(QStringLiteral("closed (packet)"));
    QVERIFY(!closed.isEmpty());
    for (const QString& line : closed)
        QVERIFY2(line.contains(QStringLiteral(": 75 pictures")) || line.contains(QStringLiteral(": 100 pictures")),
                 qPrintable(line));
    for (const QString& file : install.Recordings())
        QVERIFY2(QFileInfo(file).dir().dirName().contains(QRegularExpression(QStringLiteral("^\\d{8}$"))),
                 qPrintable(file));
}

void tst_VaultixRecording::aLostDeviceEndsItsFileAndGoesOnInANewOne_data()
{
    QTest::addColumn<QString>("lose");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("why");
    QTest::newRow("device off") << "offline 1"
                                << "online 1"
                                << "link lost";
    QTest::newRow("connection dropped") << "drop 1" << QString() << "link lost";
    // The connection stays and the stream sends nothing: only the silence tells.
    QTest::newRow("stream stalls") << "stall 1 0 on"
                                   << "stall 1 0 off"
                                   << "no video from channel 1";
}

void tst_VaultixRecording::aLostDeviceEndsItsFileAndGoesOnInANewOne()
{
    QFETCH(QString, lose);
    QFETCH(QString, restore);
    QFETCH(QString, why);
    Install& install = NewInstall();
    QVERIFY(install.Start(Install::Channel(1, 0) + Install::Channel(2, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("Front DVR_1_")) >= 1 &&
                                 install.Count(QStringLiteral("Back_IPC_1_")) >= 1,
                             kWait_ms);

    QVERIFY(install.Control(lose).startsWith(QLatin1String("OK")));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("closed (link lost)")) >= 1, kWait_ms);
    QVERIFY(install.Count(why) >= 1);
    const int opensAtLoss = install.Count(QStringLiteral("Front DVR_1_"));
    if (!restore.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 0), QString(kBackupStateLost), kWait_ms);
        // The other device goes on (its state is told at the session's next check).
        QTRY_COMPARE_WITH_TIMEOUT(install.State(2, 0), QString(kBackupStateRecording), kWait_ms);
        const int otherOpens = install.Count(QStringLiteral("Back_IPC_1_"));
        QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("Back_IPC_1_")) >= otherOpens + 2, kWait_ms);
        QVERIFY(install.Control(restore).startsWith(QLatin1String("OK")));
    }
    // Back: a new file, finished whole at its packet's end.
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("Front DVR_1_")) >= opensAtLoss + 2, kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 0), QString(kBackupStateRecording), kWait_ms);
    QVERIFY2(install.CheckFinishedFiles().isEmpty(), qPrintable(install.CheckFinishedFiles()));
}

void tst_VaultixRecording::pauseAndQuitCloseEveryFileWhole()
{
    Install& install = NewInstall();
    QVERIFY(install.Start(Install::Channel(1, 0) + Install::Channel(2, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" opened")) >= 2, kWait_ms);

    QCOMPARE(install.Command("qprocess::pause"), QByteArray("qprocess::pause"));
    QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 0), QString(kBackupStatePaused), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(install.Count(QStringLiteral(" opened")), install.Count(QStringLiteral(" closed (")),
                              kWait_ms);
    const int filesAtPause = install.Recordings().size();
    QTest::qWait(kPacket_s * 1000); // nothing is recorded while paused
    QCOMPARE(install.Recordings().size(), filesAtPause);

    QCOMPARE(install.Command("qprocess::start"), QByteArray("qprocess::start"));
    QTRY_VERIFY_WITH_TIMEOUT(install.Recordings().size() >= filesAtPause + 2, kWait_ms);
    QCOMPARE(install.Command("qprocess::quite"), QByteArray("qprocess::quite"));
    QVERIFY(install.Program().waitForFinished(kWait_ms));
    install.Program().waitForReadyRead(0);
    QCOMPARE(install.Count(QStringLiteral(" opened")), install.Count(QStringLiteral(" closed (")));
    QCOMPARE(install.Count(QStringLiteral(" closed (")), install.Recordings().size());
    QVERIFY2(install.CheckFinishedFiles().isEmpty(), qPrintable(install.CheckFinishedFiles()));
    QCOMPARE(install.State(1, 0), QString(kBackupStateIdle));
}

void tst_VaultixRecording::aMotionPeriodRecordsWhileThereIsMotion()
{
    Install& install = NewInstall();
    QVERIFY(install.Start(Install::Channel(1, 1), kMotion));
    QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 1), QString(kBackupStateArmed), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("login Front DVR")) == 1, kWait_ms);
    // Motion on another channel records nothing here.
    QVERIFY(install.Control(QStringLiteral("alarm 1 0 motion on")).startsWith(QLatin1String("OK")));
    QTest::qWait(2000);
    QVERIFY(install.Recordings().isEmpty());

    QVERIFY(install.Control(QStringLiteral("alarm 1 1 motion on")).startsWith(QLatin1String("OK")));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("Front DVR_2_")) >= 2, kWait_ms);
    QCOMPARE(install.State(1, 1), QString(kBackupStateRecording));
    QVERIFY2(install.CheckFinishedFiles().isEmpty(), qPrintable(install.CheckFinishedFiles()));
}

void tst_VaultixRecording::outsideItsPeriodsNothingIsRecorded()
{
    Install& install = NewInstall();
    QVERIFY(install.Start(Install::Channel(1, 0), 0));
    QTRY_COMPARE_WITH_TIMEOUT(install.State(1, 0), QString(kBackupStateIdle), kWait_ms);
    QTest::qWait(2000);
    QCOMPARE(install.Count(QStringLiteral("login ")), 0);
    QVERIFY(install.Recordings().isEmpty());
}

void tst_VaultixRecording::itsJournalFileStaysWithinItsBound()
{
    Install& install = NewInstall();
    // The journal an earlier run left at its full size: this run's lines begin a new one.
    constexpr qint64 kJournalFile_bytes = 1024 * 1024;
    QVERIFY(QDir().mkpath(install.Records()));
    const QString journalFile = install.Records() + QStringLiteral("/Vaultix3.log");
    {
        QFile earlier(journalFile);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(63, 'x') + '\n';
        for (qint64 written = 0; written < kJournalFile_bytes; written += line.size())
            earlier.write(line);
    }
    QVERIFY(install.Start(Install::Channel(1, 0), 0));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("listening 127.0.0.1:")) == 1, kWait_ms);
    QCOMPARE(QFileInfo(journalFile + QStringLiteral(".1")).size(), kJournalFile_bytes);
    QFile current(journalFile);
    QVERIFY(current.open(QIODevice::ReadOnly));
    const QByteArray lines = current.readAll();
    QVERIFY(lines.size() < kJournalFile_bytes);
    QVERIFY2(lines.split('\n').first().contains("start operator=operator mode=TimeRecord"), lines.left(200));
    QVERIFY(lines.contains("listening 127.0.0.1:"));
}

void tst_VaultixRecording::aDiskOtherFilesHoldStopsRecordingAndKeepsItsOwn()
{
    Install& install = NewCoveringInstall();
    // 16 MiB of an operator's export and 2 MiB of recordings: 1,022 MiB free, 3 MiB missing.
    const QString foreign = install.Records() + QStringLiteral("/operator export.mkv");
    QVERIFY(MakeFile(foreign, 16 * kMiB, 0));
    const QStringList own = EarlierRecordings(install.Records(), 2, kMiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    ExpectStoppedKeeping(install, own,
                         QStringLiteral("deleting all 2 recordings of this program (2 MiB) cannot make room: other "
                                        "files hold 16 MiB of the disk's 1040 MiB; recordings kept; recording stops"));
    if (QTest::currentTestFailed())
        return;

    // The operator takes the export away: recording goes on, and what it kept is still there.
    QVERIFY(QFile::remove(foreign));
    QTRY_COMPARE_WITH_TIMEOUT(install.Count(QStringLiteral("disk space back; recording goes on")), 1, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 1, kWait_ms);
    QCOMPARE(install.State(1, 0), QString(kBackupStateRecording));
    QCOMPARE(install.Count(QStringLiteral("deleted ")), 0);
    for (const QString& path : own)
        QVERIFY(QFileInfo::exists(path));
}

void tst_VaultixRecording::coverDeletesOnlyAsFarAsItMakesRoom()
{
    Install& install = NewCoveringInstall();
    // 14 MiB of an operator's export and four recordings of 1 MiB: 1,022 MiB free, 3 MiB missing.
    const QString foreign = install.Records() + QStringLiteral("/operator export.mkv");
    QVERIFY(MakeFile(foreign, 14 * kMiB, 0));
    const QStringList own = EarlierRecordings(install.Records(), 4, kMiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 1, kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("recordings 4 kept (4 MiB)")), 1);
    // The check before recording began deleted the three oldest, and the export stays.
    QStringList deletedFirst;
    for (const QString& line : install.Journal()) {
        if (line.startsWith(QLatin1String("file ")))
            break;
        if (line.startsWith(QLatin1String("deleted ")))
            deletedFirst << line;
    }
    QCOMPARE(deletedFirst.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(deletedFirst[i], QStringLiteral("deleted %1 (disk full)").arg(own[i]));
        QVERIFY(!QFileInfo::exists(own[i]));
    }
    QVERIFY(QFileInfo::exists(foreign));
    QCOMPARE(install.Count(QStringLiteral("disk full: ")), 0);
    QCOMPARE(install.State(1, 0), QString(kBackupStateRecording));
}

void tst_VaultixRecording::whatItRecordsMakesRoomAfterWhatWasThere()
{
    Install& install = NewCoveringInstall();
    // An earlier run's 960 KiB, less than the MiB the export below leaves missing.
    const QStringList own = EarlierRecordings(install.Records(), 3, 320 * kKiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 3, kWait_ms);

    // An export that leaves the free space a MiB below the limit.
    qint64 used = 0;
    QDirIterator files(install.Records(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        used += files.fileInfo().size();
    }
    const QString foreign = install.Records() + QStringLiteral("/operator export.mkv");
    QVERIFY(MakeFile(foreign, (kDisk_mib - kLimit_mib) * kMiB - used + kMiB, 0));
    // The earlier run's recordings go first, then the oldest of this run's, since they were
    // counted as they were finished.
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("(disk full)")) >= 4, kWait_ms);
    const QStringList deleted = install.Journal().filter(QStringLiteral("(disk full)"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(deleted[i], QStringLiteral("deleted %1 (disk full)").arg(own[i]));
        QVERIFY(!QFileInfo::exists(own[i]));
    }
    const QString firstClosed = install.Journal().filter(QStringLiteral(" closed (packet)")).constFirst();
    QVERIFY2(firstClosed.contains(deleted[3].mid(8, deleted[3].size() - 8 - 12)), qPrintable(deleted[3]));
    QVERIFY(QFileInfo::exists(foreign));
    QCOMPARE(install.Count(QStringLiteral("disk full: ")), 0);
}

void tst_VaultixRecording::recordingsLinkedElsewhereAreNotDeletedForSpace()
{
    Install& install = NewCoveringInstall();
    // Four recordings of 1 MiB, the two oldest also kept as evidence by the operator (the disk
    // holds them once), and 14 MiB of an export: 1,022 MiB free, 3 MiB needed.
    const QString foreign = install.Records() + QStringLiteral("/operator export.mkv");
    QVERIFY(MakeFile(foreign, 14 * kMiB, 0));
    const QStringList own = EarlierRecordings(install.Records(), 4, kMiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(QDir(install.Records()).mkpath(QStringLiteral("evidence")));
    QStringList evidence;
    for (int i = 0; i < 2; ++i) {
        evidence << install.Records() + QStringLiteral("/evidence/%1.mp4").arg(i);
        QCOMPARE(::link(QFile::encodeName(own[i]).constData(), QFile::encodeName(evidence.constLast()).constData()), 0);
    }
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    ExpectStoppedKeeping(install, own,
                         QStringLiteral("deleting all 2 recordings of this program (2 MiB) cannot make room: other "
                                        "files hold 16 MiB of the disk's 1040 MiB; 2 more (2 MiB) would free "
                                        "nothing, having other links or lying on another disk; recordings kept"));
    if (QTest::currentTestFailed())
        return;

    // The operator drops the evidence: the oldest free space again, and go first.
    for (const QString& path : std::as_const(evidence))
        QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(install.Count(QStringLiteral("disk space back; recording goes on")), 1, kWait_ms);
    const QStringList deleted = install.Journal().filter(QStringLiteral("deleted "));
    QCOMPARE(deleted.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(deleted[i], QStringLiteral("deleted %1 (disk full)").arg(own[i]));
    QVERIFY(QFileInfo::exists(own[3]));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 1, kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("deleted ")), 3);
}

void tst_VaultixRecording::coverFollowsWhatOthersAndTheOperatorDo()
{
    Install& install = NewCoveringInstall();
    const QStringList own = EarlierRecordings(install.Records(), 6, kMiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 2, kWait_ms);

    // The operator deletes the two oldest by hand; then another program takes the space down to
    // 1.5 MiB under the limit.
    QVERIFY(QFile::remove(own[0]) && QFile::remove(own[1]));
    qint64 used = 0;
    QDirIterator files(install.Records(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        used += files.fileInfo().size();
    }
    const QString foreign = install.Records() + QStringLiteral("/operator export.mkv");
    QVERIFY(MakeFile(foreign, (kDisk_mib - kLimit_mib) * kMiB - used + 3 * kMiB / 2, 0));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral("deleted ")) >= 2, kWait_ms);
    QStringList deleted = install.Journal().filter(QStringLiteral("deleted "));
    QCOMPARE(deleted[0], QStringLiteral("deleted %1 (disk full)").arg(own[2]));
    QCOMPARE(deleted[1], QStringLiteral("deleted %1 (disk full)").arg(own[3]));

    // The other program gives its space back: nothing more goes, and recording never stopped.
    QVERIFY(QFile::remove(foreign));
    const int deletedBefore = install.Count(QStringLiteral("deleted "));
    const int closedBefore = install.Count(QStringLiteral(" closed (packet)"));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= closedBefore + 2, kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("deleted ")), deletedBefore);
    QCOMPARE(install.Count(QStringLiteral("disk full: ")), 0);
    QCOMPARE(install.Count(QStringLiteral("cannot delete")), 0);
    QCOMPARE(install.State(1, 0), QString(kBackupStateRecording));
    // Only what was there or was finished before it went, never the file being written nor one
    // the operator had deleted.
    deleted = install.Journal().filter(QStringLiteral("deleted "));
    const QStringList journal = install.Journal();
    for (const QString& line : std::as_const(deleted)) {
        const QString path = line.mid(8, line.size() - 8 - 12);
        QVERIFY2(path != own[0] && path != own[1], qPrintable(line));
        const int closedAt = journal.indexOf(
            QRegularExpression(QStringLiteral("^file %1 closed ").arg(QRegularExpression::escape(path))));
        QVERIFY2(own.contains(path) || (closedAt >= 0 && closedAt < journal.indexOf(line)), qPrintable(line));
    }
}

void tst_VaultixRecording::aLimitChangedByTheClientHoldsFromTheNextStart()
{
    // A pretend disk of 2 GiB and 12 MiB holding eight recordings of 2 MiB of an earlier run.
    Install& install = NewCoveringInstall();
    install.SetEnvironment(QStringLiteral("VAULTIX3_DISK_MIB"), QString::number(2048 + 12));
    const QStringList own = EarlierRecordings(install.Records(), 8, 2 * kMiB);
    QVERIFY(!own.isEmpty());
    QVERIFY(install.Start(Install::Channel(1, 0), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 1, kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("deleted ")), 0);

    // 2 GiB to be kept free from now on: the oldest go as far as that takes, the rest stays.
    const int linesBefore = install.Journal().size();
    QVERIFY(install.StartAgain(2));
    QTRY_VERIFY_WITH_TIMEOUT(install.Count(QStringLiteral(" closed (packet)")) >= 2 &&
                                 install.Journal().mid(linesBefore).filter(QStringLiteral(" closed (packet)")).size() >=
                                     1,
                             kWait_ms);
    const QStringList deleted = install.Journal().filter(QStringLiteral("deleted "));
    QVERIFY2(deleted.size() >= 2 && deleted.size() < own.size(), qPrintable(deleted.join(QLatin1Char('\n'))));
    for (int i = 0; i < own.size(); ++i) {
        QCOMPARE(QFileInfo::exists(own[i]), i >= deleted.size());
        if (i < deleted.size())
            QCOMPARE(deleted[i], QStringLiteral("deleted %1 (disk full)").arg(own[i]));
    }
    QCOMPARE(install.Count(QStringLiteral("disk full: ")), 0);

    // Back to 1 GiB: nothing more goes.
    const int linesThen = install.Journal().size();
    QVERIFY(install.StartAgain(1));
    QTRY_VERIFY_WITH_TIMEOUT(install.Journal().mid(linesThen).filter(QStringLiteral(" closed (packet)")).size() >= 1,
                             kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("deleted ")), deleted.size());
    QCOMPARE(install.Count(QStringLiteral("disk full: ")), 0);
}

// Files the journal says were opened and not yet ended (closed, cut, or removed unwritten).
int FilesOpen(const Install& install)
{
    static const QRegularExpression kOpened(QStringLiteral("^file (.*) opened$"));
    int open = 0;
    const QStringList journal = install.Journal();
    for (const QString& line : journal) {
        const QRegularExpressionMatch m = kOpened.match(line);
        if (m.hasMatch() && journal.filter(QStringLiteral("file %1 ").arg(m.captured(1))).size() < 2)
            ++open;
    }
    return open;
}

// Writes a file until the disk refuses more; its size.
qint64 FillDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray chunk(64 * kKiB, 'x');
    qint64 written_bytes = 0;
    for (qint64 written = chunk.size(); written > 0; written_bytes += written)
        written = file.write(chunk);
    return written_bytes;
}

void tst_VaultixRecording::aDiskFilledWhileRecordingKeepsTheStatusAndWholeFiles()
{
    Install& install = NewInstall();
    const QString unmounted = install.MountSmallDisk(8);
    if (!unmounted.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs a small disk of its own to fill: %1").arg(unmounted)));
    // The disk rules' limit is at least 1 GiB: they see this 8 MiB disk through a pretend one
    // 1 GiB larger, which the files on it fill as they fill the real one. No deleting for space.
    install.SetMainInfo(R"(Name="" PacketTime="15" Cover="0" Reservetime="0" Linkpackettime="1")");
    install.SetEnvironment(QStringLiteral("VAULTIX3_DISK_MIB"), QString::number(kLimit_mib + 8));
    install.SetEnvironment(QStringLiteral("VAULTIX3_DISK_CHECK_S"), QStringLiteral("1"));
    // Files long enough to be open when the disk fills.
    install.SetEnvironment(QStringLiteral("VAULTIX3_PACKET_S"), QStringLiteral("600"));
    QVERIFY(install.Start(Install::Channel(1, 0) + Install::Channel(1, 1), kRegular));
    QTRY_VERIFY_WITH_TIMEOUT(install.State(1, 0) == QLatin1String(kBackupStateRecording) &&
                                 install.State(1, 1) == QLatin1String(kBackupStateRecording),
                             kWait_ms);
    // A few fragments in each file.
    QTRY_VERIFY_WITH_TIMEOUT(install.Recordings().size() == 2 &&
                                 QFileInfo(install.Recordings().at(0)).size() > 64 * kKiB &&
                                 QFileInfo(install.Recordings().at(1)).size() > 64 * kKiB,
                             kWait_ms);
    const QString status = BackupStatusFilePath(install.Records());

    // The operator's file takes the rest of the disk; the rules see it at their next check.
    const QString operatorFile = install.Records() + QStringLiteral("/operator copy.bin");
    QVERIFY(FillDisk(operatorFile) > 0);
    {
        QFile file(operatorFile);
        QVERIFY(file.resize(file.size() + 4 * kMiB)); // its blocks unwritten: only the rules see them
    }
    QTRY_VERIFY_WITH_TIMEOUT(install.State(1, 0) == QLatin1String(kBackupStateDiskFull) &&
                                 install.State(1, 1) == QLatin1String(kBackupStateDiskFull),
                             kWait_ms);
    QVERIFY(QFileInfo(status).size() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(FilesOpen(install), 0, kWait_ms);
    // Both recordings open as the disk filled ended at a whole fragment; every file left plays
    // clean to its end.
    QVERIFY2(install.Count(QStringLiteral("Front DVR_1_")) >= 2 && install.Count(QStringLiteral("Front DVR_2_")) >= 2,
             qPrintable(install.Journal().join(QLatin1Char('\n'))));
    QVERIFY2(install.Count(QStringLiteral(" cut at its last whole fragment (")) >= 2,
             qPrintable(install.Journal().filter(QStringLiteral("file ")).join(QLatin1Char('\n'))));
    for (const QString& file : install.Recordings()) {
        const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(file);
        QVERIFY2(verdict.Accepted(), qPrintable(file + QLatin1Char('\n') + verdict.errors));
        QVERIFY2(verdict.duration_s > 0, qPrintable(file));
    }

    // Space back: recording goes on and the status says so.
    QVERIFY(QFile::remove(operatorFile));
    QTRY_VERIFY_WITH_TIMEOUT(install.State(1, 0) == QLatin1String(kBackupStateRecording) &&
                                 install.State(1, 1) == QLatin1String(kBackupStateRecording),
                             kWait_ms);
    QCOMPARE(install.Count(QStringLiteral("disk space back; recording goes on")), 1);
}

QTEST_GUILESS_MAIN(tst_VaultixRecording)
} // namespace tst_vaultixrecording

#include "tst_vaultixrecording.moc"
