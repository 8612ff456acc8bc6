#include "VaultixService.h"

#include "BackupCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
const QByteArray kStart = QByteArrayLiteral("qprocess::start\n");
const QByteArray kPause = QByteArrayLiteral("qprocess::pause\n");
const QByteArray kQuit = QByteArrayLiteral("qprocess::quite\n");
const QByteArray kRestart = QByteArrayLiteral("qprocess::restart\n");
constexpr int kSplitDelay_ms = 300;

QString Printable(const QByteArray& line)
{
    return QString::fromUtf8(line).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}
} // namespace

VaultixService::VaultixService(QString operatorName, bool timeRecord, VaultixFault fault,
                               VaultixRecorder::Settings settings)
    : m_strOperator(std::move(operatorName))
    , m_bRecording(timeRecord)
    , m_fault(fault)
    , m_recorder(settings)
{
    if (!settings.recordFolder.isEmpty() && QDir().mkpath(settings.recordFolder))
        m_journalFile.emplace(settings.recordFolder);
    connect(&m_server, &QTcpServer::newConnection, this, &VaultixService::OnConnection);
    connect(&m_recorder, &VaultixRecorder::Journal, this, &VaultixService::Journal);
}

int VaultixService::Start(quint16 port)
{
    Journal(QStringLiteral("start operator=%1 mode=%2")
                .arg(m_strOperator, m_bRecording ? QStringLiteral("TimeRecord") : QStringLiteral("NoTimeRecord")));
    // The port first: a program that cannot have it ends before it logs in to a device or
    // deletes a recording. Commands are taken only once the plan has been read.
    const bool listen = m_fault != VaultixFault::NotListening;
    if (listen && !m_server.listen(QHostAddress::LocalHost, port)) {
        Journal(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server.errorString()));
        return m_server.serverError() == QAbstractSocket::AddressInUseError ? kBackupExitPortTaken : 1;
    }
    m_recorder.SetRecording(m_bRecording);
    m_recorder.Reload();
    Journal(listen ? QStringLiteral("listening 127.0.0.1:%1").arg(m_server.serverPort())
                   : QStringLiteral("not listening"));
    return 0;
}

void VaultixService::Journal(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (!m_journalFile)
        return;
    const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ';
    TakeJournalState(m_journalFile->Append(stamp + bytes), stamp);
}

void VaultixService::TakeJournalState(bool writable, const QByteArray& stamp)
{
    if (writable == !m_bJournalUnwritten)
        return;
    m_bJournalUnwritten = !writable;
    // Said once each way: on standard output when the file takes nothing, in the file when it
    // takes lines again.
    const QString change = writable ? QStringLiteral("journal %1 written again; lines before this one are missing")
                                          .arg(m_journalFile->FilePath())
                                    : QStringLiteral("journal %1 cannot be written (%2); the client is told over the "
                                                     "control port")
                                          .arg(m_journalFile->FilePath(), m_journalFile->Failure());
    const QByteArray changeBytes = change.toUtf8() + '\n';
    std::fwrite(changeBytes.constData(), 1, size_t(changeBytes.size()), stdout);
    std::fflush(stdout);
    if (writable)
        m_journalFile->Append(stamp + changeBytes);
}

QList<BackupProgramNote> VaultixService::Notes()
{
    if (m_journalFile)
        TakeJournalState(m_journalFile->CanWrite(),
                         QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ');
    QList<BackupProgramNote> notes = m_recorder.Notes();
    if (m_bJournalUnwritten)
        notes.append({QString::fromLatin1(kBackupNoteJournalFile),
                      QStringLiteral("%1 cannot be written (%2)")
                          .arg(m_journalFile->FilePath(), m_journalFile->Failure())});
    return notes;
}

void VaultixService::OnConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void VaultixService::OnReadable(QTcpSocket* socket)
{
    // Commands are framed by line feed; a partial line waits in the socket for its end.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        HandleLine(socket, line);
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void VaultixService::HandleLine(QTcpSocket* socket, const QByteArray& line)
{
    // The record plan page asks every few seconds while it shows: not journalled.
    if (line == kBackupNotesCommand) {
        socket->write(BackupNotesLine(Notes()));
        socket->flush();
        return;
    }
    if (!socket->property("journalled").toBool()) {
        socket->setProperty("journalled", true);
        Journal(QStringLiteral("connection"));
    }
    Journal(QStringLiteral("command %1").arg(Printable(line)));
    if (m_fault == VaultixFault::Crash) {
        Journal(QStringLiteral("crashing"));
        std::abort();
    }
    if (line == kStart)
        SetRecording(true);
    else if (line == kPause)
        SetRecording(false);
    else if (line == kRestart)
        m_recorder.Reload();

    if (line == kQuit) {
        if (m_fault == VaultixFault::Linger) {
            Reply(socket, kStart);
            return;
        }
        // Files are finished before the answer: a client that kills the program once it has
        // answered finds every file whole.
        m_recorder.Stop();
        Reply(socket, kQuit);
        socket->flush();
        Journal(QStringLiteral("exit"));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    if (m_fault == VaultixFault::Echo)
        Reply(socket, line);
    else if (line == kRestart)
        Reply(socket, kRestart);
    else
        Reply(socket, StateLine());
}

QByteArray VaultixService::StateLine() const
{
    return m_bRecording ? kStart : kPause;
}

void VaultixService::Reply(QTcpSocket* socket, const QByteArray& line)
{
    QByteArray answer = line;
    switch (m_fault) {
    case VaultixFault::Silent:
        Journal(QStringLiteral("no reply"));
        return;
    case VaultixFault::Drop:
        Journal(QStringLiteral("drop"));
        socket->disconnectFromHost();
        return;
    case VaultixFault::Unknown:
        answer = QByteArrayLiteral("qprocess::unknown\n");
        break;
    case VaultixFault::TwoLines:
        answer = (line == kStart ? kPause : kStart) + line;
        break;
    case VaultixFault::Split: {
        const int half = int(line.size() / 2);
        Journal(QStringLiteral("reply %1 (split)").arg(Printable(line)));
        socket->write(line.left(half));
        socket->flush();
        QTimer::singleShot(kSplitDelay_ms, socket, [socket, rest = line.mid(half)] {
            socket->write(rest);
            socket->flush();
        });
        return;
    }
    default:
        break;
    }
    Journal(QStringLiteral("reply %1").arg(Printable(answer)));
    socket->write(answer);
    socket->flush();
}

void VaultixService::SetRecording(bool recording)
{
    if (recording != m_bRecording)
        Journal(recording ? QStringLiteral("recording") : QStringLiteral("paused"));
    m_bRecording = recording;
    m_recorder.SetRecording(recording);
}
