// Transport: TLS peers verified against the configured CA, the time-out, HTTP errors.

#include "CloudSimSuite.h"
#include "SimLog.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Runs Corvane_GetLiveUrl against the local simulator and checks what the caller gets back when
// the transport fails or the server reports an error. The fixture logs in while the connection
// still works; each test then changes a setting, a scripted answer or the base URL and makes one
// call. A failed transport must leave code 0, whereas an HTTP error's JSON body must reach the
// result.
constexpr char kLivePath[] = "/vision/customer/stream/query";

class CorvTransportTest : public CloudSimSuite
{
protected:
    void SetUp() override
    {
        CloudSimSuite::SetUp();
        ASSERT_TRUE(LogIn(&m_auth));
        s_sim->Clear();
        // Neither 0 nor 500, so an expected code can only come from the call itself, not from an
        // untouched result.
        m_result->code = 77;
    }

    std::unique_ptr<CorvLiveUrlResult> m_result = std::make_unique<CorvLiveUrlResult>();
};

class CorvUntrustedPeer : public CorvTransportTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(CorvUntrustedPeer, FailsWithCodeZero)
{
    // Switched only after SetUp has logged in, so the CA setting affects just the call under test.
    s_sim->WriteSettings(GetParam());
    s_sim->Clear();
    testing::internal::CaptureStdout();
    Corvane_GetLiveUrl(&m_auth, "dev-1", m_result.get());
    // -60 (peer not verified), or -77 where the system has no CA bundle at all.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("post error, ret=-", 0), 0u);
    EXPECT_EQ(m_result->code, 0);
    const corv::JsonPtr log(s_sim->Log());
    EXPECT_EQ(cJSON_GetArraySize(log.get()), 0) << "nothing passes an unverified connection";
}

// Another CA's file, and the system store (which does not hold the test CA).
INSTANTIATE_TEST_SUITE_P(Cases, CorvUntrustedPeer, ::testing::Values("CaFile=other-ca.pem", "CaFile="));

TEST_F(CorvTransportTest, SlowAnswerTimesOut)
{
    s_sim->WriteSettings("TimeoutMs=500");
    // The late body carries code 200 and a path, so reading it would break both result checks
    // below.
    ASSERT_TRUE(s_sim->Script(kLivePath, 200, R"({"code":200,"data":{"path":"late"}})", 12000));
    testing::internal::CaptureStdout();
    Corvane_GetLiveUrl(&m_auth, "dev-1", m_result.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "post error, ret=-28\n");
    EXPECT_EQ(m_result->code, 0);
    EXPECT_STREQ(m_result->url, "");
}

TEST_F(CorvTransportTest, HttpErrorStatusIsReadLikeAnyAnswer)
{
    ASSERT_TRUE(s_sim->Script(kLivePath, 500, R"({"code":500,"message":"internal"})"));
    Corvane_GetLiveUrl(&m_auth, "dev-1", m_result.get());
    EXPECT_EQ(m_result->code, 500);
    EXPECT_STREQ(m_result->message, "internal");
}

TEST_F(CorvTransportTest, PlainHttpIsNotUsed)
{
    // Same host and port as the simulator, so only the scheme differs.
    std::strcpy(m_auth.apiBaseUrl, ("http://127.0.0.1:" + std::to_string(s_sim->Port())).c_str());
    Corvane_GetLiveUrl(&m_auth, "dev-1", m_result.get());
    EXPECT_EQ(m_result->code, 0);
}

} // namespace
