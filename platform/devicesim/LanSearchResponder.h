#pragma once

#include <QList>
#include <QUdpSocket>

class SimDevice;

// Answers the device library's LAN search for the simulated devices, on 127.0.0.1 only: a
// search datagram gets one answer holding a 312-byte item per device (its network record and
// class), and a network record sent to the port is taken by the device whose MAC it names.
class LanSearchResponder : public QObject
{
    Q_OBJECT
public:
    LanSearchResponder(const QList<SimDevice*>& devices, QObject* parent);

    bool Listen(int port, QString* error);
    quint16 Port() const { return m_socket.localPort(); }

    // One answer datagram holds at most this many devices.
    static constexpr int kMaxItems = 100;

private:
    void OnReadyRead();
    QByteArray SearchAnswer() const;

    QList<SimDevice*> m_devices;
    QUdpSocket m_socket;
};
