/*
 * Wraps one accepted socket as a stream of protocol messages. The constructor sends the greeting
 * with the nonce; after that OnReadyRead feeds incoming bytes to the message reader, answers pings
 * and emits the remaining requests and events to the owner. The m_closed flag is shared by the
 * disconnect handler, Abort and the read loop, and makes sure that closed is emitted once.
 */
#include "SimConnection.h"

#include "NyStreamFormat.h"
#include "SimCredentials.h"

SimConnection::SimConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_nonce(NewSimNonce())
{
    // The socket now belongs to this object and is deleted with it.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        emit closed(this);
    });
    SendEvent(NY_SIM_HELLO, SimFields().Set("nonce", m_nonce).Format());
}

void SimConnection::Answer(const SimMessage& request, int32_t status, const SimFields& fields)
{
    SimMessage answer;
    answer.command = request.command;
    answer.kind = NY_SIM_ANSWER;
    answer.sequence = request.sequence;
    answer.status = status;
    answer.body = fields.Format();
    const std::string bytes = EncodeSimMessage(answer);
    m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void SimConnection::SendEvent(uint16_t command, const std::string& body)
{
    SimMessage event;
    event.command = command;
    event.kind = NY_SIM_EVENT;
    event.body = body;
    const std::string bytes = EncodeSimMessage(event);
    m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void SimConnection::SendFrame(uint16_t command, const NyFrameHeader& header, const QByteArray& payload)
{
    SimMessage event;
    event.command = command;
    event.kind = NY_SIM_EVENT;
    // The announced length covers the frame header and the payload together, since both follow as
    // one message body.
    const std::string prefix = EncodeSimHeader(event, static_cast<uint32_t>(sizeof(header) + payload.size()));
    m_socket->write(prefix.data(), static_cast<qint64>(prefix.size()));
    m_socket->write(reinterpret_cast<const char*>(&header), sizeof(header));
    m_socket->write(payload);
}

qint64 SimConnection::PendingBytes() const
{
    return m_socket->bytesToWrite();
}

void SimConnection::Close()
{
    // m_closed stays false here; it changes when the socket reports the disconnect, after the
    // queued bytes have gone out.
    if (!m_closed)
        m_socket->disconnectFromHost();
}

void SimConnection::Abort()
{
    if (m_closed)
        return;
    // The flag is set before abort(), which can emit disconnected at once; the handler would
    // otherwise emit closed a second time.
    m_closed = true;
    m_socket->abort();
    emit closed(this);
}

void SimConnection::OnReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
    SimMessage message;
    // One read may bring several messages or part of one, so the loop runs until the reader asks
    // for more bytes.
    for (;;) {
        const SimMessageReader::Result result = m_reader.Next(&message);
        if (result == SimMessageReader::Result::NeedMore)
            return;
        if (result == SimMessageReader::Result::Broken) {
            Abort();
            return;
        }
        if (message.kind == NY_SIM_REQUEST && message.command == NY_SIM_PING) {
            Answer(message, NY_SIM_OK);
            continue;
        }
        if (message.kind == NY_SIM_ANSWER)
            continue; // answers to our own pings need nothing more
        emit messageReceived(this, message);
        // A receiver may have ended the connection while handling the message, and the remaining
        // buffered messages must then not be delivered. Testing the member here relies on the
        // owner using deleteLater rather than deleting the object in its slot.
        if (m_closed)
            return;
    }
}
