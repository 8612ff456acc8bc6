#pragma once

#include "IotMqttClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

// One client of the kit over libmosquitto. Construct, Subscribe and Destroy run on the owner's
// thread; Yield on one thread at a time (the owner's yield thread); Publish on any thread.
// After a lost connection Yield reconnects and subscribes again to every topic (a restarted
// broker keeps none); the link counts as restored, and RECONNECT is reported, once the broker has
// granted them all. A refused one is reported as SUBSCRIBE_NACK and the link stays down; one
// not answered within the request time-out as SUBSCRIBE_TIMEOUT, and the connection is made
// again. The first try after a link that held comes at once; each try after it waits longer,
// from kFirstRetryWait_ms doubling to kLongestRetryWait_ms, so that a broker that drops every new
// link (at each subscription, say) is not hammered; a link restored that then holds for
// kLongestRetryWait_ms starts the waits over.
class IotMqttSession
{
public:
    static constexpr int kFirstRetryWait_ms = 500;
    static constexpr int kLongestRetryWait_ms = 8000;

    explicit IotMqttSession(const IotMqttParam& param);
    ~IotMqttSession();
    IotMqttSession(const IotMqttSession&) = delete;
    IotMqttSession& operator=(const IotMqttSession&) = delete;

    // Connects and waits for the broker's answer; false when refused or timed out.
    bool Connect();
    int Subscribe(const char* topic, int qos, IotMqttEventHandler handler, void* context);
    int Publish(const char* topic, const IotMqttMessage& message);
    int Yield(int timeout_ms);

private:
    struct Subscription
    {
        std::string topic;
        int qos = 0;
        IotMqttEventHandler handler = nullptr;
        void* context = nullptr;
    };

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    void Report(int type, unsigned packetId);
    // After a reconnection: asks for every subscription again. The thread that runs the connection.
    void Resubscribe();
    // A subscription made again that the broker has not answered in time restarts the connection.
    void CheckResubscription();
    // Runs the connection until done() holds or the request time-out passes.
    template <typename Done> bool RunUntil(Done done);
    // The connection is gone: tries to make it again when the wait since the last try is over,
    // else waits until then or until deadline, whichever comes first. The yield thread.
    int ReconnectOrWait(std::chrono::steady_clock::time_point deadline);

    mosquitto* m_pMosq = nullptr;
    IotConnInfo m_info = {};
    bool m_bCleanSession = false;
    unsigned m_nRequestTimeout_ms = 2000;
    unsigned m_nKeepalive_s = 60;
    IotMqttEventHandler m_handler = nullptr;
    void* m_pContext = nullptr;

    std::mutex m_lock;
    std::vector<Subscription> m_subscriptions;
    // The answers Connect and Subscribe wait for; the thread that runs the connection sets them.
    int m_nConnackRc = -1;
    int m_nSubackMid = -1;
    int m_nSubackQos = -1;
    bool m_bConnected = false;
    // From a lost connection until every subscription has been made again.
    bool m_bLostReported = false;
    // The subscriptions asked for again and not yet granted, and until when they may take.
    std::vector<int> m_resubscribing;
    std::chrono::steady_clock::time_point m_resubscribeDeadline;
    // When the link was last restored (under m_lock); the yield thread's reconnection pace.
    std::chrono::steady_clock::time_point m_restoredAt;
    std::chrono::steady_clock::time_point m_nextTry;
    int m_nRetryWait_ms = 0; // 0: the next loss is tried again at once
};
