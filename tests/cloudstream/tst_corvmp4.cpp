// MP4 recording of a player: where a recording starts, how time stamps become pts, PCM encoded
// to AAC chunk by chunk, the containers' header flags, stop results, a file that demuxes, and
// files that ffmpeg decodes whole, with B-frames too.
#include "CDecGraph.h"
#include "CPlayMdl.h"
#include "CPlayUnit.h"
#include "CorvTestStreams.h"
#include "CorvanePlaysdk.h"
#include "FfmpegProgram.h"
#include "SoundChangeClips.h"
#include "Mp4Writer.h"
#include "TestDecListener.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string TempPath(const std::string& name)
{
    return "/tmp/corvmp4-" + std::to_string(getpid()) + "-" + name;
}

const std::vector<CorvTestFrame>& Frames()
{
    static const std::vector<CorvTestFrame> frames = [] {
        CorvTestStreamSpec spec;
        spec.frames = 25;
        spec.keyInterval = 5;
        return CorvTestStreams::Encode(spec);
    }();
    return frames;
}

struct Packet
{
    int stream;
    int64_t pts_90k;
    bool key;
    int64_t dts_90k;
};

struct Demuxed
{
    bool opened = false;
    std::vector<AVCodecID> codecs;
    std::vector<Packet> packets;
    double duration_s = 0;
};

Demuxed Demux(const std::string& path)
{
    Demuxed out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return out;
    out.opened = avformat_find_stream_info(format, nullptr) >= 0;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        out.codecs.push_back(format->streams[i]->codecpar->codec_id);
    out.duration_s = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        out.packets.push_back({packet->stream_index, av_rescale_q(packet->pts, stream->time_base, AVRational{1, 90000}),
                               (packet->flags & AV_PKT_FLAG_KEY) != 0,
                               av_rescale_q(packet->dts, stream->time_base, AVRational{1, 90000})});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return out;
}

std::vector<Packet> VideoPackets(const Demuxed& file)
{
    std::vector<Packet> video;
    for (const Packet& packet : file.packets)
        if (file.codecs[static_cast<size_t>(packet.stream)] == AV_CODEC_ID_H264)
            video.push_back(packet);
    return video;
}

// A live player fed on the calling thread (immediate input), closed with the test.
struct Player
{
    Player()
        : handle(Corv_Play_OpenStream(1, 0))
        , frames(Frames())
    {
    }
    ~Player() { Corv_Play_CloseStream(handle); }
    bool Video(size_t index, uint64_t timeStamp)
    {
        const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frames[index], timeStamp);
        return Corv_Play_InputFrame(handle, &record, 1);
    }
    bool Video(CorvTestFrame& frame)
    {
        const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
        return Corv_Play_InputFrame(handle, &record, 1);
    }
    bool Pcm(int bytes, uint64_t timeStamp)
    {
        std::vector<uint8_t> pcm(static_cast<size_t>(bytes), 0);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<uint8_t>(i * 37);
        Corv_Play_Frame frame{};
        frame.data = pcm.data();
        frame.size = bytes;
        frame.encType = CORV_ENC_PCM;
        frame.timeStamp = timeStamp;
        frame.bitsPerSample = 16;
        frame.samplesPerSec = 8000;
        frame.channels = 1;
        return Corv_Play_InputFrame(handle, &frame, 0);
    }
    template <typename Body>
    void WithWriter(Body body)
    {
        CPlayMdl::Instance().Find(handle)->graph().WithMp4Writer(body);
    }
    int handle;
    std::vector<CorvTestFrame> frames;
};

TEST(Mp4, StartMidGopWritesFromTheNextKeyFrameAtPtsZero)
{
    ASSERT_EQ(Frames().size(), 25u);
    const std::string path = TempPath("midgop.mp4");
    {
        Player player;
        ASSERT_TRUE(player.Video(0, 1000));
        ASSERT_TRUE(player.Video(1, 1040));
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 2; i < 10; ++i)
            ASSERT_TRUE(player.Video(i, 1000 + 40 * i));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    const std::vector<Packet> video = VideoPackets(Demux(path));
    ASSERT_EQ(video.size(), 5u); // frames 5 to 9
    EXPECT_EQ(video[0].pts_90k, 0);
    EXPECT_TRUE(video[0].key);
    EXPECT_EQ(video[1].pts_90k, 3600);
    std::remove(path.c_str());
}

TEST(Mp4, JumpsAndStepsBackAdvanceFortyMs)
{
    const std::string path = TempPath("jumps.mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        const uint64_t times[] = {1000, 1040, 7040, 7000, 7040};
        for (size_t i = 0; i < 5; ++i)
            ASSERT_TRUE(player.Video(i, times[i]));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    const std::vector<Packet> video = VideoPackets(Demux(path));
    ASSERT_EQ(video.size(), 5u);
    const int64_t expected[] = {0, 3600, 7200, 10800, 14400};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(video[i].pts_90k, expected[i]) << "packet " << i;
    std::remove(path.c_str());
}

TEST(Mp4, PcmIsEncodedPer1024SamplesAndPendsBelow)
{
    const std::string path = TempPath("pcm.mp4");
    Player player;
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    ASSERT_TRUE(player.Video(0, 1000));
    ASSERT_TRUE(player.Pcm(1000, 1000));
    player.WithWriter([](Mp4Writer* writer) {
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->samplesEncoded(), 0);
        EXPECT_EQ(writer->pcmPending(), 1000);
    });
    ASSERT_TRUE(player.Pcm(1048, 1062)); // where the first 500 samples end
    player.WithWriter([](Mp4Writer* writer) {
        EXPECT_EQ(writer->samplesEncoded(), 1024);
        EXPECT_EQ(writer->pcmPending(), 0);
    });
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

struct PlacementCase
{
    const char* name;
    std::vector<uint64_t> times; // of 50 ms buffers (400 samples at 8 kHz), after a picture at 1000
    int64_t samples;             // in the recording
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundPlacement : public testing::TestWithParam<PlacementCase>
{};

// Each buffer of sound goes where its time stamp puts it against the pictures: a gap becomes
// silence and what overlaps the sound before it is left out; time stamps a little off (up to
// 20 ms) run on, and so does sound after a jump of its time stamps (5 s or more, or back).
TEST_P(SoundPlacement, SoundGoesWhereItsTimeStampsPutIt)
{
    const std::string path = TempPath("placement.mp4");
    Player player;
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    ASSERT_TRUE(player.Video(0, 1000));
    for (const uint64_t time : GetParam().times)
        ASSERT_TRUE(player.Pcm(800, time));
    player.WithWriter([](Mp4Writer* writer) {
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->samplesEncoded() + writer->pcmPending() / 2, GetParam().samples);
    });
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Times, SoundPlacement,
                         testing::Values(PlacementCase{"runOn", {1000, 1050, 1100}, 1200},
                                         PlacementCase{"gapIsSilence", {1000, 1100}, 400 + 400 + 400},
                                         PlacementCase{"overlapIsLeftOut", {1000, 1025}, 400 + 200},
                                         PlacementCase{"whollyOverlappedIsLeftOut", {1000, 1050, 1050}, 800},
                                         PlacementCase{"slightlyOffRunsOn", {1000, 1070, 1080}, 1200},
                                         PlacementCase{"jumpRunsOn", {1000, 9000, 9050}, 1200},
                                         PlacementCase{"stepBackRunsOn", {1000, 1050, 500, 550}, 1600},
                                         PlacementCase{"beforeThePictureIsLeftOut", {950, 1000}, 400}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

struct ClockCase
{
    const char* name;
    uint64_t picture_ms;
    uint64_t sound_ms;
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundClock : public testing::TestWithParam<ClockCase>
{};

// A source whose sound times lie far (5 s or more) from its pictures' has the two on clocks of
// their own: its sound is not lost nor set far off, it starts with the file and runs on.
TEST_P(SoundClock, SoundOnAClockOfItsOwnStartsWithTheFile)
{
    const ClockCase& c = GetParam();
    const std::string path = TempPath(std::string("clock-") + c.name + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        // Half a second: 13 pictures and 4000 samples of 16-bit PCM at 8 kHz.
        for (size_t i = 0; i < 13; ++i)
            ASSERT_TRUE(player.Video(i, c.picture_ms + 40 * i));
        for (uint64_t i = 0; i < 5; ++i)
            ASSERT_TRUE(player.Pcm(1600, c.sound_ms + 100 * i));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_NEAR(FfmpegProgram::StreamStart_s(path, "a:0"), FfmpegProgram::StreamStart_s(path, "v:0"), 0.001);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "a:0"), 0.5, 0.001);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Clocks, SoundClock,
                         testing::Values(ClockCase{"behind", 20000, 1000}, ClockCase{"ahead", 1000, 30000}),
                         [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// A live stream's sound comes in ahead of its pictures, which wait for their time to be shown:
// the sound that came before the recording's first picture (its next key frame) was decoded is
// in the recording from that picture on.
TEST(Mp4, LiveSoundThatCameBeforeTheFirstPictureIsRecordedFromIt)
{
    const std::string path = TempPath("early.mp4");
    Player player;
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(player.Video(i, 1000 + 40 * i));
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    for (const uint64_t time : {1150, 1200, 1250})
        ASSERT_TRUE(player.Pcm(800, time));
    ASSERT_TRUE(player.Video(5, 1200)); // a key frame
    ASSERT_TRUE(player.Pcm(800, 1300));
    player.WithWriter([](Mp4Writer* writer) {
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->samplesEncoded() + writer->pcmPending() / 2, 3 * 400);
    });
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

TEST(Mp4, AdditionsLargerThanTheRoomLeftAreAllEncoded)
{
    const std::string path = TempPath("large.mp4");
    Player player;
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    ASSERT_TRUE(player.Video(0, 1000));
    std::vector<uint8_t> pcm(8190, 0);
    player.WithWriter([&](Mp4Writer* writer) {
        ASSERT_NE(writer, nullptr);
        writer->AddPcm(pcm.data(), 1000);
        writer->AddPcm(pcm.data(), 8190);
        writer->AddPcm(pcm.data(), 8190);
        // 17380 bytes: eight chunks of 2048 bytes encoded, 996 pending.
        EXPECT_EQ(writer->samplesEncoded(), 8 * 1024);
        EXPECT_EQ(writer->pcmPending(), 17380 - 8 * 2048);
    });
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

struct HeaderCase
{
    const char* extension;
    bool globalHeader;
};

class ContainerHeader : public testing::TestWithParam<HeaderCase>
{};

TEST_P(ContainerHeader, VideoGlobalHeaderFollowsTheContainer)
{
    const std::string path = TempPath(std::string("header.") + GetParam().extension);
    Player player;
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    ASSERT_TRUE(player.Video(0, 1000));
    player.WithWriter([](Mp4Writer* writer) {
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->headerWritten());
        EXPECT_EQ(writer->videoGlobalHeader(), GetParam().globalHeader);
    });
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerHeader,
                         testing::Values(HeaderCase{"mp4", true}, HeaderCase{"mov", true}, HeaderCase{"flv", false}),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.extension; });

TEST(Mp4, StopWithoutRecordingIsFalseAfterOneTrue)
{
    const std::string path = TempPath("stop.mp4");
    Player player;
    EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
    ASSERT_TRUE(player.Video(0, 1000));
    EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    std::remove(path.c_str());
}

struct BadPathCase
{
    const char* name;
    std::string path;
};

class UnwritablePath : public testing::TestWithParam<BadPathCase>
{};

TEST_P(UnwritablePath, StartReportsNoWriterAndStopIsFalse)
{
    // A file where the path needs a folder: fails for root as well.
    const std::string blocker = TempPath("blocker");
    std::ofstream(blocker) << "x";
    Player player;
    const std::string path = GetParam().path.empty() ? blocker + "/out.mp4" : GetParam().path;
    EXPECT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 0);
    ASSERT_TRUE(player.Video(0, 1000));
    EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    std::remove(blocker.c_str());
}

INSTANTIATE_TEST_SUITE_P(Paths, UnwritablePath,
                         testing::Values(BadPathCase{"FolderIsAFile", ""}, BadPathCase{"NoContainer", "/tmp/out.nope"},
                                         BadPathCase{"Empty", " "}),
                         [](const testing::TestParamInfo<BadPathCase>& info) { return info.param.name; });

// Every sample fed is in the file, the last ones short of a whole AAC frame too.
TEST(Mp4, RecordingDemuxesAsVideoAndAacOfTheFedDuration)
{
    const std::string path = TempPath("whole.mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        // One second: 25 pictures and 8000 samples of 16-bit PCM, 40 ms of each at a time.
        for (size_t i = 0; i < 25; ++i) {
            ASSERT_TRUE(player.Video(i, 1000 + 40 * i));
            ASSERT_TRUE(player.Pcm(640, 1000 + 40 * i));
        }
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    const Demuxed file = Demux(path);
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.codecs, (std::vector<AVCodecID>{AV_CODEC_ID_H264, AV_CODEC_ID_AAC}));
    EXPECT_EQ(VideoPackets(file).size(), 25u);
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "v:0"), 1.0, 0.001);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "a:0"), 1.0, 0.001);
    std::remove(path.c_str());
}

} // namespace

namespace {

struct WholeFileCase
{
    const char* name;
    int encType;
    int bFrames;
};

class WholeFile : public testing::TestWithParam<WholeFileCase>
{};

// A second of video as a camera sends it (with B-frames: in decode order, each frame with its
// presentation time) comes back out of the file whole: every picture decodes without a message,
// in order, each with its length, and the decode times only ever grow.
TEST_P(WholeFile, EveryPictureDecodesWithItsTimesAndLength)
{
    const WholeFileCase& c = GetParam();
    CorvTestStreamSpec spec;
    spec.encType = c.encType;
    spec.frames = 25;
    spec.keyInterval = 25;
    spec.bFrames = c.bFrames;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_EQ(frames.size(), 25u);
    const std::string path = TempPath(std::string("whole-") + c.name + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (CorvTestFrame& frame : frames)
            ASSERT_TRUE(player.Video(frame));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), CorvTestStreams::ReferenceMd5(frames));
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "v:0"), 1.0, 0.001);
    const Demuxed file = Demux(path);
    std::vector<Packet> video;
    for (const Packet& packet : file.packets)
        if (packet.stream == 0)
            video.push_back(packet);
    ASSERT_EQ(video.size(), 25u);
    for (size_t i = 1; i < video.size(); ++i)
        EXPECT_GT(video[i].dts_90k, video[i - 1].dts_90k) << "packet " << i;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Streams, WholeFile,
                         testing::Values(WholeFileCase{"h264", 0, 0}, WholeFileCase{"h264_bframes", 0, 3},
                                         WholeFileCase{"h265_bframes", 1, 3}),
                         [](const testing::TestParamInfo<WholeFileCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

struct SizeRun
{
    int width;
    int height;
    bool afterASeek = false; // the player is reset (a seek) before the run
};

struct SizeChangeCase
{
    const char* name;
    int encType;
    int bFrames;
    std::vector<SizeRun> runs; // each a camera's encode of its own, with its parameter sets in band
};

void PrintTo(const SizeChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SizeChanges : public testing::TestWithParam<SizeChangeCase>
{};

// A camera re-configured to another picture size and back, in a live stream or across a seek:
// every picture of every size decodes from the file as from the stream, the pictures after a
// return to an earlier size too.
TEST_P(SizeChanges, EveryPictureOfEverySizeDecodesFromTheFile)
{
    const SizeChangeCase& c = GetParam();
    constexpr int kRunFrames = 10;
    std::vector<std::vector<CorvTestFrame>> runs;
    std::vector<std::string> reference;
    uint64_t start_ms = 1000;
    for (const SizeRun& run : c.runs) {
        CorvTestStreamSpec spec;
        spec.encType = c.encType;
        spec.width = run.width;
        spec.height = run.height;
        spec.frames = kRunFrames;
        spec.keyInterval = 5;
        spec.bFrames = c.bFrames;
        spec.start_ms = start_ms;
        start_ms += kRunFrames * 40;
        runs.push_back(CorvTestStreams::Encode(spec));
        ASSERT_EQ(runs.back().size(), static_cast<size_t>(kRunFrames));
        const std::vector<std::string> pictures = CorvTestStreams::ReferenceMd5(runs.back());
        reference.insert(reference.end(), pictures.begin(), pictures.end());
    }
    const std::string path = TempPath(std::string("sizes-") + c.name + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < runs.size(); ++i) {
            if (c.runs[i].afterASeek)
                ASSERT_TRUE(Corv_Play_Reset(player.handle));
            for (CorvTestFrame& frame : runs[i])
                ASSERT_TRUE(player.Video(frame));
        }
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), reference);
    std::remove(path.c_str());
}

const SizeRun kSmall{320, 240};
const SizeRun kLarge{640, 360};
const SizeRun kSmallAfterASeek{320, 240, true};

INSTANTIATE_TEST_SUITE_P(
    Shapes, SizeChanges,
    testing::Values(SizeChangeCase{"h264_back_and_forth", 0, 0, {kSmall, kLarge, kSmall, kLarge}},
                    SizeChangeCase{"h264_bframes_back", 0, 2, {kSmall, kLarge, kSmall}},
                    SizeChangeCase{"h265_back_and_forth", 1, 0, {kSmall, kLarge, kSmall, kLarge}},
                    SizeChangeCase{"h265_bframes_back", 1, 2, {kSmall, kLarge, kSmall}},
                    SizeChangeCase{"h264_back_through_a_seek", 0, 0, {kSmall, kLarge, kSmallAfterASeek}},
                    SizeChangeCase{"h265_back_through_a_seek", 1, 0, {kSmall, kLarge, kSmallAfterASeek}}),
    [](const testing::TestParamInfo<SizeChangeCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct ChannelsCase
{
    const char* name;
    int channels;
    int rate;
    int recordedChannels; // what the file holds
};

void PrintTo(const ChannelsCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundChannels : public testing::TestWithParam<ChannelsCase>
{};

// PCM of channels and rate: a second of a 40 Hz tone (which the AAC encoder keeps on an LFE
// channel at every rate), each channel louder than the one before by the first's level.
constexpr double kToneHz = 40;
constexpr double kChannelLevel = 1500;

std::vector<int16_t> Tones(int channels, int rate, int samples, int64_t first)
{
    std::vector<int16_t> pcm;
    for (int64_t i = first; i < first + samples; ++i)
        for (int channel = 0; channel < channels; ++channel)
            pcm.push_back(static_cast<int16_t>(kChannelLevel * (channel + 1) *
                                               std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / rate)));
    return pcm;
}

// The level (RMS) of each channel of the file's sound as ffmpeg decodes it, over its middle half.
std::vector<double> ChannelLevels(const std::string& path, int channels)
{
    const std::string raw = path + ".raw";
    FfmpegProgram::Run("ffmpeg -nostdin -v error -y -i " + FfmpegProgram::Quoted(path) +
                       " -map 0:a:0 -f s16le -c:a pcm_s16le " + FfmpegProgram::Quoted(raw));
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(raw.c_str());
    const size_t frames = bytes.size() / 2 / static_cast<size_t>(channels);
    std::vector<double> sums(static_cast<size_t>(channels), 0);
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    for (size_t frame = frames / 4; frame < frames * 3 / 4; ++frame)
        for (int channel = 0; channel < channels; ++channel) {
            const double value = samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
            sums[static_cast<size_t>(channel)] += value * value;
        }
    std::vector<double> levels;
    for (double sum : sums)
        levels.push_back(frames > 0 ? std::sqrt(sum / static_cast<double>(frames / 2)) : 0);
    return levels;
}

// Sound of any channel count and rate is recorded: the file has its sound track, of the sound's
// rate and channels (the first 8 of more than AAC has a layout for), a second long, each channel
// at its own level.
TEST_P(SoundChannels, TheSoundIsRecordedWithItsChannelsAndRate)
{
    const ChannelsCase& c = GetParam();
    const std::string path = TempPath(std::string("channels-") + c.name + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        const int samples = c.rate / 25; // 40 ms
        for (size_t i = 0; i < 25; ++i) {
            std::vector<int16_t> pcm = Tones(c.channels, c.rate, samples, static_cast<int64_t>(i) * samples);
            Corv_Play_Frame frame{};
            frame.data = reinterpret_cast<uint8_t*>(pcm.data());
            frame.size = static_cast<int>(pcm.size() * 2);
            frame.encType = CORV_ENC_PCM;
            frame.timeStamp = 1000 + 40 * i;
            frame.bitsPerSample = 16;
            frame.samplesPerSec = c.rate;
            frame.channels = c.channels;
            if (i == 0) // the stream's sound format is known before the first picture, as from a puller
                ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
            ASSERT_TRUE(player.Video(i, 1000 + 40 * i));
            if (i > 0)
                ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
        }
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    ASSERT_EQ(FfmpegProgram::Codecs(path), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    const std::string format = FfmpegProgram::Run("ffprobe -v error -select_streams a:0 -show_entries "
                                                  "stream=channels,sample_rate -of csv=p=0 " +
                                                  FfmpegProgram::Quoted(path));
    EXPECT_EQ(format, std::to_string(c.rate) + "," + std::to_string(c.recordedChannels) + "\n");
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "a:0"), 1.0, 0.05);
    const std::vector<double> levels = ChannelLevels(path, c.recordedChannels);
    ASSERT_EQ(levels.size(), static_cast<size_t>(c.recordedChannels));
    for (int channel = 0; channel < c.recordedChannels; ++channel)
        EXPECT_NEAR(levels[static_cast<size_t>(channel)] / (kChannelLevel * (channel + 1) / std::sqrt(2.0)), 1.0, 0.25)
            << "channel " << channel;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundChannels,
                         testing::Values(ChannelsCase{"mono_8k", 1, 8000, 1}, ChannelsCase{"stereo_44k", 2, 44100, 2},
                                         ChannelsCase{"six_48k", 6, 48000, 6}, ChannelsCase{"six_8k", 6, 8000, 6},
                                         ChannelsCase{"eight_48k", 8, 48000, 8}, ChannelsCase{"seven_32k", 7, 32000, 7},
                                         ChannelsCase{"ten_48k", 10, 48000, 8}),
                         [](const testing::TestParamInfo<ChannelsCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A second of sound fed to a player: AAC (ffmpeg's, in ADTS frames or as raw access units) or
// PCM, of a rate and channels.
struct SoundPiece
{
    bool aac;
    int rate;
    int channels;
};

struct AacCase
{
    const char* name;
    bool adts; // AAC frames with their ADTS headers, else raw access units
    std::vector<SoundPiece> pieces;
};

void PrintTo(const AacCase& c, std::ostream* out)
{
    *out << c.name;
}

class AacSound : public testing::TestWithParam<AacCase>
{};

// One sound frame of a piece, at its time.
struct SoundFrame
{
    std::vector<uint8_t> bytes;
    uint64_t time_ms;
};

// The piece's tone (SoundChangeClips::ToneOf(index)) made by ffmpeg, in frames from start_ms on:
// AAC frames as ffmpeg's ADTS muxer wrote them (with or without their headers), or PCM in 40 ms
// frames.
std::vector<SoundFrame> PieceFrames(const SoundPiece& piece, size_t index, bool adts, uint64_t start_ms)
{
    const std::string file = TempPath("piece" + std::to_string(index) + (piece.aac ? ".aac" : ".raw"));
    const SoundChangeClips::Piece source{piece.aac ? "aac" : "pcm_s16le", piece.rate, piece.channels};
    EXPECT_EQ(FfmpegProgram::Make("-y " + SoundChangeClips::PieceSources(source, index) + " -vn -f " +
                                  (piece.aac ? "adts " : "s16le ") + FfmpegProgram::Quoted(file)),
              "");
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(file.c_str());
    std::vector<SoundFrame> frames;
    const size_t pcmFrameBytes = static_cast<size_t>(piece.rate / 25 * piece.channels * 2);
    for (size_t at = 0, count = 0; at < bytes.size(); ++count) {
        if (!piece.aac) {
            const size_t size = std::min(pcmFrameBytes, bytes.size() - at);
            frames.push_back({std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size), start_ms + count * 40});
            at += size;
            continue;
        }
        if (bytes.size() - at < 7 || bytes[at] != 0xFF || (bytes[at + 1] & 0xF0) != 0xF0)
            break;
        const size_t length = (static_cast<size_t>(bytes[at + 3] & 0x03) << 11) | (static_cast<size_t>(bytes[at + 4]) << 3) |
                              (bytes[at + 5] >> 5);
        const size_t header = (bytes[at + 1] & 0x01) ? 7 : 9;
        if (length <= header || at + length > bytes.size())
            break;
        const size_t from = adts ? at : at + header;
        frames.push_back({std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + at + length),
                          start_ms + count * 1024 * 1000 / static_cast<uint64_t>(piece.rate)});
        at += length;
    }
    EXPECT_FALSE(frames.empty());
    return frames;
}

// Sound fed as AAC, of a format other than the track's or changing on the way, goes into the
// recording converted to the track's format, like PCM: the track keeps the first sound's format,
// decodes without a fault, lasts as long as the pictures, and holds each piece's tone where its
// pictures are. Copied as it came, a frame of another format (or with its ADTS header) was
// taken for the track's and played wrong.
TEST_P(AacSound, IsRecordedInTheTracksFormat)
{
    const AacCase& c = GetParam();
    const std::string path = TempPath(std::string("aac-") + c.name + ".mp4");
    constexpr uint64_t kStart_ms = 1000;
    std::vector<std::vector<SoundFrame>> pieces;
    for (size_t i = 0; i < c.pieces.size(); ++i)
        pieces.push_back(PieceFrames(c.pieces[i], i, c.adts, kStart_ms + 1000 * i));
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        std::vector<size_t> next(pieces.size(), 0);
        for (size_t picture = 0; picture < 25 * pieces.size(); ++picture) {
            const uint64_t picture_ms = kStart_ms + 40 * picture;
            // The sound up to the next picture, piece by piece, ahead of the picture, as from a
            // puller (the track takes the format of the sound at the first picture).
            for (size_t i = 0; i < pieces.size(); ++i)
                for (; next[i] < pieces[i].size() && pieces[i][next[i]].time_ms < picture_ms + 40; ++next[i]) {
                    SoundFrame& sound = pieces[i][next[i]];
                    Corv_Play_Frame frame{};
                    frame.data = sound.bytes.data();
                    frame.size = static_cast<int>(sound.bytes.size());
                    frame.encType = c.pieces[i].aac ? CORV_ENC_AAC : CORV_ENC_PCM;
                    frame.timeStamp = sound.time_ms;
                    frame.bitsPerSample = 16;
                    frame.samplesPerSec = c.pieces[i].rate;
                    frame.channels = c.pieces[i].channels;
                    ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
                }
            ASSERT_TRUE(player.Video(picture % player.frames.size(), picture_ms));
        }
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    ASSERT_EQ(FfmpegProgram::Codecs(path), (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    const std::string format = FfmpegProgram::Run("ffprobe -v error -select_streams a:0 -show_entries "
                                                  "stream=sample_rate,channels -of csv=p=0 " +
                                                  FfmpegProgram::Quoted(path));
    EXPECT_EQ(format, std::to_string(c.pieces[0].rate) + "," + std::to_string(c.pieces[0].channels) + "\n");
    const double video_s = FfmpegProgram::StreamDuration_s(path, "v:0");
    EXPECT_NEAR(video_s, static_cast<double>(c.pieces.size()), 0.05);
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "a:0"), video_s, 0.1);
    const std::string pcm = FfmpegProgram::Run("ffmpeg -nostdin -v error -i " + FfmpegProgram::Quoted(path) +
                                               " -map 0:a:0 -f s16le -");
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    const int rate = c.pieces[0].rate;
    const int channels = c.pieces[0].channels;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
        // The middle of the piece's second, clear of the joins.
        const size_t from = static_cast<size_t>((static_cast<double>(i) + 0.2) * rate);
        const size_t to = std::min(frames, static_cast<size_t>((static_cast<double>(i) + 0.8) * rate));
        ASSERT_LT(from, to) << "the recording's sound ends before piece " << i;
        const double own = SoundChangeClips::ToneEnergy(samples, channels, from, to, rate, SoundChangeClips::ToneOf(i));
        EXPECT_GT(own, 1e9) << "piece " << i << " is silent";
        for (size_t other = 0; other < c.pieces.size(); ++other)
            if (other != i)
                EXPECT_GT(own, 10 * SoundChangeClips::ToneEnergy(samples, channels, from, to, rate,
                                                                  SoundChangeClips::ToneOf(other)))
                    << "piece " << i << " sounds like piece " << other;
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AacSound,
    testing::Values(AacCase{"adts_stereo_mono_stereo", true, {{true, 48000, 2}, {true, 48000, 1}, {true, 48000, 2}}},
                    AacCase{"raw_44k_48k_six", false, {{true, 44100, 2}, {true, 48000, 2}, {true, 48000, 6}}},
                    AacCase{"adts_one_format", true, {{true, 44100, 1}, {true, 44100, 1}}},
                    AacCase{"pcm_then_aac", false, {{false, 8000, 1}, {true, 48000, 2}}},
                    AacCase{"aac_then_pcm", true, {{true, 16000, 1}, {false, 48000, 2}}}),
    [](const testing::TestParamInfo<AacCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A seek while the render thread decodes a frame of the position left: that frame goes into the
// recording before the seek's cut, never after it as the new position's first picture. Here the
// frame is a P picture whose B pictures never come (the seek left them out): the cut leaves it
// out too, and the file shows the pictures before it, then the new position whole, nothing
// missing between them.
TEST(Mp4, AFrameBeingDecodedAtASeekIsRecordedBeforeTheCut)
{
    CorvTestStreamSpec left;
    left.width = 1920;
    left.height = 1080;
    left.textured = true; // slow to decode: the seek comes while it is
    left.frames = 7;
    left.keyInterval = 25;
    left.bFrames = 2;
    std::vector<CorvTestFrame> leftFrames = CorvTestStreams::Encode(left);
    ASSERT_EQ(leftFrames.size(), 7u);
    // In decode order I0 P3 B1 B2 P6 B4 B5: the seek comes while P6 is decoded.
    constexpr size_t kFed = 5;
    ASSERT_TRUE(leftFrames[0].key);
    ASSERT_GT(leftFrames[kFed - 1].timeStamp_ms, leftFrames[kFed].timeStamp_ms);
    CorvTestStreamSpec target;
    target.frames = 10;
    target.keyInterval = 25;
    target.bFrames = 2;
    target.start_ms = 9000;
    std::vector<CorvTestFrame> targetFrames = CorvTestStreams::Encode(target);
    ASSERT_EQ(targetFrames.size(), 10u);
    const std::vector<std::string> leftPictures = CorvTestStreams::ReferenceMd5(leftFrames);
    ASSERT_EQ(leftPictures.size(), 7u);
    std::vector<std::string> expected(leftPictures.begin(), leftPictures.begin() + 4);
    for (const std::string& picture : CorvTestStreams::ReferenceMd5(targetFrames))
        expected.push_back(picture);

    const std::string path = TempPath("seekwhiledecoding.mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < kFed; ++i) {
            const Corv_Play_Frame record = CorvTestStreams::PlayFrame(leftFrames[i]);
            ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &record, 0));
        }
        // The last one fed is taken for decoding: seek then.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Corv_Play_GetRemainFrameCount(player.handle) > 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE(Corv_Play_Reset(player.handle));
        for (CorvTestFrame& frame : targetFrames)
            ASSERT_TRUE(player.Video(frame));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), expected);
    std::remove(path.c_str());
}

} // namespace

namespace {

struct StampStepCase
{
    const char* name;
    int encType;
    int bFrames;
    bool restarted;   // a new encode after the step (a publisher started again), else the same one goes on
    int64_t shift_ms; // of the stamps after the step, from where they would be
    size_t leftOut;   // frames before a restart never sent (the publisher stopped mid-GOP)
};

void PrintTo(const StampStepCase& c, std::ostream* out)
{
    *out << c.name;
}

class StampSteps : public testing::TestWithParam<StampStepCase>
{};

// A publisher's stamps step back (or jump ahead), its encoder started again or going on mid-GOP:
// the file shows every picture it was sent once, in order, each at a time of its own.
TEST_P(StampSteps, EveryPictureIsShownOnceInOrder)
{
    const StampStepCase& c = GetParam();
    constexpr size_t kRunFrames = 20;
    CorvTestStreamSpec spec;
    spec.encType = c.encType;
    spec.frames = c.restarted ? static_cast<int>(kRunFrames) : static_cast<int>(2 * kRunFrames);
    spec.keyInterval = 10;
    spec.bFrames = c.bFrames;
    spec.start_ms = 5000;
    std::vector<std::vector<CorvTestFrame>> runs{CorvTestStreams::Encode(spec)};
    ASSERT_EQ(runs[0].size(), static_cast<size_t>(spec.frames));
    if (c.restarted) {
        spec.start_ms = static_cast<uint64_t>(5000 + static_cast<int64_t>(kRunFrames) * 40 + c.shift_ms);
        runs.push_back(CorvTestStreams::Encode(spec));
        ASSERT_EQ(runs[1].size(), kRunFrames);
        runs[0].resize(runs[0].size() - c.leftOut);
    }
    std::vector<std::string> reference;
    for (const std::vector<CorvTestFrame>& run : runs) {
        const std::vector<std::string> pictures = CorvTestStreams::ReferenceMd5(run);
        reference.insert(reference.end(), pictures.begin(), pictures.end());
    }
    if (!c.restarted) {
        // Mid-GOP, in decode order: the step comes after a P picture whose B pictures follow it.
        for (size_t i = 15; i < runs[0].size(); ++i) {
            runs[0][i].timeStamp_ms = static_cast<uint64_t>(static_cast<int64_t>(runs[0][i].timeStamp_ms) + c.shift_ms);
            runs[0][i].decodeTime_ms =
                static_cast<uint64_t>(static_cast<int64_t>(runs[0][i].decodeTime_ms) + c.shift_ms);
        }
    }
    const std::string path = TempPath(std::string("stampsteps-") + c.name + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (std::vector<CorvTestFrame>& run : runs)
            for (CorvTestFrame& frame : run)
                ASSERT_TRUE(player.Video(frame));
        ASSERT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), reference);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StampSteps,
    testing::Values(StampStepCase{"h264_restarted_back", 0, 0, true, -4000, 0},
                    StampStepCase{"h264_bframes_restarted_back", 0, 2, true, -4000, 0},
                    StampStepCase{"h264_bframes_restarted_back_mid_gop", 0, 2, true, -4000, 2},
                    StampStepCase{"h264_bframes_restarted_a_little_back_mid_gop", 0, 2, true, -200, 2},
                    StampStepCase{"h264_bframes_restarted_ahead_mid_gop", 0, 2, true, 20000, 2},
                    StampStepCase{"h264_bframes_restarted_in_step_mid_gop", 0, 2, true, 0, 2},
                    StampStepCase{"h265_bframes_restarted_back_mid_gop", 1, 2, true, -4000, 2},
                    StampStepCase{"h264_bframes_back_mid_gop", 0, 2, false, -4000, 0},
                    StampStepCase{"h264_bframes_ahead_mid_gop", 0, 2, false, 20000, 0},
                    StampStepCase{"h265_bframes_back_mid_gop", 1, 2, false, -4000, 0}),
    [](const testing::TestParamInfo<StampStepCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The player's events of the recording (event 4): their values and texts.
struct RecordingEvents
{
    RecordingEvents() { Corv_Play_SetEventCallBack(&OnEvent, this); }
    ~RecordingEvents() { Corv_Play_SetEventCallBack(nullptr, nullptr); }
    static void OnEvent(int, int type, const char* text, int value, void* user)
    {
        auto* self = static_cast<RecordingEvents*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        if (type == CORV_PLAY_EVENT_RECORDING_INCOMPLETE)
            self->told.emplace_back(value, text);
    }
    std::vector<std::pair<int, std::string>> Told()
    {
        std::lock_guard<std::mutex> guard(lock);
        return told;
    }
    std::mutex lock;
    std::vector<std::pair<int, std::string>> told;
};

struct StandingCase
{
    const char* name;
    int bFrames;
    uint64_t (*stamp)(uint64_t decode_ms); // a frame's decode time stamp; its composition offset is kept
};

void PrintTo(const StandingCase& c, std::ostream* out)
{
    *out << c.name;
}

class StandingStamps : public testing::TestWithParam<StandingCase>
{};

// A live stream whose clock stands still or crawls (decode time stamps all 0, or a thousandth as
// fast as the pictures), with and without B-frames: the muxer takes decode times that advance
// only, so the pictures go a step apart in the order they came. The file holds every picture in
// the order shown and the sound fed with them, and Stop says it succeeded; nothing is told.
TEST_P(StandingStamps, EveryPictureAndTheSoundAreRecordedInOrder)
{
    const StandingCase& c = GetParam();
    CorvTestStreamSpec spec;
    spec.frames = 25;
    spec.keyInterval = 10;
    spec.bFrames = c.bFrames;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_EQ(frames.size(), 25u);
    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(frames);
    const std::string path = TempPath(std::string("standing-") + c.name + ".mp4");
    RecordingEvents events;
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < frames.size(); ++i) {
            const uint64_t offset_ms = frames[i].timeStamp_ms - frames[i].decodeTime_ms;
            frames[i].decodeTime_ms = c.stamp(frames[i].decodeTime_ms);
            frames[i].timeStamp_ms = frames[i].decodeTime_ms + offset_ms;
            ASSERT_TRUE(player.Video(frames[i]));
            // 40 ms of a tone: each buffer its own sound, at the frame's stamp.
            std::vector<int16_t> pcm = Tones(1, 8000, 320, static_cast<int64_t>(i) * 320);
            Corv_Play_Frame sound{};
            sound.data = reinterpret_cast<uint8_t*>(pcm.data());
            sound.size = static_cast<int>(pcm.size() * 2);
            sound.encType = CORV_ENC_PCM;
            sound.timeStamp = frames[i].decodeTime_ms;
            sound.bitsPerSample = 16;
            sound.samplesPerSec = 8000;
            sound.channels = 1;
            ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &sound, 0));
        }
        const Corv_Play_Frame end = CorvTestStreams::EndOfStream(0);
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &end, 1)); // every picture out of the decoder
        EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_TRUE(events.Told().empty());
    EXPECT_EQ(FfmpegProgram::DecodeMessages(path), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), reference);
    const std::vector<double> times = FfmpegProgram::PictureTimes_s(path);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_LT(times[i - 1], times[i]) << "picture " << i;
    EXPECT_NEAR(FfmpegProgram::StreamDuration_s(path, "a:0"), 1.0, 0.05);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Clocks, StandingStamps,
                         testing::Values(StandingCase{"allZero", 0, [](uint64_t) -> uint64_t { return 0; }},
                                         StandingCase{"allZeroWithBFrames", 2, [](uint64_t) -> uint64_t { return 0; }},
                                         StandingCase{"aThousandthAsFast", 0, [](uint64_t t) { return t / 1000; }},
                                         StandingCase{"aThousandthAsFastWithBFrames", 2,
                                                      [](uint64_t t) { return t / 1000; }}),
                         [](const testing::TestParamInfo<StandingCase>& info) { return std::string(info.param.name); });

// B-frames all shown at one time (every stamp 0, no composition offset): nothing gives the order
// they are shown in. The file holds every picture all the same; those placed out of their order
// are counted and told, and Stop says the recording did not succeed.
TEST(Mp4, PicturesWhoseStampsGiveNoOrderAreToldAndStopFails)
{
    CorvTestStreamSpec spec;
    spec.frames = 25;
    spec.keyInterval = 10;
    spec.bFrames = 2;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_EQ(frames.size(), 25u);
    const std::string path = TempPath("noorder.mp4");
    RecordingEvents events;
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (CorvTestFrame& frame : frames) {
            frame.timeStamp_ms = 0;
            frame.decodeTime_ms = 0;
            ASSERT_TRUE(player.Video(frame));
        }
        const Corv_Play_Frame end = CorvTestStreams::EndOfStream(0);
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &end, 1));
        EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    }
    const std::vector<std::pair<int, std::string>> told = events.Told();
    ASSERT_FALSE(told.empty());
    EXPECT_GE(told[0].first, 1);
    EXPECT_NE(told[0].second.find("not in the order they are shown"), std::string::npos) << told[0].second;
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), CorvTestStreams::ReferenceMd5(frames));
    std::remove(path.c_str());
}

// A file that cannot be begun (a container of one stream, which a recording's two are not): the
// header is tried once, at the first key frame, not again at every key frame with streams and an
// encoder added each time; the failure is told once and Stop says the recording failed.
TEST(Mp4, AHeaderThatFailsIsTriedOnceAndTold)
{
    const std::string path = TempPath("onestream.wav");
    RecordingEvents events;
    LogCapture log;
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < Frames().size(); ++i) // five key frames
            ASSERT_TRUE(player.Video(i, 1000 + 40 * i));
        player.WithWriter([](Mp4Writer* writer) {
            ASSERT_NE(writer, nullptr);
            EXPECT_TRUE(writer->headerTried());
            EXPECT_FALSE(writer->headerWritten());
        });
        EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_EQ(log.Count("the recording cannot begin"), 1);
    const std::vector<std::pair<int, std::string>> told = events.Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].second.find("could not be begun"), std::string::npos) << told[0].second;
    std::remove(path.c_str());
}

// Key frames no picture comes of, damaged in their SPS or their slice: Stop says no recording was
// made. An SPS that gives no picture size (nor any picture) begins no file, so no streams pile up
// in it; one that gives the size begins the file, but no picture reaches it: a file with no track
// a reader opens.
struct UndecodableKeyCase
{
    const char* name;
    uint8_t nalHeader; // of the NAL unit damaged, behind its start code
    void (*damage)(std::vector<uint8_t>::iterator nal, std::vector<uint8_t>& bytes);
    bool deltaFrames; // fed too
    bool fileBegun;
};

class UndecodableKeyFrames : public testing::TestWithParam<UndecodableKeyCase>
{};

TEST_P(UndecodableKeyFrames, RecordNothingAndStopFails)
{
    const UndecodableKeyCase& c = GetParam();
    const std::string path = TempPath(std::string(c.name) + ".mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < Frames().size(); ++i) {
            CorvTestFrame frame = Frames()[i];
            if (frame.key) {
                const std::vector<uint8_t> nal = {0, 0, 1, c.nalHeader};
                const auto at = std::search(frame.bytes.begin(), frame.bytes.end(), nal.begin(), nal.end());
                ASSERT_NE(at, frame.bytes.end());
                c.damage(at, frame.bytes);
            } else if (!c.deltaFrames) {
                continue;
            }
            player.Video(frame);
        }
        player.WithWriter([&c](Mp4Writer* writer) {
            ASSERT_NE(writer, nullptr);
            EXPECT_EQ(writer->headerTried(), c.fileBegun);
            EXPECT_EQ(writer->headerWritten(), c.fileBegun);
            EXPECT_EQ(writer->picturesWritten(), 0);
        });
        const Corv_Play_Frame end = CorvTestStreams::EndOfStream(0);
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &end, 1));
        EXPECT_FALSE(Corv_Play_StopConvMp4(player.handle));
    }
    EXPECT_TRUE(Demux(path).codecs.empty());
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, UndecodableKeyFrames,
    testing::Values(
        // An SPS id of 14 leading zero bits after the profile and level: an exp-Golomb code too
        // long to read, which no decoder takes either.
        UndecodableKeyCase{"spsWithoutASize", 0x67,
                           [](std::vector<uint8_t>::iterator nal, std::vector<uint8_t>&) {
                               nal[7] = 0x00;
                               nal[8] = 0x02;
                           },
                           true, false},
        // Every bit of the IDR slice set: first macroblock 0, slice type 0, a P slice in an IDR
        // picture.
        UndecodableKeyCase{"slicesNoDecoderTakes", 0x65,
                           [](std::vector<uint8_t>::iterator nal, std::vector<uint8_t>& bytes) {
                               std::fill(nal + 4, bytes.end(), 0xFF);
                           },
                           false, true}),
    [](const testing::TestParamInfo<UndecodableKeyCase>& info) { return std::string(info.param.name); });

// Key frames whose parameter sets make no configuration record (their PPS made another kind of
// unit) do not begin the file, which a reader could not open without one: the recording begins at
// the first key frame whose sets make one, and holds what the player decodes from there.
TEST(Mp4, TheFileBeginsAtTheFirstKeyFrameWhoseSetsMakeARecord)
{
    const size_t firstWhole = 10;
    ASSERT_TRUE(Frames()[firstWhole].key);
    const std::string path = TempPath("firstrecord.mp4");
    {
        Player player;
        ASSERT_EQ(Corv_Play_StartConvMp4(player.handle, path.c_str()), 1);
        for (size_t i = 0; i < Frames().size(); ++i) {
            CorvTestFrame frame = Frames()[i];
            if (frame.key && i < firstWhole) {
                const std::vector<uint8_t> pps = {0, 0, 1, 0x68};
                const auto at = std::search(frame.bytes.begin(), frame.bytes.end(), pps.begin(), pps.end());
                ASSERT_NE(at, frame.bytes.end());
                at[3] = 0x66; // SEI
            }
            player.Video(frame);
        }
        const Corv_Play_Frame end = CorvTestStreams::EndOfStream(0);
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &end, 1));
        EXPECT_TRUE(Corv_Play_StopConvMp4(player.handle));
    }
    const std::vector<CorvTestFrame> fromWhole(Frames().begin() + firstWhole, Frames().end());
    EXPECT_EQ(FfmpegProgram::PictureMd5(path), CorvTestStreams::ReferenceMd5(fromWhole));
    std::remove(path.c_str());
}

} // namespace
