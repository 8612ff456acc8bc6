#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One entry of a maker's-cloud account: a device known by its cloud id, or one known by its
// address (no id), in the account's top level or in a group.
struct SimCloudDevice
{
    QString name;
    QString id;
    QString address;
    QString user = QStringLiteral("admin");
    QString password;
    QString group;      // empty: the account's top level; "outer/inner" for a group inside a group
    bool online = true; // the state server's answer, unless a simulated device has this id
};

struct SimCloudAccount
{
    QString account;
    QString password;
    QList<SimCloudDevice> devices;
};

// The maker's cloud: its HTTP service on loopback, the client registered with it (identifier
// and key), and its accounts.
struct SimCloudConfig
{
    QString address = QStringLiteral("127.0.0.1");
    int port = 0;
    QString client_id;
    QString client_key;
    QList<SimCloudAccount> accounts;

    // {"address", "port", "client_id", "client_key", "accounts": [{"account", "password",
    // "devices": [{"name", "id", "address", "user", "password", "group", "online"}],
    // "generated_devices": N}]}; N devices "Cloud camera 001"... with ids "<account>-0001"...
    static bool Parse(const QJsonObject& object, SimCloudConfig* cloud, QString* error);
};
