#include "LoopbackListen.h"

#include <QHostAddress>
#include <QTcpServer>

bool ListenOnLoopback(QTcpServer* server, int port, const QString& what, QString* error)
{
    if (server->listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return true;
    *error = QStringLiteral("%1: cannot listen on 127.0.0.1:%2: %3").arg(what).arg(port).arg(server->errorString());
    return false;
}
