// A simulator started for a benchmark or a tool never outlives its parent: however the parent
// ends, the simulator is gone and its ports are free.
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kStart_ms = 60000;

// Gone, or a zombie that nobody reaps here: either way it no longer runs.
bool Running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

bool Listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

} // namespace

class tst_SimLifetime : public QObject
{
    Q_OBJECT
private slots:
    void simulatorEndsWithItsParent_data();
    void simulatorEndsWithItsParent();
};

void tst_SimLifetime::simulatorEndsWithItsParent_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("normal end") << 0;
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL, as a crash ends it") << int(SIGKILL);
}

void tst_SimLifetime::simulatorEndsWithItsParent()
{
    QFETCH(int, signal);
    // The parent's temporary files, which a parent ended by a signal leaves behind, go with this.
    QTemporaryDir parentTemp;
    QVERIFY(parentTemp.isValid());
    QProcess parent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), parentTemp.path());
    parent.setProcessEnvironment(environment);
    parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    if (signal == 0)
        arguments << QStringLiteral("--exit");
    parent.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sim_parent_probe"), arguments);
    QVERIFY(parent.waitForStarted(kStart_ms));
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromUtf8(parent.readAllStandardOutput())).contains(QLatin1Char('\n')),
                             kStart_ms);
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^simulator (\\d+) control (\\d+)$"), QRegularExpression::MultilineOption)
            .match(said);
    QVERIFY2(line.hasMatch(), qPrintable(said));
    const qint64 simulator = line.captured(1).toLongLong();
    const quint16 control = static_cast<quint16>(line.captured(2).toUInt());
    if (signal != 0) {
        QVERIFY(Running(simulator));
        QVERIFY(Listening(control));
        ::kill(static_cast<pid_t>(parent.processId()), signal);
    }
    QTRY_COMPARE_WITH_TIMEOUT(parent.state(), QProcess::NotRunning, kStart_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!Running(simulator), 20000);
    QVERIFY(!Listening(control));
}

QTEST_GUILESS_MAIN(tst_SimLifetime)
#include "tst_simlifetime.moc"
