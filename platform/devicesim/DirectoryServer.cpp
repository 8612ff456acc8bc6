/*
 * Answers directory requests on loopback TCP connections from a list of simulated devices and a
 * table of cloud states. A matching login gives the connection the directory role, which the map
 * and state requests check; best server and lookup are answered without it. Device state is read
 * at each request, so a device that goes offline shows in the next answer.
 */
#include "DirectoryServer.h"

#include "LoopbackListen.h"
#include "SimCredentials.h"
#include "SimDevice.h"

DirectoryServer::DirectoryServer(const QString& user, const QString& password, const QList<SimDevice*>& devices,
                                 const QHash<QString, bool>& cloud_states, QObject* parent)
    : QObject(parent)
    , m_user(user)
    , m_password(password)
    , m_devices(devices)
    , m_cloud_states(cloud_states)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DirectoryServer::OnNewConnection);
}

bool DirectoryServer::Listen(int port, QString* error)
{
    return ListenOnLoopback(&m_server, port, QStringLiteral("directory"), error);
}

void DirectoryServer::OnNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new SimConnection(socket, this);
        connect(connection, &SimConnection::messageReceived, this, &DirectoryServer::OnMessage);
        connect(connection, &SimConnection::closed, connection, &QObject::deleteLater);
    }
}

void DirectoryServer::OnMessage(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    switch (message.command) {
    case NY_SIM_DIR_LOGIN: {
        const std::string user = m_user.toStdString();
        // The digest is computed from this connection's nonce, and the role is set on this
        // connection too, so a client logs in on the connection it will use.
        const std::string expected = SimLoginDigest(connection->Nonce(), user, m_password.toStdString());
        // A directory configured without a user takes any login.
        if (!m_user.isEmpty() && (fields.Text("user") != user || !SimDigestEquals(fields.Text("digest"), expected))) {
            connection->Answer(message, NY_SIM_ERR_BAD_CREDENTIALS);
            return;
        }
        connection->SetRole(SimConnection::Role::Directory);
        connection->Answer(message, NY_SIM_OK);
        return;
    }
    case NY_SIM_DIR_BEST_SERVER:
        connection->Answer(message, NY_SIM_OK, SimFields().Set("address", "127.0.0.1").Set("port", Port()));
        return;
    case NY_SIM_DIR_MAP:
        if (connection->GetRole() != SimConnection::Role::Directory) {
            connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
            return;
        }
        // Map and lookup give the same answer; only the role check above sets them apart.
        [[fallthrough]];
    case NY_SIM_DIR_LOOKUP: {
        SimFields endpoint;
        const int32_t status = Resolve(fields.Text("id"), &endpoint);
        connection->Answer(message, status, endpoint);
        return;
    }
    case NY_SIM_DIR_DEV_STATE: {
        if (connection->GetRole() != SimConnection::Role::Directory) {
            connection->Answer(message, NY_SIM_ERR_NOT_LOGGED_IN);
            return;
        }
        SimFields states;
        // The count comes from the client and is held to 0..10000: -5 gives no entries, 20000
        // gives the first 10000.
        const long long count = qBound(0LL, fields.Number("count"), static_cast<long long>(kMaxStateQuery));
        for (long long index = 0; index < count; ++index) {
            // Entries are paired by index: "0.id" in the request is answered by "0.state".
            const std::string prefix = std::to_string(index);
            states.Set(prefix + ".state", StateOf(QString::fromStdString(fields.Text(prefix + ".id"))));
        }
        connection->Answer(message, NY_SIM_OK, states);
        return;
    }
    default:
        // Only requests get the error; other kinds of message are dropped without an answer.
        if (message.kind == NY_SIM_REQUEST)
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
}

// A simulated device wins over the cloud table when an identifier is in both.
int DirectoryServer::StateOf(const QString& id) const
{
    for (const SimDevice* device : m_devices) {
        if (device->Config().p2p_id == id)
            return device->IsOnline() ? 1 : 0;
    }
    return m_cloud_states.value(id, false) ? 1 : 0;
}

// The first device with the identifier decides. Offline is tested before P2P being disabled, so a
// device that is both reports offline. The endpoint is filled only together with NY_SIM_OK.
int32_t DirectoryServer::Resolve(const std::string& id, SimFields* endpoint) const
{
    for (const SimDevice* device : m_devices) {
        // An empty identifier matches nothing; without this test it would find a device whose own
        // identifier is empty.
        if (id.empty() || device->Config().p2p_id.toStdString() != id)
            continue;
        if (!device->IsOnline())
            return NY_SIM_ERR_DIR_DEVICE_OFFLINE;
        if (!device->Config().p2p_enabled)
            return NY_SIM_ERR_DIR_REFUSED;
        endpoint->Set("address", "127.0.0.1").Set("port", device->Port());
        return NY_SIM_OK;
    }
    return NY_SIM_ERR_DIR_UNKNOWN_DEVICE;
}
