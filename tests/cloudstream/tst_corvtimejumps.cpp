// Recordings whose time stamps jump: a publisher that started again (its stamps back at 0), a
// step back, holes in the stamps (skipped from 5 s on, kept below), clocks that wrap at 31 bits (FFmpeg's FLV writer) and at 32
// (FLV files of the flash-and-beep clip restamped, from nginx's vod), and an HLS playlist of two
// encodes joined by a discontinuity. Each is played with the sound taken at a sound card's pace
// and recorded into an MP4 file: the pictures keep their pace and the sound its step with them,
// the callbacks' times never go negative, and in the file every beep is heard with its flash and
// the two tracks end together.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "FlashBeepClip.h"
#include "FlvRetime.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
// The clip: two halves, the second one restamped.
constexpr double kHalf_s = 5;
constexpr uint32_t kHalf_ms = 5000;
constexpr long kSoundBytesPerSecond = 48000 * 2 * 2;
// Pictures a second of the clip, and at most as many in any second of showing them.
constexpr int kPicturesPerSecond = 25;
constexpr int kMostPicturesInASecond = 30;
// How far the sound may move against the pictures over the clip.
constexpr double kInStep_s = 0.3;
constexpr uint32_t k31 = 1u << 31;

// The playlist's lines without its end.
std::vector<std::string> PlaylistLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (line != "#EXT-X-ENDLIST")
            lines.push_back(line);
    return lines;
}

// The clip and nginx, made once for every case.
class Clips : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvtimejumps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        const std::string& pki = CloudSimProcess::PkiFolder();
        s_server = new NginxRtmpServer;
        s_server->ServeFiles(s_root, pki + "/server.pem", pki + "/server.key");
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        std::string error;
        const std::string plain = s_root + "/plain.flv";
        ASSERT_TRUE(FlashBeepClip::Write(plain, 2 * kHalf_s, "-f flv", error)) << error;
        s_sourceFlashes = FlashBeepClip::FlashesIn(plain).size();
        const struct
        {
            const char* file;
            std::function<uint32_t(uint32_t)> restamp;
        } files[] = {
            {"restarted.flv", [](uint32_t t) { return t < kHalf_ms ? t : t - kHalf_ms; }},
            {"stepBack.flv", [](uint32_t t) { return t < kHalf_ms ? t : t - 2000; }},
            {"hole5.flv", [](uint32_t t) { return t < kHalf_ms ? t : t + 5000; }},
            {"hole4980.flv", [](uint32_t t) { return t < kHalf_ms ? t : t + 4980; }},
            {"hole3.flv", [](uint32_t t) { return t < kHalf_ms ? t : t + 3000; }},
            {"wrap31.flv", [](uint32_t t) { return (t + k31 - kHalf_ms) % k31; }},
            {"wrap32.flv", [](uint32_t t) { return t + (0u - kHalf_ms); }},
        };
        for (const auto& file : files)
            ASSERT_TRUE(RetimeFlv(plain, s_server->VodFolder() + "/" + file.file, file.restamp)) << file.file;
        // Two encodes of a half each, their stamps from the muxer's own start.
        for (const char* half : {"a", "b"}) {
            const std::string muxer = std::string("-f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename ") +
                                      s_root + "/" + half + "%d.ts";
            ASSERT_TRUE(FlashBeepClip::Write(s_root + "/" + half + ".m3u8", kHalf_s, muxer, error)) << error;
        }
        std::vector<std::string> joined = PlaylistLines(s_root + "/a.m3u8");
        joined.push_back("#EXT-X-DISCONTINUITY");
        for (const std::string& line : PlaylistLines(s_root + "/b.m3u8"))
            if (line.rfind("#EXTINF", 0) == 0 || (!line.empty() && line[0] != '#'))
                joined.push_back(line);
        joined.push_back("#EXT-X-ENDLIST");
        std::ofstream out(s_root + "/joined.m3u8");
        for (const std::string& line : joined)
            out << line << "\n";
    }
    void TearDown() override
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    static size_t s_sourceFlashes;
};

std::string Clips::s_root;
NginxRtmpServer* Clips::s_server = nullptr;
size_t Clips::s_sourceFlashes = 0;
const ::testing::Environment* const g_clips = ::testing::AddGlobalTestEnvironment(new Clips);

struct JumpCase
{
    const char* name;
    const char* file; // from nginx's vod, or the joined HLS playlist when empty
};

void PrintTo(const JumpCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimeJumps : public ::testing::TestWithParam<JumpCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Clips::s_server, nullptr);
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
        m_mp4 = Clips::s_root + "/" + GetParam().name + ".mp4";
    }
    void TearDown() override { std::remove(m_mp4.c_str()); }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

// The most pictures shown within any second.
int MostInASecond(const std::vector<PlayerOutput::Picture>& pictures)
{
    int most = 0;
    size_t from = 0;
    for (size_t to = 0; to < pictures.size(); ++to) {
        while (pictures[to].shown_s - pictures[from].shown_s >= 1.0)
            ++from;
        most = std::max(most, static_cast<int>(to - from + 1));
    }
    return most;
}

TEST_P(TimeJumps, PicturesKeepTheirPaceTheSoundItsStepAndTheRecordingBoth)
{
    const JumpCase& c = GetParam();
    const bool hls = std::string(c.file).empty();
    const int port = hls ? registry.OpenHLS((Clips::s_server->HttpBase() + "/joined.m3u8").c_str(), -1, 0)
                         : registry.open(Clips::s_server->Url("vod", c.file).c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    const int position_ms = registry.GetCurrentDuration(port);
    EXPECT_TRUE(registry.StopConvMp4(port));
    // The sound card has the clip's sound, less what the encoder's delay and the key frame wait cost.
    EXPECT_TRUE(output.WaitForSound(static_cast<long>(2 * kHalf_s * kSoundBytesPerSecond * 0.95)));
    registry.close(port);

    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    ASSERT_GE(pictures.size(), static_cast<size_t>(2 * kHalf_s * kPicturesPerSecond - 2));
    EXPECT_LE(MostInASecond(pictures), kMostPicturesInASecond);
    for (const PlayerOutput::Picture& picture : pictures)
        ASSERT_GE(picture.time, 0) << "a picture after " << picture.shown_s << " s";
    // The sound began ahead of the pictures by the display buffering; it ends as far ahead.
    const double startLead_s = pictures.front().shown_s - output.SoundStart_s();
    const double endLead_s = pictures.back().shown_s - output.SoundEnd_s();
    EXPECT_NEAR(endLead_s, startLead_s, kInStep_s)
        << "pictures from " << pictures.front().shown_s << " s to " << pictures.back().shown_s << " s, sound from "
        << output.SoundStart_s() << " s to " << output.SoundEnd_s();
    if (hls)
        EXPECT_NEAR(position_ms, 2 * kHalf_ms, 200) << "the playlist's time at its end";

    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_NEAR(FfmpegProgram::StreamEnd_s(m_mp4, "v:0"), FfmpegProgram::StreamEnd_s(m_mp4, "a:0"), 0.1);
    const std::vector<double> flashes = FlashBeepClip::FlashesIn(m_mp4);
    const std::vector<double> beeps = FlashBeepClip::BeepsIn(m_mp4);
    EXPECT_EQ(flashes.size(), Clips::s_sourceFlashes);
    EXPECT_EQ(beeps.size(), flashes.size());
    const std::vector<double> offsets = FlashBeepClip::NearestOffsets(flashes, beeps);
    for (size_t i = 0; i < flashes.size(); ++i)
        EXPECT_LE(std::fabs(offsets[i]), FlashBeepClip::kPicture_s)
            << "the beep of the flash at " << flashes[i] << " s is " << offsets[i] << " s from it";
}

INSTANTIATE_TEST_SUITE_P(Shapes, TimeJumps,
                         ::testing::Values(JumpCase{"restarted", "restarted.flv"}, JumpCase{"stepBack", "stepBack.flv"},
                                           JumpCase{"holeOfFiveSeconds", "hole5.flv"},
                                           JumpCase{"holeJustShortOfAJump", "hole4980.flv"},
                                           JumpCase{"holeOfThreeSeconds", "hole3.flv"},
                                           JumpCase{"wrapAt31Bits", "wrap31.flv"},
                                           JumpCase{"wrapAt32Bits", "wrap32.flv"}, JumpCase{"hlsDiscontinuity", ""}),
                         [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

} // namespace
