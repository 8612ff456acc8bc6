// The cloud account through the exports: login, token exchange and the puller's device identity
// against the simulated cloud; the MQTT link against mosquitto, with the test playing the cloud's
// side; live view with P2P signalling over the link. The cases share the process-wide registry
// and run in order: the first one expects no link to exist yet.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "MosquittoBroker.h"
#include "MqttTestPeer.h"
#include "PullEvents.h"
#include "RelaySimProcess.h"
#include "TestCloud.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Product and device name that every login here ends up with: the bind, thing and signalling
// topics of the cases are all built on this path, and the broker's access list grants the device
// what lies below it.
const std::string kTopicBase = "/sys/a1TestProduct/client-device";
// Also the broker's user name for the device: its password is made from this same string and the
// client secret, and the bind message has to carry it as clientId.
const std::string kClientId = "client-device&a1TestProduct";
constexpr const char* kCloudUser = "cloud";
constexpr const char* kCloudPassword = "cloud-test-pass";
// Handed to the player as the key parameter of each device's stunUrl.
constexpr const char* kP2pKey = "p2p-test-key";

// A device name that makes its topics longer than the kit accepts (128 characters).
std::string LongDevice()
{
    // The part "/sys/a1TestProduct/" has 19 characters and "/app/up/account/bind" has 20, so 90 in
    // between give 129, one more than the limit. A shorter name would let that topic through.
    return std::string(90, 'n');
}

// Turns three bytes into four characters; bytes missing from the last group count as zero and
// their characters become '='. For example "f" (0x66) gives n = 0x660000, whose first two groups
// of six bits are 25 and 32, hence "Zg==". Empty text gives an empty string.
std::string Base64(const std::string& text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        // The casts to unsigned char keep a byte above 0x7F from being sign-extended into the bits
        // of its neighbours.
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) << 8 : 0) |
                           (i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < text.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

class SessionTest : public ::testing::Test
{
protected:
    // Runs once for each suite built on this fixture, so SessionTest and SessionLoginTest each get
    // their own processes. The order follows what each step needs: the relay's ports go into the
    // device list, the broker's port into the settings, and the peer must be subscribed before the
    // first login. On a failure the rest is left out and s_error tells SetUp why.
    static void SetUpTestSuite()
    {
        // The device answers over the broker; give the answer time on a loaded machine.
        setenv("PEERCONN_ANSWER_WAIT_MS", "10000", 1);
        s_relay = new RelaySimProcess;
        s_broker = new MosquittoBroker;
        s_sim = new CloudSimProcess;
        s_peer = new MqttTestPeer;
        if (!s_relay->Start()) {
            s_error = "CorvRelaySim did not start";
            return;
        }
        const std::string p2p = "127.0.0.1:" + std::to_string(s_relay->P2pPort()) + "?key=" + kP2pKey;
        // Key and IV are 16 bytes each before encoding; both devices get the same pair.
        const std::string keys = "{\"key\":\"" + Base64("0123456789abcdef") + "\",\"iv\":\"" +
                                 Base64("fedcba9876543210") + "\"}";
        // Builds one entry of the simulated cloud's device list; the iotId serves as the device
        // name too. The entries differ in stream and signalUrl alone.
        auto device = [&](const std::string& iotId, const std::string& stream, const std::string& signal) {
            return "{\"iotId\":\"" + iotId + "\",\"deviceName\":\"" + iotId +
                   "\",\"productKey\":\"a1Camera\",\"status\":1,\"owned\":1,\"live\":{\"relayUrl\":\"" +
                   s_relay->Url(stream) + "\",\"relayDecryptKey\":" + keys + ",\"signalUrl\":\"" + signal +
                   "\",\"stunUrl\":\"" + p2p + "\"}}";
        };
        // dev-1's signalUrl names a session and dev-2's does not: the two live view cases rest on
        // this difference, the first expecting a P2P take-over and the second a stream that stays
        // on the relay.
        const std::string devices =
            "[" + device("dev-1", "h264-aac-enc-session", "wss://127.0.0.1/signal?client=1&session=rp-session") + "," +
            device("dev-2", "h264-aac-enc-nosession", "wss://127.0.0.1/signal?client=1") + "]";
        // Talk and card recordings come from the relay's own applications, which encrypt.
        const std::string relayRoot = s_relay->Url("").substr(0, s_relay->Url("").size() - strlen("relay/"));
        // relayRoot is the relay's address with the trailing "relay/" cut off, so that other
        // application names can follow it. The text ends in a comma because it is inserted at
        // index 1 of the configuration, just behind the opening brace and ahead of the members
        // already there.
        const std::string urls =
            "\"relayBaseUrl\":\"" + relayRoot + "live/\",\"vodBaseUrl\":\"" + relayRoot + "vod/\",";
        if (!s_sim->Start(TestCloudConfig(devices).insert(1, urls))) {
            s_error = s_sim->ErrorText();
            return;
        }
        // Each device may use the topics below its own path and the cloud user all of them. The
        // long-named device has valid credentials on purpose: its login must succeed so that the
        // subscription is what fails.
        const std::vector<MosquittoBroker::User> users = {
            {kClientId, DevicePassword(kClientId, "client-secret"), {"topic readwrite " + kTopicBase + "/#"}},
            {LongDevice() + "&a1TestProduct", DevicePassword(LongDevice() + "&a1TestProduct", "long-secret"),
             {"topic readwrite /sys/a1TestProduct/" + LongDevice() + "/#"}},
            {kCloudUser, kCloudPassword, {"topic readwrite #"}}};
        if (!s_broker->Start(users)) {
            s_error = s_broker->ErrorText();
            return;
        }
        // The port exists only once the broker has started, and the settings have to be in place
        // before a case logs in and opens the link.
        s_sim->WriteSettings("MqttHost=127.0.0.1\nMqttPort=" + std::to_string(s_broker->Port()));
        // The wildcard covers the topics of both devices. What this peer receives is what Binds
        // and the cases' WaitFor calls look through, so it has to listen before the first login.
        if (!s_peer->Connect(s_broker->Port(), kCloudUser, kCloudPassword) || !s_peer->Subscribe("/sys/#")) {
            s_error = "the test's cloud client did not connect";
            return;
        }
        // Lets the peer play the device in signalling: an offer seen upstream is answered
        // downstream with the address of the relay's P2P port.
        s_peer->AnswerOffers(kTopicBase + "/vision/p2p/app/data/upstream",
                             kTopicBase + "/vision/p2p/app/data/downstream", "127.0.0.1", s_relay->P2pPort());
        Corv_Stream_Init();
    }
    static void TearDownTestSuite()
    {
        // The exports shut down first, while the broker and the relay they talk to are still
        // running.
        Corv_Stream_Exit();
        delete s_peer;
        delete s_broker;
        // Stopping is checked before the objects are deleted, since the error text is read from
        // them.
        EXPECT_TRUE(s_sim->Stop()) << s_sim->ErrorText();
        EXPECT_TRUE(s_relay->Stop()) << "CorvRelaySim did not end cleanly";
        delete s_sim;
        delete s_relay;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the case's body, so no case runs on a
        // half-started set of processes.
        ASSERT_TRUE(s_error.empty()) << s_error;
        s_sim->Clear();
    }

    // A login record that the simulated cloud accepts as it stands. It is returned by value, so a
    // case can spoil a single field, as Login does with the password. Zeroing it first leaves code
    // at 0 and message empty, so what a case finds there afterwards was written by the login.
    CorvSessionRecord Session() const
    {
        CorvSessionRecord session;
        memset(&session, 0, sizeof(session));
        strcpy(session.appKey, kTestAppKey);
        strcpy(session.appSecret, kTestAppSecret);
        strcpy(session.apiBaseUrl, s_sim->BaseUrl().c_str());
        strcpy(session.loginId, kTestLoginId);
        strcpy(session.password, kTestPassword);
        return session;
    }
    // Asks for zero messages and waits zero time, so it returns the count of bind messages seen so
    // far. The count runs on through the suite; cases therefore compare it with a value taken
    // before their own login.
    static size_t Binds() { return s_peer->WaitFor(kTopicBase + "/app/up/account/bind", 0, 0).size(); }
    // Publishes on a thing topic and waits for the event 11 carrying payload.
    bool ThingEvent(const std::string& suffix, const std::string& payload)
    {
        // Thing messages belong to no player: their events carry the registry's current port
        // counter as the port, so it is read before publishing.
        const int port = registry.PortCounter();
        // Counted before publishing, so that an event arriving at once is not missed. With 3
        // events so far it waits for the fourth.
        const int before = events.Count(port, CORV_EVENT_THING_MESSAGE);
        if (!s_peer->Publish(kTopicBase + suffix, payload) ||
            !events.WaitFor(port, CORV_EVENT_THING_MESSAGE, before + 1))
            return false;
        // Compares the newest text, so an unexpected thing event that came in ahead of payload can
        // make this false.
        return ThingTexts().back() == payload;
    }
    // The texts of the event 11s so far, in order.
    std::vector<std::string> ThingTexts() const
    {
        std::vector<std::string> texts;
        for (const PullEvents::Event& event : events.Events())
            if (event.code == CORV_EVENT_THING_MESSAGE)
                texts.push_back(event.text);
        return texts;
    }

    // Shared by all cases of a suite, so messages the peer has recorded carry over from case to
    // case, while the events member below starts anew with each.
    static RelaySimProcess* s_relay;
    static MosquittoBroker* s_broker;
    static CloudSimProcess* s_sim;
    static MqttTestPeer* s_peer;
    // Empty as long as the setup succeeded.
    static std::string s_error;
    // The process-wide instance that the exports work on too. It has to be declared before events,
    // which is constructed from it.
    CStreamMdl& registry = *CStreamMdl::GetInstance();
    PullEvents events{registry};
};

RelaySimProcess* SessionTest::s_relay = nullptr;
MosquittoBroker* SessionTest::s_broker = nullptr;
CloudSimProcess* SessionTest::s_sim = nullptr;
MqttTestPeer* SessionTest::s_peer = nullptr;
std::string SessionTest::s_error;

// Refused device authorisation: the session stands, without a link or a yield thread.
TEST_F(SessionTest, RefusedDeviceAuthorisationLeavesNoLink)
{
    // The refusal is in the body's code, 460, while the HTTP status is 200. The login still counts
    // as successful and keeps its token; just the link is not made.
    ASSERT_TRUE(s_sim->Script("/app/aepauth/handle", 200, "{\"code\":460,\"message\":\"no device\"}"));
    CorvSessionRecord session = Session();
    EXPECT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    EXPECT_EQ(session.code, 200);
    EXPECT_FALSE(registry.MqttYieldStarted());
    EXPECT_FALSE(registry.GetAuthInfo().iotToken.empty());
    // This counts everything since the suite began, so zero also depends on no login with a link
    // having come before.
    EXPECT_EQ(Binds(), 0u);
}

// One login attempt and what it must leave in the record.
struct LoginCase
{
    const char* name;
    const char* scriptPath; // null: no scripted answer
    const char* scriptBody;
    const char* password;
    bool result;
    // 0 means the code is not compared with a fixed value.
    int code;
    const char* message; // empty: any non-empty text when the login fails
};

class SessionLoginTest : public SessionTest, public ::testing::WithParamInterface<LoginCase>
{
};

// A success must leave the message empty. A failure is held to its exact message if the table
// names one; otherwise it must give some text and a code other than 200.
TEST_P(SessionLoginTest, Login)
{
    const LoginCase& c = GetParam();
    if (c.scriptPath)
        ASSERT_TRUE(s_sim->Script(c.scriptPath, 200, c.scriptBody));
    CorvSessionRecord session = Session();
    strcpy(session.password, c.password);
    EXPECT_EQ(Corv_Stream_CreateSessionByAuth(&session), c.result);
    if (c.code != 0)
        EXPECT_EQ(session.code, c.code);
    if (c.result) {
        EXPECT_EQ(session.message[0], '\0');
    } else if (c.message[0] != '\0') {
        EXPECT_STREQ(session.message, c.message);
    } else {
        EXPECT_NE(session.message[0], '\0');
        EXPECT_NE(session.code, 200);
    }
}

// "token401" scripts the token exchange, so both 401 and its text must come through unchanged.
// "wrongPassword" is refused by the simulated cloud itself, so its code and text are left open.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionLoginTest,
    ::testing::Values(LoginCase{"ok", nullptr, nullptr, kTestPassword, true, 200, ""},
                      LoginCase{"token401", "/user/account/session/createbyauthcode",
                                "{\"code\":401,\"message\":\"auth code expired\"}", kTestPassword, false, 401,
                                "auth code expired"},
                      LoginCase{"wrongPassword", nullptr, nullptr, "not-the-password", false, 0, ""}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, BindMessageAnnouncesTheAccount)
{
    const size_t before = Binds();
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    const auto binds = s_peer->WaitFor(kTopicBase + "/app/up/account/bind", before + 1);
    // Exactly one more than before: a login announces the account once.
    ASSERT_EQ(binds.size(), before + 1);
    const std::string& text = binds.back().payload;
    // Pins the layout as well as the content: newline, tab and the tab after the colon are what
    // cJSON's formatted printing gives, not its compact form.
    EXPECT_NE(text.find("{\n\t\"request\":\t{"), std::string::npos) << text;
    cJSON* bind = cJSON_Parse(text.c_str());
    ASSERT_NE(bind, nullptr);
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(bind, "request");
    const cJSON* params = cJSON_GetObjectItemCaseSensitive(bind, "params");
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(request, "clientId")), kClientId.c_str());
    EXPECT_EQ(std::string(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(params, "iotToken"))),
              registry.GetAuthInfo().iotToken);
    EXPECT_EQ(strlen(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(bind, "id"))), 32u);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(bind, "version")), "1.0");
    // child is the first member of the object, so this checks the order of the members.
    EXPECT_STREQ(bind->child->string, "request");
    // The strings compared above belong to this tree, so it is freed after the last of them was
    // read.
    cJSON_Delete(bind);
    EXPECT_TRUE(registry.MqttYieldStarted());
}

TEST_F(SessionTest, ThingTopicsRaiseEvent11AndOthersNothing)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    EXPECT_TRUE(ThingEvent("/app/down/thing/status", "{\"status\":1}"));
    EXPECT_TRUE(ThingEvent("/app/down/thing/events", "{\"event\":\"motion\"}"));
    EXPECT_TRUE(ThingEvent("/app/down/thing/properties", "{\"light\":0}"));
    // Neither the announcement topics nor a topic in other letter case are handed on: only the
    // marker that follows them comes as an event.
    s_peer->Publish(kTopicBase + "/app/up/account/bind", "bind-echo");
    s_peer->Publish(kTopicBase + "/vision/p2p/app/data/upstream", "upstream-echo");
    s_peer->Publish(kTopicBase + "/app/down/thing/Status", "case-changed");
    EXPECT_TRUE(ThingEvent("/app/down/thing/status", "marker"));
    // The whole list is compared in order: had one of the three other messages raised an event,
    // its text would appear as an extra entry.
    EXPECT_EQ(ThingTexts(), (std::vector<std::string>{"{\"status\":1}", "{\"event\":\"motion\"}", "{\"light\":0}", "marker"}));
}

TEST_F(SessionTest, HundredKibibytesArriveWhole)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    // A letter that changes with its position is set at every 997th byte, 'a' at 0 and 'j' at 997
    // (997 % 26 = 9), so a piece lost, repeated or moved changes the text, which plain filling
    // would hide.
    std::string payload(100 * 1024, 'p');
    for (size_t i = 0; i < payload.size(); i += 997)
        payload[i] = static_cast<char>('a' + i % 26);
    EXPECT_TRUE(ThingEvent("/app/down/thing/events", payload));
}

TEST_F(SessionTest, SecondLoginReplacesTheLink)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ThingEvent("/app/down/thing/status", "after-second-" + std::to_string(i)));
    // The replaced client never comes back to take the client id from the new one.
    EXPECT_FALSE(events.Logged("MQTT disconnect."));
    // Three messages, three events: the second login must not lead to a message being reported
    // twice.
    EXPECT_EQ(ThingTexts().size(), 3u);
}

// Logs in again from the callback of the first thing message (event 11), on the link's own
// thread; collects the texts of the thing messages.
class LoginFromThingMessage
{
public:
    // Keeps its own copy of the record, because the login writes its result into it.
    explicit LoginFromThingMessage(const CorvSessionRecord& session)
        : m_session(session)
    {
    }

    // A plain function as the registry's callback requires; user leads back to the object.
    static void OnEvent(int, int code, const char* text, int len, void* user)
    {
        auto* self = static_cast<LoginFromThingMessage*>(user);
        if (code != CORV_EVENT_THING_MESSAGE)
            return;
        bool login = false;
        {
            // The flag is tested and set under one lock, so a later thing message is collected but
            // starts no second login.
            std::lock_guard<std::mutex> guard(self->m_lock);
            // A negative length would become a huge size_t; it is taken as an empty text instead.
            self->m_texts.emplace_back(text, static_cast<size_t>(std::max(len, 0)));
            login = !self->m_bLoginStarted;
            self->m_bLoginStarted = true;
        }
        self->m_changed.notify_all();
        if (!login)
            return;
        // Called with m_lock released: the mutex is not recursive, so an event raised on this
        // thread during the login would block on it, and the waiting test could not look at the
        // state meanwhile.
        const bool loggedIn = Corv_Stream_CreateSessionByAuth(&self->m_session);
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_bLoginReturned = true;
            self->m_bLoggedIn = loggedIn;
        }
        self->m_changed.notify_all();
    }
    // True only if the login returned within 20 s and also succeeded.
    bool WaitForLoginReturned()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_bLoginReturned; }) && m_bLoggedIn;
    }
    bool WaitForText(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is tested before waiting, so a text that has already come is found too, at
        // whatever place in the list.
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end(); });
    }

private:
    // Used by the callback alone once constructed, hence not covered by m_lock.
    CorvSessionRecord m_session;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
    bool m_bLoginStarted = false;
    bool m_bLoginReturned = false;
    bool m_bLoggedIn = false;
};

// The login cannot wait for the link whose callback it runs in: it returns, and the new link
// follows once the callback has returned.
TEST_F(SessionTest, ALoginFromAThingMessageReplacesTheLinkAfterItsCallback)
{
    const std::string bindTopic = kTopicBase + "/app/up/account/bind";
    const size_t binds = Binds() + 1;
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    // The bind message shows that the first link is up; "before" would otherwise be published with
    // nobody subscribed.
    ASSERT_EQ(s_peer->WaitFor(bindTopic, binds).size(), binds);
    LoginFromThingMessage login(Session());
    // Takes the place of the fixture's own callback, so from here on the case relies on login and
    // the peer instead of events.
    registry.SetEventCallBack(&LoginFromThingMessage::OnEvent, &login);
    ASSERT_TRUE(s_peer->Publish(kTopicBase + "/app/down/thing/status", "before"));
    if (!login.WaitForLoginReturned()) {
        // The link's thread is stuck for good: nothing after this could run.
        std::fprintf(stderr, "the login from the thing message's callback did not return\n");
        // Ends the process without running destructors or exit handlers, which could wait for the
        // stuck thread.
        std::_Exit(1);
    }
    // The second bind message marks the new link as ready, so that "after" cannot be published too
    // early and be lost.
    ASSERT_EQ(s_peer->WaitFor(bindTopic, binds + 1).size(), binds + 1);
    ASSERT_TRUE(s_peer->Publish(kTopicBase + "/app/down/thing/status", "after"));
    EXPECT_TRUE(login.WaitForText("after"));
    // login is a local object, and the registry must not keep a pointer to it.
    registry.SetEventCallBack(nullptr, nullptr);
}

TEST_F(SessionTest, SignalsBeforeTheLinkAreLost)
{
    const std::string up = kTopicBase + "/vision/p2p/app/data/upstream";
    const size_t before = s_peer->WaitFor(up, 0, 0).size();
    {
        // A registry of its own that never logged in, since the shared one may hold a link from an
        // earlier case.
        CStreamMdl unlinked;
        unlinked.SendSignal("early-signal");
    }
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    registry.SendSignal("linked-signal");
    const auto sent = s_peer->WaitFor(up, before + 1);
    // One more message and not two: the early signal was dropped rather than kept and sent once a
    // link existed.
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().payload, "linked-signal");
}

TEST_F(SessionTest, RealPlayTakesOverThroughSignallingOverTheBroker)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    // The device answers once the relay has delivered video, as a remote device's slower answer
    // would; the link then dials the address the answer names.
    s_peer->HoldAnswers(true);
    const int port = Corv_Stream_RealPlay("dev-1", 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    s_peer->HoldAnswers(false);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_CONNECTED));
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    // 0 after the take-over; the next case, which stays on the relay, gets 2.
    EXPECT_EQ(Corv_Stream_P2P_GetConnType(port), 0);
    Corv_Stream_Close(port);
    // The topic also holds signals of earlier cases, so the offer is searched for among all
    // messages instead of being expected last.
    const auto offers = s_peer->WaitFor(kTopicBase + "/vision/p2p/app/data/upstream", 1);
    EXPECT_TRUE(std::any_of(offers.begin(), offers.end(),
                            [](const MqttTestPeer::Message& m) { return m.payload == "offer rp-session"; }));
}

TEST_F(SessionTest, RealPlayWithoutSessionStaysOnTheRelay)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    const int port = Corv_Stream_RealPlay("dev-2", 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    EXPECT_EQ(Corv_Stream_P2P_GetConnType(port), 2);
    Corv_Stream_Close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_P2P_CONNECTED), 0);
}

TEST_F(SessionTest, RealPlayRefusedRaisesEvent12)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    ASSERT_TRUE(s_sim->Script("/vision/customer/stream/query", 200, "{\"code\":401,\"message\":\"token expired\"}"));
    // No player is made, so the call returns 0, and the event comes with port 0 as well.
    EXPECT_EQ(Corv_Stream_RealPlay("dev-1", 0), 0);
    ASSERT_TRUE(events.WaitFor(0, CORV_EVENT_AUTH_FAILED));
    EXPECT_EQ(events.Events().back().text, "token expired");
}

TEST_F(SessionTest, CloudVodCopiesAtMostAllButTheLastByte)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    char url[16];
    memset(url, 0x7f, sizeof(url));
    int code = 0;
    EXPECT_EQ(Corv_Stream_CloudVod("dev-1", "a-long-recording-name.mp4", &code, url, sizeof(url)), 0);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(std::string(url, 15), "rtmp://127.0.0.");
    EXPECT_EQ(url[15], 0x7f);
}

// Talk audio goes to the device only once it is ready: the relay logs the format message and
// the frames sent after the ready status, none before.
TEST_F(SessionTest, TalkSendsOnlyAfterTheDeviceIsReady)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    s_relay->Control("clear");
    const int port = Corv_Stream_Talk("dev-1");
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    ASSERT_TRUE(Corv_Stream_SetTalkFormat(port, 1, 16, 8000, 1));
    const std::vector<uint8_t> audio(320, 0xD5);
    // Returns true although the device is not ready and nothing is sent: this frame must not turn
    // up in the relay's log.
    EXPECT_TRUE(Corv_Stream_SendTalkData(port, audio.data(), static_cast<int>(audio.size()), 500));
    ASSERT_EQ(s_relay->Control("status dev-1-talk NetStream.TalkReady"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY));
    EXPECT_TRUE(Corv_Stream_SendTalkData(port, audio.data(), static_cast<int>(audio.size()), 1000));
    EXPECT_TRUE(Corv_Stream_SendTalkData(port, audio.data(), static_cast<int>(audio.size()), 1040));
    // Three entries: the format message and the frames stamped 1000 and 1040. The frame stamped
    // 500 would make a fourth.
    ASSERT_TRUE(s_relay->WaitForLog("dev-1-talk", "audio", 3));
    Corv_Stream_Close(port);
    // Counted again after the close, so that an entry arriving late is noticed too.
    EXPECT_EQ(s_relay->Log("dev-1-talk", "audio").size(), 3u);
}

TEST_F(SessionTest, EncryptedCardRecordingPlaysAndSeeks)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    // Asks for one hour of the recording: the two times lie 3600 s apart.
    const int port = Corv_Stream_LocalVod("dev-1", 1700000000, 1700003600, 0, 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    // A relay seek is carried out by the receive thread, which reports it.
    Corv_Stream_Seek(port, 1000);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    Corv_Stream_Close(port);
    // Covers the start as well as the pictures after the seek: both must decode without errors
    // from the encrypted stream.
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
}

TEST_F(SessionTest, OpenExtReachesTheRelayAsUtf8)
{
    const std::u16string name = u"h264-noaudio-\u00e9\u4e2d";
    const std::string prefix = s_relay->Url("");
    // Widening the prefix character by character is enough because it is plain ASCII; the two
    // characters beyond ASCII are in name.
    const std::u16string url = std::u16string(prefix.begin(), prefix.end()) + name;
    const int port = Corv_Stream_Open_Ext(url.c_str(), 1, 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN));
    // Addresses the stream by the UTF-8 bytes expected at the relay: U+00E9 becomes c3 a9 and
    // U+4E2D becomes e4 b8 ad. Under another encoding the relay would know no stream of this name.
    EXPECT_EQ(s_relay->Control("stall h264-noaudio-\xc3\xa9\xe4\xb8\xad 0"), "OK 1");
    Corv_Stream_Close(port);
}

// The broker refuses a wrong device secret; the kit refuses a subscription whose topic is too
// long, and the client is released. Neither announces the account; the yield thread still starts.
TEST_F(SessionTest, RefusedCredentialsAndRefusedSubscriptionSendNoBind)
{
    const std::string longBind = "/sys/a1TestProduct/" + LongDevice() + "/app/up/account/bind";
    {
        // Registries of their own keep these failures away from the shared one and its link. Their
        // log lines still arrive in events.
        CStreamMdl local;
        local.StartMqtt("a1TestProduct", "client-device", "not-the-secret");
        EXPECT_TRUE(events.Logged("MQTT construct failed"));
        EXPECT_TRUE(local.MqttYieldStarted());
    }
    {
        CStreamMdl local;
        local.StartMqtt("a1TestProduct", LongDevice(), "long-secret");
        EXPECT_TRUE(events.Logged("IOT_MQTT_Subscribe() failed"));
        EXPECT_TRUE(local.MqttYieldStarted());
        // The client was released after the refused subscription, so sending has to fail with a
        // log line and nothing worse.
        local.SendSignal("nowhere");
        EXPECT_TRUE(events.Logged("publish failed"));
    }
    // The cloud's own message on the topic is the first and only one there.
    s_peer->Publish(longBind, "cloud-marker");
    const auto seen = s_peer->WaitFor(longBind, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().payload, "cloud-marker");
}

TEST_F(SessionTest, LinkReturnsAfterABrokerRestart)
{
    CorvSessionRecord session = Session();
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));
    ASSERT_TRUE(s_broker->Restart()) << s_broker->ErrorText();
    // A message published before the link is back would find no subscriber and be lost.
    ASSERT_TRUE(events.WaitForLog("MQTT reconnect."));
    // The restart cut the connection s_peer had, so the message goes through a peer that connects
    // afterwards. ThingEvent cannot be used here, as it publishes through s_peer.
    MqttTestPeer cloud;
    ASSERT_TRUE(cloud.Connect(s_broker->Port(), kCloudUser, kCloudPassword));
    const int port = registry.PortCounter();
    cloud.Publish(kTopicBase + "/app/down/thing/status", "after-restart");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_THING_MESSAGE));
    EXPECT_EQ(ThingTexts().back(), "after-restart");
}

} // namespace
