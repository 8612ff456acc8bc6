/*
 * Serves one loopback UDP socket on which each datagram is read as a message of its own, and
 * requests are answered to the sender's address and port. A search is answered from the devices'
 * current state, a network record is offered to the devices, and other commands get an error
 * status. The command and sequence number are echoed so that the client can pair answer and
 * request.
 */
#include "LanSearchResponder.h"

#include "NetSdkModule.h"
#include "SimDevice.h"
#include "SimFields.h"
#include "SimMessage.h"

#include <QNetworkDatagram>
#include <cstring>

LanSearchResponder::LanSearchResponder(const QList<SimDevice*>& devices, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &LanSearchResponder::OnReadyRead);
}

bool LanSearchResponder::Listen(int port, QString* error)
{
    if (m_socket.bind(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return true;
    *error = QStringLiteral("lan search: cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_socket.errorString());
    return false;
}

QByteArray LanSearchResponder::SearchAnswer() const
{
    QByteArray items;
    int count = 0;
    for (SimDevice* device : m_devices) {
        // Devices past the limit are left out silently. With 312-byte items the list stays within
        // 31200 bytes, which fits one UDP datagram.
        if (!device->IsOnline() || !device->Config().lan_search || count == kMaxItems)
            continue;
        // Items have a fixed size and start zeroed: a short network record leaves zeros behind it,
        // a long one is cut.
        QByteArray item(NETSDK_SEARCH_ITEM_BYTES, '\0');
        const QByteArray network = device->NetworkRecord();
        std::memcpy(item.data(), network.constData(),
                    static_cast<size_t>(qMin<int>(network.size(), NETSDK_NET_RECORD_BYTES)));
        const int32_t device_class = device->Config().device_class;
        // The class is copied as raw bytes, in the byte order of this machine.
        std::memcpy(item.data() + NETSDK_SEARCH_ITEM_CLASS, &device_class, sizeof(device_class));
        items += item;
        ++count;
    }
    return items;
}

void LanSearchResponder::OnReadyRead()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // A new reader for each datagram keeps the rest of a truncated one from running into the
        // next.
        SimMessageReader reader;
        reader.Append(datagram.data().constData(), static_cast<size_t>(datagram.data().size()));
        SimMessage request;
        // Incomplete or malformed data and messages that are not requests get no answer.
        if (reader.Next(&request) != SimMessageReader::Result::Message || request.kind != NY_SIM_REQUEST)
            continue;
        SimMessage answer;
        answer.command = request.command;
        answer.kind = NY_SIM_ANSWER;
        answer.sequence = request.sequence;
        if (request.command == NY_SIM_LAN_SEARCH) {
            answer.body = SearchAnswer().toStdString();
        } else if (request.command == NY_SIM_LAN_SET_NETWORK) {
            const std::string data = SimFields::Parse(request.body).Data("data");
            const QByteArray record(data.data(), static_cast<qsizetype>(data.size()));
            bool taken = false;
            for (SimDevice* device : m_devices)
                taken = device->TakeNetworkRecord(record) || taken;
            answer.status = taken ? NY_SIM_OK : NY_SIM_ERR_BAD_REQUEST;
        } else {
            answer.status = NY_SIM_ERR_BAD_REQUEST;
        }
        const std::string bytes = EncodeSimMessage(answer);
        m_socket.writeDatagram(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), datagram.senderAddress(),
                               static_cast<quint16>(datagram.senderPort()));
    }
}
