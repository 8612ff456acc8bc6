// The player's sound output on PulseAudio: the formats it opens, writes that wait for room,
// writes longer than a slot, and a server that goes away and comes back.
#include "CPcmRender.h"
#include "CPlayMdl.h"
#include "CPlayUnit.h"
#include "CRenderManager.h"
#include "ChildProcess.h"
#include "CorvanePlaysdk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kWait = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(50);

std::string Run(const std::string& command, int* status = nullptr)
{
    return RunCommand(command, static_cast<int>(std::chrono::milliseconds(kWait).count()), status);
}

std::string Server()
{
    const char* server = std::getenv("PULSE_SERVER");
    return server ? server : "";
}

// Polls condition until it holds or the generous bound passes.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// A sound stream of this process with the given sample format: other test programs may
// play into the same server meanwhile.
bool SinkInputWith(const std::string& spec)
{
    const std::string listing = Run("pactl --server='" + Server() + "' list sink-inputs 2>/dev/null");
    const std::string ours = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find("Sink Input #", start + 1);
        if (end == std::string::npos)
            end = listing.size();
        const std::string block = listing.substr(start, end - start);
        if (block.find(ours) != std::string::npos && block.find(spec) != std::string::npos)
            return true;
        start = end;
    }
    return false;
}

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Server().empty())
            GTEST_SKIP() << "no test audio server (scripts/test-audio-server.sh starts one)";
    }
};

TEST_F(SoundTest, FirstPlaySoundOpensEightBitMonoAndSixteenBitDataReopens)
{
    const int handle = Corv_Play_OpenStream(2, 0);
    ASSERT_TRUE(Corv_Play_PlaySound(handle));
    const CPcmRender* output = CPlayMdl::Instance().Find(handle)->renderManager().soundOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->bitsPerSample(), 8);
    EXPECT_EQ(output->samplesPerSec(), 8000);
    EXPECT_EQ(output->channels(), 1);
    EXPECT_TRUE(WaitUntil([] { return SinkInputWith("u8 1ch 8000Hz"); }));
    std::vector<uint8_t> pcm(640, 0);
    Corv_Play_Frame frame{};
    frame.data = pcm.data();
    frame.size = static_cast<int32_t>(pcm.size());
    frame.encType = CORV_ENC_PCM;
    frame.timeStamp = 1000;
    frame.bitsPerSample = 16;
    frame.samplesPerSec = 8000;
    frame.channels = 1;
    ASSERT_TRUE(Corv_Play_InputFrame(handle, &frame, 0));
    EXPECT_TRUE(WaitUntil([] { return SinkInputWith("s16le 1ch 8000Hz"); }));
    EXPECT_FALSE(SinkInputWith("u8 1ch 8000Hz"));
    Corv_Play_StopSound();
    Corv_Play_CloseStream(handle);
}

TEST_F(SoundTest, SeventeenthWriteWaitsForASlotToPlayOut)
{
    CPcmRender output;
    ASSERT_EQ(output.Open(1, 8000, 8), 0);
    std::vector<uint8_t> slot(CPcmRender::kSlotBytes, 128);
    for (int i = 0; i < CPcmRender::kSlots; ++i)
        ASSERT_EQ(output.Write(slot.data(), static_cast<int>(slot.size())), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(output.Write(slot.data(), static_cast<int>(slot.size())), 0);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // One slot plays for 1024 ms at 8000 bytes a second; half of it bounds the wait from below.
    std::printf("seventeenth write waited %lld ms\n", static_cast<long long>(waited.count()));
    EXPECT_GE(waited.count(), 512);
}

TEST_F(SoundTest, WriteLongerThanASlotSpansSeveral)
{
    CPcmRender output;
    ASSERT_EQ(output.Open(1, 44100, 16), 0);
    std::vector<uint8_t> pcm(3 * CPcmRender::kSlotBytes + 100, 0);
    EXPECT_EQ(output.Write(pcm.data(), static_cast<int>(pcm.size())), 0);
}

// A stream whose sound changes its format: the output is opened again for it once the sound of
// the old format has played, which closing it at once cut off.
// The server acknowledges a drain once its sink has taken the sound, which it may do long
// before playing it: the old sound's slots are waited out too.
TEST_F(SoundTest, AChangeOfFormatPlaysTheOldSoundOutFirst)
{
    CRenderManager outputs;
    ASSERT_EQ(outputs.OpenAudio(), 0);
    // Three slots at 8000 Hz, 16 bits, mono: 1.5 s of sound.
    std::vector<uint8_t> pcm(CPcmRender::kSlotBytes, 0);
    // Counted from the first write, as the sound plays from there: a test thread held up after
    // its writes finds the old sound played out meanwhile.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(outputs.WriteAudio(pcm.data(), static_cast<int>(pcm.size()), 16, 8000, 1), 0);
    ASSERT_EQ(outputs.WriteAudio(pcm.data(), static_cast<int>(pcm.size()), 16, 16000, 2), 0);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("the new format came %lld ms after the old sound began\n", static_cast<long long>(waited.count()));
    // The three slots play for 1536 ms.
    EXPECT_GE(waited.count(), 1000);
    EXPECT_TRUE(WaitUntil([] { return SinkInputWith("s16le 2ch 16000Hz"); }));
    outputs.Close();
}

TEST(SoundOutput, UnsupportedFormatFailsTheOpenAndWritesFail)
{
    CPcmRender output;
    EXPECT_EQ(output.Open(1, 8000, 12), -1);
    uint8_t byte = 0;
    EXPECT_EQ(output.Write(&byte, 1), -1);
}

TEST(SoundOutput, CloseWhenClosedIsMinusTwo)
{
    CPcmRender output;
    EXPECT_EQ(output.Close(), -2);
}

// A server of the test's own in a private directory, started and ended with the shared script.
class OwnServer
{
public:
    OwnServer()
    {
        char pattern[] = "/tmp/corvsound-XXXXXX";
        const char* dir = mkdtemp(pattern);
        m_dir = dir ? dir : "";
        m_server = "unix:" + m_dir + "/native";
    }
    ~OwnServer()
    {
        Stop();
        Run("rm -rf '" + m_dir + "'");
    }
    bool Start()
    {
        const char* source = std::getenv("WELO_SOURCE_DIR");
        if (!source || m_dir.empty())
            return false;
        Run("bash -c 'source \"" + std::string(source) + "/scripts/test-audio-server.sh\" && welo_audio_start \"" +
            m_dir + "\"' >/dev/null 2>&1");
        return Answers();
    }
    void Stop() { Run("pactl --server='" + m_server + "' exit >/dev/null 2>&1"); }
    bool Answers()
    {
        int status = -1;
        Run("pactl --server='" + m_server + "' info >/dev/null 2>&1", &status);
        return status == 0;
    }
    const std::string& server() const { return m_server; }

private:
    std::string m_dir;
    std::string m_server;
};

TEST_F(SoundTest, ServerGoneGivesMinusOneAndPausesServerBackRestarts)
{
    OwnServer server;
    ASSERT_TRUE(server.Start());
    // Restored at the end: while it names the test's own server, no other server answers.
    const std::string previous = Server();
    setenv("PULSE_SERVER", server.server().c_str(), 1);
    CPcmRender output;
    ASSERT_EQ(output.Open(1, 8000, 16), 0);
    std::vector<uint8_t> pcm(320, 0);
    EXPECT_EQ(output.Write(pcm.data(), static_cast<int>(pcm.size())), 0);
    server.Stop();
    EXPECT_TRUE(WaitUntil([&] { return !server.Answers(); }));
    EXPECT_TRUE(WaitUntil([&] { return output.Write(pcm.data(), static_cast<int>(pcm.size())) == -1; }));
    EXPECT_FALSE(output.devicePresent());
    EXPECT_TRUE(server.Start());
    EXPECT_TRUE(WaitUntil([&] { return output.Write(pcm.data(), static_cast<int>(pcm.size())) == 0; }));
    EXPECT_TRUE(output.devicePresent());
    output.Close();
    setenv("PULSE_SERVER", previous.c_str(), 1);
}

} // namespace
