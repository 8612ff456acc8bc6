/*
 * Reads command lines from loopback TCP connections and writes each command's result back as one
 * line. The socket's own buffer holds partial lines, so a client may send several lines at once
 * and gets the answers in the same order.
 */
#include "ControlServer.h"

#include "LoopbackListen.h"

#include <QTcpSocket>

ControlServer::ControlServer(ControlCommands* commands, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ControlServer::OnNewConnection);
}

bool ControlServer::Listen(int port, QString* error)
{
    return ListenOnLoopback(&m_server, port, QStringLiteral("control"), error);
}

void ControlServer::OnNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                socket->write(m_commands->Execute(line).toUtf8() + '\n');
            }
            // Complete lines are already consumed here, so what remains is a line still waiting
            // for its newline.
            if (socket->bytesAvailable() > kMaxLine_bytes)
                socket->abort();
        });
    }
}
