// Recordings as real encoders make them, played by stream units from nginx's vod application
// into players: the end of a recording, B-frames, the tiny key frames of a flat dark picture, and
// sound read ahead of playback, while an MP4 recording of it all is written.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CorvanePlaysdk.h"
#include "FfmpegProgram.h"
#include "FlvPublisher.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
// A recording's sound and pictures start and end together within this.
constexpr double kInStep_s = 0.02;

struct Clip
{
    std::vector<std::string> md5; // the pictures as libavcodec decodes them
    int pictures = 0;
    long soundBytes = 0; // the PCM a player plays of it
};

class VodTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_clips = new std::vector<Clip>;
        FlvPublishSpec bFrames; // 3 s
        bFrames.frames = 75;
        bFrames.bFrames = 3;
        bFrames.lowLatency = false;
        FlvPublishSpec flat; // x264 makes key frames of a few dozen bytes of it
        flat.width = 352;
        flat.height = 240;
        flat.flat = true;
        flat.preset = "medium";
        flat.lowLatency = false;
        flat.sei = false;
        FlvPublishSpec sound; // 10 s of 48 kHz stereo: more than the player's sound buffers hold
        sound.frames = 250;
        sound.width = 160;
        sound.height = 120;
        sound.keyInterval = 50;
        sound.audioRate = 48000;
        sound.audioChannels = 2;
        for (const FlvPublishSpec& spec : {bFrames, flat, sound}) {
            FlvPublisher publisher;
            Clip clip;
            if (publisher.Write(s_server->VodFolder() + "/" + std::to_string(s_clips->size()) + ".flv", spec)) {
                clip.md5 = publisher.ReferenceMd5();
                clip.pictures = publisher.VideoFramesSent();
                // The encoder's first sound frame (its delay) comes before the first picture,
                // and a player plays no sound before its first key frame.
                clip.soundBytes = static_cast<long>(publisher.AudioFramesSent() - 1) * 1024 * spec.audioChannels * 2;
            }
            s_clips->push_back(clip);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_clips;
        s_server = nullptr;
        s_clips = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
    }
    void TearDown() override { std::remove(m_mp4.c_str()); }

public:
    enum ClipIndex { kBFrames, kFlat, kSound };

protected:
    const Clip& ClipOf(ClipIndex index) const { return (*s_clips)[index]; }
    static std::string FileName(ClipIndex index) { return std::to_string(static_cast<int>(index)) + ".flv"; }
    // Opens the clip as a recording in a player.
    int Open(ClipIndex index)
    {
        const std::string url = s_server->Url("vod", FileName(index));
        return registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    }
    // Records the player into an MP4 file from the next key frame on.
    void Record(int port)
    {
        m_mp4 = "/tmp/corvpullvod-" + std::to_string(getpid()) + "-" + std::to_string(port) + ".mp4";
        EXPECT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    }
    // Opens the clip and records it from the start.
    int Play(ClipIndex index)
    {
        const int port = Open(index);
        Record(port);
        return port;
    }

    static NginxRtmpServer* s_server;
    static std::vector<Clip>* s_clips;
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

NginxRtmpServer* VodTest::s_server = nullptr;
std::vector<Clip>* VodTest::s_clips = nullptr;

// nginx ends a recording with the data message onPlayStatus: the recording is complete, not
// lost, and a player that has shown all of it is not buffering.
TEST_F(VodTest, TheEndOfARecordingIsReportedAsComplete)
{
    CStreamUnit::SetSilenceLimit(2500);
    const int port = Open(kFlat);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    // A player runs dry for 200 ms before it tells of buffering.
    EXPECT_FALSE(events.WaitFor(port, CORV_EVENT_BUFFERING, 1, 1500));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    registry.close(port);
}

// B-frames come in decode order: the pictures are shown in presentation order with their own
// times, the last ones (held back by the decoder) too, all before the end is reported: a caller
// that closes the stream at the end has seen every picture, and the MP4 file holds them all.
TEST_F(VodTest, ABFrameRecordingShowsEveryPictureBeforeItsEndAndIsRecordedWhole)
{
    const Clip& clip = ClipOf(kBFrames);
    ASSERT_EQ(clip.pictures, 75);
    const int port = Play(kBFrames);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    EXPECT_EQ(pictures.size(), clip.md5.size());
    for (size_t i = 0; i < std::min(pictures.size(), clip.md5.size()); ++i) {
        EXPECT_EQ(pictures[i].md5, clip.md5[i]) << "picture " << i;
        if (i > 0)
            EXPECT_EQ(pictures[i].time - pictures[i - 1].time, 40) << "picture " << i;
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(m_mp4), clip.md5);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(m_mp4, "v:0"), 3.0, 0.001);
}

// A flat dark picture makes IDR pictures of a few dozen bytes: they are key frames all the same,
// so the video shows and the sound, which waits for the first key frame, plays.
TEST_F(VodTest, AFlatDarkRecordingIsShownWithItsSound)
{
    const Clip& clip = ClipOf(kFlat);
    ASSERT_FALSE(clip.md5.empty());
    const int port = Open(kFlat);
    EXPECT_TRUE(output.WaitForPictures(clip.md5.size()));
    EXPECT_TRUE(output.WaitForSound(clip.soundBytes));
    registry.close(port);
    EXPECT_EQ(output.PictureMd5(), clip.md5);
    EXPECT_EQ(output.SoundBytes(), clip.soundBytes);
}

// H.264 whose key frames are I pictures that are not IDR, as x264 makes them with open GOPs, with
// B-frames and without. Every picture is shown as ffmpeg decodes it, and the MP4 written meanwhile
// holds them all.
struct NonIdrCase
{
    const char* name;
    std::string make; // the ffmpeg arguments that write the FLV file %F
};

void PrintTo(const NonIdrCase& c, std::ostream* out)
{
    *out << c.name;
}

class NonIdrKeyFrames : public VodTest, public ::testing::WithParamInterface<NonIdrCase>
{};

TEST_P(NonIdrKeyFrames, AreDecodedAndRecorded)
{
    const NonIdrCase& c = GetParam();
    const std::string flv = s_server->VodFolder() + "/" + c.name + ".flv";
    std::string make = c.make;
    for (size_t at = make.find("%F"); at != std::string::npos; at = make.find("%F"))
        make.replace(at, 2, FfmpegProgram::Quoted(flv));
    ASSERT_EQ(FfmpegProgram::Make(make), "");
    const std::vector<std::string> reference = FfmpegProgram::PictureMd5(flv);
    ASSERT_FALSE(reference.empty());
    const int port =
        registry.open(s_server->Url("vod", std::string(c.name) + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    Record(port);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(output.PictureMd5(), reference);
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(m_mp4), reference);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NonIdrKeyFrames,
    ::testing::Values(
        NonIdrCase{"openGop", "-f lavfi -i testsrc2=size=320x240:rate=25 -t 6 -c:v libx264 -preset ultrafast -bf 3 "
                              "-x264-params open-gop=1:keyint=50:min-keyint=50:scenecut=0 -pix_fmt yuv420p -f flv %F"},
        NonIdrCase{"openGopWithoutBFrames", "-f lavfi -i testsrc2=size=320x240:rate=25 -t 6 -c:v libx264 -preset "
                                            "ultrafast -bf 0 -x264-params open-gop=1:keyint=50:min-keyint=50:"
                                            "scenecut=0 -pix_fmt yuv420p -f flv %F"}),
    [](const ::testing::TestParamInfo<NonIdrCase>& info) { return std::string(info.param.name); });

struct SoundCase
{
    const char* name;
    VodTest::ClipIndex clip;
    size_t recordAfterPictures; // 0: from the start
    double cardSpeed = 1;       // of the sound card: below 1 it plays slower than real time
};

class VodSoundTest : public VodTest, public ::testing::WithParamInterface<SoundCase>
{};

// nginx sends a recording as fast as it is read, far ahead of playback: the sound frames the
// player's full buffers refuse are offered again until taken, so every one is played, and the
// MP4 file written meanwhile, from the start or from a key frame in the middle, holds the sound
// of its pictures in step with them, to where the clip's sound ends: the recording is stopped as
// soon as the last sound is played, and holds it.
TEST_P(VodSoundTest, SoundReadAheadOfPlaybackIsAllPlayedAndRecordedInStep)
{
    const SoundCase& c = GetParam();
    const Clip& clip = ClipOf(c.clip);
    ASSERT_GT(clip.soundBytes, 0);
    output.SetCardSpeed(c.cardSpeed);
    const int port = Open(c.clip);
    ASSERT_TRUE(output.WaitForPictures(c.recordAfterPictures));
    Record(port);
    EXPECT_TRUE(output.WaitForSound(clip.soundBytes));
    ASSERT_TRUE(output.WaitForPictures(clip.md5.size()));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    EXPECT_EQ(output.SoundBytes(), clip.soundBytes);
    EXPECT_EQ(FfmpegProgram::Codecs(m_mp4), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    if (c.recordAfterPictures == 0)
        EXPECT_NEAR(FfmpegProgram::StreamDuration_s(m_mp4, "v:0"), clip.pictures / 25.0, 0.001);
    EXPECT_NEAR(FfmpegProgram::StreamStart_s(m_mp4, "a:0"), FfmpegProgram::StreamStart_s(m_mp4, "v:0"), kInStep_s);
    const std::string flv = s_server->VodFolder() + "/" + FileName(c.clip);
    EXPECT_NEAR(FfmpegProgram::StreamEnd_s(m_mp4, "v:0") - FfmpegProgram::StreamEnd_s(m_mp4, "a:0"),
                FfmpegProgram::StreamEnd_s(flv, "v:0") - FfmpegProgram::StreamEnd_s(flv, "a:0"), kInStep_s);
}

INSTANTIATE_TEST_SUITE_P(Clips, VodSoundTest,
                         ::testing::Values(SoundCase{"short8kHzMono", VodTest::kBFrames, 0},
                                           SoundCase{"long48kHzStereo", VodTest::kSound, 0},
                                           SoundCase{"fromTheMiddle", VodTest::kSound, 100},
                                           SoundCase{"slowSoundCard", VodTest::kSound, 0, 0.96}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

} // namespace
