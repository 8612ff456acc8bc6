// The programs the tests start end within their bounds, whatever they do with SIGTERM, and get
// nothing of the test but their standard descriptors.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShortStop_ms = 1500;
// Room for a loaded machine on top of a bound.
constexpr auto kSlack = std::chrono::seconds(5);

struct SigtermCase
{
    const char* name;
    const char* script;
    bool endsBySigterm; // else killed at the bound
};

void PrintTo(const SigtermCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChildStop : public ::testing::TestWithParam<SigtermCase>
{};

TEST_P(ChildStop, EndsWithinTheBound)
{
    ChildProcess child;
    int ready[2] = {-1, -1};
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", GetParam().script}, {-1, ready[1], -1}));
    close(ready[1]);
    // Its traps are set before it is stopped.
    ASSERT_EQ(ReadLineWithin(ready[0], 20000), "ready");
    close(ready[0]);
    const auto start = Clock::now();
    child.Stop(kShortStop_ms);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kShortStop_ms) + kSlack);
    EXPECT_FALSE(child.Running());
    if (GetParam().endsBySigterm)
        EXPECT_TRUE(WIFSIGNALED(child.WaitStatus()) && WTERMSIG(child.WaitStatus()) == SIGTERM);
    else
        EXPECT_EQ(child.WaitStatus(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ChildStop,
    ::testing::Values(SigtermCase{"endsOnTheFirst", "echo ready; while :; do sleep 0.05; done", true},
                      // as nginx or Xvfb that took the signal just before going to sleep
                      SigtermCase{"missesTheFirst", "trap 'trap - TERM' TERM; echo ready; while :; do sleep 0.05; done",
                                  true},
                      SigtermCase{"ignoresIt", "trap '' TERM; echo ready; while :; do sleep 0.05; done", false}),
    [](const ::testing::TestParamInfo<SigtermCase>& info) { return std::string(info.param.name); });

TEST(ChildProcessRun, CommandPastItsBoundIsKilledWithItsChildren)
{
    const auto start = Clock::now();
    int status = 0;
    const std::string text = RunCommand("echo started; sleep 60 & sleep 60", 300, &status);
    EXPECT_LT(Clock::now() - start, kSlack);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(text.rfind("started\n", 0), 0u) << text;
    EXPECT_NE(text.find("killed"), std::string::npos) << text;
}

TEST(ChildProcessRun, StatusAndOutputOfACommand)
{
    int status = -1;
    EXPECT_EQ(RunCommand("echo out; echo err >&2; exit 3", 20000, &status), "out\nerr\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
}

// A server started beside another one's pipe does not hold that pipe open.
TEST(ChildProcessRun, ChildHasOnlyItsStandardDescriptors)
{
    const int leaked = open("/dev/null", O_RDONLY); // without O_CLOEXEC, as a library might
    ASSERT_GE(leaked, 0);
    const std::string fds = RunCommand("ls /proc/self/fd", 20000);
    close(leaked);
    EXPECT_EQ(fds, "0\n1\n2\n3\n") << "3 is ls's own listing";
}

TEST(ChildProcessRun, MissingProgramIsNotStarted)
{
    ChildProcess child;
    EXPECT_FALSE(child.Start({"welo-no-such-program"}));
    EXPECT_FALSE(child.Running());
}

} // namespace
