// Stream URLs, device properties and services against the simulated cloud.

#include "CloudSimSuite.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Calls the exported Corvane_ functions against a simulated cloud and checks both ends: what the
// caller's record or buffer holds afterwards, and which request the simulator logged. A case takes
// the simulator's own answer or first scripts one for a path, then makes the call that asks that
// path. Each case begins logged in with the log cleared, so the entries it counts are its own.
// Records are zeroed or pre-filled before a call, which lets a field the call left alone be told
// from one it wrote.
constexpr char kLivePath[] = "/vision/customer/stream/query";

// Each case logs in afresh on the shared simulator.
class CorvOperationsTest : public CloudSimSuite
{
protected:
    // The log is cleared after the login, since cases that expect an exact number of entries would
    // otherwise have the login's requests in the same log. A failed login is a fatal failure, and
    // gtest then skips the test body.
    void SetUp() override
    {
        CloudSimSuite::SetUp();
        ASSERT_TRUE(LogIn(&m_auth));
        s_sim->Clear();
    }

    // The fixture owns one record and hands out the same pointer each time, so a second call wipes
    // the results of the first. Read them before asking again.
    CorvLiveUrlResult* FreshResult()
    {
        std::memset(m_result.get(), 0, sizeof *m_result);
        return m_result.get();
    }

    std::unique_ptr<CorvLiveUrlResult> m_result = std::make_unique<CorvLiveUrlResult>();
};

TEST_F(CorvOperationsTest, LiveUrlFromTheCloud)
{
    CorvLiveUrlResult* result = FreshResult();
    Corvane_GetLiveUrl(&m_auth, "dev-1", result);
    EXPECT_EQ(result->code, 200);
    EXPECT_STREQ(result->url, "rtmp://127.0.0.1:1935/live/dev-1");
    EXPECT_EQ(result->typeList, 1);
    EXPECT_EQ(std::memcmp(result->key, "0123456789abcdef", 16), 0);
    EXPECT_EQ(std::memcmp(result->iv, "fedcba9876543210", 16), 0);

    // The entries are raw cJSON pointers found in this tree, so the tree has to stay alive for as
    // long as they are read.
    const corv::JsonPtr log(s_sim->Log());
    const auto entries = LogEntries(log.get(), kLivePath);
    ASSERT_EQ(entries.size(), 1u);
    const corv::JsonPtr body = LogBody(entries[0]);
    EXPECT_EQ(LogText(cJSON_GetObjectItem(body.get(), "request"), "apiVer"), "2.0.0");
    const cJSON* params = cJSON_GetObjectItem(body.get(), "params");
    EXPECT_EQ(LogText(params, "iotId"), "dev-1");
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(params, "forceIFrame")));
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(params, "relayEncrypted")));
}

// The login made in SetUp is turned stale by the simulator before the call. The url is still empty
// because the record was zeroed and a refused query writes no url.
TEST_F(CorvOperationsTest, ExpiredTokenReachesTheCallerAs401)
{
    ASSERT_EQ(s_sim->Control("expire"), "OK");
    CorvLiveUrlResult* result = FreshResult();
    Corvane_GetLiveUrl(&m_auth, "dev-1", result);
    EXPECT_EQ(result->code, 401);
    EXPECT_STREQ(result->url, "");
}

// One scripted answer of the live query and what the result record then holds.
struct LiveCase
{
    const char* name;
    const char* answer;
    // Zero here stands for a record whose code was not written at all.
    int code;
    const char* url;
    int typeList;
};

class CorvLiveAnswer : public CorvOperationsTest, public ::testing::WithParamInterface<LiveCase>
{};

TEST_P(CorvLiveAnswer, IsReadIntoTheRecord)
{
    const LiveCase& c = GetParam();
    ASSERT_TRUE(s_sim->Script(kLivePath, 200, c.answer));
    CorvLiveUrlResult* result = FreshResult();
    // A marker rather than an empty string: if it is still there after the call, the answer did
    // not touch the url.
    std::strcpy(result->url, "caller");
    Corvane_GetLiveUrl(&m_auth, "dev-1", result);
    EXPECT_EQ(result->code, c.code);
    EXPECT_STREQ(result->url, c.url);
    EXPECT_EQ(result->typeList, c.typeList);
}

// Relay and NAT together give 5 (binary 101), while lower-case relay beside Direct gives 2 (binary
// 010), which shares no bit with 5, so the names are matched by exact case. A typeList that is no
// array counts as empty without spoiling the url. An answer that is not JSON or has no code leaves
// the record as it was; a refusal stores its code but not the path that came with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorvLiveAnswer,
    ::testing::Values(
        LiveCase{"RelayUrlWins", R"({"code":200,"data":{"path":"rtmp://p/1","relayUrl":"rtmp://r/1"}})", 200,
                 "rtmp://r/1", 0},
        LiveCase{"PathAlone", R"({"code":200,"data":{"path":"rtmp://p/1"}})", 200, "rtmp://p/1", 0},
        LiveCase{"NatAndRelay", R"({"code":200,"data":{"path":"u","typeList":["NAT","Relay"]}})", 200, "u", 5},
        LiveCase{"LowerCaseRelay", R"({"code":200,"data":{"path":"u","typeList":["relay","Direct"]}})", 200, "u", 2},
        LiveCase{"TypeListNotArray", R"({"code":200,"data":{"path":"u","typeList":"Relay"}})", 200, "u", 0},
        LiveCase{"NotJson", "<html>gateway</html>", 0, "caller", 0},
        LiveCase{"NoCode", R"({"data":{"path":"u"}})", 0, "caller", 0},
        LiveCase{"Refused", R"({"code":403,"data":{"path":"u"}})", 403, "caller", 0}),
    [](const ::testing::TestParamInfo<LiveCase>& info) { return std::string(info.param.name); });

// The iv decodes to the bytes 0 to 15. The key holds a '*', which is outside the Base64 alphabet,
// and the whole key must then be zero instead of keeping the part decoded before it.
TEST_F(CorvOperationsTest, KeysDecodeToSixteenBytesAndBadBase64LeavesZeros)
{
    ASSERT_TRUE(s_sim->Script(kLivePath, 200,
                              R"({"code":200,"data":{"path":"u","relayDecryptKey":)"
                              R"({"iv":"AAECAwQFBgcICQoLDA0ODw==","key":"MDEy*zQ1Njc4OWFiY2RlZg=="}}})"));
    CorvLiveUrlResult* result = FreshResult();
    // FreshResult has zeroed the key already, so without this fill a call that never touched it
    // would pass as well.
    std::memset(result->key, 0xAA, sizeof result->key);
    Corvane_GetLiveUrl(&m_auth, "dev-1", result);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(result->iv[i], i);
        EXPECT_EQ(result->key[i], 0);
    }
}

// Reading the message as a C string also shows that a terminator follows the 255th character;
// without one the string would run on and the comparison would fail.
TEST_F(CorvOperationsTest, LongMessageKeeps255CharactersAndLeavesTheUrl)
{
    const std::string message(300, 'm');
    ASSERT_TRUE(
        s_sim->Script(kLivePath, 200, R"({"code":403,"message":")" + message + R"(","localizedMsg":"refused"})"));
    CorvLiveUrlResult* result = FreshResult();
    std::strcpy(result->url, "caller");
    Corvane_GetLiveUrl(&m_auth, "dev-1", result);
    EXPECT_EQ(result->code, 403);
    EXPECT_EQ(std::string(result->message), message.substr(0, 255));
    EXPECT_STREQ(result->localizedMsg, "refused");
    EXPECT_STREQ(result->url, "caller");
}

// The call takes milliseconds and the request carries whole seconds: 1999 becomes 1 and -1999
// becomes -1. Rounding down would give -2 for the second, rounding to nearest 2 and -2.
TEST_F(CorvOperationsTest, LocalVodSeekTimeTruncatesTowardZero)
{
    for (const int seek_ms : {1999, -1999}) {
        CorvLiveUrlResult* result = FreshResult();
        Corvane_GetLocalVodUrl(&m_auth, "dev-1", 1000, 2000, seek_ms, result);
        EXPECT_EQ(result->code, 200);
        EXPECT_STREQ(result->url, "rtmp://127.0.0.1:1935/vod/dev-1-1000");
        EXPECT_EQ(std::memcmp(result->key, "0123456789abcdef", 16), 0);
    }
    const corv::JsonPtr log(s_sim->Log());
    const auto entries = LogEntries(log.get(), "/vision/customer/vod/localfile/getbytime");
    ASSERT_EQ(entries.size(), 2u);
    // Entries are compared in the order of the calls: 1 for the first, then -1.
    int expected = 1;
    for (const cJSON* entry : entries) {
        const corv::JsonPtr body = LogBody(entry);
        const cJSON* params = cJSON_GetObjectItem(body.get(), "params");
        EXPECT_EQ(cJSON_GetObjectItem(params, "seekTime")->valueint, expected);
        EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(params, "encrypted")));
        expected = -1;
    }
}

// The record is zeroed between the calls, so no code or url of an earlier one can satisfy a later
// check. The last device is refused by the simulator itself, with nothing scripted.
TEST_F(CorvOperationsTest, TalkAndCloudVodUrls)
{
    CorvLiveUrlResult* result = FreshResult();
    Corvane_GetTalkUrl(&m_auth, "dev-2", result);
    EXPECT_EQ(result->code, 200);
    EXPECT_STREQ(result->url, "rtmp://127.0.0.1:1935/live/dev-2-talk");
    EXPECT_EQ(std::memcmp(result->iv, "fedcba9876543210", 16), 0);

    result = FreshResult();
    Corvane_GetCloudVodUrl(&m_auth, "dev-2", "rec-7.mp4", result);
    EXPECT_EQ(result->code, 200);
    EXPECT_STREQ(result->url, "rtmp://127.0.0.1:1935/vod/rec-7.mp4");

    result = FreshResult();
    Corvane_GetTalkUrl(&m_auth, "not-mine", result);
    EXPECT_EQ(result->code, 403);
}

TEST_F(CorvOperationsTest, PropertiesRoundTripThroughTheCloud)
{
    // One byte more than the size passed to the calls. They may fill all 1024 bytes without a
    // terminator, and the spare zero ends the text for the searches below.
    std::array<char, 1025> out{};
    ASSERT_TRUE(Corvane_ThingSetProperty(&m_auth, "dev-1", R"({"Brightness":40})", out.data(), 1024));
    EXPECT_NE(std::string(out.data()).find("\"code\":200"), std::string::npos) << out.data();
    out.fill(0);
    ASSERT_TRUE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 1024));
    EXPECT_NE(std::string(out.data()).find("\"Brightness\":40"), std::string::npos) << out.data();

    out.fill(0);
    ASSERT_TRUE(Corvane_ThingSetExtProperty(&m_auth, "dev-1", "layout", "quad", out.data(), 1024));
    out.fill(0);
    ASSERT_TRUE(Corvane_ThingGetExtProperty(&m_auth, "dev-1", "layout", out.data(), 1024));
    EXPECT_NE(std::string(out.data()).find("\"data\":\"quad\""), std::string::npos) << out.data();
}

// Text that does not parse makes the call return false before a request goes out, with one line on
// standard output for each call, hence the capture and the empty log.
TEST_F(CorvOperationsTest, ArgumentThatIsNotJsonSendsNothing)
{
    std::array<char, 65> out{};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Corvane_ThingSetProperty(&m_auth, "dev-1", "{", out.data(), 64));
    EXPECT_FALSE(Corvane_ThingService(&m_auth, "dev-1", "QueryRecordTimeList", "{", out.data(), 64));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cjson_param parse error\ncjson_param parse error\n");
    const corv::JsonPtr log(s_sim->Log());
    EXPECT_EQ(cJSON_GetArraySize(log.get()), 0);

    // Valid JSON is enough: an array is sent too, and arrives as an array under items.
    EXPECT_TRUE(Corvane_ThingSetProperty(&m_auth, "dev-1", "[1,2]", out.data(), 64));
    const corv::JsonPtr after(s_sim->Log());
    const auto entries = LogEntries(after.get(), "/thing/properties/set");
    ASSERT_EQ(entries.size(), 1u);
    const corv::JsonPtr body = LogBody(entries[0]);
    EXPECT_TRUE(cJSON_IsArray(cJSON_GetObjectItem(cJSON_GetObjectItem(body.get(), "params"), "items")));
}

// The size counts bytes, with no room kept for a terminator: of the 25 bytes the first 10 are
// stored, and the '#' at index 10 shows that nothing is written past them.
TEST_F(CorvOperationsTest, AnswerFillsExactlyOutSizeBytes)
{
    const std::string answer = R"({"code":200,"data":"xyz"})";
    ASSERT_EQ(answer.size(), 25u);
    ASSERT_TRUE(s_sim->Script("/thing/properties/get", 200, answer));
    std::array<char, 16> out;
    out.fill('#');
    ASSERT_TRUE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 10));
    EXPECT_EQ(std::string(out.data(), 10), answer.substr(0, 10));
    EXPECT_EQ(out[10], '#');

    ASSERT_TRUE(s_sim->Script("/thing/properties/get", 200, "{}"));
    out.fill('#');
    ASSERT_TRUE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 10));
    // An answer shorter than the size is padded with zeros up to it: two characters, then eight
    // zero bytes. The explicit length makes the comparison cover the padding too.
    EXPECT_EQ(std::string(out.data(), 10), std::string("{}") + std::string(8, '\0'));
    EXPECT_EQ(out[10], '#');
}

} // namespace
