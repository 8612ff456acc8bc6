// The SDK libraries' log, clock and thread holder.
#include "COSThread.h"
#include "SdkLog.h"
#include "SdkLogRepeats.h"
#include "SdkTick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the sink received, in order of arrival; levels[i] belongs to texts[i].
struct Captured
{
    std::vector<int> levels;
    std::vector<std::string> texts;
};

void Collect(void* user, int level, const char* text)
{
    // The user pointer given to SdkSetLogSink comes back with each message, so each test collects
    // into its own object.
    auto* captured = static_cast<Captured*>(user);
    captured->levels.push_back(level);
    captured->texts.emplace_back(text);
}

class SdkLogTest : public ::testing::Test
{
protected:
    void SetUp() override { SdkSetLogSink(&Collect, &captured); }
    void TearDown() override
    {
        // The sink holds a pointer into this fixture and must be gone before the fixture is
        // destroyed. The level is process-wide too, so it goes back to the default for the next
        // test.
        SdkSetLogSink(nullptr, nullptr);
        SdkSetLogLevel(kSdkLogDefaultLevel);
    }
    Captured captured;
};

// written lists the levels, out of 1 to 4 logged in rising order, that must reach the sink.
struct LevelCase
{
    int libraryLevel;
    std::vector<int> written;
};

class SdkLogLevelTest : public SdkLogTest, public ::testing::WithParamInterface<LevelCase>
{};

TEST_P(SdkLogLevelTest, WritesMessagesFromTheLibraryLevelUp)
{
    const LevelCase& c = GetParam();
    // The default case makes no call, so it tests the level the library has by itself.
    if (c.libraryLevel != kSdkLogDefaultLevel)
        SdkSetLogLevel(c.libraryLevel);
    // SdkLog returns the message's level even when the message is filtered out.
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(SdkLog(level, "corvsdk_qk_PlaySDK", "message %d", level), level);
    EXPECT_EQ(captured.levels, c.written);
}

// The default lets 2 and up through. Level 0 is below the lowest message level and so behaves like
// 1.
INSTANTIATE_TEST_SUITE_P(Levels, SdkLogLevelTest,
                         ::testing::Values(LevelCase{kSdkLogDefaultLevel, {2, 3, 4}}, LevelCase{4, {4}},
                                           LevelCase{1, {1, 2, 3, 4}}, LevelCase{0, {1, 2, 3, 4}}));

TEST_F(SdkLogTest, FormatsPrintfStyleWithoutTheTag)
{
    SdkLog(3, "corvsdk_qk_PlaySDK", "port=%d, decode error = %s", 7, "0");
    ASSERT_EQ(captured.texts.size(), 1u);
    EXPECT_EQ(captured.texts[0], "port=7, decode error = 0");
}

TEST_F(SdkLogTest, CutsTextLongerThanTheBuffer)
{
    const std::string longText(5000, 'x');
    SdkLog(4, "tag", "%s", longText.c_str());
    ASSERT_EQ(captured.texts.size(), 1u);
    // One byte of the buffer goes to the terminating zero, so a longer text keeps its first
    // kSdkLogBufferBytes - 1 characters.
    EXPECT_EQ(captured.texts[0], std::string(kSdkLogBufferBytes - 1, 'x'));
}

TEST_F(SdkLogTest, WritesEachMessageAsOneLineToStandardError)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fflush(stderr);
    // Standard error is swapped at descriptor level and kept in saved. The flush before it keeps
    // earlier output out of the file; the one after the logging gets the text into the file before
    // the descriptor is switched back.
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    SdkLog(2, "tag", "first");
    // Level 1 is under the default level, so it must leave no line, not even an empty one.
    SdkLog(1, "tag", "hidden");
    SdkLog(4, "tag", "second %d", 2);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(file);
    char text[64] = {};
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, length), "first\nsecond 2\n");
}

// The tick source is a plain function, so the time it reports lives in a global that the tests set
// and advance.
uint64_t g_fakeTick_ms = 0;
uint64_t FakeTick()
{
    return g_fakeTick_ms;
}

// One line after another: what the repeat filter answers (-1 left out, else the count left out
// before it).
struct RepeatStep
{
    int level;
    const char* text;
    uint64_t now_ms;
    long long admitted;
};

TEST(SdkLogRepeatsTest, LetsALineThroughOnceASecondAndCountsTheRest)
{
    // A line is known by its level and text together, and its second runs from when it was last
    // written, not last seen: at 1000 it passes although it was seen at 999, and reports the two
    // left out at 10 and 999. The count then starts over, so 5000 reports only the one from 1500,
    // and 7000 reports none.
    const RepeatStep steps[] = {
        {1, "error while decoding MB 12 7", 0, 0},
        {1, "error while decoding MB 12 7", 10, -1},
        {1, "error while decoding MB 12 7", 999, -1},
        {1, "error while decoding MB 40 3", 999, 0},  // another text is another line
        {2, "error while decoding MB 12 7", 999, 0},  // and so is another level
        {1, "error while decoding MB 12 7", 1000, 2}, // a second on: written, telling the two
        {1, "error while decoding MB 12 7", 1500, -1},
        {1, "error while decoding MB 12 7", 5000, 1},
        {1, "error while decoding MB 12 7", 7000, 0},
    };
    SdkLogRepeats repeats;
    for (const RepeatStep& step : steps)
        EXPECT_EQ(repeats.Admit(step.level, step.text, step.now_ms), step.admitted)
            << step.text << " at " << step.now_ms << " ms";
}

TEST(SdkLogRepeatsTest, StandardErrorGetsAFloodOnceASecondAndTheSinkEveryLine)
{
    Captured captured;
    SdkSetLogSink(&Collect, &captured);
    g_fakeTick_ms = 50000;
    // With the clock standing still, all hundred calls fall into the same second however long they
    // take.
    SdkSetTickSource(&FakeTick);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    for (int i = 0; i < 100; ++i)
        SdkLog(3, "tag", "port=%d, damage\n", 4);
    SdkLog(3, "tag", "port=%d, damage\n", 5);
    // Exactly one second on, the line is due again and carries the 99 left out of the first
    // hundred. The line for port 5 was another text and neither waited nor reset that count.
    g_fakeTick_ms += 1000;
    SdkLog(3, "tag", "port=%d, damage\n", 4);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    SdkSetTickSource(nullptr);
    SdkSetLogSink(nullptr, nullptr);
    std::rewind(file);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, length), "port=4, damage\nport=5, damage\nport=4, damage (99 more like it left out)\n");
    // 100 + 1 + 1: the repeat filter does not apply to the sink. Its text has neither the format's
    // trailing newline nor the note about lines left out.
    ASSERT_EQ(captured.texts.size(), 102u);
    EXPECT_EQ(captured.texts[101], "port=4, damage");
}

TEST(SdkTickTest, InjectedClockReplacesTheMonotonicOne)
{
    const uint64_t before = SdkGetTickMs();
    EXPECT_GE(SdkGetTickMs(), before);
    g_fakeTick_ms = 123456;
    SdkSetTickSource(&FakeTick);
    EXPECT_EQ(SdkGetTickMs(), 123456u);
    // The source is asked anew on each call, so moving the global moves the SDK's clock by the
    // same 40 ms.
    g_fakeTick_ms += 40;
    EXPECT_EQ(SdkGetTickMs(), 123496u);
    SdkSetTickSource(nullptr);
    EXPECT_GE(SdkGetTickMs(), before);
}

TEST(COSThreadTest, SecondStartLeavesTheRunningThreadAlone)
{
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0};
    COSThread thread;
    EXPECT_FALSE(thread.started());
    // The first thread spins until stop is set, so it is certain to be still running when the
    // second Start comes.
    EXPECT_TRUE(thread.Start([&] {
        ++runs;
        while (!stop.load())
            std::this_thread::yield();
    }));
    EXPECT_TRUE(thread.started());
    EXPECT_FALSE(thread.Start([&] { ++runs; }));
    // Must come before Join, which would otherwise wait for a loop that never ends.
    stop = true;
    thread.Join();
    EXPECT_FALSE(thread.started());
    // Read after Join, when the first thread has finished; 1 shows that the refused function never
    // ran.
    EXPECT_EQ(runs.load(), 1);
    // Join empties the holder, so the same object can start another thread.
    EXPECT_TRUE(thread.Start([&] { ++runs; }));
    thread.Join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(COSThreadTest, NeverStartedHolderIsDestroyedQuietly)
{
    COSThread thread;
    // Join without a thread returns at once, and the holder can then go out of scope.
    thread.Join();
    EXPECT_FALSE(thread.started());
}

} // namespace
