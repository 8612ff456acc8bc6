#include "CloudSimConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

bool CloudSimConfig::Load(const QString& path, CloudSimConfig* config, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue& app : root.value(QLatin1String("appKeys")).toArray()) {
        const QJsonObject object = app.toObject();
        config->appSecrets.insert(object.value(QLatin1String("appKey")).toString(),
                                  object.value(QLatin1String("appSecret")).toString());
    }
    if (config->appSecrets.isEmpty()) {
        *error = QStringLiteral("%1: no appKeys").arg(path);
        return false;
    }
    config->accounts = root.value(QLatin1String("accounts")).toArray();
    config->aepIdentity = root.value(QLatin1String("aep")).toObject();
    config->tokenLifetime_s = root.value(QLatin1String("tokenLifetime_s")).toInt(config->tokenLifetime_s);
    config->relayBaseUrl = root.value(QLatin1String("relayBaseUrl")).toString(config->relayBaseUrl);
    config->vodBaseUrl = root.value(QLatin1String("vodBaseUrl")).toString(config->vodBaseUrl);
    return true;
}
