/*
 * Reads the simulator's JSON settings into a CloudSimConfig. Load takes the app keys first and
 * refuses a file without them, then passes the accounts through ResolveAccounts, which turns
 * relative record times into absolute ones, and last reads the optional values. The times are
 * fixed at loading and do not move on while the simulator runs.
 */
#include "CloudSimConfig.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Record times of 0 or less count back from the simulator's start, so a demo always has
// recent recordings.
QJsonArray ResolveTimes(QJsonArray records, const char* beginName, const char* endName, qint64 now)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records[i].toObject();
        for (const char* name : {beginName, endName}) {
            const qint64 value = record.value(QLatin1String(name)).toInteger();
            // With now at 1000000, a value of -3600 becomes 996400, an hour earlier. A missing or
            // non-numeric time reads as 0 and becomes now itself.
            if (value <= 0)
                record.insert(QLatin1String(name), now + value);
        }
        // toObject gave a copy, so the changed record must be put back; the devices and accounts
        // below are handled the same way.
        records[i] = record;
    }
    return records;
}

QJsonArray ResolveAccounts(QJsonArray accounts)
{
    // Taken once for all accounts, so that records keep their distances from each other.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qsizetype a = 0; a < accounts.size(); ++a) {
        QJsonObject account = accounts[a].toObject();
        QJsonArray devices = account.value(QLatin1String("devices")).toArray();
        for (qsizetype d = 0; d < devices.size(); ++d) {
            QJsonObject device = devices[d].toObject();
            // A device without this list gets an empty one. JSON names are case-sensitive: cloud
            // records spell their times "beginTime", card records "BeginTime".
            device.insert(
                QLatin1String("cloudRecords"),
                ResolveTimes(device.value(QLatin1String("cloudRecords")).toArray(), "beginTime", "endTime", now));
            device.insert(
                QLatin1String("cardRecords"),
                ResolveTimes(device.value(QLatin1String("cardRecords")).toArray(), "BeginTime", "EndTime", now));
            devices[d] = device;
        }
        account.insert(QLatin1String("devices"), devices);
        accounts[a] = account;
    }
    return accounts;
}

} // namespace

// Both pointers must be valid, and error is written only on failure. A file that cannot be opened
// or parsed leaves config untouched.
bool CloudSimConfig::Load(const QString& path, CloudSimConfig* config, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // False for text that does not parse, and also for valid JSON whose top level is an array.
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
    config->accounts = ResolveAccounts(root.value(QLatin1String("accounts")).toArray());
    config->aepIdentity = root.value(QLatin1String("aep")).toObject();
    // The present value serves as the default, so an absent key or one of the wrong type leaves
    // the preset in place; the next three lines work alike.
    config->tokenLifetime_s = root.value(QLatin1String("tokenLifetime_s")).toInt(config->tokenLifetime_s);
    config->p2pAnswerDelay_ms = root.value(QLatin1String("p2pAnswerDelay_ms")).toInt(config->p2pAnswerDelay_ms);
    config->relayBaseUrl = root.value(QLatin1String("relayBaseUrl")).toString(config->relayBaseUrl);
    config->vodBaseUrl = root.value(QLatin1String("vodBaseUrl")).toString(config->vodBaseUrl);
    // Falls back to vodBaseUrl rather than to its own preset, so it must come after the line that
    // reads that one.
    config->cloudVodBaseUrl = root.value(QLatin1String("cloudVodBaseUrl")).toString(config->vodBaseUrl);
    return true;
}
