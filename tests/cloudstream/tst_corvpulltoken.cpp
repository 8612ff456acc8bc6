// The account's token kept by the registry: renewed only once it is more than 20 hours old, on a
// clock the test drives; a failed renewal keeps everything and is tried again; callers that meet
// an old token together make one request; nothing is renewed before a login stored data.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "SdkTick.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Atomic because the caller threads of the eight-caller test read it through TestTick().
std::atomic<uint64_t> g_now_ms{1000};

uint64_t TestTick()
{
    return g_now_ms.load();
}

class TokenTest : public ::testing::Test
{
protected:
    // One simulator process serves the whole suite. The result of Start() is only kept here;
    // SetUp() asserts it, so a failed start fails each test with the simulator's error text.
    static void SetUpTestSuite()
    {
        s_sim = new CloudSimProcess;
        s_started = s_sim->Start(TestCloudConfig());
        SdkSetTickSource(&TestTick);
    }
    static void TearDownTestSuite()
    {
        SdkSetTickSource(nullptr);
        EXPECT_TRUE(s_sim->Stop()) << s_sim->ErrorText();
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_started) << s_sim->ErrorText();
        // Must come before SetAuthInfo(): the token's age counts from this tick, and the tests set
        // their clocks relative to 1000.
        g_now_ms = 1000;
        CorvAuthRecord auth = TestAuth(*s_sim);
        ASSERT_TRUE(LogIn(&auth));
        stored.appKey = auth.appKey;
        stored.appSecret = auth.appSecret;
        stored.apiBaseUrl = auth.apiBaseUrl;
        stored.iotToken = auth.iotToken;
        stored.refreshToken = auth.refreshToken;
        registry.SetAuthInfo(stored);
        // Drops what the login logged, so a test's counts start from its own requests.
        s_sim->Clear();
    }
    static size_t Renewals()
    {
        cJSON* log = s_sim->Log();
        // Counted before the tree is deleted; only the number outlives it.
        const size_t count = LogEntries(log, "/user/account/session/refresh").size();
        cJSON_Delete(log);
        return count;
    }

    static CloudSimProcess* s_sim;
    static bool s_started;
    CStreamMdl registry;
    CorvAuthInfo stored;
};

CloudSimProcess* TokenTest::s_sim = nullptr;
bool TokenTest::s_started = false;

TEST_F(TokenTest, RenewedOnlyPastTwentyHours)
{
    // The age is now exactly the limit, (1000 + limit) - 1000, which is not yet too old; one more
    // millisecond is.
    g_now_ms = 1000 + CStreamMdl::kTokenAgeLimit_ms;
    EXPECT_EQ(registry.GetAuthInfo().iotToken, stored.iotToken);
    EXPECT_EQ(Renewals(), 0u);

    g_now_ms += 1;
    const CorvAuthInfo renewed = registry.GetAuthInfo();
    EXPECT_EQ(Renewals(), 1u);
    EXPECT_NE(renewed.iotToken, stored.iotToken);
    EXPECT_FALSE(renewed.iotToken.empty());
    EXPECT_EQ(renewed.appKey, stored.appKey);

    // The age starts again from the renewal.
    g_now_ms += CStreamMdl::kTokenAgeLimit_ms;
    // Renewed at 1001 + limit and read at 1001 + 2 * limit: again exactly the limit.
    EXPECT_EQ(registry.GetAuthInfo().iotToken, renewed.iotToken);
    EXPECT_EQ(Renewals(), 1u);
    g_now_ms += 1;
    EXPECT_NE(registry.GetAuthInfo().iotToken, renewed.iotToken);
    EXPECT_EQ(Renewals(), 2u);
}

TEST_F(TokenTest, FailedRenewalKeepsTheValuesAndIsTriedAgain)
{
    // The HTTP status is 200, so the refusal shows only in the body's code.
    ASSERT_TRUE(s_sim->Script("/user/account/session/refresh", 200, "{\"code\":2401,\"message\":\"refused\"}"));
    g_now_ms = 2000 + CStreamMdl::kTokenAgeLimit_ms;
    const CorvAuthInfo kept = registry.GetAuthInfo();
    EXPECT_EQ(Renewals(), 1u);
    EXPECT_EQ(kept.iotToken, stored.iotToken);
    EXPECT_EQ(kept.refreshToken, stored.refreshToken);
    EXPECT_EQ(kept.apiBaseUrl, stored.apiBaseUrl);

    // The clock has not moved since the failure: a refused renewal must not restart the age, or
    // this call would return the old token.
    const CorvAuthInfo renewed = registry.GetAuthInfo();
    EXPECT_EQ(Renewals(), 2u);
    EXPECT_NE(renewed.iotToken, stored.iotToken);
}

TEST_F(TokenTest, EightCallersPastTheAgeMakeOneRequest)
{
    g_now_ms = 5000 + CStreamMdl::kTokenAgeLimit_ms;
    // Sized before the threads start, so each writes its own element without a lock or a
    // reallocation.
    std::vector<std::string> tokens(8);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < tokens.size(); ++i)
        callers.emplace_back([&, i] { tokens[i] = registry.GetAuthInfo().iotToken; });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(Renewals(), 1u);
    // Equal tokens show that no caller was handed the old one while the renewal was under way.
    for (const std::string& token : tokens)
        EXPECT_EQ(token, tokens.front());
    EXPECT_NE(tokens.front(), stored.iotToken);
}

TEST_F(TokenTest, NothingRenewedBeforeALogin)
{
    CStreamMdl empty;
    // Past the limit even for an age counted from tick 0, so only the lack of stored data prevents
    // a request.
    g_now_ms = 3 * CStreamMdl::kTokenAgeLimit_ms;
    EXPECT_TRUE(empty.GetAuthInfo().iotToken.empty());
    EXPECT_EQ(Renewals(), 0u);
}

} // namespace
