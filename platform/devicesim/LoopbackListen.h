#pragma once

#include <QString>

class QTcpServer;

// Listens on 127.0.0.1 only; the error names `what` and the port.
bool ListenOnLoopback(QTcpServer* server, int port, const QString& what, QString* error);
// Listens on one address of 127.0.0.0/8; false, with nothing changed, for any other address.
bool ListenOnLoopbackAddress(QTcpServer* server, const QString& address, int port, const QString& what, QString* error);
