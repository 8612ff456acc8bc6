// The run command's check of the demo's ports (scripts/report-taken-ports.sh): each loopback
// address and port the simulator's config names, and the backup program's control port, is
// reported when another program listens there or on every address, naming that program, and
// only then.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace tst_takenports {

// A loopback port that is free on every address right now.
quint16 FreePort()
{
    // Port 0 lets the system choose. The probe closes as it goes out of scope, so the caller gets
    // a number that it can bind itself.
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

// Runs the script in two ways: namesWhatIsTaken holds a port in this very process and compares the
// warnings that Report collects, while theDemoConfigIsReadWhole only asks for the list of ports
// the script derives from the demo's config.
class tst_TakenPorts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namesWhatIsTaken_data();
    void namesWhatIsTaken();
    void theDemoConfigIsReadWhole();

private:
    // Runs the check on that config; its report, one line each.
    static QStringList Report(const QByteArray& config, quint16 backupPort);
};

void tst_TakenPorts::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a machine without these tools shows
    // skipped tests and not failed ones.
    if (QStandardPaths::findExecutable(QStringLiteral("jq")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("ss")).isEmpty())
        QSKIP("jq or ss is missing: scripts/install-deps.sh installs them");
}

// Failures come back as a line of the report, because QVERIFY cannot be used in a function that
// returns a value. The caller's comparison then fails and shows that line, even in rows that
// expect an empty report.
QStringList tst_TakenPorts::Report(const QByteArray& config, quint16 backupPort)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("devicesim.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return {QStringLiteral("cannot write the config")};
    // Closing flushes the buffered bytes; the script, a separate process, could otherwise read an
    // empty or partial config.
    file.close();
    QProcess check;
    check.start(QStringLiteral("bash"),
                {qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/scripts/report-taken-ports.sh"),
                 file.fileName(), QString::number(backupPort)});
    if (!check.waitForFinished(30000) || check.exitCode() != 0)
        return {QStringLiteral("the check failed: ") + QString::fromUtf8(check.readAllStandardError())};
    // The warnings belong on standard error, so anything on standard output counts as a failure.
    if (!check.readAllStandardOutput().isEmpty())
        return {QStringLiteral("the check printed on standard output")};
    // Dropping empty parts removes the one after the last line break, so a silent check gives an
    // empty list.
    return QString::fromUtf8(check.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void tst_TakenPorts::namesWhatIsTaken_data()
{
    QTest::addColumn<QString>("config");  // %1: the port the row holds
    QTest::addColumn<bool>("backupPort"); // the row holds the backup program's port
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("heldOn");
    QTest::addColumn<QString>("expected"); // %1 the port, %2 its holder; empty: nothing reported
    const auto row = [](const char* name, const QString& config, bool backupPort, bool udp, const QString& heldOn,
                        const QString& expected) {
        QTest::newRow(name) << config << backupPort << udp << heldOn << expected;
    };
    const QString device = QStringLiteral(R"({"devices": [{"id": 1, "name": "Demo DVR", "port": %1}]})");
    const QString deviceTaken = "Port 127.0.0.1:%1 (demo device Demo DVR) is taken by %2: that device stays offline.";
    row("a device's port", device, false, false, "127.0.0.1", deviceTaken);
    row("a device's port, on every address", device, false, false, "0.0.0.0", deviceTaken);
    row("a device's port, on every IPv6 and IPv4 address", device, false, false, "::", deviceTaken);
    // The holder is a UDP socket here while the device listens on TCP. The same number in the
    // other protocol is no conflict, so nothing is expected.
    row("a device's port, its protocol's other kind", device, false, true, "127.0.0.1", "");
    const QString deviceAt =
        QStringLiteral(R"({"devices": [{"id": 5, "name": "Demo IPC 2", "address": "127.0.0.5", "port": %1}]})");
    row("a device on its own address", deviceAt, false, false, "127.0.0.5",
        "Port 127.0.0.5:%1 (demo device Demo IPC 2) is taken by %2: that device stays offline.");
    // Same port number, different loopback address: both can listen side by side, so a check that
    // compared only numbers would fail this row.
    row("a device on its own address, its port held on another", deviceAt, false, false, "127.0.0.1", "");

    const QString simulator = "the device simulator does not start and the demo devices stay offline.";
    row("the control port", R"({"control_port": %1, "devices": []})", false, false, "127.0.0.1",
        "Port 127.0.0.1:%1 (the simulator's control port) is taken by %2: " + simulator);
    row("the directory", R"({"directory": {"port": %1, "user": ""}, "devices": []})", false, false, "127.0.0.1",
        "Port 127.0.0.1:%1 (the simulator's P2P directory) is taken by %2: " + simulator);
    // The LAN search is the one entry that uses UDP, so its two rows are the reverse of the
    // device's: a UDP holder is reported and a TCP holder is not.
    const QString lanSearch = R"({"lan_search": {"port": %1}, "devices": []})";
    row("the LAN search", lanSearch, false, true, "127.0.0.1",
        "Port 127.0.0.1:%1 (the simulator's LAN search) is taken by %2: " + simulator);
    row("the LAN search's number held by a TCP listener", lanSearch, false, false, "127.0.0.1", "");
    const QString cloud = R"({"cloud": {"address": "127.0.0.2", "port": %1}, "devices": []})";
    row("the cloud on its own address", cloud, false, false, "127.0.0.2",
        "Port 127.0.0.2:%1 (the simulator's cloud) is taken by %2: " + simulator);
    row("the cloud's port held on the directory's address", cloud, false, false, "127.0.0.1", "");
    // This config has no %1, so the held port appears nowhere in it. A configured 0 means the port
    // is picked at listening time, which leaves nothing to check beforehand.
    row("a port the system chooses", R"({"control_port": 0, "devices": [{"id": 1, "port": 0}]})", false, false,
        "127.0.0.1", "");

    const QString backupTaken = "Port 127.0.0.1:%1 (the backup program's control port) is taken by %2: Run on the "
                                "record plan page says the backup program cannot start.";
    // With no devices and no services configured, only the backup program's port can cause a line.
    const QString none = R"({"devices": []})";
    row("the backup program's port", none, true, false, "127.0.0.1", backupTaken);
    row("the backup program's port, on every address", none, true, false, "0.0.0.0", backupTaken);
    row("the backup program's port held on another address", none, true, false, "127.0.0.3", "");
}

void tst_TakenPorts::namesWhatIsTaken()
{
    QFETCH(QString, config);
    QFETCH(bool, backupPort);
    QFETCH(bool, udp);
    QFETCH(QString, heldOn);
    QFETCH(QString, expected);
    const quint16 port = FreePort();
    QTcpServer tcp;
    QUdpSocket udpSocket;
    const QHostAddress address(heldOn);
    // Only one of the two sockets is bound. Both live until the function ends, so the port stays
    // held while the script runs.
    QVERIFY(udp ? udpSocket.bind(address, port) : tcp.listen(address, port));
    // This process is the holder, so its own name and pid are expected. Linux keeps only 15
    // characters of a process name, hence the cut.
    const QString holder = QStringLiteral("%1 (pid %2)")
                               .arg(QCoreApplication::applicationName().left(15))
                               .arg(QCoreApplication::applicationPid());
    // Rows that do not test the backup port pass another free one, so that it adds no line of its
    // own.
    const QStringList report = Report(config.arg(port).toUtf8(), backupPort ? port : FreePort());
    // The first arg fills %1 with the port and the second fills %2 with the holder. Comparing
    // whole lists also catches a line too many, such as the same port reported twice.
    QCOMPARE(report, expected.isEmpty() ? QStringList() : QStringList{expected.arg(port).arg(holder)});
}

void tst_TakenPorts::theDemoConfigIsReadWhole()
{
    // What the simulator listens on with the demo's config (its ready lines and ss agree), and
    // the backup program's port.
    const QStringList expected = {
        "tcp 127.0.0.1:17000 the simulator's control port",
        "tcp 127.0.0.1:8888 the simulator's P2P directory",
        "udp 127.0.0.1:34568 the simulator's LAN search",
        "tcp 127.0.0.2:8888 the simulator's cloud",
        "tcp 127.0.0.1:17001 demo device Demo DVR",
        "tcp 127.0.0.1:17002 demo device Demo NVR",
        "tcp 127.0.0.1:17003 demo device Demo IPC",
        "tcp 127.0.0.1:17004 demo device Demo HVR",
        "tcp 127.0.0.5:17005 demo device Demo IPC 2",
        "tcp 127.0.0.6:17006 demo device Demo DVR 2",
        "tcp 127.0.0.1:9800 the backup program's control port",
    };
    // With --list the script prints the entries it would check on standard output. The comparison
    // includes their order: the simulator's services first, then the devices as listed above, and
    // the backup port, passed as the last argument, at the end.
    QProcess list;
    list.start(QStringLiteral("bash"),
               {qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/scripts/report-taken-ports.sh"),
                QStringLiteral("--list"),
                qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/DeviceSim/devicesim.json"),
                QStringLiteral("9800")});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// Creates a QCoreApplication without a GUI. Its name defaults to that of the executable, which is
// what the expected holder is built from.
QTEST_GUILESS_MAIN(tst_TakenPorts)
} // namespace tst_takenports

#include "tst_takenports.moc"
