#pragma once

#include "CloudSimRequest.h"

#include <QHash>
#include <QSet>
#include <QString>

// The API gateway's checks of a signed request, written from the gateway's rules (not from the
// client library): the header set, Content-MD5 over the body, the string to sign and its
// HMAC-SHA256, a timestamp within 15 minutes and a nonce never seen before. Runs on the
// simulator's thread.
class SimGatewayCheck
{
public:
    explicit SimGatewayCheck(QHash<QString, QString> appSecrets);

    // Empty when the request passes; otherwise why it fails. A passing nonce is remembered.
    QString Verify(const CloudSimRequest& request);

    // The string the client must have signed for this request.
    static QByteArray StringToSign(const CloudSimRequest& request);

private:
    QHash<QString, QString> m_appSecrets;
    QSet<QByteArray> m_seenNonces;
};
