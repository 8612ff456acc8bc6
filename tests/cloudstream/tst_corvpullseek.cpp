// Seeks in recordings from nginx's vod, before and after nginx has sent the whole file, while its
// end is on its way and long after the end was shown, with and without a key-frame index, played with their sound at its
// pace: each shows the key picture at or before its target and then every picture to the last,
// as ffmpeg decodes them, and the MP4 file recorded across it holds pictures that all decode, in
// display order.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "FfmpegProgram.h"
#include "FlvRetime.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "TcpCutRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
// 25 pictures a second with B-frames, a key picture every second, and a tone.
constexpr int kSeconds = 8;
constexpr int kPictures = kSeconds * 25;
constexpr uint64_t kShortSilenceLimit_ms = 1000;

// The pictures as ffmpeg decodes them, and each key picture's decode time stamp, the one a seek
// names.
struct Recording : FfmpegProgram::DecodedVideo
{
    std::vector<double> keyDecodeTimes_s;
};

bool Make(const std::string& arguments, const std::string& path, Recording& recording)
{
    if (!FfmpegProgram::Make("-y " + arguments + " " + FfmpegProgram::Quoted(path)).empty())
        return false;
    static_cast<FfmpegProgram::DecodedVideo&>(recording) = FfmpegProgram::DecodeVideo(path);
    double decode_s = 0;
    char flags[8] = {};
    const std::string keys =
        FfmpegProgram::Run("ffprobe -v error -select_streams v:0 -show_entries packet=dts_time,flags "
                           "-of csv=p=0 " +
                           FfmpegProgram::Quoted(path));
    for (size_t at = 0; at < keys.size(); at = keys.find('\n', at) + 1) {
        if (std::sscanf(keys.c_str() + at, "%lf,%7[^\n]", &decode_s, flags) == 2 && flags[0] == 'K')
            recording.keyDecodeTimes_s.push_back(decode_s);
        if (keys.find('\n', at) == std::string::npos)
            break;
    }
    return recording.md5.size() == recording.times_s.size() &&
           recording.keyDecodeTimes_s.size() == recording.keyTimes_s.size();
}

enum File { kPlain, kIndexed };

class RecordingSeekTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_recordings = new std::vector<Recording>(2);
        const std::string seconds = std::to_string(kSeconds);
        const bool made =
            Make("-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + seconds +
                     " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + seconds +
                     " -c:v libx264 -preset veryfast -bf 3 -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p"
                     " -c:a aac -ac 1 -f flv",
                 Path(kPlain), (*s_recordings)[kPlain]) &&
            Make("-i " + FfmpegProgram::Quoted(Path(kPlain)) + " -c copy -flvflags add_keyframe_index -f flv",
                 Path(kIndexed), (*s_recordings)[kIndexed]);
        if (!made)
            s_recordings->assign(2, Recording());
    }
    static void TearDownTestSuite()
    {
        delete s_server; // and its folder, the recordings with it
        delete s_recordings;
        s_server = nullptr;
        s_recordings = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText(); }
    void TearDown() override
    {
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
        // A failed case keeps its file to be looked at.
        if (HasFailure())
            std::printf("the MP4 file is kept: %s\n", m_mp4.c_str());
        else
            std::remove(m_mp4.c_str());
    }

    static std::string Name(File file) { return file == kPlain ? "plain.flv" : "indexed.flv"; }
    static std::string Path(File file) { return s_server->VodFolder() + "/" + Name(file); }

    static NginxRtmpServer* s_server;
    static std::vector<Recording>* s_recordings;
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

NginxRtmpServer* RecordingSeekTest::s_server = nullptr;
std::vector<Recording>* RecordingSeekTest::s_recordings = nullptr;

// The pictures from the key picture at or before target_ms (by its decode time stamp) to the last.
std::vector<std::string> FromKeyPicture(const Recording& recording, int target_ms)
{
    double key_s = recording.keyTimes_s.front();
    for (size_t i = 0; i < recording.keyTimes_s.size(); ++i)
        if (recording.keyDecodeTimes_s[i] * 1000 <= target_ms + 0.5)
            key_s = std::max(key_s, recording.keyTimes_s[i]);
    const auto key = std::find(recording.times_s.begin(), recording.times_s.end(), key_s);
    return std::vector<std::string>(recording.md5.begin() + (key - recording.times_s.begin()), recording.md5.end());
}

enum When {
    kAtPicture,             // once atPicture pictures were shown
    kOnceAllWasSent,        // once nginx has sent the whole file
    kWhileTheEndIsOnItsWay, // nginx has sent its end, the unit has not read it yet: what it has
                            // was sent well before the last two seconds
    kLongAfterTheEnd,       // once the end was shown and nginx has been silent past the silence limit
};

struct SeekCase
{
    const char* name;
    File file;
    When when;
    int atPicture;
    int target_ms;
};

void PrintTo(const SeekCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecordingSeek : public RecordingSeekTest, public ::testing::WithParamInterface<SeekCase>
{};

// Event 4 once, then the recording from the key picture on, nothing corrupt or lost, then the end.
// nginx plays a file without a key-frame index from its start, one with an index from the key
// picture after the position asked for, and it has ended the file once it has sent all of it.
// The seek is made on the connection there is: the end nginx sent for the position left (its
// "NetStream.Play.Stop" too) does not end it.
TEST_P(RecordingSeek, ShowsTheKeyPictureAtOrBeforeTheTargetAndEveryPictureAfter)
{
    const SeekCase& c = GetParam();
    const Recording& recording = (*s_recordings)[c.file];
    ASSERT_EQ(recording.md5.size(), static_cast<size_t>(kPictures));
    TcpCutRelay link(s_server->Port());
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(link.Port()) + "/vod/" + Name(c.file);
    const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    m_mp4 = "/tmp/corvpullseek-" + std::to_string(getpid()) + "-" + c.name + ".mp4";
    ASSERT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    const std::string noPacket = "port=" + std::to_string(port) + ", no packet";
    switch (c.when) {
    case kAtPicture:
        ASSERT_TRUE(output.WaitForPictures(c.atPicture));
        break;
    case kOnceAllWasSent:
        ASSERT_TRUE(events.WaitForLog("port=" + std::to_string(port) + ", NetStream.Play.Complete received"));
        break;
    case kWhileTheEndIsOnItsWay:
        CStreamUnit::SetSilenceLimit(60000); // the held link is slow, not lost
        ASSERT_TRUE(output.WaitForPictures(1));
        link.HoldServerBytes(true);
        ASSERT_TRUE(link.WaitForHeldText("NetStream.Play.Stop", 30000));
        break;
    case kLongAfterTheEnd:
        CStreamUnit::SetSilenceLimit(kShortSilenceLimit_ms);
        ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
        // Reads time out every 2000 ms: the second time-out after the end is past the limit.
        ASSERT_TRUE(events.WaitForLog(noPacket, events.CountLog(noPacket) + 2));
        break;
    }
    const int endsBefore = events.Count(port, CORV_EVENT_PLAY_COMPLETE);
    const size_t shownBefore = output.Pictures().size();
    registry.seek(port, c.target_ms);
    const size_t shownAtSeek = output.Pictures().size();
    if (c.when == kWhileTheEndIsOnItsWay) {
        ASSERT_TRUE(link.WaitForHeldText("NetStream.Seek.Notify"));
        link.HoldServerBytes(false);
    }
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, endsBefore + 1, 60000));
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);

    const std::vector<std::string> expected = FromKeyPicture(recording, c.target_ms);
    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_GE(shown.size(), shownAtSeek + expected.size());
    // After the seek: a picture of the position left that was on its way, then the recording
    // from the key picture on, and nothing else.
    EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(expected.size()), shown.end()), expected);
    EXPECT_LE(shown.size() - shownAtSeek - expected.size(), 1u);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), endsBefore + 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_EQ(link.Accepted(), 1);

    // The file: every picture decodes, in display order: later in ffmpeg's decode each, but for
    // the one step back of a backward seek; the last is the recording's.
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    const std::vector<std::string> recorded = FfmpegProgram::PictureMd5(m_mp4);
    EXPECT_EQ(FfmpegProgram::PacketCount(m_mp4, "v:0"), static_cast<int>(recorded.size()));
    int stepsBack = 0;
    int leaps = 0; // pictures of the source passed over
    long previous = -1;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const auto found = std::find(recording.md5.begin(), recording.md5.end(), recorded[i]);
        ASSERT_NE(found, recording.md5.end())
            << "picture " << i << " of " << recorded.size()
            << " in the file is none of the source's; the picture before it is " << previous << " of the source";
        if (found - recording.md5.begin() <= previous)
            ++stepsBack;
        else if (found - recording.md5.begin() > previous + 1)
            ++leaps;
        previous = found - recording.md5.begin();
    }
    // The position left ends whole: no picture before its last one is missing.
    const bool backward = expected.size() > recording.md5.size() - shownBefore;
    EXPECT_EQ(stepsBack, backward ? 1 : 0);
    EXPECT_LE(leaps, backward ? 0 : 1);
    EXPECT_EQ(previous, static_cast<long>(recording.md5.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Seeks, RecordingSeek,
    ::testing::Values(SeekCase{"forward", kPlain, kAtPicture, 25, 5000},
                      SeekCase{"forwardBetweenKeyPictures", kPlain, kAtPicture, 25, 5500},
                      SeekCase{"forwardWithAnIndex", kIndexed, kAtPicture, 25, 5500},
                      SeekCase{"backwardOnceAllWasSent", kPlain, kOnceAllWasSent, 0, 2000},
                      SeekCase{"forwardOnceAllWasSent", kPlain, kOnceAllWasSent, 0, 7000},
                      SeekCase{"backwardWithAnIndexOnceAllWasSent", kIndexed, kOnceAllWasSent, 0, 1500},
                      SeekCase{"whileTheEndIsOnItsWay", kPlain, kWhileTheEndIsOnItsWay, 0, 6000},
                      SeekCase{"withAnIndexWhileTheEndIsOnItsWay", kIndexed, kWhileTheEndIsOnItsWay, 0, 6500},
                      SeekCase{"beforeTheFirstKeyPicture", kPlain, kAtPicture, 25, 0},
                      SeekCase{"backwardLongAfterTheEnd", kPlain, kLongAfterTheEnd, 0, 3000}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Longer recordings of several key picture shapes, each with and without a key-frame index.
enum Shape { kEvery2sB, kEvery2s, kEvery1sB, kIrregular, kShapes };
constexpr int kLandingSeconds = 30;

std::string ShapeName(Shape shape, bool indexed)
{
    static const char* const names[kShapes] = {"every2sB", "every2s", "every1sB", "irregular"};
    return std::string(names[shape]) + (indexed ? "-indexed.flv" : ".flv");
}

struct LandingCase
{
    const char* name;
    Shape shape;
    bool indexed;
    int keyIndex; // the target lies offset_ms from this key picture's decode time; -1: at offset_ms
    int offset_ms;
    int backFrom; // -1: the seek is made from the start; else first to this key picture, then back
    int playFirst_s;
};

void PrintTo(const LandingCase& c, std::ostream* out)
{
    *out << c.name;
}

// A registry with its events and what its players show, and seeks judged by their pictures.
class SeekingPlayer
{
protected:
    // Seeks to target_ms: true when, after at most one picture of the position left, the pictures
    // shown are the recording's from the key picture at or before reference_ms (the target on
    // the recording's own stamps) on.
    ::testing::AssertionResult SeekLands(int port, int target_ms, const Recording& recording, int reference_ms)
    {
        const std::vector<std::string> expected = FromKeyPicture(recording, reference_ms);
        const size_t judged = std::min<size_t>(expected.size(), 3);
        const int seeksBefore = events.Count(port, CORV_EVENT_SEEK_DONE);
        registry.seek(port, target_ms);
        // Counted once the seek has returned: a picture whose callback had begun may still come.
        const size_t shownAtSeek = output.Pictures().size();
        if (!events.WaitFor(port, CORV_EVENT_SEEK_DONE, seeksBefore + 1, 30000) ||
            !output.WaitForPictures(shownAtSeek + judged + 1))
            return ::testing::AssertionFailure() << "no pictures after the seek to " << target_ms << " ms";
        const std::vector<std::string> shown = output.PictureMd5();
        for (size_t left = 0; left <= 1; ++left)
            if (std::equal(expected.begin(), expected.begin() + static_cast<long>(judged),
                           shown.begin() + static_cast<long>(shownAtSeek + left)))
                return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "seek to " << target_ms << " ms: expected from the picture of "
                << recording.times_s[recording.md5.size() - expected.size()] << " s, shown:";
        for (size_t i = shownAtSeek; i < shownAtSeek + judged + 1; ++i) {
            const auto found = std::find(recording.md5.begin(), recording.md5.end(), shown[i]);
            failure << " " << (found == recording.md5.end() ? -1.0 : recording.times_s[found - recording.md5.begin()]);
        }
        return failure;
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
};

class SeekLanding : public SeekingPlayer, public ::testing::TestWithParam<LandingCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_recordings = new std::vector<Recording>(2 * kShapes);
        const std::string seconds = std::to_string(kLandingSeconds);
        const std::string pictures = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + seconds;
        const std::string sound =
            " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + seconds + " -c:a aac -ac 1";
        const std::string video = " -pix_fmt yuv420p -c:v libx264 -preset veryfast -sc_threshold 0 ";
        const std::string shapes[kShapes] = {
            video + "-g 50 -keyint_min 50", // libx264's B-frames, no sound
            sound + video + "-bf 0 -g 50 -keyint_min 50",
            sound + video + "-bf 3 -g 25 -keyint_min 25",
            sound + video + "-bf 0 -g 1000 -force_key_frames 0,1.4,4,4.6,7.2,11.8,12.4,16,19.2,23,27.4",
        };
        for (int shape = 0; shape < kShapes; ++shape) {
            const std::string plain = Path(static_cast<Shape>(shape), false);
            if (!Make(pictures + shapes[shape] + " -f flv", plain, (*s_recordings)[2 * shape]) ||
                !Make("-i " + FfmpegProgram::Quoted(plain) + " -c copy -flvflags add_keyframe_index -f flv",
                      Path(static_cast<Shape>(shape), true), (*s_recordings)[2 * shape + 1]))
                (*s_recordings)[2 * shape] = Recording();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_recordings;
        s_server = nullptr;
        s_recordings = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText(); }

    static std::string Path(Shape shape, bool indexed)
    {
        return s_server->VodFolder() + "/" + ShapeName(shape, indexed);
    }
    static const Recording& RecordingOf(const LandingCase& c)
    {
        return (*s_recordings)[2 * c.shape + (c.indexed ? 1 : 0)];
    }
    static int KeyDecode_ms(const Recording& recording, int key)
    {
        return static_cast<int>(recording.keyDecodeTimes_s[static_cast<size_t>(key)] * 1000 + 0.5);
    }

    static NginxRtmpServer* s_server;
    static std::vector<Recording>* s_recordings;
};

NginxRtmpServer* SeekLanding::s_server = nullptr;
std::vector<Recording>* SeekLanding::s_recordings = nullptr;

// nginx plays a file without a key-frame index from its start, one with an index from the key
// picture after the position asked for: either way the pictures after a seek start at the key
// picture at or before its target (on it, just after it, just before the next), also after a
// seek back, for regular and irregular key pictures, with and without B-frames.
TEST_P(SeekLanding, StartsAtTheKeyPictureAtOrBeforeTheTarget)
{
    const LandingCase& c = GetParam();
    const Recording& recording = RecordingOf(c);
    ASSERT_EQ(recording.md5.size(), static_cast<size_t>(kLandingSeconds * 25));
    const std::string url = s_server->Url("vod", ShapeName(c.shape, c.indexed));
    const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_TRUE(output.WaitForPictures(static_cast<size_t>(c.playFirst_s * 25)));
    if (c.backFrom >= 0)
        ASSERT_TRUE(
            SeekLands(port, KeyDecode_ms(recording, c.backFrom), recording, KeyDecode_ms(recording, c.backFrom)));
    const int target_ms = c.keyIndex < 0 ? c.offset_ms : KeyDecode_ms(recording, c.keyIndex) + c.offset_ms;
    EXPECT_TRUE(SeekLands(port, target_ms, recording, target_ms));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SeekLanding,
                         ::testing::Values(LandingCase{"bFramesFrom5sTo12s", kEvery2sB, false, -1, 12000, -1, 5},
                                           LandingCase{"bFramesIndexedFrom5sTo12s", kEvery2sB, true, -1, 12000, -1, 5},
                                           LandingCase{"every2sOnAKeyPicture", kEvery2s, false, 6, 0, -1, 1},
                                           LandingCase{"every2sJustAfter", kEvery2s, false, 6, 40, -1, 1},
                                           LandingCase{"every2sIndexedJustBefore", kEvery2s, true, 6, -40, -1, 1},
                                           LandingCase{"every2sBackward", kEvery2s, false, 3, 0, 10, 1},
                                           LandingCase{"every1sBOnAKeyPicture", kEvery1sB, false, 12, 0, -1, 1},
                                           LandingCase{"every1sBIndexedJustBefore", kEvery1sB, true, 12, -40, -1, 1},
                                           LandingCase{"irregularOnAKeyPicture", kIrregular, false, 6, 0, -1, 1},
                                           LandingCase{"irregularJustBefore", kIrregular, false, 6, -40, -1, 1},
                                           LandingCase{"irregularIndexedJustAfter", kIrregular, true, 5, 40, -1, 1},
                                           LandingCase{"irregularIndexedBackward", kIrregular, true, 3, 40, 8, 1}),
                         [](const ::testing::TestParamInfo<LandingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Recordings whose RTMP stamps start 20 s before 2^31 (and pass it, counted in 32 bits, or wrap
// there as FFmpeg's 31-bit FLV writer does) or before 2^32 (and wrap): the caller's seeks and
// positions count from the recording's start all the same.
enum Stamps { kPass31, kWrap31, kWrap32 };
constexpr int kWrapSeconds = 40;
constexpr uint32_t kBeforeTheWrap_ms = 20000;
constexpr uint32_t k31 = 1u << 31;
// nginx compares the point up to which it sends with the stamps in 32 bits, and a timer of its
// firing late carries that point past a wrap of 32 bits while messages just before it are still
// to go (see tst_corvtimejumps): the stamps before that wrap end this much short of it.
constexpr uint32_t kShortOfTheWrap_ms = 300;

uint32_t Restamp(Stamps stamps, uint32_t t_ms)
{
    switch (stamps) {
    case kPass31:
        return t_ms + k31 - kBeforeTheWrap_ms;
    case kWrap31:
        return (t_ms + k31 - kBeforeTheWrap_ms) % k31;
    case kWrap32:
        break;
    }
    return t_ms < kBeforeTheWrap_ms ? t_ms - kBeforeTheWrap_ms - kShortOfTheWrap_ms : t_ms - kBeforeTheWrap_ms;
}

// A time of the recording as restamped, from its start, at t_ms of its source; and back.
int OwnTime(Stamps stamps, int t_ms)
{
    return stamps == kWrap32 && t_ms >= static_cast<int>(kBeforeTheWrap_ms) ? t_ms + kShortOfTheWrap_ms : t_ms;
}
int SourceTime(Stamps stamps, int own_ms)
{
    return stamps == kWrap32 && own_ms >= static_cast<int>(kBeforeTheWrap_ms + kShortOfTheWrap_ms)
               ? own_ms - kShortOfTheWrap_ms
               : own_ms;
}

struct WrappedCase
{
    const char* name;
    Stamps stamps;
    bool bFrames;
    bool indexed;
};

void PrintTo(const WrappedCase& c, std::ostream* out)
{
    *out << c.name;
}

class WrappedStampsSeek : public SeekingPlayer, public ::testing::TestWithParam<WrappedCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_recordings = new std::vector<Recording>(2);
        const std::string seconds = std::to_string(kWrapSeconds);
        for (int bFrames = 0; bFrames < 2; ++bFrames) {
            Recording& recording = (*s_recordings)[static_cast<size_t>(bFrames)];
            const std::string source = SourcePath(bFrames != 0);
            if (!Make("-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + seconds +
                          " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + seconds +
                          " -c:a aac -ac 1 -pix_fmt yuv420p -c:v libx264 -preset veryfast -sc_threshold 0 -g 50 "
                          "-keyint_min 50 -bf " +
                          (bFrames ? "3" : "0") + " -flvflags add_keyframe_index -f flv",
                      source, recording))
                recording = Recording();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_recordings;
        s_server = nullptr;
        s_recordings = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        const WrappedCase& c = GetParam();
        // The source's key-frame index counts from its start, as the restamped file's own time.
        const std::string source = SourcePath(c.bFrames);
        const std::string plain = source + ".plain.flv";
        if (!c.indexed)
            ASSERT_EQ(FfmpegProgram::Make("-y -i " + FfmpegProgram::Quoted(source) + " -c copy -f flv " +
                                          FfmpegProgram::Quoted(plain)),
                      "");
        ASSERT_TRUE(RetimeFlv(
            c.indexed ? source : plain, s_server->VodFolder() + "/" + c.name + ".flv",
            [&c](uint32_t t_ms) { return Restamp(c.stamps, t_ms); }, FlvComposition::Restamped));
        std::remove(plain.c_str());
    }

    static std::string SourcePath(bool bFrames)
    {
        return s_server->VodFolder() + (bFrames ? "/source-b.flv" : "/source.flv");
    }
    const Recording& RecordingOf() const { return (*s_recordings)[GetParam().bFrames ? 1 : 0]; }
    // Seeks to own_ms of the recording.
    ::testing::AssertionResult SeekLandsAt(int port, int own_ms)
    {
        return SeekLands(port, own_ms, RecordingOf(), SourceTime(GetParam().stamps, own_ms));
    }
    // The recording's own time of a picture shown: its time on the callbacks' clock (the stream's,
    // modulo 2^31) from its first frame's.
    int OwnTimeOf(const PlayerOutput::Picture& picture) const
    {
        const uint32_t start = Restamp(GetParam().stamps, 0) & 0x7FFFFFFFu;
        return static_cast<int>((static_cast<uint32_t>(picture.time) - start) & 0x7FFFFFFFu);
    }
    // The position the registry gives lies at the picture shown last, at most a second past it.
    ::testing::AssertionResult PositionAtThePictureShown(int port)
    {
        const int position_ms = registry.GetCurrentDuration(port);
        const int shown_ms = OwnTimeOf(output.Pictures().back());
        if (position_ms >= shown_ms - 100 && position_ms <= shown_ms + 1000)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "position " << position_ms << " ms, the picture shown is of " << shown_ms << " ms";
    }

    static NginxRtmpServer* s_server;
    static std::vector<Recording>* s_recordings;
};

NginxRtmpServer* WrappedStampsSeek::s_server = nullptr;
std::vector<Recording>* WrappedStampsSeek::s_recordings = nullptr;

// Forward across the wrap, back across it, and to the end: each seek shows the key picture at or
// before its target, and the position follows the pictures from the recording's start, to its
// last picture's time at the end.
TEST_P(WrappedStampsSeek, TargetsAndPositionsCountFromTheRecordingsStart)
{
    const WrappedCase& c = GetParam();
    const Recording& recording = RecordingOf();
    ASSERT_EQ(recording.md5.size(), static_cast<size_t>(kWrapSeconds * 25));
    output.SoundOff();
    const int port =
        registry.open(s_server->Url("vod", std::string(c.name) + ".flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_TRUE(output.WaitForPictures(50));
    EXPECT_TRUE(PositionAtThePictureShown(port));
    ASSERT_TRUE(SeekLandsAt(port, 30000));
    EXPECT_TRUE(PositionAtThePictureShown(port));
    ASSERT_TRUE(SeekLandsAt(port, 10500));
    EXPECT_TRUE(PositionAtThePictureShown(port));
    const int end_ms = OwnTime(c.stamps, static_cast<int>(recording.times_s.back() * 1000 + 0.5));
    ASSERT_TRUE(SeekLandsAt(port, end_ms - 1500));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    EXPECT_EQ(OwnTimeOf(output.Pictures().back()), end_ms);
    EXPECT_NEAR(registry.GetCurrentDuration(port), end_ms, 200); // the last frame decoded, a B picture or the last
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 3);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, WrappedStampsSeek,
    ::testing::Values(WrappedCase{"pass31", kPass31, false, false}, WrappedCase{"pass31BFrames", kPass31, true, false},
                      WrappedCase{"pass31BFramesIndexed", kPass31, true, true},
                      WrappedCase{"wrap31", kWrap31, false, false}, WrappedCase{"wrap31BFrames", kWrap31, true, false},
                      WrappedCase{"wrap32", kWrap32, false, false}, WrappedCase{"wrap32BFrames", kWrap32, true, false},
                      WrappedCase{"wrap32BFramesIndexed", kWrap32, true, true}),
    [](const ::testing::TestParamInfo<WrappedCase>& info) { return std::string(info.param.name); });

} // namespace
