/*
 * Starts a TCP server on a loopback address or gives the reason why not; the short form goes
 * through the general one and shares its check.
 */
#include "LoopbackListen.h"

#include <QHostAddress>
#include <QTcpServer>

bool ListenOnLoopback(QTcpServer* server, int port, const QString& what, QString* error)
{
    return ListenOnLoopbackAddress(server, QStringLiteral("127.0.0.1"), port, what, error);
}

bool ListenOnLoopbackAddress(QTcpServer* server, const QString& address, int port, const QString& what, QString* error)
{
    const QHostAddress host(address);
    // Text that is no address has no IPv4 protocol and is refused here too, before listening.
    if (host.protocol() != QAbstractSocket::IPv4Protocol || !host.isLoopback()) {
        *error = QStringLiteral("%1: %2 is not a loopback address").arg(what, address);
        return false;
    }
    if (server->listen(host, static_cast<quint16>(port)))
        return true;
    *error = QStringLiteral("%1: cannot listen on %2:%3: %4").arg(what, address).arg(port).arg(server->errorString());
    return false;
}
