#pragma once

#include "CloudSimConfig.h"
#include "CloudSimRequest.h"

#include <QHash>
#include <QJsonObject>

class SimLoginKey;

// An HTTP answer of the simulated cloud.
struct SimAnswer
{
    int status = 200;
    QByteArray body;
};

// The services behind the gateway check: account login, session tokens, application
// authentication, device and record lists, stream URLs, properties and services. Holds the
// issued tokens and the devices' property state. Runs on the simulator's thread.
class CloudSimServices
{
public:
    CloudSimServices(const CloudSimConfig& config, const SimLoginKey& loginKey);

    // The answer to a request that passed the gateway check; verdict says why one is refused.
    SimAnswer Answer(const CloudSimRequest& request, QString* verdict);
    // Every issued IoT token stops being accepted.
    void ExpireTokens();

private:
    struct Session
    {
        int account = -1;
        qint64 expires_ms = 0;
    };

    SimAnswer Login(const CloudSimRequest& request, QString* verdict);
    SimAnswer AepAuth(const QJsonObject& params, const QByteArray& appKey, QString* verdict);
    SimAnswer CreateSession(int account);
    SimAnswer Device(int account, const QString& path, const QJsonObject& params, QString* verdict);
    SimAnswer DeviceList(const QJsonArray& devices, const QJsonObject& params) const;
    SimAnswer CloudRecords(const QJsonObject& device, const QJsonObject& params) const;
    SimAnswer ThingService(const QJsonObject& device, const QJsonObject& params) const;
    // The bound device (or a sub-device of one) of an account; empty when not bound.
    QJsonObject FindDevice(int account, const QString& iotId) const;

    const CloudSimConfig& m_config;
    const SimLoginKey& m_loginKey;
    QHash<QString, int> m_authCodes;
    QHash<QString, int> m_refreshTokens;
    QHash<QString, Session> m_sessions;
    QHash<QString, QJsonObject> m_properties;
    QHash<QString, QHash<QString, QString>> m_extProperties;
};
