#pragma once

#include "SimConnection.h"

#include <QHash>
#include <QList>
#include <QTcpServer>

class SimDevice;

// The P2P port server and cloud directory of the installation: names the device behind a
// P2P identifier, to a logged-in port-server client (map) or to a cloud back-end (lookup), and
// serves as the device-state server: the online state of a list of identifiers.
class DirectoryServer : public QObject
{
    Q_OBJECT
public:
    // `cloud_states`: the online state of cloud devices that are not simulated here.
    DirectoryServer(const QString& user, const QString& password, const QList<SimDevice*>& devices,
                    const QHash<QString, bool>& cloud_states, QObject* parent);

    bool Listen(int port, QString* error);

    // Identifiers one state query may name.
    static constexpr int kMaxStateQuery = 10000;
    quint16 Port() const { return m_server.serverPort(); }

private:
    void OnNewConnection();
    void OnMessage(SimConnection* connection, const SimMessage& message);
    // NY_SIM_OK with the device's endpoint, or the directory's error for the identifier.
    int32_t Resolve(const std::string& id, SimFields* endpoint) const;
    // 1 online, 0 offline or unknown.
    int StateOf(const QString& id) const;

    QString m_user;
    QString m_password;
    QList<SimDevice*> m_devices;
    QHash<QString, bool> m_cloud_states;
    QTcpServer m_server;
};
