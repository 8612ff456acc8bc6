#pragma once

#include "CloudSimConfig.h"
#include "CloudSimServices.h"
#include "SimGatewayCheck.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>

class CloudSimMqtt;
class QSslSocket;
class QTcpSocket;
class SimLoginKey;

// The simulated cloud on 127.0.0.1: one HTTPS port for the API gateway, login and AEP services,
// and a control port speaking one line per command (README.md). Runs on the thread that made it.
class CloudSimServer : public QObject
{
    Q_OBJECT
public:
    CloudSimServer(const CloudSimConfig& config, const SimLoginKey& loginKey, const QSslConfiguration& tls);

    bool Start(quint16 httpsPort, quint16 controlPort, QString* error);
    quint16 HttpsPort() const;
    quint16 ControlPort() const;
    // The account link's cloud side, for the "thing" control command; null: none.
    void SetMqtt(CloudSimMqtt* mqtt) { m_pMqtt = mqtt; }

private:
    // An answer a test scripted for the next request on a path ("*": any path).
    struct Script
    {
        int status = 200;
        QByteArray body;
        int delay_ms = 0;
        bool chunked = false; // sent without a length, as a server streaming its answer does
    };

    void OnHttpsConnection();
    void OnRequest(QSslSocket* socket, const CloudSimRequest& request);
    void OnControlConnection();
    QByteArray OnControlLine(const QByteArray& line);

    SimGatewayCheck m_check;
    CloudSimServices m_services;
    QSslServer m_https;
    QTcpServer m_control;
    QHash<QByteArray, QList<Script>> m_scripts;
    QJsonArray m_log;
    CloudSimMqtt* m_pMqtt = nullptr;
};
