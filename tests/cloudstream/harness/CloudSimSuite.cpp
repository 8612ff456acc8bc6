/*
 * Shares one simulator among the cases of a suite through s_sim, which is set from SetUpTestSuite
 * until TearDownTestSuite.
 */
#include "CloudSimSuite.h"

CloudSimProcess* CloudSimSuite::s_sim = nullptr;

void CloudSimSuite::SetUpTestSuite()
{
    s_sim = new CloudSimProcess;
    ASSERT_TRUE(s_sim->Start(TestCloudConfig(NumberedDevices(2)))) << s_sim->ErrorText();
}

void CloudSimSuite::TearDownTestSuite()
{
    // A simulator that crashes or hangs at its end fails the suite here.
    EXPECT_TRUE(s_sim->Stop()) << s_sim->ErrorText();
    delete s_sim;
    s_sim = nullptr;
}

void CloudSimSuite::SetUp()
{
    ASSERT_NE(s_sim, nullptr);
    s_sim->WriteSettings();
    s_sim->Clear();
    m_auth = TestAuth(*s_sim);
}
