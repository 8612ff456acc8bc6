#include "ControlServer.h"

#include <QHostAddress>
#include <QTcpSocket>

ControlServer::ControlServer(ControlCommands* commands, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ControlServer::OnNewConnection);
}

bool ControlServer::Listen(int port, QString* error)
{
    if (!m_server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        *error = QStringLiteral("control: cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server.errorString());
        return false;
    }
    return true;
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
            if (socket->bytesAvailable() > kMaxLine_bytes)
                socket->abort();
        });
    }
}
