// Recordings whose stamps a muxer refuses as they are (all 0, or advancing a thousandth as fast
// as the pictures), and their neighbours (stamps that pass 2^31 or wrap), with and without
// B-frames, played from nginx's vod into a player and recorded into an MP4 file: the file holds
// every picture shown and the sound handed out with them. Where the pictures' times give the
// order they are shown in, the file shows them in that order, Stop says it succeeded and no loss
// is told; where they cannot (B-frames all shown at one time), the pictures misplaced are
// counted and told (event 9) and Stop fails. And stamps that wrap right after the start, from a
// server that sends them as they are.
#include "CStreamMdl.h"
#include "FfmpegProgram.h"
#include "FlvRetime.h"
#include "FlvTags.h"
#include "HostileRtmpServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
constexpr int kSeconds = 6;
constexpr uint32_t k31 = 1u << 31;
// nginx's own fault at a wrap of 32 bits (see tst_corvtimejumps): the stamps before the wrap end
// this much short of it.
constexpr uint32_t kShortOfTheWrap_ms = 300;
constexpr long kSoundBytesPerSecond = 8000 * 2;
// The file's sound against the sound handed out: its first buffer may start before the first
// picture, and the encoder's frames round its end.
constexpr double kSoundSlack_s = 0.15;

struct StampsCase
{
    const char* name;
    bool bFrames;
    std::function<uint32_t(uint32_t)> restamp;
    FlvComposition composition;
    bool orderKnown; // the pictures' times give the order they are shown in
    double pause_s;  // a hole in the stamps, which the file's sound keeps as silence
};

void PrintTo(const StampsCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecordedStamps : public ::testing::TestWithParam<StampsCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        for (const bool bFrames : {false, true})
            s_made &= FfmpegProgram::Make(
                          "-y -f lavfi -i testsrc2=size=320x240:rate=25:duration=" + std::to_string(kSeconds) +
                          " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + std::to_string(kSeconds) +
                          " -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -bf " + (bFrames ? "3" : "0") +
                          " -c:a aac -ac 1 -f flv " + FfmpegProgram::Quoted(Source(bFrames))) == "";
    }
    static void TearDownTestSuite()
    {
        delete s_server; // and its folder, the files with it
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        ASSERT_TRUE(s_made);
        m_mp4 = s_server->VodFolder() + "/" + GetParam().name + ".mp4";
        events.RelayPlayerEvents();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("the MP4 file is kept: %s\n", m_mp4.c_str());
        else
            std::remove(m_mp4.c_str());
    }
    static std::string Source(bool bFrames)
    {
        return s_server->VodFolder() + (bFrames ? "/source-b.flv" : "/source.flv");
    }

    static NginxRtmpServer* s_server;
    static bool s_made;
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

NginxRtmpServer* RecordedStamps::s_server = nullptr;
bool RecordedStamps::s_made = true;

TEST_P(RecordedStamps, TheFileHoldsWhatWasPlayedInOrder)
{
    const StampsCase& c = GetParam();
    const std::string name = std::string(c.name) + ".flv";
    ASSERT_TRUE(RetimeFlv(Source(c.bFrames), s_server->VodFolder() + "/" + name, c.restamp, c.composition));
    const int port = registry.open(s_server->Url("vod", name).c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    // The pictures may end before the sound (stamps that stand still are shown at once): sound
    // handed out before the stop is in the file, sound handed out after it is not, and a buffer
    // handed out while the stop runs may be either.
    const long soundBeforeStop = output.SoundBytes();
    EXPECT_EQ(registry.StopConvMp4(port), c.orderKnown);
    const long soundAfterStop = output.SoundBytes();
    registry.close(port);
    if (c.orderKnown) {
        EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
    } else {
        ASSERT_GE(events.Count(port, CORV_EVENT_DECODE_ERRORS), 1);
        for (const PullEvents::Event& event : events.Events())
            if (event.code == CORV_EVENT_DECODE_ERRORS)
                EXPECT_NE(event.text.find("not in the order they are shown"), std::string::npos) << event.text;
    }

    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kSeconds * 25));
    EXPECT_EQ(FfmpegProgram::PictureMd5(m_mp4), shown);
    if (c.orderKnown) {
        EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
        // A reader shows the pictures by their times: they come in the order the pictures are shown.
        const std::vector<double> times = FfmpegProgram::PictureTimes_s(m_mp4);
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_LT(times[i - 1], times[i]) << "picture " << i << " of " << times.size();
    }
    const double sound_s = FfmpegProgram::StreamDuration_s(m_mp4, "a:0");
    EXPECT_GE(sound_s, static_cast<double>(soundBeforeStop) / kSoundBytesPerSecond + c.pause_s - kSoundSlack_s);
    EXPECT_LE(sound_s, static_cast<double>(soundAfterStop) / kSoundBytesPerSecond + c.pause_s + kSoundSlack_s);
}

constexpr FlvComposition kKept = FlvComposition::Kept;
constexpr FlvComposition kRestamped = FlvComposition::Restamped;

INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordedStamps,
    ::testing::Values(
        StampsCase{"asMade", false, [](uint32_t t) { return t; }, kKept, true, 0},
        StampsCase{"allZero", false, [](uint32_t) { return 0u; }, kKept, true, 0},
        StampsCase{"allZeroWithBFrames", true, [](uint32_t) { return 0u; }, kKept, true, 0},
        StampsCase{"aThousandthAsFast", false, [](uint32_t t) { return t / 1000; }, kKept, true, 0},
        StampsCase{"aThousandthAsFastWithBFrames", true, [](uint32_t t) { return t / 1000; }, kKept, true, 0},
        StampsCase{"passing31Bits", true, [](uint32_t t) { return t + k31 - 3000; }, kKept, true, 0},
        StampsCase{"wrappingAt31Bits", false, [](uint32_t t) { return (t + k31 - 3000) % k31; }, kKept, true, 0},
        StampsCase{"wrappingAt32BitsWithBFrames", true,
                   [](uint32_t t) { return t < 3000 ? t - 3000 - kShortOfTheWrap_ms : t - 3000; }, kRestamped, true,
                   kShortOfTheWrap_ms / 1000.0},
        StampsCase{"allZeroWithBFramesShownAtZero", true, [](uint32_t) { return 0u; }, kRestamped, false, 0}),
    [](const ::testing::TestParamInfo<StampsCase>& info) { return std::string(info.param.name); });

// Stamps that start 16 ms short of 2^32 and wrap at once, from a server that sends them as the
// file has them (nginx's vod holds back every message past a wrap of its own clock): the file
// holds every picture and all the sound, and Stop says it is whole.
TEST(RecordedWrap, AWrapRightAfterTheStartLosesNothing)
{
    const std::string flv = "/tmp/corvrecordstamps-" + std::to_string(getpid()) + "-wrap.flv";
    const std::string mp4 = "/tmp/corvrecordstamps-" + std::to_string(getpid()) + "-wrap.mp4";
    ASSERT_EQ(FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=320x240:rate=25:duration=" + std::to_string(kSeconds) +
                                  " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" +
                                  std::to_string(kSeconds) +
                                  " -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -bf 0 -c:a aac -ac 1 -f flv " +
                                  FfmpegProgram::Quoted(flv)),
              "");
    std::vector<FlvTags::Tag> tags = FlvTags::Read(flv);
    std::remove(flv.c_str());
    ASSERT_FALSE(tags.empty());
    for (FlvTags::Tag& tag : tags)
        tag.stamp_ms += 0xFFFFFFF0u;
    HostileRtmpServer server(HostileRtmpServer::Behaviour::PlaysFlvTags);
    server.SetFlvTags(tags);
    CStreamMdl registry;
    PullEvents events(registry);
    events.RelayPlayerEvents();
    PlayerOutput output;
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    const long soundBeforeStop = output.SoundBytes();
    EXPECT_TRUE(registry.StopConvMp4(port));
    const long soundAfterStop = output.SoundBytes();
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kSeconds * 25));
    EXPECT_EQ(FfmpegProgram::PictureMd5(mp4), shown);
    const double sound_s = FfmpegProgram::StreamDuration_s(mp4, "a:0");
    EXPECT_GE(sound_s, static_cast<double>(soundBeforeStop) / kSoundBytesPerSecond - kSoundSlack_s);
    EXPECT_LE(sound_s, static_cast<double>(soundAfterStop) / kSoundBytesPerSecond + kSoundSlack_s);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(mp4, "v:0"), kSeconds, 0.1);
    if (!HasFailure())
        std::remove(mp4.c_str());
}

} // namespace
