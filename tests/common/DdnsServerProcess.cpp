/*
 * Runs the server as a child process, whose first output line, "PORT <n>", tells that it is up and
 * where.
 */
#include "DdnsServerProcess.h"

#include "RunTree.h"

namespace {
// Bounds for a server that never starts or never ends, not expectations of speed.
constexpr int kStartWait_ms = 30000;
constexpr int kStopWait_ms = 10000;
} // namespace

DdnsServerProcess::~DdnsServerProcess()
{
    Stop();
}

QString DdnsServerProcess::DefaultProgram()
{
    return RunTree::BinFolder() + QStringLiteral("/ddns_test_server");
}

bool DdnsServerProcess::Start(const QStringList& arguments, const QString& program)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(kStartWait_ms))
        return false;
    // A read may bring only part of the line, so this goes on until a line end is there; the limit
    // counts anew for each read.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartWait_ms))
            return false;
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT "))
        return false;
    // Text that is no number converts to 0, which the return then reports as a failed start.
    m_nPort = static_cast<quint16>(line.mid(5).toUInt());
    return m_nPort != 0;
}

void DdnsServerProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input asks the server to finish by itself; kill follows only when the wait runs out.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStopWait_ms)) {
        m_process.kill();
        m_process.waitForFinished(kStopWait_ms);
    }
}

QString DdnsServerProcess::ErrorText()
{
    return m_process.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(m_process.readAllStandardError());
}
