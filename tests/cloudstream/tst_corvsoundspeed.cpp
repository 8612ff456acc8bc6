// The sound against the pictures across a change of speed, from nginx's RTMP vod and from HLS
// over HTTP, with the sound taken at a sound card's pace: back at normal speed the sound handed
// out is as far ahead of the pictures shown as before the change, within a second, measured on
// the stream's own clock (the audio callback's times against the display callback's).
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
constexpr int kSeconds = 12;
// The sound handed out against the picture shown moves by a sound buffer (128 ms of AAC at
// 8 kHz) and a picture from one buffer to the next.
constexpr int kInStep_ms = 300;
constexpr int kSpeedNormal = 4;

class SoundSpeedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvsoundspeed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        const std::string& pki = CloudSimProcess::PkiFolder();
        s_server = new NginxRtmpServer;
        s_server->ServeFiles(s_root, pki + "/server.pem", pki + "/server.key");
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        const std::string sources =
            "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + std::to_string(kSeconds) +
            " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=" + std::to_string(kSeconds) +
            " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -ac 1";
        ASSERT_EQ(FfmpegProgram::Make("-y " + sources + " -f flv " +
                                      FfmpegProgram::Quoted(s_server->VodFolder() + "/clip.flv")),
                  "");
        ASSERT_EQ(FfmpegProgram::Make("-y " + sources +
                                      " -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename " + s_root +
                                      "/s%d.ts " + FfmpegProgram::Quoted(s_root + "/clip.m3u8")),
                  "");
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    CStreamMdl registry;
    PlayerOutput output;
};

std::string SoundSpeedTest::s_root;
NginxRtmpServer* SoundSpeedTest::s_server = nullptr;

// How far the sound handed out runs ahead of the picture shown with it (ms), the median over the
// sound taken while the pictures shown were those of from_ms to to_ms.
int MedianLead(const std::vector<PlayerOutput::Sound>& sounds, int from_ms, int to_ms)
{
    std::vector<int> leads;
    for (const PlayerOutput::Sound& sound : sounds)
        if (sound.afterAPicture && sound.pictureTime_ms >= from_ms && sound.pictureTime_ms < to_ms)
            leads.push_back(sound.time_ms - sound.pictureTime_ms);
    if (leads.empty())
        return INT32_MIN;
    std::nth_element(leads.begin(), leads.begin() + static_cast<long>(leads.size() / 2), leads.end());
    return leads[leads.size() / 2];
}

struct SpeedCase
{
    const char* name;
    bool hls;
    int speed;
};

void PrintTo(const SpeedCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpeedAndBack : public SoundSpeedTest, public ::testing::WithParamInterface<SpeedCase>
{};

// Two seconds of the recording at the other speed, then back at normal speed: a second later the
// sound is as far ahead of the pictures as before the change.
TEST_P(SpeedAndBack, TheSoundIsInStepWithThePicturesAgainAtNormalSpeed)
{
    const SpeedCase& c = GetParam();
    const int port = c.hls ? registry.OpenHLS((s_server->HttpBase() + "/clip.m3u8").c_str(), -1, 0)
                           : registry.open(s_server->Url("vod", "clip.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(output.WaitForPictureBetween(2500, kSeconds * 1000));
    ASSERT_TRUE(registry.SetSpeed(port, c.speed));
    const int changed_ms = output.Pictures().back().time;
    ASSERT_TRUE(output.WaitForPictureBetween(changed_ms + 2000, kSeconds * 1000));
    ASSERT_TRUE(registry.SetSpeed(port, kSpeedNormal));
    const int back_ms = output.Pictures().back().time;
    ASSERT_TRUE(output.WaitForPictureBetween(back_ms + 2500, kSeconds * 1000));
    registry.close(port);

    const std::vector<PlayerOutput::Sound> sounds = output.Sounds();
    const int before_ms = MedianLead(sounds, 1500, 2500);
    const int after_ms = MedianLead(sounds, back_ms + 1000, back_ms + 2500);
    ASSERT_NE(before_ms, INT32_MIN);
    ASSERT_NE(after_ms, INT32_MIN);
    EXPECT_NEAR(after_ms, before_ms, kInStep_ms) << "the sound ran " << before_ms << " ms ahead of the pictures before "
                                                 << "the change, " << after_ms << " ms after it";
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedAndBack,
                         ::testing::Values(SpeedCase{"rtmpTwice", false, 5}, SpeedCase{"rtmpHalf", false, 3},
                                           SpeedCase{"hlsTwice", true, 5}, SpeedCase{"hlsHalf", true, 3}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

} // namespace
