// Recordings from nginx's vod, which sends a file as fast as it is read, into players whose sound
// sets no pace: the sound off, a clip without sound, or a caller that takes each sound buffer at
// once. The recording is read far ahead of its pictures and fills the player's queue; every
// picture is still shown once, in order, the end is reported after the last one, and the MP4
// written meanwhile holds the recording once.
#include "CStreamMdl.h"
#include "CorvanePlaysdk.h"
#include "FfmpegProgram.h"
#include "FlvPublisher.h"
#include "NginxRtmpServer.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
// More pictures than the player queues (400), at a high rate: the test takes the clip's 5 s.
constexpr int kPicturesPerSecond = 100;
constexpr int kPictures = 500;
constexpr double kClip_s = static_cast<double>(kPictures) / kPicturesPerSecond;
constexpr int kPictureStep_ms = 1000 / kPicturesPerSecond;
constexpr int kSoundRate = 8000;
constexpr long kAacFrameBytes = 1024 * 2; // one AAC frame of 16-bit mono as PCM
// The MP4 file's sound may end this much off the source's.
constexpr double kSpanTolerance_s = 0.04;
constexpr int kEndWait_ms = static_cast<int>(kClip_s * 1000) + 40000;

// What the players show, and the sound handed to a caller that takes all of it at once.
class Consumer
{
public:
    struct Picture
    {
        std::string md5; // of the I420 picture
        int time = 0;
    };

    explicit Consumer(bool takesSound)
    {
        Corv_Play_SetDisplayCallBack(&OnPicture, this);
        Corv_Play_SetAudioCallBack(takesSound ? &OnSound : nullptr, this);
    }
    ~Consumer()
    {
        Corv_Play_SetDisplayCallBack(nullptr, nullptr);
        Corv_Play_SetAudioCallBack(nullptr, nullptr);
    }
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;

    std::vector<Picture> Pictures() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pictures;
    }
    std::vector<int> SoundTimes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_soundTimes;
    }
    long SoundBytes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_soundBytes;
    }

private:
    static void OnPicture(int, uint8_t* picture, int size, int, int, int time, void* user)
    {
        auto* self = static_cast<Consumer*>(user);
        const std::string md5 = BytesMd5(std::vector<uint8_t>(picture, picture + size));
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_pictures.push_back({md5, time});
    }
    static bool OnSound(int, const void*, int size, int time, int kind, void* user)
    {
        auto* self = static_cast<Consumer*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (kind == 1) {
            self->m_soundTimes.push_back(time);
            self->m_soundBytes += size;
        }
        return true;
    }

    mutable std::mutex m_lock;
    std::vector<Picture> m_pictures;
    std::vector<int> m_soundTimes;
    long m_soundBytes = 0;
};

struct Clip
{
    std::vector<std::string> md5; // the pictures as ffmpeg decodes them
    long soundFrames = 0;         // AAC frames
    double span_s = 0;            // from the first picture to the end of the last picture or sound
};

// ffmpeg's count of the packets of one stream of a file.
long PacketCount(const std::string& path, const char* stream)
{
    const std::string command = std::string("ffprobe -v error -select_streams ") + stream +
                                " -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    long count = 0;
    if (fscanf(pipe, "%ld", &count) != 1)
        count = 0;
    pclose(pipe);
    return count;
}

// A clip made by the ffmpeg program as FLV, which carries no key-frame index: moving pictures in
// H.264 with B-frames, with or without an AAC tone.
bool MakeClip(const std::string& path, bool sound, Clip& clip)
{
    const std::string seconds = std::to_string(static_cast<int>(kClip_s));
    std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=" + std::to_string(kPicturesPerSecond) +
        ":duration=" + seconds;
    if (sound)
        command += " -f lavfi -i sine=frequency=1000:sample_rate=" + std::to_string(kSoundRate) +
                   ":duration=" + seconds + " -c:a aac -ac 1";
    command += " -c:v libx264 -pix_fmt yuv420p -g 50 -f flv '" + path + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    clip.md5 = FfmpegProgram::PictureMd5(path);
    clip.soundFrames = sound ? PacketCount(path, "a:0") : 0;
    const double end_s = std::max(FfmpegProgram::StreamEnd_s(path, "v:0"), FfmpegProgram::StreamEnd_s(path, "a:0"));
    clip.span_s = end_s - FfmpegProgram::StreamStart_s(path, "v:0");
    return true;
}

struct ConsumerCase
{
    const char* name;
    bool soundInClip;
    bool takesSound; // an audio callback that takes every buffer at once; else the sound is off
};

void PrintTo(const ConsumerCase& c, std::ostream* out)
{
    *out << c.name;
}

class VodAheadTest : public ::testing::TestWithParam<ConsumerCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_clips = new std::vector<Clip>(2);
        for (const bool sound : {false, true})
            if (!MakeClip(s_server->VodFolder() + "/" + ClipName(sound), sound, (*s_clips)[sound]))
                (*s_clips)[sound] = Clip();
    }
    static void TearDownTestSuite()
    {
        delete s_server; // and its folder, the clips with it
        delete s_clips;
        s_server = nullptr;
        s_clips = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText(); }
    void TearDown() override { std::remove(m_mp4.c_str()); }

    static std::string ClipName(bool sound) { return sound ? "sound.flv" : "silent.flv"; }

    static NginxRtmpServer* s_server;
    static std::vector<Clip>* s_clips;
    CStreamMdl registry;
    PullEvents events{registry};
    std::string m_mp4;
};

NginxRtmpServer* VodAheadTest::s_server = nullptr;
std::vector<Clip>* VodAheadTest::s_clips = nullptr;

TEST_P(VodAheadTest, EveryPictureIsShownAndRecordedOnceAndTheEndComesAfterTheLast)
{
    const ConsumerCase& c = GetParam();
    const Clip& clip = (*s_clips)[c.soundInClip];
    ASSERT_EQ(clip.md5.size(), static_cast<size_t>(kPictures));
    ASSERT_EQ(clip.soundFrames > 0, c.soundInClip);
    Consumer consumer(c.takesSound);
    const std::string url = s_server->Url("vod", ClipName(c.soundInClip));
    const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    m_mp4 = "/tmp/corvpullvodahead-" + std::to_string(getpid()) + "-" + std::to_string(port) + ".mp4";
    EXPECT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));

    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, kEndWait_ms));
    const size_t shownAtTheEnd = consumer.Pictures().size();
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);

    EXPECT_EQ(shownAtTheEnd, clip.md5.size());
    const std::vector<Consumer::Picture> pictures = consumer.Pictures();
    ASSERT_EQ(pictures.size(), clip.md5.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].md5, clip.md5[i]) << "picture " << i;
        if (i > 0)
            ASSERT_EQ(pictures[i].time - pictures[i - 1].time, kPictureStep_ms) << "picture " << i;
    }
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);

    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(m_mp4), clip.md5);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(m_mp4, "v:0"), kClip_s, 0.001);
    EXPECT_NEAR(FfmpegProgram::Duration_s(m_mp4), clip.span_s, kSpanTolerance_s);

    if (c.takesSound) {
        // Each buffer once, in order; none before the first key frame: all but the encoder's first.
        const std::vector<int> times = consumer.SoundTimes();
        for (size_t i = 1; i < times.size(); ++i)
            ASSERT_GT(times[i], times[i - 1]) << "sound buffer " << i;
        EXPECT_LE(consumer.SoundBytes(), clip.soundFrames * kAacFrameBytes);
        EXPECT_GE(consumer.SoundBytes(), (clip.soundFrames - 1) * kAacFrameBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Consumers, VodAheadTest,
                         ::testing::Values(ConsumerCase{"soundOff", true, false},
                                           ConsumerCase{"clipWithoutSound", false, false},
                                           ConsumerCase{"callbackTakesAllAtOnce", true, true}),
                         [](const ::testing::TestParamInfo<ConsumerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
