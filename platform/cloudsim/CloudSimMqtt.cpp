/*
 * Answers P2P offers over MQTT and publishes device messages, all under one topic base taken from
 * the configured identity. The constructor flattens the accounts' device trees into a map from
 * session to address; after that the map is only read, so the callback can look it up without a
 * lock. Start sets the callbacks, connects and then hands the client to the loop thread.
 * PublishThing refuses until Start has made a client.
 */
#include "CloudSimMqtt.h"

#include <QJsonObject>
#include <QUrl>

#include <mosquitto.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

const char kUpstream[] = "/vision/p2p/app/data/upstream";
const char kDownstream[] = "/vision/p2p/app/data/downstream";
const char kOffer[] = "offer ";

// The session of a signal URL ("...&session=<id>"), empty without one.
std::string SessionOf(const QString& signalUrl)
{
    const int at = signalUrl.indexOf(QLatin1String("&session="));
    if (at < 0)
        return std::string();
    // Nine is the length of "&session=", and the id ends at the next '&': "...&session=ab12&x=1"
    // gives "ab12".
    return signalUrl.mid(at + 9).section(QLatin1Char('&'), 0, 0).toStdString();
}

// Goes down into sub-devices even when the parent has no usable stream answer. A device without a
// session, or without a colon in its stunUrl, adds nothing; when two devices share a session, the
// one visited later wins.
void AddAnswers(const QJsonArray& devices, std::map<std::string, std::string>& answers)
{
    for (const QJsonValue& value : devices) {
        const QJsonObject device = value.toObject();
        const QJsonObject live = device.value(QLatin1String("live")).toObject();
        const std::string session = SessionOf(live.value(QLatin1String("signalUrl")).toString());
        // The query is cut off before the split at the colon, so "camera:5000?a=1" ends up as
        // "camera 5000".
        const QString stun = live.value(QLatin1String("stunUrl")).toString().section(QLatin1Char('?'), 0, 0);
        if (!session.empty() && stun.contains(QLatin1Char(':')))
            answers[session] = (stun.section(QLatin1Char(':'), 0, 0) + QLatin1Char(' ') +
                                stun.section(QLatin1Char(':'), 1, 1))
                                   .toStdString();
        AddAnswers(device.value(QLatin1String("subDevices")).toArray(), answers);
    }
}

} // namespace

CloudSimMqtt::CloudSimMqtt(const CloudSimConfig& config)
{
    m_base = ("/sys/" + config.aepIdentity.value(QLatin1String("productKey")).toString() + "/" +
              config.aepIdentity.value(QLatin1String("deviceName")).toString())
                 .toStdString();
    m_nAnswerDelay_ms = config.p2pAnswerDelay_ms;
    for (const QJsonValue& account : config.accounts)
        AddAnswers(account.toObject().value(QLatin1String("devices")).toArray(), m_answers);
}

CloudSimMqtt::~CloudSimMqtt()
{
    if (!m_pMosq)
        return;
    // The loop thread works on the client, so it has to go before the client is destroyed.
    m_pLoop.reset();
    mosquitto_destroy(m_pMosq);
}

bool CloudSimMqtt::Start(quint16 port, const QString& user, const QString& password, QString* error)
{
    mosquitto_lib_init();
    // With a null id the library makes one up, which it allows only for a clean session. The
    // callbacks get this object back as self.
    m_pMosq = mosquitto_new(nullptr, true, this);
    if (!m_pMosq) {
        *error = QStringLiteral("no MQTT client");
        return false;
    }
    // Tells the library that the client is used from several threads, as its own loop thread is
    // not the one running it.
    mosquitto_threaded_set(m_pMosq, true);
    mosquitto_message_callback_set(m_pMosq, &CloudSimMqtt::OnMessage);
    mosquitto_username_pw_set(m_pMosq, user.toUtf8().constData(), password.toUtf8().constData());
    // Made again at every connection: a restarted broker may have forgotten it.
    mosquitto_connect_callback_set(m_pMosq, [](mosquitto* mosq, void* self, int rc) {
        if (rc == 0)
            mosquitto_subscribe(mosq, nullptr, (static_cast<CloudSimMqtt*>(self)->m_base + kUpstream).c_str(), 1);
    });
    if (mosquitto_connect(m_pMosq, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("cannot reach the MQTT broker on 127.0.0.1:%1").arg(port);
        return false;
    }
    m_pLoop = std::make_unique<MqttLoopThread>(m_pMosq);
    m_pLoop->Start();
    return true;
}

// The fixed list of kinds keeps a command from publishing to other topics. True means that the
// library took the message, not that a subscriber has received it.
bool CloudSimMqtt::PublishThing(const QByteArray& kind, const QByteArray& payload)
{
    if (!m_pMosq || (kind != "status" && kind != "events" && kind != "properties"))
        return false;
    const std::string topic = m_base + "/app/down/thing/" + kind.toStdString();
    return mosquitto_publish(m_pMosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.constData(), 1,
                             false) == MOSQ_ERR_SUCCESS;
}

// Runs on the loop thread, so the configured delay also holds up the other messages of this
// connection. "offer ab12" is answered with "answer ab12 <host> <port>"; other payloads and
// unknown sessions get no reply.
void CloudSimMqtt::OnMessage(mosquitto* mosq, void* self, const mosquitto_message* message)
{
    auto* cloud = static_cast<CloudSimMqtt*>(self);
    const std::string payload(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    if (payload.compare(0, strlen(kOffer), kOffer) != 0)
        return;
    const std::string session = payload.substr(strlen(kOffer));
    const auto found = cloud->m_answers.find(session);
    if (found == cloud->m_answers.end())
        return;
    const std::string answer = "answer " + session + " " + found->second;
    // A remote device's answer takes its time; meanwhile the relay delivers.
    if (cloud->m_nAnswerDelay_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(cloud->m_nAnswerDelay_ms));
    mosquitto_publish(mosq, nullptr, (cloud->m_base + kDownstream).c_str(), static_cast<int>(answer.size()),
                      answer.data(), 1, false);
}
