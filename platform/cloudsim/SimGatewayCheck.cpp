/*
 * Checks a signed POST in a fixed order and returns the first reason it fails: method and headers,
 * then the app key, the body digest, the HMAC, the clock and last the nonce. StringToSign rebuilds
 * the signed text from the received headers and body, and Verify keys the HMAC with the secret
 * stored for the request's X-Ca-Key. The one state that changes between calls is the set of seen
 * nonces, which grows only when a request passes.
 */
#include "SimGatewayCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QUrl>

namespace {

// Compared with the absolute difference, so a stamp may be up to 900000 ms behind or ahead of the
// local clock.
constexpr qint64 kClockWindow_ms = 15 * 60 * 1000;
const QByteArray kFormType = "application/x-www-form-urlencoded; charset=utf-8";
const QByteArray kJsonType = "application/octet-stream; charset=utf-8";

// application/x-www-form-urlencoded back to its text ("+" is a space).
QByteArray FormDecoded(QByteArray body)
{
    // Must come before the percent decoding: "a+b%2Bc" becomes "a b+c", while the other order
    // would turn the encoded plus into a space too.
    body.replace('+', ' ');
    return QByteArray::fromPercentEncoding(body);
}

bool IsForm(const CloudSimRequest& request)
{
    return request.Header("Content-Type") == kFormType;
}

} // namespace

SimGatewayCheck::SimGatewayCheck(QHash<QString, QString> appSecrets)
    : m_appSecrets(std::move(appSecrets))
{
}

QByteArray SimGatewayCheck::StringToSign(const CloudSimRequest& request)
{
    // A form post signs its decoded body as a query: path "/x" with body "a=1%202" ends the string
    // as "/x?a=1 2". Any other body is covered only through Content-MD5.
    QByteArray pathPart = request.path;
    if (IsForm(request))
        pathPart += '?' + FormDecoded(request.body);
    return "POST\n" + request.Header("Accept") + '\n' + request.Header("Content-MD5") + '\n' +
           request.Header("Content-Type") + "\n\n" + "X-Ca-Key:" + request.Header("X-Ca-Key") + '\n' +
           "X-Ca-Nonce:" + request.Header("X-Ca-Nonce") + '\n' + "X-Ca-Timestamp:" + request.Header("X-Ca-Timestamp") +
           '\n' + pathPart;
}

QString SimGatewayCheck::Verify(const CloudSimRequest& request)
{
    if (request.method != "POST")
        return QStringLiteral("method is not POST");
    static const char* const kSigned[] = {
        "Accept",         "Content-MD5",    "Content-Type",           "X-Ca-Key",
        "X-Ca-Nonce",     "X-Ca-Signature", "X-Ca-Signature-Headers", "X-Ca-Signature-Method",
        "X-Ca-Timestamp", "X-Ca-Version"};
    for (const char* name : kSigned) {
        if (!request.HasHeader(name))
            return QStringLiteral("missing header %1").arg(QLatin1String(name));
    }
    if (request.Header("X-Ca-Signature-Headers") != "X-Ca-Key,X-Ca-Nonce,X-Ca-Timestamp")
        return QStringLiteral("wrong X-Ca-Signature-Headers");
    if (request.Header("X-Ca-Signature-Method") != "HmacSHA256")
        return QStringLiteral("wrong X-Ca-Signature-Method");
    if (request.Header("Accept") != "application/json; charset=utf-8")
        return QStringLiteral("wrong Accept");
    const QByteArray type = request.Header("Content-Type");
    if (type != kFormType && type != kJsonType)
        return QStringLiteral("wrong Content-Type");
    if (IsForm(request) && request.Header("appKey") != request.Header("X-Ca-Key"))
        return QStringLiteral("form post without its appKey header");

    const QString appKey = QString::fromUtf8(request.Header("X-Ca-Key"));
    const auto secret = m_appSecrets.constFind(appKey);
    if (secret == m_appSecrets.constEnd())
        return QStringLiteral("unknown app key");
    if (request.Header("Content-MD5") != QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toBase64())
        return QStringLiteral("Content-MD5 mismatch");
    // Content-MD5 has matched the body by now, so an HMAC over that header also vouches for the
    // body.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(StringToSign(request), secret->toUtf8(), QCryptographicHash::Sha256)
            .toBase64();
    if (request.Header("X-Ca-Signature") != expected)
        return QStringLiteral("signature mismatch");

    bool ok = false;
    const qint64 timestamp_ms = request.Header("X-Ca-Timestamp").toLongLong(&ok);
    if (!ok || qAbs(QDateTime::currentMSecsSinceEpoch() - timestamp_ms) > kClockWindow_ms)
        return QStringLiteral("timestamp outside 15 minutes");
    const QByteArray nonce = request.Header("X-Ca-Nonce");
    // Looked up last, so a request refused for another reason does not use up its nonce.
    if (nonce.isEmpty() || m_seenNonces.contains(nonce))
        return QStringLiteral("nonce replayed");
    m_seenNonces.insert(nonce);
    return QString();
}
