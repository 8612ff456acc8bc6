#pragma once

#include "MqttLoopThread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

// The cloud's side of the account link in a test: a libmosquitto client with its own network
// thread that records what arrives on its subscriptions and publishes on command. It joins a
// restarted broker again, with its subscriptions.
class MqttTestPeer
{
public:
    struct Message
    {
        std::string topic;
        std::string payload;
    };

    MqttTestPeer();
    ~MqttTestPeer();
    MqttTestPeer(const MqttTestPeer&) = delete;
    MqttTestPeer& operator=(const MqttTestPeer&) = delete;

    // Connects and waits until the broker accepted; false otherwise.
    bool Connect(int port, const std::string& user, const std::string& password);
    // Subscribes with QoS 1 and waits for the broker's answer.
    bool Subscribe(const std::string& topic);
    bool Publish(const std::string& topic, const std::string& payload);
    // Plays the device's side of P2P signalling: each "offer <session>" on upTopic is answered
    // on downTopic with "answer <session> <host> <port>".
    void AnswerOffers(const std::string& upTopic, const std::string& downTopic, const std::string& host, int port);
    // While held, offers wait; releasing answers those that waited.
    void HoldAnswers(bool hold);
    // Waits until count messages arrived on topic; they are returned (fewer after timeout_ms).
    std::vector<Message> WaitFor(const std::string& topic, size_t count, int timeout_ms = 20000);

private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    std::vector<Message> On(const std::string& topic) const;

    mosquitto* m_pMosq = nullptr;
    std::unique_ptr<MqttLoopThread> m_pLoop;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_nConnackRc = -1;
    int m_nSubscribed = 0;
    std::vector<std::string> m_topics; // subscribed to, made again at every connection
    std::vector<Message> m_messages;
    std::string m_offerTopic;
    std::string m_answerTopic;
    std::string m_answerAddress;
    bool m_bHoldAnswers = false;
    std::vector<std::string> m_heldAnswers;
};
