#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class IMsgListener;
struct IotMqttEvent;

// The account's MQTT link for the puller's device identity: six topics under
// "/sys/<productKey>/<deviceName>", messages handed to the owner by kind.
//
// A lost link is made again by the kit, subscriptions included. One not restored within the
// limit (MqttLostLimitMs in Corvane.ini, default kLostLimit_ms; a broker that is back but refuses
// a subscription does not restore it) is given up: the owner is told once (OnLinkLost) and the
// client does nothing more; a new client makes a new link.
//
// Threads: Connect runs on the thread that starts the link, before the yield thread drives the
// client; Yield, and with it the owner's OnMessage and OnLinkLost, on the yield thread only;
// Publish on any thread.
class CMqttClient
{
public:
    static constexpr int kBufferBytes = 4096;
    static constexpr unsigned kRequestTimeout_ms = 2000;
    static constexpr unsigned kKeepaliveInterval_ms = 60000;
    static constexpr int kYield_ms = 200;
    static constexpr uint64_t kLostLimit_ms = 60000;

    explicit CMqttClient(IMsgListener* owner);
    CMqttClient(const CMqttClient&) = delete;
    CMqttClient& operator=(const CMqttClient&) = delete;
    // Disconnects and frees the kit's client.
    virtual ~CMqttClient();

    // The last subscription's result (0 or more when all six succeeded), -1 when the kit refuses
    // the credentials or a subscription failed (the kit's client released), -2 when the
    // connection failed. The messages go to the constructor's owner, not to owner.
    int Connect(const std::string& productKey, const std::string& deviceName, const std::string& deviceSecret,
                IMsgListener* owner);
    int Subscribe(const char* topic);
    // The kit's result; -2 without a client, with an empty topic or once the link was given up.
    int Publish(const std::string& topic, const std::string& payload);
    // One pass of the kit's work; false without a client or once the link was given up.
    bool Yield();
    std::string GetClientId() const;

    const std::string& BindTopic() const { return m_strBindTopic; }
    const std::string& P2pUpstreamTopic() const { return m_strP2pUpTopic; }

    // Kind of a topic: exact comparison, 4 for any topic not handed on.
    int KindOfTopic(const std::string& topic) const;

private:
    static void TopicHandler(void* context, void* client, const IotMqttEvent* event);
    static void OnMqttEvent(void* context, void* client, const IotMqttEvent* event);
    void OnTopicMessage(const std::string& topic, const std::string& payload);
    // What a kit's event means for the link: lost or restored.
    void FollowLink(int eventType);
    // Tells the owner once and stops driving the kit.
    void GiveUp(const std::string& why);

    IMsgListener* m_pOwner = nullptr;
    void* m_pMqtt = nullptr;
    std::vector<char> m_writeBuffer;
    std::vector<char> m_readBuffer;
    std::string m_strProductKey;
    std::string m_strDeviceName;
    std::string m_strBindTopic;
    std::string m_strP2pUpTopic;
    std::string m_strP2pDownTopic;
    std::string m_strPropertiesTopic;
    std::string m_strEventsTopic;
    std::string m_strStatusTopic;

    // The link's state; the yield thread's (Connect's before it drives the client).
    uint64_t m_nLostLimit_ms = kLostLimit_ms;
    bool m_bLost = false;
    uint64_t m_nLostSince_ms = 0;
    std::atomic<bool> m_bGivenUp{false};
};
