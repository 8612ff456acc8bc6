#pragma once

#include "VaultixFault.h"
#include "VaultixPlan.h"

#include <QFile>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// The backup program's control side: listens on the loopback address, answers the client's
// one-line commands with its state, re-reads the plan on restart and exits after the quit line.
// Everything runs on the main thread's event loop.
class VaultixService : public QObject
{
    Q_OBJECT
public:
    VaultixService(QString operatorName, bool timeRecord, VaultixFault fault, QString organisationDir);

    // False when the port cannot be taken; the fault NotListening returns true without listening.
    bool Start(quint16 port);
    // One journal line to stdout and, when the plan's recording folder exists, to its log.
    void Journal(const QString& line);

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);
    void HandleLine(QTcpSocket* socket, const QByteArray& line);
    QByteArray StateLine() const;
    void Reply(QTcpSocket* socket, const QByteArray& line);
    void ReloadPlan();

    QString m_strOperator;
    bool m_bRecording = false;
    VaultixFault m_fault = VaultixFault::None;
    VaultixPlan m_plan;
    QString m_strOrgDir;
    QFile m_journalFile;
    QTcpServer m_server;
};
