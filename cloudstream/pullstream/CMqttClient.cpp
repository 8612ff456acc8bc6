/*
 * Keeps one MQTT connection for a device identity and passes what arrives on it to an owner.
 * Connect builds the topic names, constructs the kit's client with this object as callback context
 * and subscribes; after that, repeated Yield calls drive the connection. The kit reports link
 * events to OnMqttEvent, which records loss and restoration in m_bLost, and messages to
 * TopicHandler, which passes them on with a kind number. When a loss outlasts the limit, Yield
 * sets m_bGivenUp, and from then on both Yield and Publish refuse.
 */
#include "CMqttClient.h"

#include "IMsgListener.h"
#include "IotMqttClient.h"
#include "PullLogTag.h"
#include "SdkIniFile.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <cstdlib>

CMqttClient::CMqttClient(IMsgListener* owner)
    : m_pOwner(owner), m_writeBuffer(kBufferBytes), m_readBuffer(kBufferBytes)
{
}

CMqttClient::~CMqttClient()
{
    if (m_pMqtt)
        IOT_MQTT_Destroy(&m_pMqtt);
}

int CMqttClient::Connect(const std::string& productKey, const std::string& deviceName,
                         const std::string& deviceSecret, IMsgListener*)
{
    m_strProductKey = productKey;
    m_strDeviceName = deviceName;
    // With productKey "pk" and deviceName "cam1", the bind topic becomes
    // "/sys/pk/cam1/app/up/account/bind".
    const std::string base = "/sys/" + productKey + "/" + deviceName;
    m_strBindTopic = base + "/app/up/account/bind";
    m_strP2pUpTopic = base + "/vision/p2p/app/data/upstream";
    m_strP2pDownTopic = base + "/vision/p2p/app/data/downstream";
    m_strPropertiesTopic = base + "/app/down/thing/properties";
    m_strEventsTopic = base + "/app/down/thing/events";
    m_strStatusTopic = base + "/app/down/thing/status";

    const std::string limit = SdkReadCorvaneIni().Text("MqttLostLimitMs");
    // Missing or non-numeric text parses to 0, and 0 or a negative number leaves the default of
    // 60000 in place, so a bad setting cannot make the first disconnect final.
    const long long limit_ms = std::strtoll(limit.c_str(), nullptr, 10);
    if (limit_ms > 0)
        m_nLostLimit_ms = static_cast<uint64_t>(limit_ms);

    IotConnInfo info = {};
    if (IOT_SetupConnInfo(productKey.c_str(), deviceName.c_str(), deviceSecret.c_str(), &info) != 0) {
        SdkLog(4, kPullLogTag, "AUTH request failed!");
        return -1;
    }
    IotMqttParam param = {};
    param.info = &info;
    // Clean session 0 asks the broker to keep the session of this client id between connections.
    param.cleanSession = 0;
    param.requestTimeout_ms = kRequestTimeout_ms;
    param.keepaliveInterval_ms = kKeepaliveInterval_ms;
    // The kit works in these two buffers, so they must keep their size and address for as long as
    // its client exists. They get their 4096 bytes in the constructor and are not resized.
    param.writeBuf = m_writeBuffer.data();
    param.writeBufSize = m_writeBuffer.size();
    param.readBuf = m_readBuffer.data();
    param.readBufSize = m_readBuffer.size();
    param.handler = &CMqttClient::OnMqttEvent;
    param.context = this;
    m_pMqtt = IOT_MQTT_Construct(&param);
    if (!m_pMqtt) {
        SdkLog(3, kPullLogTag, "MQTT construct failed");
        return -2;
    }
    int result = -2;
    for (const std::string* topic : {&m_strP2pUpTopic, &m_strP2pDownTopic, &m_strBindTopic, &m_strPropertiesTopic,
                                     &m_strEventsTopic, &m_strStatusTopic})
        result = Subscribe(topic->c_str());
    return result;
}

int CMqttClient::Subscribe(const char* topic)
{
    if (!m_pMqtt || !topic || !topic[0])
        return -2;
    const int result = IOT_MQTT_Subscribe(m_pMqtt, topic, 1, &CMqttClient::TopicHandler, this);
    if (result >= 0)
        return result;
    // One refused topic releases the whole client, so no link stays up that is deaf to part of its
    // messages. This also holds for a call made after Connect.
    IOT_MQTT_Destroy(&m_pMqtt);
    SdkLog(4, kPullLogTag, "IOT_MQTT_Subscribe() failed, rc = %d, topic=%s", result, topic);
    return -1;
}

int CMqttClient::Publish(const std::string& topic, const std::string& payload)
{
    // A given-up link would only queue the message for ever.
    if (!m_pMqtt || topic.empty() || m_bGivenUp) {
        SdkLog(4, kPullLogTag, "publish failed");
        return -2;
    }
    IotMqttMessage message = {};
    // QoS 0 sends at most once and without acknowledgement: a result of 0 or more does not prove
    // that the broker got the message.
    message.qos = 0;
    message.payload = payload.data();
    message.payloadLen = payload.size();
    const int result = IOT_MQTT_Publish(m_pMqtt, topic.c_str(), &message);
    if (result < 0)
        SdkLog(4, kPullLogTag, "publish failed");
    return result;
}

bool CMqttClient::Yield()
{
    if (!m_pMqtt || m_bGivenUp)
        return false;
    IOT_MQTT_Yield(m_pMqtt, kYield_ms);
    // Checked after the kit's pass, because that pass may just have reported a disconnect or a
    // reconnect. With a loss at 10000 and a limit of 60000, a pass ending at 70000 still returns
    // true and one ending at 70001 gives up.
    if (!m_bLost || SdkGetTickMs() - m_nLostSince_ms <= m_nLostLimit_ms)
        return true;
    GiveUp("not restored within " + std::to_string(m_nLostLimit_ms) + " ms");
    return false;
}

void CMqttClient::FollowLink(int eventType)
{
    // Restored only once every subscription is made again: a broker that is back but refuses one
    // keeps the link lost.
    if (eventType == IOT_MQTT_EVENT_DISCONNECT && !m_bLost) {
        // Only the first disconnect of a loss starts the clock. Repeated ones, such as failed
        // attempts to reconnect, must not move m_nLostSince_ms, or the limit might never be
        // reached.
        m_bLost = true;
        m_nLostSince_ms = SdkGetTickMs();
    } else if (eventType == IOT_MQTT_EVENT_RECONNECT) {
        m_bLost = false;
    }
}

void CMqttClient::GiveUp(const std::string& why)
{
    // Set before the owner is told, so a Publish from within OnLinkLost is already refused. As
    // Yield returns early from now on, the owner hears of it once.
    m_bGivenUp = true;
    SdkLog(4, kPullLogTag, "MQTT link given up: %s", why.c_str());
    if (m_pOwner)
        m_pOwner->OnLinkLost("MQTT link lost: " + why);
}

std::string CMqttClient::GetClientId() const
{
    // Device "cam1" of product "pk" gives "cam1&pk".
    return m_strDeviceName + "&" + m_strProductKey;
}

// The numbers are a contract with the owner's OnMessage. The bind and P2P upstream topics, though
// subscribed to as well, fall through to 4.
int CMqttClient::KindOfTopic(const std::string& topic) const
{
    if (topic == m_strP2pDownTopic)
        return 0;
    if (topic == m_strStatusTopic)
        return 1;
    if (topic == m_strEventsTopic)
        return 2;
    if (topic == m_strPropertiesTopic)
        return 3;
    return 4;
}

void CMqttClient::TopicHandler(void* context, void*, const IotMqttEvent* event)
{
    if (!context || !event || event->type != IOT_MQTT_EVENT_PUBLISH_RECEIVED || !event->message)
        return;
    const IotMqttTopicInfo& message = *event->message;
    // Topic and payload come as pointer and length, so the lengths must be used: neither may be
    // taken to end in a zero byte.
    static_cast<CMqttClient*>(context)->OnTopicMessage(std::string(message.topic, message.topicLen),
                                                       std::string(message.payload, message.payloadLen));
}

void CMqttClient::OnTopicMessage(const std::string& topic, const std::string& payload)
{
    if (!m_pOwner) {
        SdkLog(2, kPullLogTag, "mqtt message:%s", payload.c_str());
        return;
    }
    m_pOwner->OnMessage(KindOfTopic(topic), payload);
}

void CMqttClient::OnMqttEvent(void* context, void*, const IotMqttEvent* event)
{
    if (context && event)
        static_cast<CMqttClient*>(context)->FollowLink(event->type);
    const unsigned id = event ? event->packetId : 0;
    // A missing event is mapped to -1 and so reaches the default branch. Received messages are not
    // logged here, as TopicHandler deals with those of the subscribed topics.
    switch (event ? event->type : -1) {
    case IOT_MQTT_EVENT_UNDEFINED: SdkLog(3, kPullLogTag, "undefined event occur."); break;
    case IOT_MQTT_EVENT_DISCONNECT: SdkLog(3, kPullLogTag, "MQTT disconnect."); break;
    case IOT_MQTT_EVENT_RECONNECT: SdkLog(3, kPullLogTag, "MQTT reconnect."); break;
    case IOT_MQTT_EVENT_SUBSCRIBE_SUCCESS: SdkLog(2, kPullLogTag, "subscribe success, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_SUBSCRIBE_TIMEOUT: SdkLog(3, kPullLogTag, "subscribe wait ack timeout, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_SUBSCRIBE_NACK: SdkLog(3, kPullLogTag, "subscribe nack, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_UNSUBSCRIBE_SUCCESS: SdkLog(3, kPullLogTag, "unsubscribe success, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_UNSUBSCRIBE_TIMEOUT: SdkLog(3, kPullLogTag, "unsubscribe timeout, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_UNSUBSCRIBE_NACK: SdkLog(3, kPullLogTag, "unsubscribe nack, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_PUBLISH_SUCCESS: SdkLog(3, kPullLogTag, "publish success, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_PUBLISH_TIMEOUT: SdkLog(3, kPullLogTag, "publish timeout, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_PUBLISH_NACK: SdkLog(3, kPullLogTag, "publish nack, packet-id=%u", id); break;
    case IOT_MQTT_EVENT_PUBLISH_RECEIVED: break;
    case IOT_MQTT_EVENT_BUFFER_OVERFLOW: SdkLog(3, kPullLogTag, "buffer overflow, %s", ""); break;
    default: SdkLog(3, kPullLogTag, "Should NOT arrive here."); break;
    }
}
