/*
 * Runs the simulator as a child process and drives it over two channels: its standard output, read
 * during Start for the ports, and a TCP control connection for commands. Start must have found the
 * control port before Control can reach the simulator. Stop uses both Resume and Control for an
 * orderly end and falls back on Kill.
 */
#include "DeviceSimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Generous: under a sanitizer on a busy machine the start can take a while.
constexpr int kStartWait_ms = 30000;
constexpr int kControlWait_ms = 10000;

// The port of a "<what> port <n>" line; 0 when there is none.
quint16 ReadyPort(const QString& output, const QString& what)
{
    // Without a match the captured text is empty and converts to 0, which is how an absent port
    // shows.
    const QRegularExpression line(QStringLiteral("^%1 port (\\d+)$").arg(what), QRegularExpression::MultilineOption);
    return static_cast<quint16>(line.match(output).captured(1).toUInt());
}

} // namespace

DeviceSimProcess::~DeviceSimProcess()
{
    Stop();
}

bool DeviceSimProcess::Start(const QByteArray& config_json)
{
    if (!m_dir.isValid())
        return false;
    const QString config_path = m_dir.path() + QStringLiteral("/devicesim.json");
    QFile config(config_path);
    if (!config.open(QIODevice::WriteOnly) || config.write(config_json) != config_json.size())
        return false;
    config.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // However this process ends (a crash, Ctrl-C, SIGTERM), no simulator is left holding ports.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed,
    // hence the plain system calls. The death signal setting survives the exec.
    m_process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1); // the parent was already gone before the line above
    });
    m_process.start(BinFolder() + QStringLiteral("/NyDeviceSim"), {QStringLiteral("--config"), config_path});
    if (!m_process.waitForStarted(kStartWait_ms))
        return false;
    // One deadline covers the whole output, however many reads it takes. The short waits below let
    // the loop look at the deadline and the process state in between.
    const QDeadlineTimer deadline(kStartWait_ms);
    while (!m_output.contains(QLatin1String("ready\n"))) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(100);
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    }
    static const QRegularExpression device_line(QStringLiteral("^device (\\d+) port (\\d+)$"),
                                                QRegularExpression::MultilineOption);
    // A line "device 3 port 40001" stores 40001 under key 3; an id without a line reads as port 0.
    for (auto match = device_line.globalMatch(m_output); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        m_device_ports.insert(line.captured(1).toInt(), static_cast<quint16>(line.captured(2).toUInt()));
    }
    m_control_port = ReadyPort(m_output, QStringLiteral("control"));
    m_directory_port = ReadyPort(m_output, QStringLiteral("directory"));
    m_lan_search_port = ReadyPort(m_output, QStringLiteral("lan search"));
    m_cloud_port = ReadyPort(m_output, QStringLiteral("cloud"));
    // Only the control port is required; the other ports stay 0 when the simulator prints no line
    // for them.
    return m_control_port != 0;
}

void DeviceSimProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A simulator halted by Pause could not answer the quit command, so it must run again first.
    Resume();
    // A clean exit first, so that a sanitizer build of the simulator reports what it found.
    if (Control(QStringLiteral("quit")) == QLatin1String("OK") && m_process.waitForFinished(kControlWait_ms))
        return;
    Kill();
}

void DeviceSimProcess::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(kControlWait_ms);
}

QString DeviceSimProcess::Control(const QString& command) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_control_port);
    if (!socket.waitForConnected(kControlWait_ms))
        return QStringLiteral("ERR not reachable");
    socket.write(command.toUtf8() + '\n');
    // Both failure texts start with "ERR", as the simulator's own refusals do, so a caller can
    // test for one prefix.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kControlWait_ms))
            return QStringLiteral("ERR no answer");
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

void DeviceSimProcess::Pause()
{
    // The state check matters: without a process the id is 0, and kill with 0 would signal the
    // test's own process group.
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void DeviceSimProcess::Resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}
