// The sound of the MP4 files players record, as a viewer hears it against the pictures: a clip
// of flashes with a beep at each, made by the ffmpeg program, played from ffmpeg's HLS (TS and
// fragmented MP4) over HTTP and from nginx's RTMP live and vod applications into players while
// an MP4 file is recorded; ffmpeg finds every beep of the file within a picture of its flash.
// The same across seeks back and forth. And a recording that starts after a short recording's
// sound was all handed out holds the sound of its pictures.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "FlashBeepClip.h"
#include "FlvPublisher.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
constexpr double kClip_s = FlashBeepClip::kPeriod_s;
// The clip that is recorded across seeks, two and a half periods.
constexpr double kSeekClip_s = 20;
// A live recording lasts this many pictures, more than a period of the clip.
constexpr size_t kLivePictures = 250;
constexpr int kLiveAttempts = 30;
constexpr int kLiveAttempt_ms = 1000;
// A recording's sound and pictures start and end together within this.
constexpr double kInStep_s = 0.02;

enum class Source { HlsTs, HlsFmp4, RtmpLive, RtmpVod };

// The clips and nginx, made once for every suite of the file.
class Clips : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvrecordsound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        for (const char* folder : {"ts", "fmp4"})
            mkdir((s_root + "/" + folder).c_str(), 0755);
        const std::string hls = "-f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename ";
        const struct
        {
            std::string target;
            std::string muxer;
            double duration_s;
        } files[] = {
            {s_root + "/ts/index.m3u8", hls + s_root + "/ts/s%d.ts", kClip_s},
            {s_root + "/fmp4/index.m3u8",
             hls + s_root + "/fmp4/s%d.m4s -hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4", kClip_s},
            {s_server->VodFolder() + "/clip.flv", "-f flv", kClip_s},
            {s_root + "/ts/long.m3u8", hls + s_root + "/ts/l%d.ts", kSeekClip_s},
            {s_root + "/fmp4/long.m3u8",
             hls + s_root + "/fmp4/l%d.m4s -hls_segment_type fmp4 -hls_fmp4_init_filename linit.mp4", kSeekClip_s},
            {s_server->VodFolder() + "/long.flv", "-f flv", kSeekClip_s},
        };
        std::string error;
        for (const auto& file : files)
            ASSERT_TRUE(FlashBeepClip::Write(file.target, file.duration_s, file.muxer, error)) << error;
        // Two seconds of sound of many channels, with its pictures, over HLS and RTMP.
        mkdir((s_root + "/channels").c_str(), 0755);
        for (const int channels : {6, 8}) {
            const std::string name = std::to_string(channels) + "ch";
            const std::string sources = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i "
                                        "sine=frequency=440:sample_rate=48000:duration=2 -c:v libx264 -preset "
                                        "ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 256k -ac " +
                                        std::to_string(channels);
            ASSERT_EQ(FfmpegProgram::Make("-y " + sources + " -f flv " +
                                          FfmpegProgram::Quoted(s_server->VodFolder() + "/" + name + ".flv")),
                      "");
            ASSERT_EQ(FfmpegProgram::Make("-y " + sources + " " + hls + s_root + "/channels/" + name + "%d.ts " +
                                          FfmpegProgram::Quoted(s_root + "/channels/" + name + ".m3u8")),
                      "");
        }
        // Two seconds of 48 kHz stereo with a key frame every ten pictures.
        FlvPublishSpec shortClip;
        shortClip.keyInterval = 10;
        shortClip.audioRate = 48000;
        shortClip.audioChannels = 2;
        FlvPublisher publisher;
        ASSERT_TRUE(publisher.Write(s_server->VodFolder() + "/short.flv", shortClip));
        // The encoder's first sound frame (its delay) comes before the first picture, and a
        // player plays no sound before its first key frame.
        s_shortSoundBytes = static_cast<long>(publisher.AudioFramesSent() - 1) * 1024 * 2 * 2;
    }
    void TearDown() override
    {
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
    static long s_shortSoundBytes;
};

std::string Clips::s_root;
NginxRtmpServer* Clips::s_server = nullptr;
long Clips::s_shortSoundBytes = 0;
const ::testing::Environment* const g_clips = ::testing::AddGlobalTestEnvironment(new Clips);

class RecordSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(s_server, nullptr);
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_mp4 = s_root + "/" + name + ".mp4";
    }
    void TearDown() override { std::remove(m_mp4.c_str()); }

    const std::string& s_root = Clips::s_root;
    NginxRtmpServer*& s_server = Clips::s_server;
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

struct StepCase
{
    const char* name;
    Source source;
};

void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundInStep : public RecordSoundTest, public ::testing::WithParamInterface<StepCase>
{
protected:
    // Plays the source into a player with the sound taken at a sound card's pace, and records it
    // from the start to its end, or a period of a live stream.
    void Record(Source source)
    {
        FlashBeepClip::LivePublisher publisher;
        int port = 0;
        switch (source) {
        case Source::HlsTs:
        case Source::HlsFmp4: {
            const std::string playlist = source == Source::HlsTs ? "/ts/index.m3u8" : "/fmp4/index.m3u8";
            port = registry.OpenHLS((s_server->HttpBase() + playlist).c_str(), -1, 0);
            break;
        }
        case Source::RtmpVod:
            port = registry.open(s_server->Url("vod", "clip.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
            break;
        case Source::RtmpLive:
            ASSERT_TRUE(publisher.Start(s_server->Url("live", "flash")));
            // Until the publisher's stream is on the server, playing it fails.
            for (int attempt = 0; attempt < kLiveAttempts; ++attempt) {
                port = registry.open(s_server->Url("live", "flash").c_str(), false, kNoKey, kNoKey, 1, 0);
                if (events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME, 1, kLiveAttempt_ms))
                    break;
                registry.close(port);
                port = 0;
            }
            break;
        }
        ASSERT_GT(port, 0);
        ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
        if (source == Source::RtmpLive)
            EXPECT_TRUE(output.WaitForPictures(output.Pictures().size() + kLivePictures));
        else
            EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
        EXPECT_TRUE(registry.StopConvMp4(port));
        registry.close(port);
    }
};

// Sound and pictures carry their own times from every source: each beep of the recording is
// heard within a picture (40 ms) of its flash, as in the source, where ffmpeg's own files hold
// them within 21 ms (the AAC encoder's delay).
TEST_P(SoundInStep, EveryBeepOfTheRecordingIsWithinAPictureOfItsFlash)
{
    const StepCase& c = GetParam();
    Record(c.source);
    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    const std::vector<double> flashes = FlashBeepClip::FlashesIn(m_mp4);
    const std::vector<double> beeps = FlashBeepClip::BeepsIn(m_mp4);
    // A live recording starts and ends anywhere in a period: a beep cut off at its end may be
    // missing, but none is without its flash.
    if (c.source == Source::RtmpLive) {
        EXPECT_GE(flashes.size(), FlashBeepClip::Flashes_s().size());
        EXPECT_GE(beeps.size() + 1, flashes.size());
    } else {
        EXPECT_EQ(flashes.size(), FlashBeepClip::Flashes_s().size());
        EXPECT_EQ(beeps.size(), flashes.size());
    }
    const std::vector<double> offsets = FlashBeepClip::NearestOffsets(flashes, beeps);
    for (size_t i = 0; i < flashes.size(); ++i)
        if (c.source != Source::RtmpLive || i + 1 < flashes.size())
            EXPECT_LE(std::fabs(offsets[i]), FlashBeepClip::kPicture_s)
                << "the beep of the flash at " << flashes[i] << " s is " << offsets[i] << " s from it";
    const std::vector<double> flashOffsets = FlashBeepClip::NearestOffsets(beeps, flashes);
    for (size_t i = 0; i < beeps.size(); ++i)
        EXPECT_LE(std::fabs(flashOffsets[i]), FlashBeepClip::kPicture_s)
            << "the beep at " << beeps[i] << " s is " << flashOffsets[i] << " s from the nearest flash";
}

INSTANTIATE_TEST_SUITE_P(Sources, SoundInStep,
                         ::testing::Values(StepCase{"hlsTs", Source::HlsTs}, StepCase{"hlsFmp4", Source::HlsFmp4},
                                           StepCase{"rtmpLive", Source::RtmpLive},
                                           StepCase{"rtmpVod", Source::RtmpVod}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

class SoundInStepAcrossSeeks : public RecordSoundTest, public ::testing::WithParamInterface<StepCase>
{};

// A recording across seeks, forward past a jump of the clock (2 s to 14 s), back (15.5 s to 11 s)
// and forward within it (12.5 s to 15 s): every beep of the file is heard within a picture of its
// flash after each seek too. A seek may cut a beep off, at most one of each.
TEST_P(SoundInStepAcrossSeeks, EveryBeepOfTheRecordingIsWithinAPictureOfItsFlash)
{
    const StepCase& c = GetParam();
    int port = 0;
    if (c.source == Source::RtmpVod) {
        port = registry.open(s_server->Url("vod", "long.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    } else {
        const std::string playlist = c.source == Source::HlsTs ? "/ts/long.m3u8" : "/fmp4/long.m3u8";
        port = registry.OpenHLS((s_server->HttpBase() + playlist).c_str(), -1, 0);
    }
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    const struct
    {
        int at_ms;
        int target_ms;
    } seeks[] = {{2000, 14000}, {15500, 11000}, {12500, 15000}};
    for (const auto& seek : seeks) {
        ASSERT_TRUE(output.WaitForPictureBetween(seek.at_ms, seek.at_ms + 1000)) << seek.at_ms;
        registry.seek(port, seek.target_ms);
    }
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 3);

    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    const std::vector<double> flashes = FlashBeepClip::FlashesIn(m_mp4);
    const std::vector<double> beeps = FlashBeepClip::BeepsIn(m_mp4);
    ASSERT_FALSE(beeps.empty());
    const std::vector<double> flashOffsets = FlashBeepClip::NearestOffsets(beeps, flashes);
    for (size_t i = 0; i < beeps.size(); ++i)
        EXPECT_LE(std::fabs(flashOffsets[i]), FlashBeepClip::kPicture_s)
            << "the beep at " << beeps[i] << " s is " << flashOffsets[i] << " s from the nearest flash";
    const std::vector<double> offsets = FlashBeepClip::NearestOffsets(flashes, beeps);
    const long withoutBeep = std::count_if(offsets.begin(), offsets.end(),
                                           [](double offset) { return std::fabs(offset) > FlashBeepClip::kPicture_s; });
    EXPECT_LE(withoutBeep, 3);
}

INSTANTIATE_TEST_SUITE_P(Sources, SoundInStepAcrossSeeks,
                         ::testing::Values(StepCase{"hlsTs", Source::HlsTs}, StepCase{"hlsFmp4", Source::HlsFmp4},
                                           StepCase{"rtmpVod", Source::RtmpVod}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct ChannelsCase
{
    const char* name;
    bool hls;
    int channels;
};

void PrintTo(const ChannelsCase& c, std::ostream* out)
{
    *out << c.name;
}

class ManyChannels : public RecordSoundTest, public ::testing::WithParamInterface<ChannelsCase>
{};

// Sound of 5.1 and 7.1 channels, as AAC over HLS and RTMP: the recording holds it whole, with
// its channels, beside its pictures.
TEST_P(ManyChannels, TheRecordingHoldsTheSoundWithItsChannels)
{
    const ChannelsCase& c = GetParam();
    // A sound card's few kilobytes are only milliseconds of so many channels.
    output.TakeSoundAtOnce();
    const std::string name = std::to_string(c.channels) + "ch";
    const int port = c.hls ? registry.OpenHLS((s_server->HttpBase() + "/channels/" + name + ".m3u8").c_str(), -1, 0)
                           : registry.open(s_server->Url("vod", name + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_EQ(FfmpegProgram::Run("ffprobe -v error -select_streams a:0 -show_entries stream=channels,sample_rate -of "
                                 "csv=p=0 " +
                                 FfmpegProgram::Quoted(m_mp4)),
              "48000," + std::to_string(c.channels) + "\n");
    // From the first key picture to the end: the sound ends with the pictures.
    EXPECT_NEAR(FfmpegProgram::StreamEnd_s(m_mp4, "a:0"), FfmpegProgram::StreamEnd_s(m_mp4, "v:0"), 0.1);
    EXPECT_GT(FfmpegProgram::StreamDuration_s(m_mp4, "a:0"), 1.8);
}

INSTANTIATE_TEST_SUITE_P(Sources, ManyChannels,
                         ::testing::Values(ChannelsCase{"hls6", true, 6}, ChannelsCase{"rtmp6", false, 6},
                                           ChannelsCase{"hls8", true, 8}, ChannelsCase{"rtmp8", false, 8}),
                         [](const ::testing::TestParamInfo<ChannelsCase>& info) { return std::string(info.param.name); });

class StoppedDuringPlay : public RecordSoundTest, public ::testing::WithParamInterface<StepCase>
{};

// A caller that takes the sound at once is handed it seconds ahead of the pictures: an MP4
// stopped during play still ends its sound with its last picture, within a sound frame.
TEST_P(StoppedDuringPlay, TheSoundEndsWithTheLastPicture)
{
    const StepCase& c = GetParam();
    output.TakeSoundAtOnce();
    int port = 0;
    if (c.source == Source::RtmpVod) {
        port = registry.open(s_server->Url("vod", "long.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    } else {
        const std::string playlist = c.source == Source::HlsTs ? "/ts/long.m3u8" : "/fmp4/long.m3u8";
        port = registry.OpenHLS((s_server->HttpBase() + playlist).c_str(), -1, 0);
    }
    ASSERT_GT(port, 0);
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(output.WaitForPictureBetween(4000, 6000));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    const double videoEnd_s = FfmpegProgram::StreamEnd_s(m_mp4, "v:0");
    const double soundEnd_s = FfmpegProgram::StreamEnd_s(m_mp4, "a:0");
    // An AAC frame of 1024 samples at the clip's rate, and a picture.
    EXPECT_LE(soundEnd_s - videoEnd_s, 1024.0 / 48000 + FlashBeepClip::kPicture_s)
        << "sound " << soundEnd_s << " s, pictures " << videoEnd_s;
    EXPECT_GE(soundEnd_s - videoEnd_s, -0.2) << "sound " << soundEnd_s << " s, pictures " << videoEnd_s;
}

INSTANTIATE_TEST_SUITE_P(Sources, StoppedDuringPlay,
                         ::testing::Values(StepCase{"hlsTs", Source::HlsTs}, StepCase{"rtmpVod", Source::RtmpVod}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// A caller that takes the sound at once has all of a short recording's sound long before its
// pictures are shown: a recording started then still holds the sound of its pictures, from its
// first picture to where the sound ends.
TEST_F(RecordSoundTest, SoundHandedOutBeforeTheRecordingStartsIsInIt)
{
    output.TakeSoundAtOnce();
    const int port = registry.open(s_server->Url("vod", "short.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(output.WaitForSound(Clips::s_shortSoundBytes));
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    ASSERT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_NEAR(FfmpegProgram::StreamStart_s(m_mp4, "a:0"), FfmpegProgram::StreamStart_s(m_mp4, "v:0"), kInStep_s);
    const std::string flv = s_server->VodFolder() + "/short.flv";
    EXPECT_NEAR(FfmpegProgram::StreamEnd_s(m_mp4, "v:0") - FfmpegProgram::StreamEnd_s(m_mp4, "a:0"),
                FfmpegProgram::StreamEnd_s(flv, "v:0") - FfmpegProgram::StreamEnd_s(flv, "a:0"), kInStep_s);
}

} // namespace
