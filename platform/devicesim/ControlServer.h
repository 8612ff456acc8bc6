#pragma once

#include "ControlCommands.h"

#include <QTcpServer>

// The control socket: text command lines on 127.0.0.1, one answer line each.
class ControlServer : public QObject
{
    Q_OBJECT
public:
    ControlServer(ControlCommands* commands, QObject* parent);

    bool Listen(int port, QString* error);
    quint16 Port() const { return m_server.serverPort(); }

    // A line longer than this is no command of ours: the connection is dropped.
    static constexpr qint64 kMaxLine_bytes = 4096;

private:
    void OnNewConnection();

    ControlCommands* m_commands = nullptr;
    QTcpServer m_server;
};
