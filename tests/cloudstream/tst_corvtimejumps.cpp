// Recordings whose time stamps jump: a publisher that started again (its stamps back at 0), a
// step back, holes in the stamps (skipped from 5 s on, kept below), clocks that wrap at 31 bits (FFmpeg's FLV writer) and at 32
// (FLV files of the flash-and-beep clip restamped, from nginx's vod), and an HLS playlist of two
// encodes joined by a discontinuity. Each is played with the sound taken at a sound card's pace
// and recorded into an MP4 file: the pictures keep their pace and the sound its step with them,
// the callbacks' times never go negative, and in the file every beep is heard with its flash and
// the two tracks end together. And seeks across a wrap, either way: the pictures from the key
// picture at or before the target (in the recording's own time), to the end; and nginx stuck at a
// wrap of its stamps is not waited for for ever.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "FlashBeepClip.h"
#include "FlvRetime.h"
#include "HttpsFileServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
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
// Pictures a second of the clip, and the step of their stamps.
constexpr int kPicturesPerSecond = 25;
constexpr int kPictureStep_ms = 1000 / kPicturesPerSecond;
// Sound buffers further apart than this (their stamps against the end of the one before) jumped.
constexpr int64_t kSoundSlack_ms = 100;
// How far the sound may move against the pictures over the clip.
constexpr double kInStep_s = 0.3;
// The sound card holds 170 ms ahead of what it plays, as a sound server's buffer does: a feeding
// thread kept from the processor on a busy machine (under a sanitizer most) does not starve it.
constexpr int kCardBuffer_bytes = 32768;
// A sound card running dry for less than this is its feeding thread waiting for the processor, or
// a short pause of the stream's own; over the clip those whiles add up to no more than the
// stream's pause and this. A fault that starves the card in many short gaps goes past it.
constexpr double kStarvedGap_s = 0.25;
constexpr double kStarvedLimit_s = 0.1;
// How far the pictures after the jump may come ahead of their time, and how far the earliest of
// them may lie behind it. A jump mistaken hurries them by seconds or holds them back by all of
// it; a busy machine only ever shows pictures late, and the server paces a hole in the stamps
// (less the lead it keeps) before the jump reaches the player.
constexpr double kAhead_s = 0.1;
constexpr double kHeldBack_s = 2.5;
constexpr uint32_t k31 = 1u << 31;
// nginx-rtmp compares the point up to which it sends (its clock, the buffer length and a second)
// with the stamps in 32 bits: once that point has wrapped past 2^32, a message from before the
// wrap still to be sent is taken for one 49.7 days ahead, and nginx waits that long after it.
// The unit keeps the point short of the wrap, but nginx's timer firing late on a busy machine
// still carries it past the last messages before the wrap when they lie a message's interval
// (about 20 ms) short of it. The clips that wrap at 32 bits end their first half this much short
// of the wrap, so that only a stall of nginx longer than that trips it; the player keeps it as a
// pause.
constexpr uint32_t kShortOfTheWrap_ms = 300;
constexpr double kShortOfTheWrap_s = kShortOfTheWrap_ms / 1000.0;
// A clip starting this close to the wrap has nginx's first point past it at once.
constexpr uint32_t kStartShortOfTheWrap_ms = 500;
uint32_t WrappedAt32Bits(uint32_t t)
{
    return t < kHalf_ms ? t - kHalf_ms - kShortOfTheWrap_ms : t - kHalf_ms;
}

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
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
        std::string error;
        const std::string plain = s_root + "/plain.flv";
        ASSERT_TRUE(FlashBeepClip::Write(plain, 2 * kHalf_s, "-f flv", error)) << error;
        s_sourceFlashes = FlashBeepClip::FlashesIn(plain).size();
        // x264 takes the B-frames after its tune, which has none.
        const std::string bFrames = s_root + "/bframes.flv";
        ASSERT_TRUE(FlashBeepClip::Write(bFrames, 2 * kHalf_s, "-bf 2 -f flv", error)) << error;
        ASSERT_TRUE(RetimeFlv(bFrames, s_server->VodFolder() + "/wrap32bframes.flv", WrappedAt32Bits,
                              FlvComposition::Restamped));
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
            {"wrap32.flv", WrappedAt32Bits},
            {"startsShortOfTheWrap.flv", [](uint32_t t) { return t - kStartShortOfTheWrap_ms; }},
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
    double pause_s;   // a hole short of a jump is the stream's own pause, kept
};

void PrintTo(const JumpCase& c, std::ostream* out)
{
    *out << c.name;
}

// A clip played from nginx into a player.
class ClipPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Clips::s_server, nullptr);
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
    }

    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
};

class TimeJumps : public ClipPlay, public ::testing::WithParamInterface<JumpCase>
{
protected:
    void SetUp() override
    {
        ClipPlay::SetUp();
        m_mp4 = Clips::s_root + "/" + GetParam().name + ".mp4";
        output.SetCardBuffer(kCardBuffer_bytes);
    }
    void TearDown() override { std::remove(m_mp4.c_str()); }

    std::string m_mp4;
};

// How far the callbacks' clock went from one time to a later one: it counts modulo 2^31 (a time
// and a length added may pass 2^31, hence 64 bits).
int64_t Elapsed_ms(int64_t from_ms, int64_t to_ms)
{
    return (to_ms - from_ms) & 0x7FFFFFFF;
}

// The first picture whose stamp leaves the step of those before it; the count when none does.
size_t StepBreak(const std::vector<PlayerOutput::Picture>& pictures)
{
    for (size_t i = 1; i < pictures.size(); ++i)
        if (std::abs(Elapsed_ms(pictures[i - 1].time, pictures[i].time) - kPictureStep_ms) > kPictureStep_ms / 2)
            return i;
    return pictures.size();
}

// The first picture after the jump: where the stamps leave their step, or half-way along them
// where the player gives them on one time line (a wrapped clock, a playlist's time).
size_t JumpIndex(const std::vector<PlayerOutput::Picture>& pictures)
{
    if (StepBreak(pictures) < pictures.size())
        return StepBreak(pictures);
    for (size_t i = 1; i < pictures.size(); ++i)
        if (Elapsed_ms(pictures.front().time, pictures[i].time) >= kHalf_ms - kPictureStep_ms / 2)
            return i;
    return pictures.size();
}

// The sound the card took is through the picture of time_ms: a buffer after the sound's last
// jump (a hole or a step of its stamps) ends at or past it, once the sound has jumped as often
// as the pictures did. On the callbacks' clock, modulo 2^31.
bool SoundThrough(const std::vector<PlayerOutput::Sound>& sounds, int time_ms, int pictureJumps)
{
    constexpr int64_t kHalfRange_ms = int64_t(1) << 30;
    auto difference_ms = [](int64_t from_ms, int64_t to_ms) {
        const int64_t elapsed_ms = Elapsed_ms(from_ms, to_ms);
        return elapsed_ms >= kHalfRange_ms ? elapsed_ms - 2 * kHalfRange_ms : elapsed_ms;
    };
    size_t afterJump = 0;
    int jumps = 0;
    for (size_t i = 1; i < sounds.size(); ++i)
        if (std::abs(difference_ms(int64_t{sounds[i - 1].time_ms} + sounds[i - 1].length_ms, sounds[i].time_ms)) >
            kSoundSlack_ms) {
            afterJump = i;
            ++jumps;
        }
    if (jumps < pictureJumps)
        return false;
    for (size_t i = afterJump; i < sounds.size(); ++i)
        if (difference_ms(time_ms, int64_t{sounds[i].time_ms} + sounds[i].length_ms) >= 0)
            return true;
    return false;
}

// How late a run of pictures came against the earliest of them (a stall of the machine delays
// every picture due meanwhile; the one picture a decoder holds until the next frame after a kept
// pause is no stall).
double StallLate_s(std::vector<double>::const_iterator from, std::vector<double>::const_iterator to)
{
    constexpr long kRun = 3;
    const double earliest = *std::min_element(from, to);
    double late_s = 0;
    for (auto run = from; to - run >= kRun; ++run)
        late_s = std::max(late_s, *std::min_element(run, run + kRun) - earliest);
    return late_s;
}

// When each picture was shown against its time on the stream's own clock: its place in the clip,
// the kept pause added from the jump on.
std::vector<double> ShownAgainstTheStream_s(const std::vector<PlayerOutput::Picture>& pictures, size_t jump,
                                            double pause_s)
{
    std::vector<double> offsets;
    for (size_t i = 0; i < pictures.size(); ++i)
        offsets.push_back(pictures[i].shown_s - static_cast<double>(i) / kPicturesPerSecond -
                          (i >= jump ? pause_s : 0));
    return offsets;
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
    // Every picture was shown; the recording stops once the player has also handed out the sound
    // of the last one. How far the sound had come when the pictures ended is the machine's timing
    // (its sound card is fed at its pace), not the stream's.
    const std::vector<PlayerOutput::Picture> shownPictures = output.Pictures();
    ASSERT_FALSE(shownPictures.empty());
    const int pictureJumps = StepBreak(shownPictures) < shownPictures.size() ? 1 : 0;
    EXPECT_TRUE(output.WaitForSound([&](const std::vector<PlayerOutput::Sound>& sounds) {
        return SoundThrough(sounds, shownPictures.back().time, pictureJumps);
    })) << "no sound through the last picture at "
        << shownPictures.back().time << " ms";
    EXPECT_TRUE(registry.StopConvMp4(port));
    // The sound card has the clip's sound, less what the encoder's delay and the key frame wait cost.
    EXPECT_TRUE(output.WaitForSound(static_cast<long>(2 * kHalf_s * kSoundBytesPerSecond * 0.95)));
    registry.close(port);

    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    ASSERT_GE(pictures.size(), static_cast<size_t>(2 * kHalf_s * kPicturesPerSecond - 2));
    for (const PlayerOutput::Picture& picture : pictures)
        ASSERT_GE(picture.time, 0) << "a picture after " << picture.shown_s << " s";
    // The pictures keep their pace across the jump: judged by the earliest on each side of it
    // against the stream's clock, as a late picture (a busy machine) says nothing of the pace.
    const size_t jump = JumpIndex(pictures);
    ASSERT_GT(jump, pictures.size() / 4);
    ASSERT_LT(jump, pictures.size() * 3 / 4);
    const std::vector<double> shown = ShownAgainstTheStream_s(pictures, jump, c.pause_s);
    const auto afterJump = shown.begin() + static_cast<long>(jump);
    const double onTime_s = *std::min_element(shown.begin(), afterJump);
    const double afterJump_s = *std::min_element(afterJump, shown.end());
    EXPECT_GE(afterJump_s - onTime_s, -kAhead_s) << "pictures after the jump hurried by " << onTime_s - afterJump_s;
    EXPECT_LE(afterJump_s - onTime_s, kHeldBack_s) << "pictures after the jump held back by " << afterJump_s - onTime_s;
    // The sound began ahead of the pictures by the display buffering; it ends as far ahead, but
    // for what a busy machine cost it: the short whiles its card ran dry (bounded; a wait of the
    // sound's own, such as a hole in its stamps, is seconds), and a stall of the whole process,
    // which the pictures' lateness shows.
    const double late_s = std::max(StallLate_s(shown.begin(), afterJump), StallLate_s(afterJump, shown.end()));
    double starved_s = 0;
    for (const double gap_s : output.DryGaps_s())
        if (gap_s < kStarvedGap_s)
            starved_s += gap_s;
    const double startLead_s = pictures.front().shown_s - output.SoundStart_s();
    const double endLead_s = pictures.back().shown_s - output.SoundEnd_s();
    EXPECT_LE(starved_s, c.pause_s + kStarvedLimit_s) << "the card ran dry in short gaps for " << starved_s << " s";
    EXPECT_NEAR(endLead_s, startLead_s, kInStep_s + late_s + starved_s)
        << "pictures from " << pictures.front().shown_s << " s to " << pictures.back().shown_s << " s, sound from "
        << output.SoundStart_s() << " s to " << output.SoundEnd_s() << " s, pictures late up to " << late_s
        << " s, the card starved for " << starved_s << " s";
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
                         ::testing::Values(JumpCase{"restarted", "restarted.flv", 0},
                                           JumpCase{"stepBack", "stepBack.flv", 0},
                                           JumpCase{"holeOfFiveSeconds", "hole5.flv", 0},
                                           JumpCase{"holeJustShortOfAJump", "hole4980.flv", 4.98},
                                           JumpCase{"holeOfThreeSeconds", "hole3.flv", 3},
                                           JumpCase{"wrapAt31Bits", "wrap31.flv", 0},
                                           JumpCase{"wrapAt32Bits", "wrap32.flv", kShortOfTheWrap_s},
                                           JumpCase{"wrapAt32BitsWithBFrames", "wrap32bframes.flv", kShortOfTheWrap_s},
                                           JumpCase{"hlsDiscontinuity", "", 0}),
                         [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

struct WrapSeekCase
{
    const char* name;
    const char* file;
    bool forward;     // from before the wrap to after it; else back
    int target_ms;    // in the recording's own time, from its start
    int start_ms;     // the recording's first frame on the callbacks' clock
    int wrapPause_ms; // the stamps' step at the wrap, less a picture's
};

void PrintTo(const WrapSeekCase& c, std::ostream* out)
{
    *out << c.name;
}

class WrapSeeks : public ClipPlay, public ::testing::WithParamInterface<WrapSeekCase>
{};

// The time on the callbacks' clock of the first picture of a clip restamped to end its first
// half short of a wrap at 32 or at 31 bits.
constexpr int kWrap32Start = static_cast<int>((0u - kHalf_ms - kShortOfTheWrap_ms) & 0x7FFFFFFFu);
constexpr int kWrap31Start = static_cast<int>(k31 - kHalf_ms);

// nginx plays a file without a key-frame index from its start, so the unit passes over the frames
// up to the target, across the wrap for a seek forward, as fast as they come. The caller names the
// target in the recording's own time; the pictures carry the stream's time on the callbacks' clock.
TEST_P(WrapSeeks, ShowTheKeyPictureAtOrBeforeTheTargetAndEveryPictureAfter)
{
    const WrapSeekCase& c = GetParam();
    const int target_ms = static_cast<int>((static_cast<uint32_t>(c.start_ms) + c.target_ms) & 0x7FFFFFFFu);
    output.SoundOff();
    const int port = registry.open(Clips::s_server->Url("vod", c.file).c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    // Before the wrap its times are far from 0 on the callbacks' clock, after it a few seconds.
    if (c.forward)
        ASSERT_TRUE(output.WaitForPictureBetween(static_cast<int>(k31 / 2), std::numeric_limits<int>::max()));
    else
        ASSERT_TRUE(output.WaitForPictureBetween(400, static_cast<int>(kHalf_ms)));
    registry.seek(port, c.target_ms);
    const size_t shownAtTheReturn = output.Pictures().size();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);

    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    // One picture of the position left may have been on its way to the screen at the return.
    size_t first = shownAtTheReturn;
    while (first < pictures.size() && first <= shownAtTheReturn &&
           Elapsed_ms(pictures[first].time, target_ms) >= 1000)
        ++first;
    ASSERT_LT(first, pictures.size());
    // A key picture a second at least.
    EXPECT_LE(Elapsed_ms(pictures[first].time, target_ms), 1000)
        << "the first picture after the seek is of " << pictures[first].time << " ms";
    int wraps = 0;
    for (size_t i = first + 1; i < pictures.size(); ++i) {
        const int64_t step_ms = Elapsed_ms(pictures[i - 1].time, pictures[i].time);
        wraps += step_ms == kPictureStep_ms + c.wrapPause_ms && c.wrapPause_ms > 0;
        ASSERT_TRUE(step_ms == kPictureStep_ms || step_ms == kPictureStep_ms + c.wrapPause_ms)
            << "picture " << i << " of " << pictures.size() << " after " << step_ms << " ms";
    }
    EXPECT_EQ(wraps, c.forward || c.wrapPause_ms == 0 ? 0 : 1);
    // To the last picture of the clip.
    EXPECT_LT(Elapsed_ms(pictures.back().time, kHalf_ms), kPictureStep_ms)
        << "the last picture is of " << pictures.back().time << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WrapSeeks,
    ::testing::Values(
        WrapSeekCase{"forwardAcross32Bits", "wrap32.flv", true, static_cast<int>(kHalf_ms + kShortOfTheWrap_ms) + 2000,
                     kWrap32Start, kShortOfTheWrap_ms},
        WrapSeekCase{"backAcross32Bits", "wrap32.flv", false, 2000, kWrap32Start, kShortOfTheWrap_ms},
        WrapSeekCase{"forwardAcross31Bits", "wrap31.flv", true, static_cast<int>(kHalf_ms) + 2000, kWrap31Start, 0},
        WrapSeekCase{"backAcross31Bits", "wrap31.flv", false, 2000, kWrap31Start, 0}),
    [](const ::testing::TestParamInfo<WrapSeekCase>& info) { return std::string(info.param.name); });

// A clip that starts half a second before its stamps wrap at 2^32 has nginx's first point (its
// clock and a second) past the wrap at once, on every play: nginx sends its first message and
// stops, answering pings. The unit does not wait for it for ever: silent past the wrap (longer
// than any hole nginx waits out there), the recording is opened again, and once the opens move
// nothing on, it is lost.
TEST_F(ClipPlay, AServerStuckBeforeTheWrapOfItsStampsIsNotWaitedForEver)
{
    CStreamUnit::SetSilenceLimit(1000);
    output.SoundOff();
    const int port =
        registry.open(Clips::s_server->Url("vod", "startsShortOfTheWrap.flv").c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 60000));
    registry.close(port);
    const std::string prefix = "port=" + std::to_string(port) + ", ";
    EXPECT_EQ(events.CountLog(prefix + "silent past the wrap of the stamps"),
              1 + CStreamUnit::kRecordingReopenAttempts);
    EXPECT_EQ(events.CountLog(prefix + "reopen the recording at"), CStreamUnit::kRecordingReopenAttempts);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
}

} // namespace
