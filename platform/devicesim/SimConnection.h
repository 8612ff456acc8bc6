#pragma once

#include "SimFields.h"
#include "SimMessage.h"

#include <QObject>
#include <QTcpSocket>

struct NyFrameHeader;

// The simulator's end of one protocol connection: greets with a nonce, answers pings itself,
// and hands every other message to its owner.
class SimConnection : public QObject
{
    Q_OBJECT
public:
    enum class Role { New, Session, Stream, Talk, Directory, Playback, Download, Upgrade };

    SimConnection(QTcpSocket* socket, QObject* parent);

    const std::string& Nonce() const { return m_nonce; }
    Role GetRole() const { return m_role; }
    void SetRole(Role role) { m_role = role; }
    // The session token: a session's own, or the session a stream or talk belongs to.
    const std::string& Token() const { return m_token; }
    void SetToken(const std::string& token) { m_token = token; }

    void Answer(const SimMessage& request, int32_t status, const SimFields& fields = SimFields());
    void SendEvent(uint16_t command, const std::string& body);
    // One NYFR frame as a message body, written without copying the payload first.
    void SendFrame(uint16_t command, const NyFrameHeader& header, const QByteArray& payload);
    qint64 PendingBytes() const;
    // True once the connection ended; it is deleted soon after.
    bool IsClosed() const { return m_closed; }
    // Ends the connection after what is queued has been written.
    void Close();
    // Drops the connection at once, as a broken link would.
    void Abort();

signals:
    void messageReceived(SimConnection* connection, const SimMessage& message);
    void closed(SimConnection* connection);

private:
    void OnReadyRead();

    QTcpSocket* m_socket = nullptr;
    SimMessageReader m_reader;
    std::string m_nonce;
    std::string m_token;
    Role m_role = Role::New;
    bool m_closed = false;
};
