/*
 * Prepares the full answer line of a device when it is added, so that answering a query is a
 * lookup by id. Each accepted socket has its complete lines answered in the order they arrive, and
 * an empty answer stands for silence.
 */
#include "DdnsTestServer.h"

#include <QTcpSocket>

namespace {
constexpr qint64 kMaxRequestBytes = 512;
}

bool DdnsTestServer::AddDevice(const QString& entry)
{
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const QStringList fields = entry.mid(equals + 1).split(QLatin1Char(','));
    if (equals <= 0 || fields.size() != 5 || fields[0].isEmpty())
        return false;
    QByteArray answer = "FOUND " + fields[0].toUtf8();
    for (int i = 1; i < fields.size(); ++i) {
        bool ok = false;
        const int port = fields[i].toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return false;
        answer += ' ' + QByteArray::number(port);
    }
    m_answers.insert(entry.left(equals).toUtf8(), answer + '\n');
    return true;
}

void DdnsTestServer::AddSilentDevice(const QString& id)
{
    m_silentIds.insert(id.toUtf8());
}

bool DdnsTestServer::Listen(const QHostAddress& address, quint16 port)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DdnsTestServer::OnNewConnection);
    return m_server.listen(address, port);
}

void DdnsTestServer::OnNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DdnsTestServer::OnReadyRead(QTcpSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray answer = Answer(socket->readLine(kMaxRequestBytes).trimmed());
        if (!answer.isEmpty())
            socket->write(answer);
    }
    // What is left here holds no line feed, so a client that sends more than 512 bytes without
    // ending its line is cut off.
    if (socket->bytesAvailable() > kMaxRequestBytes)
        socket->disconnectFromHost();
}

QByteArray DdnsTestServer::Answer(const QByteArray& line) const
{
    if (!line.startsWith("QUERY "))
        return QByteArrayLiteral("ERROR\n");
    const QByteArray id = line.mid(6);
    // Checked first, so an id that is both a device and silent gets no answer.
    if (m_silentIds.contains(id))
        return QByteArray();
    return m_answers.value(id, QByteArrayLiteral("NOTFOUND\n"));
}
