/*
 * Runs one MQTT connection on the caller's thread, without a network thread of its own. Connect
 * and Subscribe turn the library's loop until the broker answers; afterwards Yield turns it,
 * delivers messages and rebuilds a lost connection. The library's callbacks run inside that loop
 * and leave their results in members guarded by m_lock, where the waiting code finds them. After a
 * loss, OnConnect asks for the known subscriptions again, and RECONNECT is reported once the
 * broker has granted them all.
 */
#include "IotMqttSession.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// Loop passes are this short while waiting for an answer, so that the deadline is looked at often.
constexpr int kRunStep_ms = 50;
// The return code by which an MQTT 3.1.1 broker refuses a subscription; granted ones are 0 to 2.
constexpr unsigned char kSubscriptionRefused = 0x80;

} // namespace

// The connection data is copied, so the caller's structure need not outlive the call. A time-out
// of 0 keeps the default, and so does a keepalive below 1000 ms, which would round down to 0
// seconds; 1500 ms becomes 1.
IotMqttSession::IotMqttSession(const IotMqttParam& param)
{
    m_info = *param.info;
    m_bCleanSession = param.cleanSession != 0;
    if (param.requestTimeout_ms > 0)
        m_nRequestTimeout_ms = param.requestTimeout_ms;
    if (param.keepaliveInterval_ms >= 1000)
        m_nKeepalive_s = param.keepaliveInterval_ms / 1000;
    m_handler = param.handler;
    m_pContext = param.context;
}

IotMqttSession::~IotMqttSession()
{
    if (m_pMosq) {
        mosquitto_disconnect(m_pMosq);
        mosquitto_destroy(m_pMosq);
    }
}

// Turns the network loop until done() holds, the time-out passes or the loop fails. done() runs
// with m_lock held and must not take it. The lock is released before mosquitto_loop because the
// callbacks called from there take it themselves. The condition is tested before the deadline, so
// an answer from the last pass still counts.
template <typename Done> bool IotMqttSession::RunUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nRequestTimeout_ms);
    while (true) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (done())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (mosquitto_loop(m_pMosq, kRunStep_ms, 1) != MOSQ_ERR_SUCCESS)
            return false;
    }
}

bool IotMqttSession::Connect()
{
    m_pMosq = mosquitto_new(m_info.clientId, m_bCleanSession, this);
    if (!m_pMosq)
        return false;
    mosquitto_int_option(m_pMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Publish may come from another thread while Yield is in the loop, so the library must be told
    // to expect several threads although it runs none itself.
    mosquitto_threaded_set(m_pMosq, true);
    mosquitto_connect_callback_set(m_pMosq, &IotMqttSession::OnConnect);
    mosquitto_disconnect_callback_set(m_pMosq, &IotMqttSession::OnDisconnect);
    mosquitto_subscribe_callback_set(m_pMosq, &IotMqttSession::OnSubscribe);
    mosquitto_publish_callback_set(m_pMosq, &IotMqttSession::OnPublish);
    mosquitto_message_callback_set(m_pMosq, &IotMqttSession::OnMessage);
    if (mosquitto_username_pw_set(m_pMosq, m_info.username, m_info.password) != MOSQ_ERR_SUCCESS)
        return false;
    if (m_info.caFile[0] != '\0' &&
        mosquitto_tls_set(m_pMosq, m_info.caFile, nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
        return false;
    if (mosquitto_connect(m_pMosq, m_info.host, m_info.port, static_cast<int>(m_nKeepalive_s)) != MOSQ_ERR_SUCCESS)
        return false;
    // A refusal ends this wait as well, since its code is above 0. Only code 0 makes the
    // connection a success.
    RunUntil([this] { return m_nConnackRc >= 0; });
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nConnackRc == 0;
}

// Blocks until the broker answers or the time-out passes. It turns the loop itself, so it must not
// overlap Yield, and handlers may be called before it returns.
int IotMqttSession::Subscribe(const char* topic, int qos, IotMqttEventHandler handler, void* context)
{
    int mid = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Entered before the request is sent: a retained message can follow the broker's answer
        // within the same loop pass and must find its handler. Resetting the id keeps an older
        // answer from ending the new wait.
        m_subscriptions.push_back({topic, qos, handler, context});
        m_nSubackMid = -1;
    }
    if (mosquitto_subscribe(m_pMosq, &mid, topic, qos) != MOSQ_ERR_SUCCESS)
        return -1;
    if (!RunUntil([&] { return m_nSubackMid == mid; })) {
        Report(IOT_MQTT_EVENT_SUBSCRIBE_TIMEOUT, static_cast<unsigned>(mid));
        return -1;
    }
    int granted = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        granted = m_nSubackQos;
    }
    if (granted < 0 || granted >= kSubscriptionRefused) {
        Report(IOT_MQTT_EVENT_SUBSCRIBE_NACK, static_cast<unsigned>(mid));
        return -1;
    }
    Report(IOT_MQTT_EVENT_SUBSCRIBE_SUCCESS, static_cast<unsigned>(mid));
    return mid;
}

// The library takes the length as an int, so larger payloads are refused. It also assigns the
// packet id, which is returned; the message's own packetId and dup are not read.
int IotMqttSession::Publish(const char* topic, const IotMqttMessage& message)
{
    if (message.payloadLen > static_cast<size_t>(INT_MAX))
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(m_pMosq, &mid, topic, static_cast<int>(message.payloadLen), message.payload,
                                     message.qos, message.retain != 0);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

// Returns 0 for a pass that went well or began a new connection, otherwise -1. The listed errors
// mean that the connection is gone and lead to a reconnect; other errors are just returned.
int IotMqttSession::Yield(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int rc = mosquitto_loop(m_pMosq, timeout_ms, 1);
    CheckResubscription();
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_CONN_REFUSED ||
        rc == MOSQ_ERR_PROTOCOL || rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_KEEPALIVE) {
        bool report = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // An outage can last many passes, but DISCONNECT is reported on the first only; the
            // flag falls again once the connection is fully restored. Requests sent on the old
            // connection get no answer on the new one, so their ids are dropped.
            report = !m_bLostReported;
            m_bLostReported = true;
            m_bConnected = false;
            m_resubscribing.clear();
        }
        if (report)
            Report(IOT_MQTT_EVENT_DISCONNECT, 0);
        rc = ReconnectOrWait(deadline);
    }
    return rc == MOSQ_ERR_SUCCESS ? 0 : -1;
}

// Spaces out the attempts. Starting from a wait of 0, the next pass may try again at once; after
// that the gaps are the first wait, twice that, four times that, up to the longest.
int IotMqttSession::ReconnectOrWait(std::chrono::steady_clock::time_point deadline)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextTry) {
        // Sleeps to whichever comes first, so Yield keeps to its time limit.
        std::this_thread::sleep_until(std::min(deadline, m_nextTry));
        return MOSQ_ERR_NO_CONN;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A link restored that held that long was no flapping: the next loss is tried at once.
        if (m_restoredAt != std::chrono::steady_clock::time_point() &&
            now - m_restoredAt >= std::chrono::milliseconds(kLongestRetryWait_ms))
            m_nRetryWait_ms = 0;
        // Cleared so that one restored connection can reset the wait only once.
        m_restoredAt = {};
    }
    m_nextTry = now + std::chrono::milliseconds(m_nRetryWait_ms);
    m_nRetryWait_ms = m_nRetryWait_ms == 0 ? kFirstRetryWait_ms : std::min(2 * m_nRetryWait_ms, kLongestRetryWait_ms);
    // Success means that the connection was begun. The broker's answer comes in a later loop pass,
    // through OnConnect.
    const int rc = mosquitto_reconnect(m_pMosq);
    // A broker still away: wait out the pass instead of spinning.
    if (rc != MOSQ_ERR_SUCCESS)
        std::this_thread::sleep_until(deadline);
    return rc;
}

// Call it without m_lock: the handler may call back into the session, and the mutex cannot be
// taken twice by one thread.
void IotMqttSession::Report(int type, unsigned packetId)
{
    if (!m_handler)
        return;
    IotMqttEvent event = {type, packetId, nullptr};
    m_handler(m_pContext, this, &event);
}

// Runs inside a callback of the loop, so it cannot wait for answers as Subscribe does. It sends
// the requests from a copy of the list and notes their ids; OnSubscribe ticks them off in later
// passes.
void IotMqttSession::Resubscribe()
{
    std::vector<Subscription> subscriptions;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        subscriptions = m_subscriptions;
    }
    std::vector<int> asked;
    for (const Subscription& subscription : subscriptions) {
        int mid = 0;
        // Not sent: the connection is gone again, and the next pass starts over.
        if (mosquitto_subscribe(m_pMosq, &mid, subscription.topic.c_str(), subscription.qos) != MOSQ_ERR_SUCCESS)
            return;
        asked.push_back(mid);
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_resubscribing = asked;
        m_resubscribeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nRequestTimeout_ms);
        // With no subscriptions there is nothing to wait for, so the connection counts as restored
        // right away.
        if (!asked.empty())
            return;
        m_bLostReported = false;
        m_restoredAt = std::chrono::steady_clock::now();
    }
    Report(IOT_MQTT_EVENT_RECONNECT, 0);
}

// One deadline covers the whole round of requests. If it passes, the first id still open stands
// for all of them in the report.
void IotMqttSession::CheckResubscription()
{
    int late = -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_resubscribing.empty() || std::chrono::steady_clock::now() < m_resubscribeDeadline)
            return;
        late = m_resubscribing.front();
        m_resubscribing.clear();
    }
    Report(IOT_MQTT_EVENT_SUBSCRIBE_TIMEOUT, static_cast<unsigned>(late));
    // Starts over: the next pass finds no connection and makes it again.
    mosquitto_disconnect(m_pMosq);
}

void IotMqttSession::OnConnect(mosquitto*, void* self, int rc)
{
    auto* session = static_cast<IotMqttSession*>(self);
    bool reconnected = false;
    {
        std::lock_guard<std::mutex> guard(session->m_lock);
        session->m_nConnackRc = rc;
        session->m_bConnected = rc == 0;
        // Yield raises the flag after a loss, which tells a restored connection from the first
        // one. On the first there is nothing to ask for again.
        reconnected = rc == 0 && session->m_bLostReported;
    }
    if (reconnected)
        session->Resubscribe();
}

void IotMqttSession::OnDisconnect(mosquitto*, void* self, int)
{
    auto* session = static_cast<IotMqttSession*>(self);
    std::lock_guard<std::mutex> guard(session->m_lock);
    session->m_bConnected = false;
}

// Sorts the broker's answers. An id that Resubscribe did not note belongs to a waiting Subscribe
// call. Otherwise it is ticked off: with ids 5 and 6 open, granting 5 leaves 6, and granting 6
// completes the restoration.
void IotMqttSession::OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted)
{
    auto* session = static_cast<IotMqttSession*>(self);
    // Each request names one topic, so the first entry is the whole answer; an empty one counts as
    // refused.
    const int qos = count > 0 ? granted[0] : -1;
    bool refused = false;
    bool restored = false;
    {
        std::lock_guard<std::mutex> guard(session->m_lock);
        std::vector<int>& asked = session->m_resubscribing;
        const auto found = std::find(asked.begin(), asked.end(), mid);
        if (found == asked.end()) {
            session->m_nSubackMid = mid;
            session->m_nSubackQos = qos;
            return;
        }
        asked.erase(found);
        refused = qos < 0 || qos >= kSubscriptionRefused;
        // Dropping the other ids means that a round is reported as refused once and cannot end in
        // RECONNECT.
        if (refused)
            asked.clear();
        restored = !refused && asked.empty();
        if (restored) {
            session->m_bLostReported = false;
            session->m_restoredAt = std::chrono::steady_clock::now();
        }
    }
    if (refused)
        session->Report(IOT_MQTT_EVENT_SUBSCRIBE_NACK, static_cast<unsigned>(mid));
    if (restored)
        session->Report(IOT_MQTT_EVENT_RECONNECT, 0);
}

// For QoS 0 this comes when the message has been sent, for higher levels when the exchange with
// the broker is complete.
void IotMqttSession::OnPublish(mosquitto*, void* self, int mid)
{
    static_cast<IotMqttSession*>(self)->Report(IOT_MQTT_EVENT_PUBLISH_SUCCESS, static_cast<unsigned>(mid));
}

void IotMqttSession::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* session = static_cast<IotMqttSession*>(self);
    // Handlers are called from this copy after the lock is released, so they may publish. A
    // message that fits several subscriptions, for instance through wildcards, goes to each in the
    // order they were made.
    std::vector<Subscription> matching;
    {
        std::lock_guard<std::mutex> guard(session->m_lock);
        for (const Subscription& subscription : session->m_subscriptions) {
            bool matches = false;
            mosquitto_topic_matches_sub(subscription.topic.c_str(), message->topic, &matches);
            if (matches)
                matching.push_back(subscription);
        }
    }
    const IotMqttTopicInfo info = {message->topic, strlen(message->topic), static_cast<const char*>(message->payload),
                                   static_cast<size_t>(message->payloadlen)};
    const IotMqttEvent event = {IOT_MQTT_EVENT_PUBLISH_RECEIVED, static_cast<unsigned>(message->mid), &info};
    for (const Subscription& subscription : matching)
        if (subscription.handler)
            subscription.handler(subscription.context, session, &event);
}
