/*
 * Answers the cloud's API calls from the configuration and from state left by earlier calls. A
 * client trades its login for a code, the code for an iotToken and a refresh token, and then makes
 * device calls with the iotToken. Answer picks the step by path, and Device picks the API once the
 * token has named the account. The token tables hold accounts as indexes into the configured
 * array, so its order must stay the same while tokens exist. Properties set by a client live in
 * memory beside the configuration, which is not changed.
 */
#include "CloudSimServices.h"

#include "SimLoginKey.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SimAnswer Ok(const QJsonValue& data)
{
    return {200, Json({{"code", 200}, {"message", "success"}, {"data", data}})};
}

// HTTP status and body code are separate because some failures go out as HTTP 200 with the error
// only in the body, such as 2401 for an unknown authCode. Where a caller also sets the verdict,
// that text is the simulator's own reason and not part of this answer.
SimAnswer Refused(int status, int code, const QString& message)
{
    return {status, Json({{"code", code}, {"message", message}})};
}

QString RandomText(int length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    // The alphabet has 26 + 26 + 10 = 62 characters; bounded excludes its limit, so the index runs
    // from 0 to 61.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(62)]);
    return text;
}

// A device as the lists show it: the simulator's own members left out.
QJsonObject ListItem(QJsonObject device)
{
    // The parameter is a copy, so the configured device keeps these members for the calls that
    // read them.
    for (const char* own : {"subDevices", "live", "talk", "cloudRecords", "cardRecords", "password"})
        device.remove(QLatin1String(own));
    return device;
}

// A fixed key and IV of 16 bytes each, sent as Base64 text. Relay streams, talk and card
// recordings share them, so a change here reaches all three answers.
QJsonObject Keys()
{
    return {{"key", QString::fromLatin1(QByteArray("0123456789abcdef").toBase64())},
            {"iv", QString::fromLatin1(QByteArray("fedcba9876543210").toBase64())}};
}

// Gives local time, with no leading zero in month, day or hour, as in "2030-1-2 3:04:05". Clients
// therefore see times that depend on the time zone of this machine.
QString CloudTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-M-d H:mm:ss"));
}

} // namespace

CloudSimServices::CloudSimServices(const CloudSimConfig& config, const SimLoginKey& loginKey)
    : m_config(config)
    , m_loginKey(loginKey)
{
}

// The entries stay in the table with an expiry that lies in the past, so the next device call gets
// a 401. Refresh tokens and login codes are untouched, which lets a client recover through a
// refresh.
void CloudSimServices::ExpireTokens()
{
    for (Session& session : m_sessions)
        session.expires_ms = 0;
}

// The order of the checks matters: application authentication and both session calls come before
// the iotToken check, because a client making them may not have a valid token yet. Whatever path
// is left needs a live token and goes to Device.
SimAnswer CloudSimServices::Answer(const CloudSimRequest& request, QString* verdict)
{
    // Handled before the envelope is parsed, because a login body is form text and not JSON.
    if (request.path == "/api/prd/login.json")
        return Login(request, verdict);
    const QJsonDocument envelope = QJsonDocument::fromJson(request.body);
    const QJsonObject api = envelope.object().value(QLatin1String("request")).toObject();
    const QJsonObject params = envelope.object().value(QLatin1String("params")).toObject();
    if (!envelope.isObject() || api.value(QLatin1String("apiVer")).toString().isEmpty()) {
        *verdict = QStringLiteral("no request envelope");
        return Refused(400, 400, QStringLiteral("request envelope expected"));
    }
    if (request.path == "/app/aepauth/handle")
        return AepAuth(params, request.Header("X-Ca-Key"), verdict);
    if (request.path == "/user/account/session/createbyauthcode") {
        const auto code = m_authCodes.constFind(params.value(QLatin1String("authCode")).toString());
        if (code == m_authCodes.constEnd()) {
            *verdict = QStringLiteral("unknown authCode");
            return Refused(200, 2401, QStringLiteral("authCode is invalid"));
        }
        // The code is looked up but not removed, so it can be exchanged again, each time for a new
        // session.
        return CreateSession(*code);
    }
    if (request.path == "/user/account/session/refresh") {
        const auto refresh = m_refreshTokens.constFind(params.value(QLatin1String("refreshToken")).toString());
        if (refresh == m_refreshTokens.constEnd()) {
            *verdict = QStringLiteral("unknown refreshToken");
            return Refused(200, 2401, QStringLiteral("refreshToken is invalid"));
        }
        // CreateSession inserts into the table this iterator points into; that does no harm
        // because the account index is passed by value.
        return CreateSession(*refresh);
    }
    const auto session = m_sessions.constFind(api.value(QLatin1String("iotToken")).toString());
    if (session == m_sessions.constEnd() || session->expires_ms < QDateTime::currentMSecsSinceEpoch()) {
        *verdict = QStringLiteral("iotToken unknown or expired");
        return Refused(401, 401, QStringLiteral("iotToken is invalid or expired"));
    }
    return Device(session->account, QString::fromUtf8(request.path), params, verdict);
}

// Checks the form, the application key and then the login itself. The loop ends at the first
// account with the given loginId, whether or not its password fits, and a failure falls through to
// the common refusal below it.
SimAnswer CloudSimServices::Login(const CloudSimRequest& request, QString* verdict)
{
    QByteArray form = request.body;
    if (!form.startsWith("loginRequest=")) {
        *verdict = QStringLiteral("no loginRequest");
        return Refused(400, 400, QStringLiteral("loginRequest expected"));
    }
    // Thirteen is the length of "loginRequest=". '+' has to become a space before the percent
    // decoding: done afterwards, it would also destroy a real plus sign sent as "%2B", which
    // Base64 text can contain.
    form = form.mid(13).replace('+', ' ');
    const QJsonObject login = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(form)).object();
    const QJsonObject risk = login.value(QLatin1String("riskControlInfo")).toObject();
    if (risk.value(QLatin1String("appKey")).toString().toUtf8() != request.Header("X-Ca-Key")) {
        *verdict = QStringLiteral("riskControlInfo.appKey differs from X-Ca-Key");
        return Refused(400, 400, QStringLiteral("appKey mismatch"));
    }
    QByteArray password;
    // Decrypted before the account is looked up, so that the verdict can tell an unreadable
    // password from a wrong one.
    const bool decrypted = m_loginKey.Decrypt(login.value(QLatin1String("password")).toString().toLatin1(), &password);
    const QString loginId = login.value(QLatin1String("loginId")).toString();
    for (int i = 0; i < m_config.accounts.size(); ++i) {
        const QJsonObject account = m_config.accounts[i].toObject();
        if (account.value(QLatin1String("loginId")).toString() != loginId)
            continue;
        if (!decrypted || password != account.value(QLatin1String("password")).toString().toUtf8())
            break;
        const QString token = RandomText(32);
        const QString refresh = RandomText(32);
        // This token is only good as an authCode for createbyauthcode; device calls look in the
        // session table, where it does not appear.
        m_authCodes.insert(token, i);
        m_refreshTokens.insert(refresh, i);
        const QJsonObject success{{"token", token}, {"refreshToken", refresh}};
        // The login result has its own code and data inside the usual envelope, so the token sits
        // at data.data.loginSuccessResult.token, with outer code 200 and inner code 1.
        return Ok(
            QJsonObject{{"code", 1}, {"message", "success"}, {"data", QJsonObject{{"loginSuccessResult", success}}}});
    }
    *verdict = decrypted ? QStringLiteral("wrong login") : QStringLiteral("password does not decrypt");
    // A failed login is still HTTP 200 with outer code 200; the client sees the failure only in
    // the inner code 2. The text is the same for an unknown id and a wrong password, while the
    // verdict keeps the difference in decryption.
    return Ok(QJsonObject{{"code", 2}, {"message", "Incorrect login ID or password"}});
}

// Rebuilds the client's signature: names and values joined without separators in this fixed order,
// HMAC-SHA1 with the secret of the application key, then lower-case hex. The comparison is exact,
// so upper-case hex or another order of the fields is refused.
SimAnswer CloudSimServices::AepAuth(const QJsonObject& params, const QByteArray& appKey, QString* verdict)
{
    const QJsonObject info = params.value(QLatin1String("authInfo")).toObject();
    const QString clientId = info.value(QLatin1String("clientId")).toString();
    const QString deviceSn = info.value(QLatin1String("deviceSn")).toString();
    const QString timestamp = info.value(QLatin1String("timestamp")).toString();
    const QByteArray signText = "appKey" + appKey + "clientId" + clientId.toUtf8() + "deviceSn" + deviceSn.toUtf8() +
                                "timestamp" + timestamp.toUtf8();
    const QByteArray sign =
        QMessageAuthenticationCode::hash(signText, m_config.appSecrets.value(QString::fromUtf8(appKey)).toUtf8(),
                                         QCryptographicHash::Sha1)
            .toHex();
    if (clientId.isEmpty() || deviceSn.isEmpty() || info.value(QLatin1String("sign")).toString().toLatin1() != sign) {
        *verdict = QStringLiteral("AEP sign mismatch");
        return Refused(200, 460, QStringLiteral("sign mismatch"));
    }
    QJsonObject identity = m_config.aepIdentity;
    // A deviceName from the configuration wins; otherwise the client gets its own deviceSn back as
    // its name.
    if (!identity.contains(QLatin1String("deviceName")))
        identity.insert(QStringLiteral("deviceName"), deviceSn);
    return Ok(identity);
}

// Adds a new pair of tokens and leaves earlier ones valid, so one account can have several
// sessions at once. The client is told the lifetime in seconds while the table holds an absolute
// time in ms: 7200 s is stored as now + 7,200,000.
SimAnswer CloudSimServices::CreateSession(int account)
{
    const QString token = RandomText(32);
    const QString refresh = RandomText(32);
    // Widened before the multiplication, as an int would overflow from 2,147,484 seconds on.
    m_sessions.insert(token, {account, QDateTime::currentMSecsSinceEpoch() + qint64(m_config.tokenLifetime_s) * 1000});
    m_refreshTokens.insert(refresh, account);
    const QJsonObject owner = m_config.accounts[account].toObject();
    return Ok(QJsonObject{{"identityId", owner.value(QLatin1String("identityId"))},
                          {"iotToken", token},
                          {"iotTokenExpire", m_config.tokenLifetime_s},
                          {"refreshToken", refresh}});
}

// Searches the account's devices and one level of sub-devices, and returns the first match. An
// empty object means not found, which Device takes as not bound to the account.
QJsonObject CloudSimServices::FindDevice(int account, const QString& iotId) const
{
    for (const QJsonValue& value : m_config.accounts[account].toObject().value(QLatin1String("devices")).toArray()) {
        const QJsonObject device = value.toObject();
        if (device.value(QLatin1String("iotId")).toString() == iotId)
            return device;
        for (const QJsonValue& sub : device.value(QLatin1String("subDevices")).toArray()) {
            if (sub.toObject().value(QLatin1String("iotId")).toString() == iotId)
                return sub.toObject();
        }
    }
    return QJsonObject();
}

SimAnswer CloudSimServices::DeviceList(const QJsonArray& devices, const QJsonObject& params) const
{
    const int pageNo = params.value(QLatin1String("pageNo")).toInt();
    const int pageSize = params.value(QLatin1String("pageSize")).toInt();
    QJsonArray page;
    // Pages count from 1: page 2 of size 20 covers indexes 20 to 39. A page number below 1 or a
    // page past the end gives an empty list, while total still reports the full count.
    for (int i = (pageNo - 1) * pageSize; pageNo > 0 && i >= 0 && i < pageNo * pageSize && i < devices.size(); ++i)
        page.append(ListItem(devices[i].toObject()));
    return Ok(QJsonObject{{"total", devices.size()}, {"pageNo", pageNo}, {"pageSize", pageSize}, {"data", page}});
}

SimAnswer CloudSimServices::CloudRecords(const QJsonObject& device, const QJsonObject& params) const
{
    const qint64 begin = params.value(QLatin1String("beginTime")).toInteger();
    const qint64 end = params.value(QLatin1String("endTime")).toInteger();
    const int pageStart = params.value(QLatin1String("pageStart")).toInt();
    const int pageSize = params.value(QLatin1String("pageSize")).toInt();
    QJsonArray matching;
    for (const QJsonValue& value : device.value(QLatin1String("cloudRecords")).toArray()) {
        const QJsonObject record = value.toObject();
        const qint64 recordBegin = record.value(QLatin1String("beginTime")).toInteger();
        const qint64 recordEnd = record.value(QLatin1String("endTime")).toInteger();
        // Keeps recordings that overlap the range, both ends included. For a range of 100 to 200,
        // one from 50 to 100 is listed and one from 201 to 260 is not.
        if (recordEnd < begin || recordBegin > end)
            continue;
        matching.append(QJsonObject{{"fileName", record.value(QLatin1String("fileName"))},
                                    {"recordType", record.value(QLatin1String("recordType")).toInt()},
                                    {"beginTime", CloudTimeText(recordBegin)},
                                    {"endTime", CloudTimeText(recordEnd)}});
    }
    QJsonArray page;
    // Unlike the device lists, these pages count from 0: pageStart 1 with size 10 covers indexes
    // 10 to 19 of the matching records.
    for (int i = pageStart * pageSize; i >= 0 && i < (pageStart + 1) * pageSize && i < matching.size(); ++i)
        page.append(matching[i]);
    return Ok(QJsonObject{{"recordFileList", page}});
}

// Knows a single service, the query for card recordings. Records that touch the asked range are
// returned unchanged in their configured order until QuerySize is reached, so a missing or zero
// QuerySize gives an empty list.
SimAnswer CloudSimServices::ThingService(const QJsonObject& device, const QJsonObject& params) const
{
    if (params.value(QLatin1String("identifier")).toString() != QLatin1String("QueryRecordTimeList"))
        return Refused(200, 9201, QStringLiteral("unknown service"));
    const QJsonObject args = params.value(QLatin1String("args")).toObject();
    const qint64 begin = args.value(QLatin1String("BeginTime")).toInteger();
    const qint64 end = args.value(QLatin1String("EndTime")).toInteger();
    const int querySize = args.value(QLatin1String("QuerySize")).toInt();
    QJsonArray times;
    for (const QJsonValue& value : device.value(QLatin1String("cardRecords")).toArray()) {
        const QJsonObject record = value.toObject();
        if (times.size() >= querySize)
            break;
        if (record.value(QLatin1String("EndTime")).toInteger() >= begin &&
            record.value(QLatin1String("BeginTime")).toInteger() <= end)
            times.append(record);
    }
    return Ok(QJsonObject{{"TimeList", times}});
}

// The binding list is the one call that names no device, so it is answered first. The others need
// an iotId bound to this account, and that is checked before the path: an unknown path with an
// unbound device is refused for the binding, not with a 404.
SimAnswer CloudSimServices::Device(int account, const QString& path, const QJsonObject& params, QString* verdict)
{
    const QJsonArray bound = m_config.accounts[account].toObject().value(QLatin1String("devices")).toArray();
    if (path == QLatin1String("/uc/listBindingByAccount"))
        return DeviceList(bound, params);
    const QString iotId = params.value(QLatin1String("iotId")).toString();
    const QJsonObject device = FindDevice(account, iotId);
    if (device.isEmpty()) {
        *verdict = QStringLiteral("device not bound to the account");
        return Refused(200, 403, QStringLiteral("device not bound to this account"));
    }
    if (path == QLatin1String("/subdevices/list"))
        return DeviceList(device.value(QLatin1String("subDevices")).toArray(), params);
    if (path == QLatin1String("/vision/customer/stream/query")) {
        // A configured stream answer is passed on whole; without one, the device gets a relay-only
        // answer whose URL ends in its iotId.
        QJsonObject live = device.value(QLatin1String("live")).toObject();
        if (live.isEmpty()) {
            live = {{"path", m_config.relayBaseUrl + iotId},
                    {"relayUrl", m_config.relayBaseUrl + iotId},
                    {"relayDecryptKey", Keys()},
                    {"typeList", QJsonArray{"Relay"}}};
        }
        return Ok(live);
    }
    if (path == QLatin1String("/vision/customer/voice/intercom/start"))
        return Ok(QJsonObject{{"url", m_config.relayBaseUrl + iotId + QStringLiteral("-talk")}, {"cryptoKey", Keys()}});
    if (path == QLatin1String("/vision/customer/vod/getbyfilename"))
        return Ok(QJsonObject{{"vodUrl", m_config.cloudVodBaseUrl + params.value(QLatin1String("fileName")).toString()}});
    if (path == QLatin1String("/vision/customer/vod/localfile/getbytime")) {
        // The recording is named by device and start time, so iotId "cam1" with beginTime 1000
        // gives "cam1-1000" after the base URL.
        const QString name =
            QStringLiteral("%1-%2").arg(iotId).arg(params.value(QLatin1String("beginTime")).toInteger());
        return Ok(QJsonObject{{"vodUrl", m_config.vodBaseUrl + name}, {"decryptKey", Keys()}});
    }
    if (path == QLatin1String("/vision/customer/record/query"))
        return CloudRecords(device, params);
    if (path == QLatin1String("/thing/properties/set")) {
        const QJsonValue items = params.value(QLatin1String("items"));
        if (!items.isObject())
            return Refused(200, 460, QStringLiteral("items must be an object"));
        // New values are merged into the stored ones: setting one property keeps the others. The
        // store is keyed by iotId alone, so accounts that share a device also share its
        // properties.
        QJsonObject& properties = m_properties[iotId];
        const QJsonObject set = items.toObject();
        for (auto it = set.begin(); it != set.end(); ++it)
            properties.insert(it.key(), it.value());
        return Ok(QJsonValue());
    }
    if (path == QLatin1String("/thing/properties/get"))
        return Ok(m_properties.value(iotId));
    // Extended properties have a store of their own and are kept as text, one dataKey per call;
    // values set here do not show up in properties/get.
    if (path == QLatin1String("/thing/extended/property/set")) {
        m_extProperties[iotId].insert(params.value(QLatin1String("dataKey")).toString(),
                                      params.value(QLatin1String("dataValue")).toString());
        return Ok(QJsonValue());
    }
    if (path == QLatin1String("/thing/extended/property/get")) {
        const QString key = params.value(QLatin1String("dataKey")).toString();
        // A key that was never set is refused, whereas properties/get answers an empty object for
        // a device without values.
        if (!m_extProperties.value(iotId).contains(key))
            return Refused(200, 9201, QStringLiteral("no such extended property"));
        return Ok(m_extProperties.value(iotId).value(key));
    }
    if (path == QLatin1String("/thing/service/invoke"))
        return ThingService(device, params);
    *verdict = QStringLiteral("unknown path");
    return Refused(404, 404, QStringLiteral("no such API"));
}
