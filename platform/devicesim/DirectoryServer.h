#pragma once

#include "SimConnection.h"

#include <QList>
#include <QTcpServer>

class SimDevice;

// The P2P port server and cloud directory of the installation: names the device behind a
// P2P identifier, to a logged-in port-server client (map) or to a cloud back-end (lookup).
class DirectoryServer : public QObject
{
    Q_OBJECT
public:
    DirectoryServer(const QString& user, const QString& password, const QList<SimDevice*>& devices, QObject* parent);

    bool Listen(int port, QString* error);
    quint16 Port() const { return m_server.serverPort(); }

private:
    void OnNewConnection();
    void OnMessage(SimConnection* connection, const SimMessage& message);
    // NY_SIM_OK with the device's endpoint, or the directory's error for the identifier.
    int32_t Resolve(const std::string& id, SimFields* endpoint) const;

    QString m_user;
    QString m_password;
    QList<SimDevice*> m_devices;
    QTcpServer m_server;
};
