// Account login, session tokens, application authentication and the identifier helpers.

#include "CloudSimSuite.h"
#include "CorvLogin.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Checks the account login, the session tokens got from it and the application's own
// authentication against a simulated cloud, then two helpers that need no cloud. The cloud tests
// work on the base fixture's simulator and login record: a call fills the record, and the
// simulator's log shows what was sent. The steps build on each other, since the login's auth code
// opens a session and that session's token is needed to refresh it. Scripted answers and a missing
// key file cover the failures.
constexpr char kLoginPath[] = "/api/prd/login.json";

// Adds no state; it gives these tests their own suite name and a base for the parameterised one.
class CorvLoginTest : public CloudSimSuite
{};

TEST_F(CorvLoginTest, LoginSendsTheEncodedFormAndReturnsTheAccountToken)
{
    Corvane_GetOAToken(&m_auth);
    // Success is 1 here, the code inside the answer's data, while the session and application
    // calls report 200.
    EXPECT_EQ(m_auth.code, 1);
    EXPECT_EQ(std::strlen(m_auth.authCode), 32u);
    EXPECT_EQ(std::strlen(m_auth.refreshToken), 32u);

    const corv::JsonPtr log(s_sim->Log());
    const auto entries = LogEntries(log.get(), kLoginPath);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(LogText(entries[0], "verdict"), "ok") << "signed as path?loginRequest=<unencoded JSON>";
    const std::string body = LogText(entries[0], "body");
    // The encoded start stands for an opening brace, a line break, a tab and "loginId": the JSON
    // is sent in its indented form, so printing it compactly would change the body and fail here.
    EXPECT_EQ(body.rfind("loginRequest=%7B%0A%09%22loginId%22", 0), 0u) << body.substr(0, 60);
    EXPECT_EQ(body.find_first_of("{}\n\t\": "), std::string::npos);
    // The password travels only RSA-encrypted.
    EXPECT_EQ(body.find(kTestPassword), std::string::npos);
}

TEST_F(CorvLoginTest, WrongPasswordKeepsTheServiceMessage)
{
    std::strcpy(m_auth.password, "not-it");
    Corvane_GetOAToken(&m_auth);
    EXPECT_EQ(m_auth.code, 2);
    EXPECT_STREQ(m_auth.message, "Incorrect login ID or password");
    EXPECT_STREQ(m_auth.authCode, "");
}

// A scripted login answer and what the record then holds.
struct LoginCase
{
    const char* name;
    const char* answer;
    int code;
    // "earlier" means that the answer left the record's auth code alone.
    const char* authCode;
};

class CorvLoginAnswer : public CorvLoginTest, public ::testing::WithParamInterface<LoginCase>
{};

TEST_P(CorvLoginAnswer, IsReadIntoTheRecord)
{
    const LoginCase& c = GetParam();
    ASSERT_TRUE(s_sim->Script(kLoginPath, 200, c.answer));
    // Values no answer contains, so the test can tell a field that was written from one left as it
    // was. The code is always replaced, with 0 where the answer gives none.
    std::strcpy(m_auth.authCode, "earlier");
    m_auth.code = 77;
    Corvane_GetOAToken(&m_auth);
    EXPECT_EQ(m_auth.code, c.code);
    EXPECT_STREQ(m_auth.authCode, c.authCode);
}

// The code comes from the inner data object, not from the outer 200: the Token row has no outer
// code and still reports 1. An answer without a token keeps the earlier auth code even when its
// code is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorvLoginAnswer,
    ::testing::Values(LoginCase{"SuccessWithoutResult", R"({"code":200,"data":{"code":1,"data":{}}})", 1, "earlier"},
                      LoginCase{"NoDataObject", R"({"code":200})", 0, "earlier"},
                      LoginCase{"NotJson", "login page", 0, "earlier"},
                      LoginCase{"Token", R"({"data":{"code":1,"data":{"loginSuccessResult":{"token":"t-1"}}}})", 1,
                                "t-1"}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST_F(CorvLoginTest, PasswordThatCannotBeEncryptedIsNotSent)
{
    // Names a key file that does not exist, so the password can't be encrypted. The call must then
    // end before sending: the log stays empty, code becomes 0 and the message names the setting.
    s_sim->WriteSettings("LoginPublicKeyFile=no-such-key.pem");
    s_sim->Clear();
    m_auth.code = 77;
    Corvane_GetOAToken(&m_auth);
    EXPECT_EQ(m_auth.code, 0);
    EXPECT_NE(std::string(m_auth.message).find("LoginPublicKeyFile"), std::string::npos);
    const corv::JsonPtr log(s_sim->Log());
    EXPECT_EQ(cJSON_GetArraySize(log.get()), 0);
}

TEST_F(CorvLoginTest, SessionByAuthCodeThenByRefreshToken)
{
    Corvane_GetOAToken(&m_auth);
    ASSERT_EQ(m_auth.code, 1);
    Corvane_GetIotToken(&m_auth);
    ASSERT_EQ(m_auth.code, 200);
    EXPECT_STREQ(m_auth.identityId, "identity-alice");
    // Copied, because the refresh writes the new token over this field.
    const std::string first_token = m_auth.iotToken;

    // Makes the same call use the refresh token. The log must then hold one request of each kind,
    // which shows that the second call did not open a new session.
    m_auth.useRefresh = 1;
    Corvane_GetIotToken(&m_auth);
    ASSERT_EQ(m_auth.code, 200);
    EXPECT_NE(first_token, m_auth.iotToken);

    const corv::JsonPtr log(s_sim->Log());
    const auto create = LogEntries(log.get(), "/user/account/session/createbyauthcode");
    ASSERT_EQ(create.size(), 1u);
    const corv::JsonPtr create_body = LogBody(create[0]);
    EXPECT_EQ(LogText(cJSON_GetObjectItem(create_body.get(), "request"), "apiVer"), "1.0.0");
    const cJSON* create_params = cJSON_GetObjectItem(create_body.get(), "params");
    EXPECT_EQ(LogText(create_params, "accountType"), "OA_TOKEN");
    EXPECT_EQ(LogText(create_params, "authCode"), m_auth.authCode);

    const auto refresh = LogEntries(log.get(), "/user/account/session/refresh");
    ASSERT_EQ(refresh.size(), 1u);
    const corv::JsonPtr refresh_body = LogBody(refresh[0]);
    const cJSON* refresh_params = cJSON_GetObjectItem(refresh_body.get(), "params");
    EXPECT_EQ(cJSON_GetArraySize(refresh_params), 1);
    EXPECT_NE(cJSON_GetObjectItem(refresh_params, "refreshToken"), nullptr);
    // The refresh is sent under the old session token, while its params hold the refresh token
    // alone.
    EXPECT_EQ(LogText(cJSON_GetObjectItem(refresh_body.get(), "request"), "iotToken"), first_token);
}

TEST_F(CorvLoginTest, RefusedSessionKeepsTheMessage)
{
    std::strcpy(m_auth.authCode, "never-issued");
    Corvane_GetIotToken(&m_auth);
    EXPECT_EQ(m_auth.code, 2401);
    EXPECT_STREQ(m_auth.message, "authCode is invalid");
    EXPECT_STREQ(m_auth.iotToken, "");
}

TEST_F(CorvLoginTest, ApplicationAuthenticationIsAccepted)
{
    CorvAepAuthRecord record{};
    record.appKey = kTestAppKey;
    record.appSecret = kTestAppSecret;
    EXPECT_TRUE(Corvane_AEPAuth(&record));
    EXPECT_EQ(record.code, 200);
    EXPECT_STREQ(record.productKey, "a1TestProduct");
    EXPECT_STREQ(record.deviceName, "client-device");
    EXPECT_STREQ(record.deviceSecret, "client-secret");

    const corv::JsonPtr log(s_sim->Log());
    const auto entries = LogEntries(log.get(), "/app/aepauth/handle");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(LogText(entries[0], "verdict"), "ok");
    const corv::JsonPtr body = LogBody(entries[0]);
    const cJSON* request = cJSON_GetObjectItem(body.get(), "request");
    EXPECT_EQ(LogText(request, "apiVer"), "1.0.3");
    // No session exists at this stage, so the request must not carry a token field at all.
    EXPECT_EQ(cJSON_GetObjectItem(request, "iotToken"), nullptr);
    const cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(body.get(), "params"), "authInfo");
    EXPECT_EQ(LogText(info, "clientId").size(), 16u);
    EXPECT_EQ(LogText(info, "deviceSn").size(), 32u);
    EXPECT_EQ(LogText(info, "sign").find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(CorvLoginTest, WrongSecretLeavesTheIdentityUnwritten)
{
    CorvAepAuthRecord record{};
    record.appKey = kTestAppKey;
    record.appSecret = "wrong";
    // The call returns true for a refusal as well; only the record's code tells the two apart.
    EXPECT_TRUE(Corvane_AEPAuth(&record));
    EXPECT_EQ(record.code, 400);
    EXPECT_STREQ(record.productKey, "");
}

TEST(CorvGuid, WritesAtMostDstSizeLessOne)
{
    std::array<char, 64> small;
    // The filler is a character no identifier contains, so a byte that was not written can be
    // recognised.
    small.fill('#');
    EXPECT_TRUE(Corvane_GetGUID(32, small.data(), 8));
    // The length is given explicitly because no terminator is written when the text is cut: of a
    // size of 8, seven bytes are filled and the eighth is left untouched.
    EXPECT_EQ(std::string(small.data(), 7)
                  .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    EXPECT_EQ(small[7], '#');

    std::array<char, 64> wide;
    wide.fill('#');
    EXPECT_TRUE(Corvane_GetGUID(32, wide.data(), 64));
    EXPECT_EQ(std::strlen(wide.data()), 32u);
    // With room to spare, the 32 characters are followed by zeros up to index 62; the last byte of
    // the stated size again stays as it was.
    for (int i = 32; i < 63; ++i)
        EXPECT_EQ(wide[i], '\0');
    EXPECT_EQ(wide[63], '#');
}

struct EncodeCase
{
    std::string text;
    std::string encoded;
};

class CorvUrlEncode : public ::testing::TestWithParam<EncodeCase>
{};

TEST_P(CorvUrlEncode, FormEncodes)
{
    EXPECT_EQ(corv::UrlEncode(GetParam().text), GetParam().encoded);
}

// Letters, digits and - _ . ~ pass unchanged, and a space becomes a plus. A real plus therefore
// has to become %2B, or it would read back as a space. Other text is encoded byte by byte, so the
// two UTF-8 bytes C3 A9 give two escapes.
INSTANTIATE_TEST_SUITE_P(Cases, CorvUrlEncode,
                         ::testing::Values(EncodeCase{"aZ09-_.~", "aZ09-_.~"}, EncodeCase{"a b", "a+b"},
                                           EncodeCase{"\xC3\xA9", "%C3%A9"},
                                           EncodeCase{"{\n\t\"k\":1}", "%7B%0A%09%22k%22%3A1%7D"},
                                           EncodeCase{"a+b=c&d", "a%2Bb%3Dc%26d"}));

} // namespace
