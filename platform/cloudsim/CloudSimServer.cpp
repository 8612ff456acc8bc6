/*
 * Takes HTTPS requests and line commands on two local ports, both served by the event loop of one
 * thread, so the log and the scripts need no lock. A request is collected by a reader, checked by
 * the gateway check, answered by the services and then possibly overridden by a scripted answer
 * before it is logged and sent. The control port fills the script queues, reads and clears the
 * log, expires tokens and passes device messages to the MQTT side.
 */
#include "CloudSimServer.h"

#include "CloudSimMqtt.h"

#include "SimHttp.h"
#include "SimLoginKey.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {

QByteArray HttpResponse(int status, const QByteArray& body)
{
    return QByteArray::fromStdString(FormatSimHttpResponse({status, body.toStdString()}));
}

// The answer without a length: one chunk, then the last one.
QByteArray ChunkedResponse(int status, const QByteArray& body)
{
    // Built with an empty body so that the length line is a known text to replace. A body of 26
    // bytes then follows as size line "1a", the bytes and the closing zero chunk.
    QByteArray response = HttpResponse(status, QByteArray());
    response.replace("Content-Length: 0\r\n", "Transfer-Encoding: chunked\r\n");
    // An empty chunk would itself end the body, so an empty answer has only the closing one.
    if (!body.isEmpty())
        response += QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    return response + "0\r\n\r\n";
}

// Headers become an array of pairs, not an object, so that their order and repeated names survive
// in the log.
QJsonObject LogEntry(const CloudSimRequest& request)
{
    QJsonArray headers;
    for (const auto& header : request.headers)
        headers.append(QJsonArray{QString::fromUtf8(header.first), QString::fromUtf8(header.second)});
    return {{"path", QString::fromUtf8(request.path)}, {"headers", headers}, {"body", QString::fromUtf8(request.body)}};
}

} // namespace

CloudSimServer::CloudSimServer(const CloudSimConfig& config, const SimLoginKey& loginKey, const QSslConfiguration& tls)
    : m_check(config.appSecrets)
    , m_services(config, loginKey)
{
    m_https.setSslConfiguration(tls);
    connect(&m_https, &QSslServer::pendingConnectionAvailable, this, &CloudSimServer::OnHttpsConnection);
    connect(&m_control, &QTcpServer::newConnection, this, &CloudSimServer::OnControlConnection);
}

bool CloudSimServer::Start(quint16 httpsPort, quint16 controlPort, QString* error)
{
    // Port 0 lets the system pick a free port; HttpsPort and ControlPort then return the one
    // chosen.
    if (!m_https.listen(QHostAddress::LocalHost, httpsPort)) {
        *error = QStringLiteral("HTTPS port %1: %2").arg(httpsPort).arg(m_https.errorString());
        return false;
    }
    if (!m_control.listen(QHostAddress::LocalHost, controlPort)) {
        *error = QStringLiteral("control port %1: %2").arg(controlPort).arg(m_control.errorString());
        return false;
    }
    return true;
}

quint16 CloudSimServer::HttpsPort() const
{
    return m_https.serverPort();
}

quint16 CloudSimServer::ControlPort() const
{
    return m_control.serverPort();
}

void CloudSimServer::OnHttpsConnection()
{
    while (m_https.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_https.nextPendingConnection());
        if (socket == nullptr)
            continue;
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // A client that fails the handshake (an unknown CA) just goes away.
        connect(socket, &QSslSocket::errorOccurred, socket, &QObject::deleteLater);
        // Shared with the readyRead handler, which keeps the reader alive between reads.
        auto reader = std::make_shared<CloudSimRequestReader>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, reader] {
            // True only if the wait for "100 Continue" was already known before this read, so the
            // interim answer goes out once, on the read that completes the head.
            const bool headWasDone = reader->ExpectsContinue();
            const CloudSimRequestReader::State state = reader->Feed(socket->readAll());
            if (state == CloudSimRequestReader::State::Bad) {
                socket->write(HttpResponse(400, "{\"code\":400,\"message\":\"malformed request\"}"));
                socket->disconnectFromHost();
            } else if (state == CloudSimRequestReader::State::Complete) {
                // One connection carries one request; without this, further bytes would get the
                // same request answered again.
                disconnect(socket, &QSslSocket::readyRead, this, nullptr);
                OnRequest(socket, reader->Request());
            } else if (!headWasDone && reader->ExpectsContinue()) {
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
        });
    }
}

// The services run even when a script replaces their answer, so a scripted login still creates its
// tokens and the log keeps the real verdict beside the scripted status. The entry is logged before
// the delay, so it is there even if the client leaves without waiting.
void CloudSimServer::OnRequest(QSslSocket* socket, const CloudSimRequest& request)
{
    QJsonObject entry = LogEntry(request);
    QString verdict = m_check.Verify(request);
    SimAnswer answer;
    if (!verdict.isEmpty()) {
        answer = {400, QJsonDocument(QJsonObject{{"code", 400}, {"message", verdict}}).toJson(QJsonDocument::Compact)};
    } else {
        answer = m_services.Answer(request, &verdict);
    }
    entry.insert(QStringLiteral("verdict"), verdict.isEmpty() ? QStringLiteral("ok") : verdict);
    int delay_ms = 0;
    bool chunked = false;
    // A script for the exact path goes before one for "*", and at most one is used up per request,
    // oldest first.
    for (const QByteArray& key : {request.path, QByteArray("*")}) {
        QList<Script>& queue = m_scripts[key];
        if (queue.isEmpty())
            continue;
        const Script script = queue.takeFirst();
        answer = {script.status, script.body};
        delay_ms = script.delay_ms;
        chunked = script.chunked;
        entry.insert(QStringLiteral("scripted"), true);
        break;
    }
    entry.insert(QStringLiteral("status"), answer.status);
    m_log.append(entry);
    const QByteArray response =
        chunked ? ChunkedResponse(answer.status, answer.body) : HttpResponse(answer.status, answer.body);
    // The client may close during the delay, which deletes the socket; the guarded pointer then
    // turns null and nothing is written.
    QPointer<QSslSocket> guarded(socket);
    QTimer::singleShot(delay_ms, this, [guarded, response] {
        if (guarded.isNull())
            return;
        guarded->write(response);
        guarded->disconnectFromHost();
    });
}

void CloudSimServer::OnControlConnection()
{
    while (QTcpSocket* socket = m_control.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // One read can bring several commands or only part of one; an unfinished line stays in
            // the socket until the rest comes.
            while (socket->canReadLine())
                socket->write(OnControlLine(socket->readLine().trimmed()) + '\n');
        });
    }
}

// A reply must fit on one line, which is why the log goes out as compact JSON: line breaks inside
// strings are escaped there.
QByteArray CloudSimServer::OnControlLine(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray command = words.value(0);
    if (command == "log")
        return "OK " + QJsonDocument(m_log).toJson(QJsonDocument::Compact);
    // Tokens and stored device properties stay as they are; only the log and the waiting scripts
    // go.
    if (command == "clear") {
        m_log = QJsonArray();
        m_scripts.clear();
        return "OK";
    }
    if (command == "expire") {
        m_services.ExpireTokens();
        return "OK";
    }
    // The words are path or "*", status, delay in ms, then optionally a Base64 body and "chunked".
    // For a chunked answer without a body, two spaces before "chunked" leave the fifth word empty.
    if (command == "script" && words.size() >= 4 && words.size() <= 6) {
        bool statusOk = false;
        bool delayOk = false;
        Script script;
        script.status = words[2].toInt(&statusOk);
        script.delay_ms = words[3].toInt(&delayOk);
        script.chunked = words.value(5) == "chunked";
        const auto body = QByteArray::fromBase64Encoding(words.value(4), QByteArray::AbortOnBase64DecodingErrors);
        // The test on body asks whether the Base64 decoded, not whether it holds bytes, so an
        // empty body passes.
        if (!statusOk || !delayOk || script.delay_ms < 0 || !body || (words.size() == 6 && !script.chunked))
            return "ERROR bad script arguments";
        script.body = *body;
        m_scripts[words[1]].append(script);
        return "OK";
    }
    if (command == "thing" && words.size() == 3) {
        const auto payload = QByteArray::fromBase64Encoding(words[2], QByteArray::AbortOnBase64DecodingErrors);
        if (!m_pMqtt)
            return "ERROR no broker";
        return payload && m_pMqtt->PublishThing(words[1], *payload) ? "OK" : "ERROR bad thing arguments";
    }
    return "ERROR unknown command";
}
