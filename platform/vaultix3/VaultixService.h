#pragma once

#include "VaultixFault.h"
#include "VaultixJournalFile.h"
#include "VaultixRecorder.h"

#include <QObject>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

// The backup program's control side: listens on the loopback address, answers the client's
// one-line commands with its state, has the recorder record or pause, re-reads the plan on
// restart and exits after the quit line, every file closed whole.
// Everything here runs on the main thread's event loop.
class VaultixService : public QObject
{
    Q_OBJECT
public:
    VaultixService(QString operatorName, bool timeRecord, VaultixFault fault, VaultixRecorder::Settings settings);

    // 0 when it listens (the fault NotListening: without listening), else the exit code the program
    // ends with: kBackupExitPortTaken when another program holds the port, 1 for another failure.
    int Start(quint16 port);
    // One journal line to stdout and, when the plan's recording folder exists, to its log.
    void Journal(const QString& line);

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);
    void HandleLine(QTcpSocket* socket, const QByteArray& line);
    QByteArray StateLine() const;
    void Reply(QTcpSocket* socket, const QByteArray& line);
    void SetRecording(bool recording);
    // Why recording stopped for space, and which of the status file and the journal cannot be
    // written: the answer to the notes command.
    // The journal file is looked at first, so the answer is true even when nothing was journalled
    // since it went.
    QList<BackupProgramNote> Notes();
    // Tells once each way that the journal file cannot be written, or can again.
    void TakeJournalState(bool writable, const QByteArray& stamp);

    QString m_strOperator;
    bool m_bRecording = false;
    VaultixFault m_fault = VaultixFault::None;
    std::optional<VaultixJournalFile> m_journalFile;
    bool m_bJournalUnwritten = false; // the last line could not be appended to the journal file
    VaultixRecorder m_recorder;
    QTcpServer m_server;
};
