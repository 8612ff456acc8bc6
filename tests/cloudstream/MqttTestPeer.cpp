/*
 * Turns libmosquitto's callbacks into calls a test can block on. The callbacks store what the
 * broker sent under m_lock and signal m_changed, while Connect, Subscribe and WaitFor sleep on
 * that condition until the state they need is there or time runs out. Offers are answered from
 * within the message callback, or queued there while answers are held and published on release.
 */
#include "MqttTestPeer.h"

#include <mosquitto.h>

#include <chrono>

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(10);

} // namespace

MqttTestPeer::MqttTestPeer()
{
    mosquitto_lib_init();
    // With no id given the library makes one up, which it allows only for a clean session. The
    // broker therefore forgets the subscriptions at a disconnect, and OnConnect has to make them
    // again. The last argument comes back to the callbacks as self.
    m_pMosq = mosquitto_new(nullptr, true, this);
    mosquitto_threaded_set(m_pMosq, true);
    m_pLoop = std::make_unique<MqttLoopThread>(m_pMosq);
    mosquitto_connect_callback_set(m_pMosq, &MqttTestPeer::OnConnect);
    mosquitto_subscribe_callback_set(m_pMosq, &MqttTestPeer::OnSubscribe);
    mosquitto_message_callback_set(m_pMosq, &MqttTestPeer::OnMessage);
}

MqttTestPeer::~MqttTestPeer()
{
    // The loop works on m_pMosq, so it has to go before the client is destroyed.
    m_pLoop.reset();
    mosquitto_destroy(m_pMosq);
}

bool MqttTestPeer::Connect(int port, const std::string& user, const std::string& password)
{
    mosquitto_username_pw_set(m_pMosq, user.c_str(), password.c_str());
    if (mosquitto_connect(m_pMosq, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS)
        return false;
    m_pLoop->Start();
    std::unique_lock<std::mutex> lock(m_lock);
    // The code starts at -1, so any value from 0 up means the broker has answered; only 0 is
    // acceptance, and a refusal such as 5 returns false without waiting out the time.
    return m_changed.wait_for(lock, kAnswerWait, [this] { return m_nConnackRc >= 0; }) && m_nConnackRc == 0;
}

bool MqttTestPeer::Subscribe(const std::string& topic)
{
    int before = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Counted before the request goes out, so an answer that arrives before the wait begins is
        // still noticed.
        before = m_nSubscribed;
        m_topics.push_back(topic);
    }
    if (mosquitto_subscribe(m_pMosq, nullptr, topic.c_str(), 1) != MOSQ_ERR_SUCCESS)
        return false;
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, kAnswerWait, [&] { return m_nSubscribed > before; });
}

bool MqttTestPeer::Publish(const std::string& topic, const std::string& payload)
{
    return mosquitto_publish(m_pMosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                             false) == MOSQ_ERR_SUCCESS;
}

void MqttTestPeer::AnswerOffers(const std::string& upTopic, const std::string& downTopic, const std::string& host,
                                int port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_offerTopic = upTopic;
    m_answerTopic = downTopic;
    m_answerAddress = host + " " + std::to_string(port);
}

void MqttTestPeer::HoldAnswers(bool hold)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bHoldAnswers = hold;
    if (hold)
        return;
    // Publishing under m_lock keeps OnMessage from adding to the list meanwhile. The answers go
    // out in the order of their offers, with the address that was set when each offer came.
    for (const std::string& answer : m_heldAnswers)
        mosquitto_publish(m_pMosq, nullptr, m_answerTopic.c_str(), static_cast<int>(answer.size()), answer.data(), 1,
                          false);
    m_heldAnswers.clear();
}

// The caller must hold m_lock: WaitFor calls this with it locked, and locking the mutex again here
// would deadlock.
std::vector<MqttTestPeer::Message> MqttTestPeer::On(const std::string& topic) const
{
    std::vector<Message> found;
    for (const Message& message : m_messages)
        if (message.topic == topic)
            found.push_back(message);
    return found;
}

std::vector<MqttTestPeer::Message> MqttTestPeer::WaitFor(const std::string& topic, size_t count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Messages count from the peer's creation on, not from this call, so a test waiting for a
    // second message on a topic asks for 2.
    m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return On(topic).size() >= count; });
    return On(topic);
}

void MqttTestPeer::OnConnect(mosquitto* mosq, void* self, int rc)
{
    auto* peer = static_cast<MqttTestPeer*>(self);
    std::lock_guard<std::mutex> guard(peer->m_lock);
    peer->m_nConnackRc = rc;
    if (rc == 0)
        for (const std::string& topic : peer->m_topics)
            mosquitto_subscribe(mosq, nullptr, topic.c_str(), 1);
    peer->m_changed.notify_all();
}

void MqttTestPeer::OnSubscribe(mosquitto*, void* self, int, int, const int*)
{
    auto* peer = static_cast<MqttTestPeer*>(self);
    std::lock_guard<std::mutex> guard(peer->m_lock);
    ++peer->m_nSubscribed;
    peer->m_changed.notify_all();
}

void MqttTestPeer::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* peer = static_cast<MqttTestPeer*>(self);
    // The payload has no terminator and is freed by the library after the callback, so it is
    // copied by length.
    const std::string payload(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    std::lock_guard<std::mutex> guard(peer->m_lock);
    peer->m_messages.push_back({message->topic, payload});
    peer->m_changed.notify_all();
    const std::string offer = "offer ";
    if (!peer->m_offerTopic.empty() && peer->m_offerTopic == message->topic && payload.compare(0, offer.size(), offer) == 0) {
        const std::string answer = "answer " + payload.substr(offer.size()) + " " + peer->m_answerAddress;
        if (peer->m_bHoldAnswers) {
            peer->m_heldAnswers.push_back(answer);
            return;
        }
        mosquitto_publish(peer->m_pMosq, nullptr, peer->m_answerTopic.c_str(), static_cast<int>(answer.size()),
                          answer.data(), 1, false);
    }
}
