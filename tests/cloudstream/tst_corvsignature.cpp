// The signed request layer: headers, string to sign, Content-MD5, envelope, Base64 and nonces,
// checked by the simulated gateway and against the openssl program.

#include "CloudSimProcess.h"
#include "CorvBase64.h"
#include "CorvNonce.h"
#include "CorvRequest.h"
#include "CorvSignature.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

// Checks request signing at two levels: whole calls sent to a simulated gateway, and the corv
// helpers called directly. Fixture tests start the simulator, let the Corvane_ functions send a
// request, then read the newest log entry for the verdict, headers and body as they arrived.
// Helper tests compare results with fixed texts, known sizes or the openssl program. The replay
// case also starts this program twice as a child; the children receive their token and base
// address through environment variables, which must be set before they are spawned.
extern char** environ;

namespace {

using corv::JsonPtr;

// In byte order, as the log's names are compared as a sequence, not as a set. The form post
// appends to a copy of this list.
const std::vector<std::string> kJsonHeaders = {
    "Accept",         "Content-MD5",    "Content-Type",           "X-Ca-Key",
    "X-Ca-Nonce",     "X-Ca-Signature", "X-Ca-Signature-Headers", "X-Ca-Signature-Method",
    "X-Ca-Timestamp", "X-Ca-Version"};

// Accepts only letters and digits, and exactly the given length, so padding or separators in a
// nonce fail the check.
bool IsNonceText(const std::string& text, size_t length)
{
    if (text.size() != length)
        return false;
    for (const char c : text) {
        // isalnum is undefined for negative values, which a plain char above 0x7F may have; hence
        // the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

class CorvSignatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, though TearDown still runs. m_auth is filled
        // after this line because TestAuth takes the started simulator.
        ASSERT_TRUE(m_sim.Start(TestCloudConfig(NumberedDevices(1)))) << m_sim.ErrorText();
        m_auth = TestAuth(m_sim);
    }
    void TearDown() override { EXPECT_TRUE(m_sim.Stop()) << m_sim.ErrorText(); }

    // The log's last entry (owned by log).
    static const cJSON* Last(const JsonPtr& log)
    {
        // On an empty log the index is -1, for which cJSON returns null rather than an element.
        return cJSON_GetArrayItem(log.get(), cJSON_GetArraySize(log.get()) - 1);
    }

    CloudSimProcess m_sim;
    // Each test gets its own fixture object, so a test may overwrite the secret or token here
    // without affecting the next one.
    CorvAuthRecord m_auth{};
};

TEST_F(CorvSignatureTest, JsonPostCarriesTheTenSignedHeadersInByteOrder)
{
    ASSERT_TRUE(LogIn(&m_auth));
    std::array<char, 4097> out{};
    ASSERT_TRUE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 4096));

    const JsonPtr log(m_sim.Log());
    const cJSON* entry = Last(log);
    EXPECT_EQ(LogText(entry, "verdict"), "ok");
    EXPECT_EQ(LogHeaderNames(entry), kJsonHeaders);
    EXPECT_EQ(LogHeader(entry, "Content-Type"), "application/octet-stream; charset=utf-8");
    const std::string timestamp = LogHeader(entry, "X-Ca-Timestamp");
    ASSERT_GT(timestamp.size(), 3u);
    // The stamp is in milliseconds but holds whole seconds, such as 1700000000000. Requests within
    // one second therefore share it, and only the nonce tells them apart.
    EXPECT_EQ(timestamp.substr(timestamp.size() - 3), "000");
    EXPECT_EQ(LogHeader(entry, "Content-MD5"), corv::ContentMd5(LogText(entry, "body")));
    EXPECT_TRUE(IsNonceText(LogHeader(entry, "X-Ca-Nonce"), 32));

    const JsonPtr body(cJSON_Parse(LogText(entry, "body").c_str()));
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(body.get(), "request");
    EXPECT_EQ(LogText(request, "apiVer"), "1.0.2");
    EXPECT_EQ(LogText(request, "iotToken"), m_auth.iotToken);
    EXPECT_EQ(LogText(body.get(), "version"), "1.0");
    EXPECT_TRUE(IsNonceText(LogText(body.get(), "id"), 32));
    // The envelope's id and the header's nonce have the same form but must be separate draws.
    EXPECT_NE(LogText(body.get(), "id"), LogHeader(entry, "X-Ca-Nonce"));
}

TEST_F(CorvSignatureTest, FormPostAddsAppKeyLastAndHashesTheSentBody)
{
    Corvane_GetOAToken(&m_auth);
    ASSERT_EQ(m_auth.code, 1);

    const JsonPtr log(m_sim.Log());
    const cJSON* entry = Last(log);
    EXPECT_EQ(LogText(entry, "verdict"), "ok");
    std::vector<std::string> expected = kJsonHeaders;
    // Byte order puts lower case after upper case: 'a' is 0x61 and 'X' is 0x58, so appKey follows
    // every X-Ca- name.
    expected.push_back("appKey");
    EXPECT_EQ(LogHeaderNames(entry), expected);
    EXPECT_EQ(LogHeader(entry, "appKey"), kTestAppKey);
    EXPECT_EQ(LogHeader(entry, "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // Content-MD5 covers the encoded text on the wire, not the signed unencoded one.
    const std::string sent = LogText(entry, "body");
    EXPECT_EQ(LogHeader(entry, "Content-MD5"), corv::ContentMd5(sent));
}

TEST_F(CorvSignatureTest, ForgedSignatureIsRefusedByTheGateway)
{
    ASSERT_TRUE(LogIn(&m_auth));
    // Changed only after the login, which still needs the right secret; the property request is
    // then the first one signed with the wrong one.
    std::strcpy(m_auth.appSecret, "not-the-secret");
    std::array<char, 1025> out{};
    // The gateway's refusal comes with HTTP status 400: no success, its text handed on all the same.
    EXPECT_FALSE(Corvane_ThingGetProperty(&m_auth, "dev-1", out.data(), 1024));
    const JsonPtr answer(cJSON_Parse(out.data()));
    EXPECT_EQ(cJSON_GetObjectItem(answer.get(), "code")->valueint, 400);
    const JsonPtr log(m_sim.Log());
    EXPECT_EQ(LogText(Last(log), "verdict"), "signature mismatch");
}

TEST(CorvStringToSign, FifthPieceIsEmptyAndJsonPathHasNoQuery)
{
    const std::string text =
        corv::StringToSign("MD5==", corv::kJsonContentType, "key", "nonce", "1700000000000", "/thing/properties/get");
    // One piece a line: method, accepted type, MD5, content type, an empty piece, the three signed
    // X-Ca- headers, then the path. The empty piece keeps its newline, which gives the two in a
    // row; dropping it would change every signature.
    EXPECT_EQ(text, "POST\napplication/json; charset=utf-8\nMD5==\napplication/octet-stream; charset=utf-8\n\n"
                    "X-Ca-Key:key\nX-Ca-Nonce:nonce\nX-Ca-Timestamp:1700000000000\n/thing/properties/get");
}

TEST(CorvStringToSign, HmacMatchesTheOpensslProgram)
{
    const std::string text = corv::StringToSign("1B2M2Y8AsgTpgAmY7PhCfg==", corv::kJsonContentType, "24681357",
                                                "abcDEF123", "1700000000000", "/thing/properties/get");
    // The signed text holds newlines, so it reaches openssl through a file instead of the command
    // line. mkstemp replaces the X's in place, so path must be a writable array.
    char path[] = "/tmp/corvsign-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    // -binary passes on the raw digest rather than hex text, and -A writes the Base64 on one line
    // without a newline, so the line fgets reads can be compared as it is.
    const std::string command =
        std::string("openssl dgst -sha256 -hmac 'vector-secret' -binary '") + path + "' | openssl base64 -A";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char expected[128] = {};
    ASSERT_NE(std::fgets(expected, sizeof expected, pipe), nullptr);
    pclose(pipe);
    unlink(path);
    EXPECT_EQ(corv::HmacSha256Base64(text, "vector-secret"), std::string(expected));
}

TEST(CorvSignRequest, ContentMd5FollowsItsSource)
{
    corv::HeaderMap overBody;
    corv::SignRequest("/p", "body-text", "k", "s", &overBody, false, "");
    EXPECT_EQ(overBody["Content-MD5"], corv::ContentMd5("body-text"));
    corv::HeaderMap overSource;
    // With the flag set, the MD5 covers the last argument instead of the body. This lets a form
    // post sign one text and send another.
    corv::SignRequest("/p", "body-text", "k", "s", &overSource, true, "sent-text");
    EXPECT_EQ(overSource["Content-MD5"], corv::ContentMd5("sent-text"));
    // Base64 gives 4 characters for each 3 bytes begun: a 16-byte MD5 takes 6 groups, 24
    // characters, and a 32-byte SHA-256 takes 11 groups, 44 characters.
    EXPECT_EQ(overSource["Content-MD5"].size(), 24u);
    EXPECT_EQ(overSource["X-Ca-Signature"].size(), 44u);
    EXPECT_EQ(overBody.size(), 10u);
    // The flag also adds one header to the usual ten.
    EXPECT_EQ(overSource.size(), 11u);
}

TEST(CorvEnvelope, DefaultsAndOptionalMembers)
{
    // Without params and with an empty token, both members are left out rather than written as
    // null or empty; an empty version falls back to 1.0.2.
    const JsonPtr bare(cJSON_Parse(corv::BuildRequestBody(nullptr, "", "").c_str()));
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(bare.get(), "request");
    EXPECT_EQ(LogText(request, "apiVer"), "1.0.2");
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(request, "iotToken"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(bare.get(), "params"), nullptr);
    EXPECT_EQ(LogText(bare.get(), "version"), "1.0");
    EXPECT_TRUE(IsNonceText(LogText(bare.get(), "id"), 32));

    cJSON* params = cJSON_CreateObject();
    cJSON_AddNumberToObject(params, "pageNo", 3);
    const std::string text = corv::BuildRequestBody(params, "token-1", "2.0.0");
    EXPECT_NE(text.find("\"pageNo\":\t3"), std::string::npos) << "formatted, integers without a fraction";
    const JsonPtr full(cJSON_Parse(text.c_str()));
    EXPECT_EQ(LogText(cJSON_GetObjectItemCaseSensitive(full.get(), "request"), "iotToken"), "token-1");
    EXPECT_EQ(LogText(cJSON_GetObjectItemCaseSensitive(full.get(), "request"), "apiVer"), "2.0.0");
    // Members in the envelope's order.
    EXPECT_STREQ(full->child->string, "request");
    EXPECT_STREQ(full->child->next->string, "params");
    EXPECT_STREQ(full->child->next->next->string, "id");
}

// One input and its outcome; bytes matters only when accepted is true.
struct Base64Case
{
    const char* text;
    bool accepted;
    std::vector<uint8_t> bytes;
};

class CorvBase64Decode : public ::testing::TestWithParam<Base64Case>
{};

TEST_P(CorvBase64Decode, DecodesOrRefusesWithoutWriting)
{
    const Base64Case& c = GetParam();
    std::array<uint8_t, 32> out;
    // The fill makes any write visible: a refused text must leave all 32 bytes at 0xAA, even if
    // its first groups were valid.
    out.fill(0xAA);
    EXPECT_EQ(corv::Base64Decode(c.text, std::strlen(c.text), out.data()), c.accepted);
    if (!c.accepted) {
        for (const uint8_t byte : out)
            ASSERT_EQ(byte, 0xAA);
        return;
    }
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), out.begin()));
}

// "+/8=" covers the last two alphabet characters: 62, 63 and 60 join to 0xFB 0xFF. "MDEy*zQ1" has
// a valid group before the bad character, so checking must come before writing. "MD=y" has data
// after padding. The last text is well formed, but its 48 characters would give 36 bytes;
// Base64Decode is not told the buffer's size, so it must refuse by a limit of its own.
INSTANTIATE_TEST_SUITE_P(Cases, CorvBase64Decode,
                         ::testing::Values(Base64Case{"MDEyMzQ1Njc4OWFiY2RlZg==",
                                                      true,
                                                      {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c',
                                                       'd', 'e', 'f'}},
                                           Base64Case{"+/8=", true, {0xFB, 0xFF}}, Base64Case{"TWE=", true, {'M', 'a'}},
                                           Base64Case{"MDEy*zQ1", false, {}}, Base64Case{"MD=y", false, {}},
                                           Base64Case{"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlq", false, {}}));

TEST(CorvBase64Encode, PadsAndRefusesASmallBuffer)
{
    char out[9] = {};
    // Two bytes need exactly 4 characters, so a size of 4 is enough and counts no terminator. The
    // zeroed, larger array ends the string for the comparison.
    EXPECT_TRUE(corv::Base64Encode(reinterpret_cast<const uint8_t*>("Ma"), 2, out, 4));
    EXPECT_STREQ(out, "TWE=");
    char small[4] = {};
    // Four bytes need 8 characters; the refusal must come before the first one is written.
    EXPECT_FALSE(corv::Base64Encode(reinterpret_cast<const uint8_t*>("Man!"), 4, small, 4));
    EXPECT_EQ(small[0], '\0');
}

TEST(CorvNonce, AlphabetLengthAndNoRepeat)
{
    const std::string first = corv::MakeNonce(32);
    EXPECT_TRUE(IsNonceText(first, 32));
    EXPECT_NE(first, corv::MakeNonce(32));
    EXPECT_EQ(corv::MakeNonce(127).size(), 127u);
    // 127 is the longest nonce given; a longer request yields an empty string, not a shortened
    // nonce.
    EXPECT_TRUE(corv::MakeNonce(128).empty());
}

// Run only as a child of TwoProcessesInOneSecondBothPassTheReplayCheck.
TEST(CorvReplayChild, OneRequest)
{
    const char* token = std::getenv("CORV_REPLAY_TOKEN");
    // In an ordinary run the token is unset and the test skips itself. A skipped run also exits
    // with 0, so the parent checks the gateway's log as well as the exit status.
    if (token == nullptr)
        GTEST_SKIP() << "runs only as a child process";
    CorvAuthRecord auth{};
    std::strcpy(auth.appKey, kTestAppKey);
    std::strcpy(auth.appSecret, kTestAppSecret);
    std::strcpy(auth.apiBaseUrl, std::getenv("CORV_REPLAY_BASE"));
    std::strcpy(auth.iotToken, token);
    std::array<char, 1025> out{};
    ASSERT_TRUE(Corvane_ThingGetProperty(&auth, "dev-1", out.data(), 1024));
    const JsonPtr answer(cJSON_Parse(out.data()));
    ASSERT_EQ(cJSON_GetObjectItem(answer.get(), "code")->valueint, 200) << out.data();
}

// A nonce seeded from the clock's second alone would come out the same in both processes, and the
// gateway would see a replay.
TEST_F(CorvSignatureTest, TwoProcessesInOneSecondBothPassTheReplayCheck)
{
    ASSERT_TRUE(LogIn(&m_auth));
    setenv("CORV_REPLAY_TOKEN", m_auth.iotToken, 1);
    setenv("CORV_REPLAY_BASE", m_auth.apiBaseUrl, 1);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=CorvReplayChild.OneRequest";
    char* arguments[] = {self, filter, nullptr};
    std::array<pid_t, 2> children{};
    // Both children are started before either is waited for, so that their requests fall close
    // together. They inherit the variables set above through environ.
    for (pid_t& child : children)
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ), 0);
    // Keeps CorvReplayChild skipping itself if it runs later in this process; the children already
    // have their copies.
    unsetenv("CORV_REPLAY_TOKEN");
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const JsonPtr log(m_sim.Log());
    const int entries = cJSON_GetArraySize(log.get());
    ASSERT_GE(entries, 2);
    // The children's requests are the last two entries, after the login's; which child came first
    // does not matter.
    const cJSON* first = cJSON_GetArrayItem(log.get(), entries - 2);
    const cJSON* second = cJSON_GetArrayItem(log.get(), entries - 1);
    EXPECT_EQ(LogText(first, "verdict"), "ok");
    EXPECT_EQ(LogText(second, "verdict"), "ok");
    EXPECT_NE(LogHeader(first, "X-Ca-Nonce"), LogHeader(second, "X-Ca-Nonce"));
}

} // namespace
