// A long recording from nginx's vod as callers play it: some 75 MB, far more than nginx queues,
// the connection carries and a unit holds, shown whole at every speed and with every sound
// consumer while an MP4 file of it is written; and one whose connection is cut, opened again
// where it stopped.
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
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kNoKey[16] = {};
// 100 pictures a second of moving noise, each of some 125 kB, and a tone.
constexpr int kPicturesPerSecond = 100;
constexpr int kSeconds = 6;
constexpr int kPictures = kPicturesPerSecond * kSeconds;
constexpr int kSpeedNormal = 4;
// The recording, and the same with a key-frame index.
constexpr const char* kPlain = "long.flv";
constexpr const char* kIndexed = "long-indexed.flv";
constexpr const char* kHoled = "long-holed.flv"; // made by the test that plays it

class VodLongTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_md5 = new std::vector<std::string>;
        const std::string seconds = std::to_string(kSeconds);
        if (FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=320x240:rate=" + std::to_string(kPicturesPerSecond) +
                                ":duration=" + seconds +
                                " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + seconds +
                                " -vf noise=alls=80:allf=t -c:v libx264 -preset ultrafast -qp 10 -g 100"
                                " -pix_fmt yuv420p -c:a aac -ac 1 -f flv " +
                                FfmpegProgram::Quoted(Path()))
                .empty())
            *s_md5 = FfmpegProgram::PictureMd5(Path());
        // nginx starts a play or seek of the indexed one at a key picture.
        FfmpegProgram::Make("-y -i " + FfmpegProgram::Quoted(Path()) + " -c copy -flvflags add_keyframe_index " +
                            FfmpegProgram::Quoted(Path(kIndexed)));
    }
    static void TearDownTestSuite()
    {
        delete s_server; // and its folder, the recording with it
        delete s_md5;
        s_server = nullptr;
        s_md5 = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        ASSERT_EQ(s_md5->size(), static_cast<size_t>(kPictures));
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
    }
    void TearDown() override { std::remove(m_mp4.c_str()); }

    static std::string Path(const char* name = kPlain) { return s_server->VodFolder() + "/" + name; }
    int Open(const std::string& url) { return registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0); }
    // Through a relay that can cut the connection.
    int OpenThrough(const TcpCutRelay& relay, const char* name = kPlain)
    {
        return Open("rtmp://127.0.0.1:" + std::to_string(relay.Port()) + "/vod/" + name);
    }
    void Record(int port)
    {
        m_mp4 = "/tmp/corvpullvodlong-" + std::to_string(getpid()) + "-" + std::to_string(port) + ".mp4";
        EXPECT_TRUE(registry.StartConvMp4(port, m_mp4.c_str()));
    }
    static int64_t FileBytes(const char* name)
    {
        FILE* file = fopen(Path(name).c_str(), "rb");
        if (!file)
            return 0;
        fseek(file, 0, SEEK_END);
        const int64_t bytes = ftell(file);
        fclose(file);
        return bytes;
    }
    std::string Line(int port, const char* text) const { return "port=" + std::to_string(port) + ", " + text; }

    static NginxRtmpServer* s_server;
    static std::vector<std::string>* s_md5; // the pictures as ffmpeg decodes them
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
    std::string m_mp4;
};

NginxRtmpServer* VodLongTest::s_server = nullptr;
std::vector<std::string>* VodLongTest::s_md5 = nullptr;

// Every picture once, in order, one 100th of a second apart.
void ExpectWhole(const std::vector<PlayerOutput::Picture>& pictures, const std::vector<std::string>& reference)
{
    ASSERT_EQ(pictures.size(), reference.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].md5, reference[i]) << "picture " << i;
        if (i > 0)
            ASSERT_EQ(pictures[i].time - pictures[i - 1].time, 1000 / kPicturesPerSecond) << "picture " << i;
    }
}

enum class Sound { Off, Paced, TakenAtOnce };

struct SpeedCase
{
    const char* name;
    int speed; // Corv_Stream_SetSpeed's: 4 normal, 6 four times, 3 half
    Sound sound;
};

void PrintTo(const SpeedCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongRecording : public VodLongTest, public ::testing::WithParamInterface<SpeedCase>
{};

// nginx's vod sends a file as fast as the buffer length lets it: the recording comes no faster
// than the player needs it, slow play pauses the server and goes on
// after the last picture when nginx plays the file again from its start, and the MP4 file
// written meanwhile holds the recording once.
TEST_P(LongRecording, IsShownWholeOnceAndRecordedWhole)
{
    const SpeedCase& c = GetParam();
    if (c.sound == Sound::Off)
        output.SoundOff();
    else if (c.sound == Sound::TakenAtOnce)
        output.TakeSoundAtOnce();
    const int port = Open(s_server->Url("vod", "long.flv"));
    ASSERT_TRUE(registry.SetSpeed(port, c.speed));
    Record(port);
    const int play_ms = kSeconds * 1000 * (c.speed <= kSpeedNormal ? 1 << (kSpeedNormal - c.speed) : 1);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, play_ms + 60000));
    const size_t shownAtTheEnd = output.Pictures().size();
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);

    EXPECT_EQ(shownAtTheEnd, s_md5->size());
    ExpectWhole(output.Pictures(), *s_md5);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    // Whether the player ever ran dry depends on the machine's speed (50 MB/s at four times), not
    // on the unit: that is bench_corvpull's to measure.
    EXPECT_EQ(FfmpegProgram::DecodeMessages(m_mp4), "");
    EXPECT_EQ(FfmpegProgram::PictureMd5(m_mp4), *s_md5);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LongRecording,
                         ::testing::Values(SpeedCase{"fourTimesSoundOff", 6, Sound::Off},
                                           SpeedCase{"normalSoundOff", kSpeedNormal, Sound::Off},
                                           SpeedCase{"normalPacedSound", kSpeedNormal, Sound::Paced},
                                           SpeedCase{"normalSoundTakenAtOnce", kSpeedNormal, Sound::TakenAtOnce},
                                           SpeedCase{"halfSoundOff", 3, Sound::Off}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

// A connection lost late in the recording is opened again, and the recording goes on from the
// picture after the last one handed on: nothing is lost or shown twice, and nothing is reported
// lost. The new connection asks for where the recording left off: nginx starts a file with a
// key-frame index there and sends only the rest; one without an index it sends again from its
// start, and the unit skips what it has handed on.
struct CutCase
{
    const char* name;
    const char* file;
    bool startsWhereItLeftOff;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class CutRecording : public VodLongTest, public ::testing::WithParamInterface<CutCase>
{};

TEST_P(CutRecording, IsOpenedAgainAfterTheLastPicture)
{
    const CutCase& c = GetParam();
    TcpCutRelay relay(s_server->Port());
    output.SoundOff();
    const int port = OpenThrough(relay, c.file);
    ASSERT_TRUE(output.WaitForPictures(kPictures * 2 / 3));
    relay.CutAll();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_TRUE(events.Logged(Line(port, "reopen the recording at")));
    ExpectWhole(output.Pictures(), *s_md5);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    const std::vector<int64_t> carried = relay.ServerBytes();
    ASSERT_EQ(carried.size(), 2u);
    const int64_t fileBytes = FileBytes(c.file);
    // Past two thirds of the pictures, the rest from the key picture before the last one shown.
    if (c.startsWhereItLeftOff)
        EXPECT_LT(carried[1], fileBytes / 2) << "of " << fileBytes;
    else
        EXPECT_GT(carried[1], fileBytes * 9 / 10) << "of " << fileBytes;
}

INSTANTIATE_TEST_SUITE_P(Files, CutRecording,
                         ::testing::Values(CutCase{"withAKeyFrameIndex", kIndexed, true},
                                           CutCase{"withoutAnIndex", kPlain, false}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// When the recording cannot be opened again, the loss is reported once, and what was shown is the
// recording's start.
TEST_F(VodLongTest, ARecordingThatCannotBeOpenedAgainIsReportedLostOnce)
{
    TcpCutRelay relay(s_server->Port());
    output.SoundOff();
    const int port = OpenThrough(relay);
    ASSERT_TRUE(output.WaitForPictures(kPictures / 3));
    relay.Refuse(true);
    relay.CutAll();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 30000));
    ASSERT_TRUE(events.WaitForLog(Line(port, "RecvThreadFunc exit")));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_EQ(relay.Accepted(), 1 + CStreamUnit::kRecordingReopenAttempts);
    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_LE(shown.size(), s_md5->size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), s_md5->begin()));
}

// A server that fails again and again before the recording has moved on (a proxy's byte limit,
// a server that fails at one place of the file, or one that answers each new play and then stalls)
// is given up after a few reopens: the loss is reported once and the receiving thread ends, with
// the pictures shown so far the recording's start.
struct ServerFault
{
    const char* name;
    int64_t cutEachAfter_bytes;
    int64_t stallNewAfter_bytes;
};

void PrintTo(const ServerFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailingServer : public VodLongTest, public ::testing::WithParamInterface<ServerFault>
{};

TEST_P(FailingServer, IsGivenUpAfterAFewReopensAndReportedLostOnce)
{
    const ServerFault& fault = GetParam();
    // The stalled server's silence is taken for a lost link sooner.
    CStreamUnit::SetSilenceLimit(2000);
    TcpCutRelay relay(s_server->Port());
    relay.CutEachAfter(fault.cutEachAfter_bytes);
    relay.StallNewAfter(fault.stallNewAfter_bytes);
    output.SoundOff();
    const int port = OpenThrough(relay);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 120000));
    ASSERT_TRUE(events.WaitForLog(Line(port, "RecvThreadFunc exit")));
    const int accepted = relay.Accepted();
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    // The first connection and one for each reopen that found the recording where it was; a
    // reopen may still find it moved on (the unit had not handed on all the last connection
    // brought when it was cut: a loaded machine), which counts anew, a few times at most.
    EXPECT_GE(accepted, 1 + CStreamUnit::kRecordingReopenAttempts);
    EXPECT_LE(accepted, 1 + 3 * CStreamUnit::kRecordingReopenAttempts);
    const std::vector<std::string> shown = output.PictureMd5();
    ASSERT_GT(shown.size(), 0u);
    ASSERT_LT(shown.size(), s_md5->size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), s_md5->begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingServer,
    ::testing::Values(ServerFault{"cutEveryTimeAtOnePlace", 20000000, 0},
                      // The handshake and the play's answer pass, no picture follows.
                      ServerFault{"stalledAfterEachNewPlay", 20000000, 8000}),
    [](const ::testing::TestParamInfo<ServerFault>& info) { return std::string(info.param.name); });

// nginx paces a recording by its stamps and is silent through a hole in them, for as long as the
// hole lasts: a server alive and waiting (it answers a ping), not a lost link. The recording plays
// on across the hole, however many silence limits it spans, on the one connection.
TEST_F(VodLongTest, AHoleInTheStampsIsWaitedOutNotTakenForALostLink)
{
    constexpr uint32_t kHoleAt_ms = 3000;
    constexpr uint32_t kHole_ms = 10000;
    const std::string retimed = Path(kHoled) + ".tmp.flv";
    ASSERT_TRUE(RetimeFlv(Path(), retimed, [](uint32_t stamp) { return stamp < kHoleAt_ms ? stamp : stamp + kHole_ms; }));
    // With a key-frame index of the new stamps, as the recording's own muxer would write it.
    ASSERT_EQ(FfmpegProgram::Make("-y -i " + FfmpegProgram::Quoted(retimed) +
                                  " -c copy -flvflags add_keyframe_index " + FfmpegProgram::Quoted(Path(kHoled))),
              "");
    std::remove(retimed.c_str());
    CStreamUnit::SetSilenceLimit(2000);
    TcpCutRelay relay(s_server->Port());
    output.SoundOff();
    const int port = OpenThrough(relay, kHoled);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_TRUE(events.Logged(Line(port, "silent for")));
    EXPECT_FALSE(events.Logged(Line(port, "reopen the recording at")));
    EXPECT_EQ(relay.Accepted(), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    const std::vector<PlayerOutput::Picture> pictures = output.Pictures();
    EXPECT_EQ(output.PictureMd5(), *s_md5);
    // In steps of a picture, and once of a picture and the hole.
    constexpr int kStep_ms = 1000 / kPicturesPerSecond;
    int holes = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
        const int step_ms = pictures[i].time - pictures[i - 1].time;
        holes += step_ms == kStep_ms + static_cast<int>(kHole_ms);
        ASSERT_TRUE(step_ms == kStep_ms || step_ms == kStep_ms + static_cast<int>(kHole_ms))
            << "picture " << i << " after " << step_ms << " ms";
    }
    EXPECT_EQ(holes, 1);
    std::remove(Path(kHoled).c_str());
}

// A close while the new connection's handshake hangs (a server that accepts and says nothing) ends
// it, instead of waiting out the connection's 8 s time-out.
TEST_F(VodLongTest, ACloseEndsAHandshakeThatHangs)
{
    TcpCutRelay relay(s_server->Port());
    relay.StallNewAfter(1);
    output.SoundOff();
    const int port = OpenThrough(relay);
    ASSERT_TRUE(output.WaitForPictures(kPictures / 3));
    relay.CutAll();
    ASSERT_TRUE(events.WaitForLog(Line(port, "rtmp connect rtmp://"), 2));
    for (int waited_ms = 0; relay.Accepted() < 2 && waited_ms < 20000; waited_ms += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(relay.Accepted(), 2);
    const auto before = std::chrono::steady_clock::now();
    registry.close(port);
    const auto closing_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    // Well below the time-out, also on a loaded machine.
    EXPECT_LT(closing_ms, 4000);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

// A caller's seek while the lost connection is being opened again is carried out once it is: the
// recording goes on from the key picture at or before the target, not from where it was lost.
TEST_F(VodLongTest, ASeekWhileTheConnectionIsOpenedAgainIsCarriedOut)
{
    TcpCutRelay relay(s_server->Port());
    output.SoundOff();
    const int port = OpenThrough(relay);
    ASSERT_TRUE(output.WaitForPictures(kPictures / 3));
    relay.Refuse(true);
    relay.CutAll();
    ASSERT_TRUE(events.WaitForLog(Line(port, "reopen the recording at")));
    const size_t shownAtTheSeek = output.Pictures().size();
    registry.seek(port, 4500);
    relay.Refuse(false);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    // From a key picture of the second before 4.5 s (one a second, and at scene cuts) to the end;
    // one picture may have been on its way to the screen at the seek.
    const std::vector<std::string> shown = output.PictureMd5();
    const size_t afterTheSeek = shown.size() - shownAtTheSeek;
    EXPECT_GE(afterTheSeek, static_cast<size_t>(kPictures - 450));
    EXPECT_LE(afterTheSeek, static_cast<size_t>(kPictures - 350 + 1));
    EXPECT_TRUE(std::equal(shown.end() - static_cast<long>(afterTheSeek) + 1, shown.end(),
                           s_md5->end() - static_cast<long>(afterTheSeek) + 1));
}

// A caller that closes the stream while it is being opened again is not told that it was lost,
// and its close does not wait out the pauses between the attempts.
TEST_F(VodLongTest, AClosedStreamIsNotReportedLostWhileItIsOpenedAgain)
{
    TcpCutRelay relay(s_server->Port());
    output.SoundOff();
    const int port = OpenThrough(relay);
    ASSERT_TRUE(output.WaitForPictures(kPictures / 3));
    relay.Refuse(true);
    relay.CutAll();
    ASSERT_TRUE(events.WaitForLog(Line(port, "reopen the recording at")));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_LT(relay.Accepted(), 1 + CStreamUnit::kRecordingReopenAttempts);
}

} // namespace
