#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The simulated cloud, from a JSON file (format in README.md): application keys, accounts with
// their bound devices (each with sub-devices, stream answers and recordings) and the identity
// the application authentication hands out.
struct CloudSimConfig
{
    QHash<QString, QString> appSecrets;
    QJsonArray accounts;
    QJsonObject aepIdentity;
    int tokenLifetime_s = 7200;
    int p2pAnswerDelay_ms = 0; // how long a device takes to answer a P2P offer on the account link
    QString relayBaseUrl = QStringLiteral("rtmp://127.0.0.1:1935/live/");
    QString vodBaseUrl = QStringLiteral("rtmp://127.0.0.1:1935/vod/");
    // Where cloud recordings are served (their HLS playlists); the card-record base when unset.
    QString cloudVodBaseUrl;

    static bool Load(const QString& path, CloudSimConfig* config, QString* error);
};
