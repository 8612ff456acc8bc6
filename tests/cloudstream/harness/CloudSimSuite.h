#pragma once

#include "CloudSimProcess.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

// A fixture whose cases share one simulator (the test account with devices "dev-1" and
// "dev-2"); every case starts with the usual settings, an empty log and a fresh record.
class CloudSimSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static CloudSimProcess* s_sim;
    CorvAuthRecord m_auth{};
};
