// The account's MQTT link across broker restarts, against a real mosquitto restarted on the same
// port: the thing messages keep coming as event 11 whether the broker kept its clients' sessions
// or lost them, restart after restart; a link that cannot be made again is told once, as event 1
// on port 0, whether the broker stays away or refuses the device when it is back.
#include "CStreamMdl.h"
#include "MosquittoBroker.h"
#include "MqttTestPeer.h"
#include "PullEvents.h"
#include "TcpCutRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kProduct = "a1TestProduct";
const std::string kDevice = "client-device";
const std::string kSecret = "client-secret";
const std::string kTopicBase = "/sys/" + kProduct + "/" + kDevice;
const std::string kClientId = kDevice + "&" + kProduct;
constexpr const char* kCloudUser = "cloud";
constexpr const char* kCloudPassword = "cloud-test-pass";
constexpr int kMessages = 600;
const char* const kThingTopics[] = {"/app/down/thing/status", "/app/down/thing/events", "/app/down/thing/properties"};

// The broker's users: the puller's device, known by this secret, and the cloud.
std::vector<MosquittoBroker::User> Users(const std::string& deviceSecret)
{
    return {{kClientId, DevicePassword(kClientId, deviceSecret), {"topic readwrite " + kTopicBase + "/#"}},
            {kCloudUser, kCloudPassword, {"topic readwrite #"}}};
}

class MqttLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvmqttlink-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_TRUE(m_broker.Start(Users(kSecret))) << m_broker.ErrorText();
    }
    void TearDown() override
    {
        m_events.reset();
        m_registry.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Links a registry of the test's own to the broker (or to what listens on port), with the
    // given limit on a lost link.
    void Link(const std::string& lostLimit_ms = std::string(), int port = 0)
    {
        const std::string ini = m_folder + "/Corvane.ini";
        std::ofstream(ini, std::ios::trunc)
            << "MqttHost=127.0.0.1\nMqttPort=" << (port ? port : m_broker.Port()) << "\n"
            << (lostLimit_ms.empty() ? "" : "MqttLostLimitMs=" + lostLimit_ms + "\n");
        setenv("CORVANE_INI", ini.c_str(), 1);
        m_registry = std::make_unique<CStreamMdl>();
        m_events = std::make_unique<PullEvents>(*m_registry);
        m_registry->StartMqtt(kProduct, kDevice, kSecret);
        ASSERT_TRUE(m_events->Logged("subscribe success")) << "the link was not made";
    }

    // Publishes count messages tagged tag from a cloud client of its own, round the three thing
    // topics, and waits until as many event 11s with the tag came; their texts, sorted, in *texts.
    bool SendThings(const std::string& tag, int count, std::vector<std::string>* texts)
    {
        MqttTestPeer cloud;
        if (!cloud.Connect(m_broker.Port(), kCloudUser, kCloudPassword))
            return false;
        int awaited = m_events->Count(0, CORV_EVENT_THING_MESSAGE) + count;
        std::vector<std::string> sent;
        for (int i = 0; i < count; ++i) {
            sent.push_back(tag + "-" + std::to_string(i));
            if (!cloud.Publish(kTopicBase + kThingTopics[i % 3], sent.back()))
                return false;
        }
        // Others' messages handed on again by a broker that kept the session come in between.
        for (;;) {
            const bool arrived = m_events->WaitFor(0, CORV_EVENT_THING_MESSAGE, awaited);
            texts->clear();
            for (const PullEvents::Event& event : m_events->Events())
                if (event.code == CORV_EVENT_THING_MESSAGE && event.text.rfind(tag + "-", 0) == 0)
                    texts->push_back(event.text);
            const int missing = count - static_cast<int>(texts->size());
            if (!arrived || missing <= 0)
                break;
            awaited += missing;
        }
        std::sort(texts->begin(), texts->end());
        std::sort(sent.begin(), sent.end());
        return *texts == sent;
    }

    int LinkLostEvents() const { return m_events->Count(0, CORV_EVENT_STREAM_LOST); }

    std::string m_folder;
    MosquittoBroker m_broker;
    std::unique_ptr<CStreamMdl> m_registry;
    std::unique_ptr<PullEvents> m_events;
};

struct RestartCase
{
    const char* name;
    MosquittoBroker::Sessions sessions;
    int restarts;
};

class MqttLinkRestarts : public MqttLinkTest, public ::testing::WithParamInterface<RestartCase>
{};

TEST_P(MqttLinkRestarts, ThingMessagesKeepComing)
{
    const RestartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Link());
    std::vector<std::string> texts;
    ASSERT_TRUE(SendThings("before", kMessages, &texts)) << texts.size() << " of " << kMessages;
    for (int round = 1; round <= c.restarts; ++round) {
        ASSERT_TRUE(m_broker.Restart(c.sessions)) << m_broker.ErrorText();
        // Told once the broker has granted every subscription again.
        ASSERT_TRUE(m_events->WaitForLog("MQTT reconnect.", round)) << "round " << round;
        const std::string tag = "after" + std::to_string(round);
        EXPECT_TRUE(SendThings(tag, kMessages, &texts)) << texts.size() << " of " << kMessages << " in round " << round;
    }
    // A link made again in time is no news to the caller. (A broker that kept the session may
    // hand a message on twice, as it may when the link's acknowledgement was still to go as it
    // ended; SendThings counts each round's own.)
    EXPECT_EQ(LinkLostEvents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MqttLinkRestarts,
                         ::testing::Values(RestartCase{"SessionsLost", MosquittoBroker::Sessions::kLost, 1},
                                           RestartCase{"SessionsLostTwice", MosquittoBroker::Sessions::kLost, 2},
                                           RestartCase{"SessionsKept", MosquittoBroker::Sessions::kKept, 1}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// How a broker fails to take the link back.
enum class Failure { kStaysAway, kRefusesTheDevice };

struct LostCase
{
    const char* name;
    Failure failure;
    const char* lostLimit_ms;
    const char* why;
};

class MqttLinkLost : public MqttLinkTest, public ::testing::WithParamInterface<LostCase>
{};

TEST_P(MqttLinkLost, IsToldOnceOnPortZero)
{
    const LostCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Link(c.lostLimit_ms));
    switch (c.failure) {
    case Failure::kStaysAway:
        m_broker.Stop();
        break;
    case Failure::kRefusesTheDevice:
        ASSERT_TRUE(m_broker.SetUsers(Users("another-secret")));
        ASSERT_TRUE(m_broker.Restart(MosquittoBroker::Sessions::kLost)) << m_broker.ErrorText();
        break;
    }
    ASSERT_TRUE(m_events->WaitFor(0, CORV_EVENT_STREAM_LOST));
    const std::vector<PullEvents::Event> events = m_events->Events();
    const auto lost = std::find_if(events.begin(), events.end(),
                                   [](const PullEvents::Event& e) { return e.code == CORV_EVENT_STREAM_LOST; });
    EXPECT_EQ(lost->port, 0);
    EXPECT_EQ(lost->text, std::string("MQTT link lost: ") + c.why);

    // The broker as it was: the given-up link stays given up, silent; a new one carries the
    // messages, and the loss was told once.
    ASSERT_TRUE(m_broker.SetUsers(Users(kSecret)));
    ASSERT_TRUE(m_broker.Restart(MosquittoBroker::Sessions::kLost)) << m_broker.ErrorText();
    const int binds = m_events->CountLog("subscribe success");
    m_registry->StartMqtt(kProduct, kDevice, kSecret);
    ASSERT_EQ(m_events->CountLog("subscribe success"), binds + 6);
    std::vector<std::string> texts;
    EXPECT_TRUE(SendThings("renewed", 30, &texts)) << texts.size() << " of 30";
    EXPECT_EQ(LinkLostEvents(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MqttLinkLost,
    ::testing::Values(LostCase{"BrokerStaysAway", Failure::kStaysAway, "1500", "not restored within 1500 ms"},
                      LostCase{"BrokerRefusesTheDevice", Failure::kRefusesTheDevice, "1500",
                               "not restored within 1500 ms"}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// A broker that drops the link at every subscription: the link is made again at a growing
// interval, not as fast as the broker lets it connect, and given up after the limit as ever.
TEST_F(MqttLinkTest, ABrokerDroppingEverySubscriptionIsTriedAtAGrowingInterval)
{
    TcpCutRelay relay(m_broker.Port());
    ASSERT_NO_FATAL_FAILURE(Link("10000", relay.Port()));
    relay.CutWhenClientSends(kTopicBase + "/vision/p2p/app/data/upstream");
    const int linksBefore = relay.Accepted();
    relay.CutAll();
    ASSERT_TRUE(m_events->WaitFor(0, CORV_EVENT_STREAM_LOST, 1, 40000));
    // Tries at once, then after 0.5, 1, 2, 4 and 8 s: six in the ten seconds before the give-up.
    const int tries = relay.Accepted() - linksBefore;
    EXPECT_GE(tries, 2);
    EXPECT_LT(tries, 30);
    const std::vector<PullEvents::Event> events = m_events->Events();
    const auto lost = std::find_if(events.begin(), events.end(),
                                   [](const PullEvents::Event& e) { return e.code == CORV_EVENT_STREAM_LOST; });
    EXPECT_EQ(lost->text, "MQTT link lost: not restored within 10000 ms");
    EXPECT_EQ(LinkLostEvents(), 1);
}

} // namespace
