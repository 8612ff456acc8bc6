#pragma once

#include <QString>

class QTcpServer;

// Listens on 127.0.0.1 only; the error names `what` and the port.
bool ListenOnLoopback(QTcpServer* server, int port, const QString& what, QString* error);
