#pragma once

#include <QHash>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

// Answers "QUERY <id>" lines from a fixed table of devices (protocol in ../README.md).
class DdnsTestServer : public QObject
{
    Q_OBJECT
public:
    // An entry "ID=ADDRESS,PORT132,PORT140,PORT144,PORT148"; false when it is malformed.
    bool AddDevice(const QString& entry);
    // Queries for this id are read but never answered, so clients run into their time-out.
    void AddSilentDevice(const QString& id);
    bool Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const { return m_server.serverPort(); }

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    QByteArray Answer(const QByteArray& line) const;

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_answers; // id -> answer line
    QSet<QByteArray> m_silentIds;
};
