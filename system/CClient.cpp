/*
 * Starts the backup program or takes over one already running, commands it over a loopback socket
 * and ends it. Each command goes through Send, which connects when needed; slot_OnDataReceive
 * turns the reply into the shared backup state and closes the connection again. QuitBackup sends
 * the quit line and starts a watchdog thread, which after the allowed time asks the GUI thread to
 * close a program that has since reported activity. StartBackup must come before any command,
 * since it creates the socket.
 */
#include "CClient.h"

#include "BackupCommands.h"
#include "ChildDescriptors.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "IBackupClientHost.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QTcpSocket>

#include <chrono>

#include <unistd.h>

namespace {
// Also limits the wait for the program's end after a kill.
constexpr int kStartWait_ms = 30000;
constexpr int kConnectWait_ms = 5000;
constexpr int kWriteWait_ms = 5000;
constexpr int kWatchdogTick_ms = 1000;
// The same numbers serve for commands sent and for replies read, through BackupCmdToText and
// TextToBackupCmd.
constexpr int kCodeStart = 0;
constexpr int kCodePause = 1;
constexpr int kCodeResume = 2;
constexpr int kCodeQuit = 3;
constexpr int kCodeRestart = 4;
constexpr int kCodeStatus = 5;

QByteArray LineOf(int code)
{
    QString text;
    BackupCmdToText(code, text);
    return text.toUtf8();
}
} // namespace

CClient::CClient(CGlobalContext& context, const CDataCenter& store, IBackupClientHost& host, Settings settings,
                 QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_store(store)
    , m_host(host)
    , m_settings(std::move(settings))
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    // Queued because the watchdog thread emits it, while the process object may only be touched on
    // the GUI thread.
    connect(this, &CClient::sig_closebackupProcess, this, &CClient::slot_closebackupProcess, Qt::QueuedConnection);
}

CClient::~CClient()
{
    StopWatchdog();
    // A program we started ends with its process object; that end is no breakdown.
    if (m_pProcess) {
        m_pProcess->disconnect(this);
        EndStartedProgram();
    }
}

void CClient::EndStartedProgram()
{
    // Also the case for a program found already running: its process object was never started, so
    // that program is left to run on.
    if (m_pProcess->state() == QProcess::NotRunning)
        return;
    // A held process object with the quit flag set means the quit line went out; a reply since
    // then that set the state again says the program goes on.
    const bool quitSent = m_bQuit || Send(kCodeQuit);
    const bool goesOn = m_bQuit && m_context.m_nBackupState != kBackupNotRunning;
    // Waits only if the quit line is out and no reply has contradicted it. With the quit flag set
    // and the state back at recording, the wait is skipped and the kill follows at once.
    if (quitSent && !goesOn && m_pProcess->waitForFinished(m_settings.quitWait_ms))
        return;
    m_pProcess->kill();
    m_pProcess->waitForFinished(kStartWait_ms);
}

QString CClient::PortTakenText(quint16 port)
{
    return TranslateKey(QStringLiteral("Tip.The backup program could not start: port %1 is taken by another program."))
        .arg(port);
}

bool CClient::StartBackup(bool bTimeRecord)
{
    bool started = false;
    {
        QMutexLocker lock(&m_mutex);
        m_bQuit = false;
        // While a process object is held no second program is started.
        if (m_pProcess)
            return true;
        const QStringList arguments = {m_store.m_strUserName,
                                       bTimeRecord ? QStringLiteral("TimeRecord") : QStringLiteral("NoTimeRecord")};
        // Created even when the program already runs: QuitBackup takes a held object as the sign
        // that there is a program to quit.
        m_pProcess = new QProcess(this);
        connect(m_pProcess, &QProcess::finished, this, &CClient::slot_Finished);
        if (IsProgramRunning()) {
            m_bAlreadyRun = true;
            started = true;
        } else {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The port handed over is the one Connect dials.
            environment.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(m_settings.port));
            m_pProcess->setProcessEnvironment(environment);
            // Its journal is in its log file; what it prints would pile up unread in this
            // process for as long as it runs. Its errors go where the client's own would.
            m_pProcess->setStandardOutputFile(QProcess::nullDevice());
            m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_pProcess->setWorkingDirectory(QFileInfo(m_settings.programFile).absolutePath());
            // It records on after the client ends, even killed: it must hold nothing of the client's.
            KeepDescriptorsFromChild(*m_pProcess);
            m_pProcess->start(m_settings.programFile, arguments, QIODevice::ReadWrite);
            started = m_pProcess->waitForStarted(kStartWait_ms);
            if (!started)
                ReleaseProcess(); // so that a later start tries again once the program is there
        }
        // Assumed from the requested mode; later replies correct it.
        if (started)
            m_context.m_nBackupState = bTimeRecord ? kBackupRecording : kBackupPaused;
    }
    // The box runs its own event loop, so it opens only after the mutex is released.
    if (!started) {
        ShowBox("Tip.Start backup error!");
        return true;
    }
    CreateSocket();
    if (m_bAlreadyRun) {
        Connect();
        // A program taken over may be in another mode than the one asked for; its answer replaces
        // the assumed state.
        Write(LineOf(kCodeStatus));
    }
    return true;
}

bool CClient::SendStart()
{
    return Send(kCodeStart);
}

bool CClient::SendPause()
{
    return Send(kCodePause);
}

bool CClient::SendRestart()
{
    return Send(kCodeRestart);
}

bool CClient::Send(int code)
{
    // A close by the program not yet seen is noticed now, so the line goes over a new connection
    // instead of being lost on the dead one.
    if (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState)
        m_pSocket->waitForDisconnected(0);
    // Only the connection counts; the write's own outcome does not.
    if (!IsConnected() && !Connect())
        return false;
    Write(LineOf(code));
    return true;
}

// Tells the program to quit and lets it close by itself under the watchdog's eye. If no connection
// can be made, the process object is released at once, which kills a program started by it.
bool CClient::QuitBackup()
{
    bool held = false;
    bool sent = false;
    {
        QMutexLocker lock(&m_mutex);
        m_bQuit = true;
        held = m_pProcess != nullptr;
        if (held) {
            sent = Send(kCodeQuit);
            if (!sent)
                ReleaseProcess();
        }
    }
    if (sent) {
        // Stamped before the thread starts, since the watchdog measures from it. If the watchdog
        // already runs, the new stamp moves its deadline.
        m_nQuitTime_ms = Now_ms();
        StartWatchdog();
    }
    // From here on, any other state means that a reply has reported activity since; the watchdog
    // and EndStartedProgram rely on this.
    m_context.m_nBackupState = kBackupNotRunning;
    return held;
}

void CClient::ReleaseProcess()
{
    // Its end is ours, not a breakdown to report: the signals go before the program is ended.
    m_pProcess->disconnect(this);
    // close() kills the process and waits for its end, so the delete does not meet a running one.
    m_pProcess->close();
    delete m_pProcess;
    m_pProcess = nullptr;
}

void CClient::slot_sessionOpened()
{
    Connect();
}

bool CClient::IsConnected() const
{
    return m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState && m_bConnected;
}

bool CClient::Connect()
{
    if (!m_pSocket)
        return false;
    // A connection in any other state is dropped first, so that connectToHost starts from an idle
    // socket.
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState)
        m_pSocket->abort();
    // Bytes left from an earlier connection would otherwise be joined to the first line of the new
    // reply.
    m_replyBuffer.clear();
    m_pSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_settings.port, QIODevice::ReadWrite);
    // Blocks the GUI thread, for at most kConnectWait_ms.
    if (!m_pSocket->waitForConnected(kConnectWait_ms))
        return false;
    m_bConnected = true;
    return true;
}

void CClient::CreateSocket()
{
    // One socket serves all later connections, so its signals are connected only once.
    if (m_pSocket)
        return;
    m_pSocket = new QTcpSocket(this);
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    m_pSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CClient::slot_OnDataReceive);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CClient::slot_OnDisconnect);
}

bool CClient::Write(const QByteArray& line)
{
    if (!m_pSocket)
        return true;
    const bool written = m_pSocket->write(line) >= 0;
    // Pushes the line out without the event loop; EndStartedProgram needs this, as it blocks on
    // the process right afterwards.
    m_pSocket->waitForBytesWritten(kWriteWait_ms);
    return written;
}

void CClient::slot_OnDataReceive()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    m_replyBuffer += socket->readAll();
    bool stateSet = false;
    int newline = m_replyBuffer.indexOf('\n');
    if (newline < 0)
        return; // the rest of the line is still on its way; the connection stays open
    while (newline >= 0) {
        int code = kCodeStart; // a line outside the protocol counts as "recording"
        // The line goes in with its line feed: with the feed at index 4, five bytes are read and
        // then removed.
        TextToBackupCmd(QString::fromUtf8(m_replyBuffer.left(newline + 1)), code);
        m_replyBuffer.remove(0, newline + 1);
        // Among several lines the last one that names a state wins. Other codes leave the state
        // alone and cause no notification.
        if (code == kCodeStart || code == kCodeResume) {
            m_context.m_nBackupState = kBackupRecording;
            stateSet = true;
        } else if (code == kCodePause) {
            m_context.m_nBackupState = kBackupPaused;
            stateSet = true;
        }
        newline = m_replyBuffer.indexOf('\n');
    }
    // Bytes after the last line feed are dropped, because the connection ends here and the next
    // command opens a new one.
    m_replyBuffer.clear();
    socket->close();
    if (stateSet)
        m_host.EmitBackStatusChange();
}

void CClient::slot_OnDisconnect()
{
    if (m_pSocket)
        m_pSocket->close();
    // IsConnected now fails, so the next Send connects afresh.
    m_bConnected = false;
}

void CClient::slot_Finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    {
        // The mutex must be recursive: close() in slot_closebackupProcess waits for the end with
        // it held, and this slot then runs inside that call on the same thread.
        QMutexLocker lock(&m_mutex);
        if (m_pProcess) {
            m_context.m_nBackupState = kBackupNotRunning;
            if (!m_bQuit) {
                // Deferred, since the object is still emitting the signal handled here. After a
                // quit the object is kept.
                m_pProcess->deleteLater();
                m_pProcess = nullptr;
            }
        }
    }
    m_host.EmitBackStatusChange();
    StopWatchdog();
    // The watchdog sets this before asking for the close, so that end leads on to the host's close
    // handler instead of a message.
    if (m_context.m_bQuitPending) {
        m_host.on_closeBtn_clicked(m_context.m_bExitApp, false);
        return;
    }
    if (exitStatus == QProcess::NormalExit && exitCode == kBackupExitPortTaken)
        ShowText(PortTakenText(m_settings.port));
    else
        ShowBox("Tip.The backup progress brake down!");
}

void CClient::slot_closebackupProcess()
{
    QMutexLocker lock(&m_mutex);
    if (m_pProcess)
        m_pProcess->close();
}

bool CClient::IsProgramRunning() const
{
    // The links under /proc name the resolved file, so the configured path must be resolved as
    // well. It is empty when the file does not exist, and then nothing can match.
    const QString program = QFileInfo(m_settings.programFile).canonicalFilePath();
    if (program.isEmpty())
        return false;
    const uid_t me = getuid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids) {
        const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.ownerId() == me && exe.symLinkTarget() == program)
            return true;
    }
    return false;
}

void CClient::StartWatchdog()
{
    if (m_watchThread.isRunning())
        return;
    // An earlier stop leaves the flag set, and the new thread would end at once.
    m_bStopWatch = false;
    m_watchThread.SetThreadFunc(&CClient::WatchdogProc, this);
    m_watchThread.start(QThread::InheritPriority);
}

void CClient::StopWatchdog()
{
    if (!m_watchThread.isRunning())
        return;
    {
        // The flag is atomic, but without the mutex it could change between the watchdog's test
        // and its sleep, and the wake-up would be missed until the next tick.
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bStopWatch = true;
    }
    m_watchWake.notify_all();
    m_watchThread.wait();
}

void CClient::WatchdogProc(void* arg)
{
    auto* self = static_cast<CClient*>(arg);
    std::unique_lock<std::mutex> lock(self->m_watchMutex);
    while (!self->m_bStopWatch) {
        const qint64 elapsed_ms = self->Now_ms() - self->m_nQuitTime_ms;
        // With 45 s the limit is 45000 ms, tested about once a second. The multiplication is done
        // in 64 bits so that a large setting cannot overflow.
        if (elapsed_ms >= qint64(self->m_settings.quitKill_s) * 1000) {
            if (self->m_context.m_nBackupState != kBackupNotRunning) {
                // Set before the signal, so slot_Finished finds it when the process ends.
                self->m_context.m_bQuitPending = true;
                emit self->sig_closebackupProcess();
            }
            // The check is made once: after the deadline the thread ends whether or not it asked
            // for the close.
            return;
        }
        // Releases the mutex while it sleeps, which lets StopWatchdog set the flag and wake it
        // early.
        self->m_watchWake.wait_for(lock, std::chrono::milliseconds(kWatchdogTick_ms),
                                   [self] { return self->m_bStopWatch.load(); });
    }
}

void CClient::ShowBox(const char* key)
{
    ShowText(TranslateKey(QString::fromLatin1(key)));
}

void CClient::ShowText(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.exec();
}

qint64 CClient::Now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
