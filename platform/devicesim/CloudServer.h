#pragma once

#include "SimCloudConfig.h"
#include "SimFields.h"
#include "SimHttp.h"

#include <QHash>
#include <QSet>
#include <QTcpServer>

// The maker's cloud on loopback: the HTTP service that the cloud account client
// (NpcMpiMonHttp) talks to. Every request carries the registered client's identifier and a
// signature made with its key; logins answer a nonce challenge, so passwords never travel.
//   POST /best-server  account            -> address, port
//   POST /nonce                           -> nonce (good for one login)
//   POST /login        account, nonce, digest -> session; 401 for a wrong password
//   POST /devices      session, group ("0": the top level), page, size -> total, count, <i>.kind,
//                      <i>.name, <i>.id, <i>.address, <i>.user, <i>.password (kind 0 a group)
//   POST /logout       session
class CloudServer : public QObject
{
    Q_OBJECT
public:
    CloudServer(const SimCloudConfig& config, QObject* parent);

    bool Listen(QString* error);
    quint16 Port() const { return m_server.serverPort(); }

    static constexpr int kMaxPageSize = 1000;

private:
    void OnNewConnection();
    SimHttpResponse Handle(const SimHttpRequest& request);
    SimHttpResponse Login(const SimFields& fields);
    SimHttpResponse Devices(const SimFields& fields) const;
    bool IsSigned(const SimHttpRequest& request) const;

    SimCloudConfig m_config;
    QTcpServer m_server;
    QSet<QString> m_nonces;
    QHash<QString, int> m_sessions; // token -> account index
};
