// Sound over RTMP that muxers do not write, built by hand from clips the ffmpeg program makes and
// served by nginx's vod into a player that records an MP4 file: AAC set-ups ffmpeg's encoder does
// not make (a rate written out, HE-AAC's SBR and parametric stereo, a reserved rate index, a
// set-up cut short), and A-law between AAC frames with no new AAC set-up. Sound FFmpeg decodes is
// handed out as long as the stream's and the file holds it all; sound it cannot decode is told
// once (event 9) and the recording is not said to be whole.
#include "CStreamMdl.h"
#include "FfmpegProgram.h"
#include "FlvTags.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using FlvTags::Tag;
using Bytes = std::vector<uint8_t>;

const uint8_t kNoKey[16] = {};
constexpr int kSeconds = 6;
constexpr int kPictures = kSeconds * 25;
constexpr int kAacFrameSamples = 1024;
constexpr int kFlvSoundFormatAlaw = 7;
constexpr int kFlvSoundFormatAac = 10;
// The file's sound against the sound handed out: the encoder's frames round its ends.
constexpr double kRecordedSlack_s = 0.15;

// Seconds of pictures and a tone, the tone AAC-LC at rate and channels.
std::string AacClip(int rate, int channels)
{
    return "-y -f lavfi -i testsrc2=size=160x120:rate=25:duration=" + std::to_string(kSeconds) +
           " -f lavfi -i sine=frequency=500:sample_rate=" + std::to_string(rate) + ":duration=" +
           std::to_string(kSeconds) + " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -ac " +
           std::to_string(channels) + " -f flv ";
}

class AacSetUps : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_server = new NginxRtmpServer;
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        ASSERT_EQ(FfmpegProgram::Make(AacClip(24000, 1) + FfmpegProgram::Quoted(Path("lc24.flv"))), "");
        ASSERT_EQ(FfmpegProgram::Make(AacClip(48000, 2) + FfmpegProgram::Quoted(Path("lc48.flv"))), "");
        ASSERT_EQ(FfmpegProgram::Make("-y -f lavfi -i sine=frequency=800:sample_rate=8000:duration=" +
                                      std::to_string(kSeconds) + " -c:a pcm_alaw -f flv " +
                                      FfmpegProgram::Quoted(Path("alaw.flv"))),
                  "");
    }
    void TearDown() override
    {
        delete s_server; // and its folder, the files with it
        s_server = nullptr;
    }
    static std::string Path(const std::string& name) { return s_server->VodFolder() + "/" + name; }

    static NginxRtmpServer* s_server;
};

NginxRtmpServer* AacSetUps::s_server = nullptr;
const ::testing::Environment* const g_setUps = ::testing::AddGlobalTestEnvironment(new AacSetUps);

bool IsAac(const Tag& tag)
{
    return tag.SoundFormat() == kFlvSoundFormatAac;
}

// How long the sound of the stream's tags lasts from its first picture on, its AAC frames 1024
// samples of aacRate (the rate they were encoded at: SBR doubles the samples and the rate), and
// the longest of its frames.
struct StreamSound
{
    double length_s = 0;
    double longestFrame_s = 0;
};

StreamSound SoundOf(const std::vector<Tag>& tags, int aacRate)
{
    StreamSound sound;
    const auto firstPicture = std::find_if(tags.begin(), tags.end(), [](const Tag& tag) {
        return tag.type == FlvTags::kVideo && tag.PacketType() == 1;
    });
    const uint32_t from_ms = firstPicture == tags.end() ? 0 : firstPicture->stamp_ms;
    for (const Tag& tag : tags) {
        double frame_s = 0;
        if (IsAac(tag) && tag.PacketType() == 1)
            frame_s = static_cast<double>(kAacFrameSamples) / aacRate;
        else if (tag.SoundFormat() == kFlvSoundFormatAlaw)
            frame_s = static_cast<double>(tag.body.size() - 1) / 8000; // mono
        sound.longestFrame_s = std::max(sound.longestFrame_s, frame_s);
        if (tag.stamp_ms >= from_ms)
            sound.length_s += frame_s;
    }
    return sound;
}

double HandedOut_s(const std::vector<PlayerOutput::Sound>& sounds)
{
    double length_s = 0;
    for (const PlayerOutput::Sound& sound : sounds)
        if (sound.rate > 0 && sound.channels > 0)
            length_s += static_cast<double>(sound.bytes) / (2.0 * sound.channels * sound.rate);
    return length_s;
}

struct SetUpCase
{
    const char* name;
    Bytes config;    // the AudioSpecificConfig put in the 24 kHz mono clip's sequence header
    int rate;        // the rate its frames decode to; 0: not played
    bool alawTurns;  // instead: the 48 kHz stereo clip's AAC by turns with A-law, a second each
};

void PrintTo(const SetUpCase& c, std::ostream* out)
{
    *out << c.name;
}

// The stream of a case, and the rate its AAC frames decode to.
std::vector<Tag> StreamOf(const SetUpCase& c)
{
    if (!c.alawTurns) {
        std::vector<Tag> tags = FlvTags::Read(AacSetUps::Path("lc24.flv"));
        for (Tag& tag : tags)
            if (IsAac(tag) && tag.PacketType() == 0) {
                tag.body.resize(2);
                tag.body.insert(tag.body.end(), c.config.begin(), c.config.end());
            }
        return tags;
    }
    // The AAC set-up once, at the start; A-law in the odd seconds, AAC in the even ones.
    std::vector<Tag> tags;
    for (const Tag& tag : FlvTags::Read(AacSetUps::Path("lc48.flv")))
        if (!IsAac(tag) || tag.PacketType() == 0 || (tag.stamp_ms / 1000) % 2 == 0)
            tags.push_back(tag);
    for (const Tag& tag : FlvTags::Read(AacSetUps::Path("alaw.flv")))
        if (tag.SoundFormat() == kFlvSoundFormatAlaw && (tag.stamp_ms / 1000) % 2 == 1)
            tags.push_back(tag);
    std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.stamp_ms < b.stamp_ms; });
    return tags;
}

class SoundSetUp : public ::testing::TestWithParam<SetUpCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(AacSetUps::s_server, nullptr);
        m_mp4 = AacSetUps::Path(std::string(GetParam().name) + ".mp4");
        events.RelayPlayerEvents();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("the MP4 file is kept: %s\n", m_mp4.c_str());
        else
            std::remove(m_mp4.c_str());
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

TEST_P(SoundSetUp, PlaysAndIsRecordedWholeOrIsToldOnceAndTheRecordingFails)
{
    const SetUpCase& c = GetParam();
    const std::vector<Tag> tags = StreamOf(c);
    ASSERT_FALSE(tags.empty());
    const std::string name = std::string(c.name) + ".flv";
    ASSERT_TRUE(FlvTags::Write(AacSetUps::Path(name), tags));
    output.TakeSoundAtOnce();
    const int port = registry.open(AacSetUps::s_server->Url("vod", name).c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    const StreamSound want = SoundOf(tags, c.alawTurns ? 48000 : 24000);
    if (c.rate > 0)
        EXPECT_TRUE(output.WaitForSound([&](const std::vector<PlayerOutput::Sound>& sounds) {
            return HandedOut_s(sounds) >= want.length_s - want.longestFrame_s;
        }));
    const bool whole = registry.StopConvMp4(port);
    const double handedOut_s = HandedOut_s(output.Sounds());
    registry.close(port);

    EXPECT_EQ(output.PictureMd5().size(), static_cast<size_t>(kPictures));
    std::vector<std::string> told;
    for (const PullEvents::Event& event : events.Events())
        if (event.port == port && event.code == CORV_EVENT_DECODE_ERRORS)
            told.push_back(event.text);
    if (c.rate == 0) {
        EXPECT_FALSE(whole);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("AAC"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("is not played"), std::string::npos) << told[0];
        EXPECT_EQ(handedOut_s, 0);
        return;
    }
    EXPECT_TRUE(whole);
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_NEAR(handedOut_s, want.length_s, want.longestFrame_s);
    for (const PlayerOutput::Sound& sound : output.Sounds())
        if (!c.alawTurns)
            ASSERT_EQ(sound.rate, c.rate);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(m_mp4, "a:0"), handedOut_s, kRecordedSlack_s);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(m_mp4, "v:0"), kSeconds, 0.1);
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, SoundSetUp,
    ::testing::Values(SetUpCase{"lc", {0x13, 0x08}, 24000, false},
                      // AAC-LC with its rate written out in 24 bits.
                      SetUpCase{"explicitRate", {0x17, 0x80, 0x2E, 0xE0, 0x08}, 24000, false},
                      // HE-AAC, its SBR at twice the core's 24 kHz said explicitly, with and
                      // without parametric stereo: the AAC-LC frames decode at 48 kHz.
                      SetUpCase{"heAac", {0x2B, 0x09, 0x88, 0x00}, 48000, false},
                      SetUpCase{"heAacWithParametricStereo", {0xEB, 0x09, 0x88, 0x00}, 48000, false},
                      // A reserved rate index, a set-up cut short.
                      SetUpCase{"rateIndex13", {0x16, 0x88}, 0, false}, SetUpCase{"cutShort", {0x13}, 0, false},
                      SetUpCase{"alawByTurnsWithAac", {}, 48000, true}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

} // namespace
