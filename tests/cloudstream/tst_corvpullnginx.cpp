// Stream units against nginx's RTMP module on loopback: live streams fed by the test's
// publisher, recordings played from FLV files the test writes, the dump, flow control, seek,
// pause, close, and reopening a lost live stream with URLs from the simulated cloud; and a live
// stream whose parameter sets come in its key frames alone, shown and recorded by a player.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CloudSimProcess.h"
#include "FfmpegProgram.h"
#include "FlvPublisher.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "PullTestLogin.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

const uint8_t kNoKey[16] = {};

class NginxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        // Recordings: 2 s for the dump, 20 s for seeking, pausing and flow control.
        FlvPublishSpec shortClip;
        s_clipMd5 = new std::vector<std::string>;
        FlvPublisher clip;
        if (clip.Write(s_server->VodFolder() + "/short.flv", shortClip))
            *s_clipMd5 = clip.ReferenceMd5();
        FlvPublishSpec longClip;
        longClip.frames = 500;
        s_longMd5 = new std::vector<std::string>;
        FlvPublisher longPublisher;
        if (longPublisher.Write(s_server->VodFolder() + "/long.flv", longClip))
            *s_longMd5 = longPublisher.ReferenceMd5();
        // 40 s of noise, 1000 pictures of about 150 kB: far more than nginx queues and the
        // connection buffers hold.
        const std::string big = s_server->VodFolder() + "/big.flv";
        s_bigMd5 = new std::vector<std::string>;
        if (FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=320x240:rate=25:duration=40 -vf noise=alls=80:allf=t "
                                "-c:v libx264 -preset ultrafast -qp 10 -g 25 -pix_fmt yuv420p -f flv " +
                                FfmpegProgram::Quoted(big))
                .empty())
            *s_bigMd5 = FfmpegProgram::PictureMd5(big);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_clipMd5;
        delete s_longMd5;
        delete s_bigMd5;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
    }

    // Starts a live publisher on the stream and waits until nginx carries it. inBand: through
    // FFmpeg's tee muxer, with the encoder's parameter sets in its key frames alone; bFrames:
    // with B-frames, not tuned for latency.
    void Publish(FlvPublisher& publisher, const std::string& stream, bool inBand = false, int bFrames = 0)
    {
        FlvPublishSpec live;
        live.frames = 0;
        live.paced = true;
        live.keyInterval = 5;
        live.bFrames = bFrames;
        live.lowLatency = bFrames == 0;
        if (inBand) {
            live.format = "tee";
            live.globalHeader = false;
        }
        publisher.Start((inBand ? "[f=flv]" : "") + s_server->Url("live", stream), live);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (publisher.VideoFramesSent() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(publisher.VideoFramesSent(), 3);
    }
    int OpenLive(const std::string& stream)
    {
        return registry.open(s_server->Url("live", stream).c_str(), false, kNoKey, kNoKey, 1, 0);
    }
    int OpenVod(const std::string& file)
    {
        return registry.open(s_server->Url("vod", file).c_str(), false, kNoKey, kNoKey, 0, 0);
    }
    static std::string Line(int port, const char* text) { return "port=" + std::to_string(port) + ", " + text; }

    static NginxRtmpServer* s_server;
    static std::vector<std::string>* s_clipMd5;
    static std::vector<std::string>* s_longMd5;
    static std::vector<std::string>* s_bigMd5;
    CStreamMdl registry;
    PullEvents events{registry};
};

NginxRtmpServer* NginxTest::s_server = nullptr;
std::vector<std::string>* NginxTest::s_clipMd5 = nullptr;
std::vector<std::string>* NginxTest::s_longMd5 = nullptr;
std::vector<std::string>* NginxTest::s_bigMd5 = nullptr;

TEST_F(NginxTest, ALiveOpenReportsTheConnectionThenTheFirstVideoFrame)
{
    FlvPublisher publisher;
    Publish(publisher, "open");
    const int port = OpenLive("open");
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    EXPECT_EQ(events.Codes(port), (std::vector<int>{CORV_EVENT_RTMP_OPEN, CORV_EVENT_FIRST_VIDEO_FRAME}));
    registry.close(port);
}

// True when the pictures are a run of the reference's, in order.
bool RunOf(const std::vector<std::string>& pictures, const std::vector<std::string>& reference)
{
    if (pictures.empty())
        return false;
    const auto first = std::find(reference.begin(), reference.end(), pictures.front());
    return reference.end() - first >= static_cast<long>(pictures.size()) &&
           std::equal(pictures.begin(), pictures.end(), first);
}

// FFmpeg's tee muxer gives the FLV muxer no parameter sets: its AVC sequence header is empty (5
// bytes) and the key frames carry SPS and PPS in the encoder's Annex B stream. The player shows
// the pictures as libavcodec decodes them, and the MP4 recorded meanwhile is read cleanly.
TEST_F(NginxTest, ALiveStreamWithParameterSetsInItsKeyFramesAloneIsShownAndRecorded)
{
    FlvPublisher publisher;
    Publish(publisher, "inband", true);
    PlayerOutput output;
    const int port = OpenLive("inband");
    ASSERT_GT(port, 0);
    const std::string mp4 = "/tmp/corvpullnginx-" + std::to_string(getpid()) + "-inband.mp4";
    EXPECT_TRUE(registry.StartConvMp4(port, mp4.c_str()));
    const bool shown = output.WaitForPictures(50);
    EXPECT_TRUE(registry.StopConvMp4(port));
    registry.close(port);
    publisher.Stop();
    EXPECT_TRUE(shown);
    const std::vector<std::string> reference = publisher.ReferenceMd5();
    EXPECT_TRUE(RunOf(output.PictureMd5(), reference));
    EXPECT_EQ(FfmpegProgram::DecodeMessages(mp4), "");
    const std::vector<std::string> recorded = FfmpegProgram::PictureMd5(mp4);
    EXPECT_GE(recorded.size(), 40u);
    EXPECT_TRUE(RunOf(recorded, reference));
    std::remove(mp4.c_str());
}

// A live unit opened by URL whose publisher is gone is told lost once and opened again by its URL
// (nginx's live application refuses the play meanwhile) until closed.
TEST_F(NginxTest, AUrlOnlyLiveUnitReportsALostPublisherOnceAndIsOpenedAgainByItsUrl)
{
    FlvPublisher publisher;
    Publish(publisher, "lost");
    const int port = OpenLive("lost");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    publisher.Stop();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST));
    ASSERT_TRUE(events.WaitForLog(Line(port, "open rtmp"), 3));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    EXPECT_FALSE(events.Logged(Line(port, "RecvThreadFunc exit")));
    // The port stays valid until closed.
    EXPECT_TRUE(registry.pause(port, true));
    registry.close(port);
}

// The player starts again from the key picture at or before the target (the clip has one a
// second, its pictures start at its first time stamp), and shows every picture after it.
TEST_F(NginxTest, ASeekInARecordingResetsAndReportsEventFour)
{
    constexpr int kTarget_ms = 12000;
    constexpr int kPicture_ms = 40;
    constexpr size_t kKeyInterval = 25;
    constexpr size_t kShownAfter = 25;
    PlayerOutput output;
    const int port = OpenVod("long.flv");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    EXPECT_NEAR(registry.GetDuration(port), 20000.0, 100.0);
    ASSERT_TRUE(output.WaitForPictures(5));
    const int first_ms = output.Pictures().front().time;
    // The receive thread carries the seek out; the call itself reports false.
    EXPECT_FALSE(registry.seek(port, kTarget_ms));
    const size_t shownAtTheReturn = output.Pictures().size();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_SEEK_DONE));
    const size_t keyPicture = static_cast<size_t>(kTarget_ms - first_ms) / kPicture_ms / kKeyInterval * kKeyInterval;
    ASSERT_GE(s_longMd5->size(), keyPicture + kShownAfter);
    const std::vector<std::string> expected(s_longMd5->begin() + static_cast<long>(keyPicture),
                                            s_longMd5->begin() + static_cast<long>(keyPicture + kShownAfter));
    // After the seek's return at most the picture of the position left whose callback had
    // already begun, then the target's.
    constexpr size_t kLeftAtMost = 1;
    ASSERT_TRUE(output.WaitForPictures(shownAtTheReturn + kLeftAtMost + kShownAfter));
    registry.close(port);
    const std::vector<std::string> shown = output.PictureMd5();
    const auto key = std::find(shown.begin() + static_cast<long>(shownAtTheReturn), shown.end(), expected.front());
    ASSERT_LE(key - shown.begin(), static_cast<long>(shownAtTheReturn + kLeftAtMost));
    EXPECT_EQ(std::vector<std::string>(key, key + static_cast<long>(kShownAfter)), expected);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 1);
}

TEST_F(NginxTest, ASeekInALiveStreamChangesNothing)
{
    FlvPublisher publisher;
    Publish(publisher, "noseek");
    const int port = OpenLive("noseek");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    EXPECT_FALSE(registry.seek(port, 3000));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_SEEK_DONE), 0);
}

// nginx sends a recording at its own pace when the player stops taking it (here paused by the
// caller): the flow control pauses nginx at 150 frames queued and resumes it at 50. nginx then
// plays a file without a key-frame index from its start again: what it sent before is skipped,
// and the recording goes on after the last picture handed on, every picture once.
TEST_F(NginxTest, FlowControlPausesTheSourceAt150FramesAndResumesAt50)
{
    ASSERT_FALSE(s_bigMd5->empty());
    PlayerOutput output;
    const int port = OpenVod("big.flv");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(registry.pause(port, true));
    ASSERT_TRUE(events.WaitForLog(Line(port, "pause 1")));
    ASSERT_TRUE(registry.pause(port, false));
    ASSERT_TRUE(events.WaitForLog(Line(port, "pause 0")));
    ASSERT_TRUE(events.WaitForLog("skipped"));
    const size_t shownAtTheResume = output.Pictures().size();
    // What comes after what was queued: the pictures the server sent again are not among it.
    ASSERT_TRUE(output.WaitForPictures(shownAtTheResume + CStreamUnit::kPauseAtFrames));
    registry.close(port);
    EXPECT_TRUE(RunOf(output.PictureMd5(), *s_bigMd5));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

// At its pace or faster a recording is steered by the buffer length alone: nginx sends what
// the player is about to need and is never paused, so it never plays the file again.
TEST_F(NginxTest, ARecordingPlayedAtItsPaceOrFasterIsNeverPaused)
{
    PlayerOutput output;
    const int port = OpenVod("long.flv");
    ASSERT_TRUE(registry.SetSpeed(port, 6));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 60000));
    registry.close(port);
    EXPECT_EQ(events.CountLog(Line(port, "pause 1")), 0);
    EXPECT_EQ(events.CountLog("skipped"), 0);
    EXPECT_TRUE(events.Logged(Line(port, "buffer length")));
    EXPECT_EQ(output.PictureMd5(), *s_longMd5);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

TEST_F(NginxTest, APausedRecordingRaisesNoSilenceEvent)
{
    CStreamUnit::SetSilenceLimit(2500);
    const int port = OpenVod("long.flv");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(registry.pause(port, true));
    // The player's queue fills, the source is paused and the reads time out every 2000 ms:
    // three time-outs in a row are longer than the silence limit.
    ASSERT_TRUE(events.WaitForLog(Line(port, "pause 1")));
    ASSERT_TRUE(events.WaitForLog(Line(port, "no packet"), 3));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_FALSE(events.Logged(Line(port, "not recv data for a long time")));
}

TEST_F(NginxTest, CloseEndsABlockedReadByShuttingTheSocketDown)
{
    const int port = OpenVod("long.flv");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(registry.pause(port, true));
    // Just after a read timed out, the next read waits 2000 ms for data that never comes; the
    // close ends that wait instead of a time-out.
    ASSERT_TRUE(events.WaitForLog(Line(port, "no packet")));
    const int timeOuts = events.CountLog(Line(port, "no packet"));
    registry.close(port);
    EXPECT_EQ(events.CountLog(Line(port, "no packet")), timeOuts);
    EXPECT_TRUE(events.Logged(Line(port, "RecvThreadFunc exit")));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

TEST_F(NginxTest, TheDumpDecodesToTheStreamsPictures)
{
    ASSERT_FALSE(s_clipMd5->empty());
    char folder[] = "/tmp/welo-dump-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    registry.SetDumpDir(folder, static_cast<unsigned>(strlen(folder)));
    const int port = OpenVod("short.flv");
    ASSERT_TRUE(events.WaitForLog("video frame num=" + std::to_string(s_clipMd5->size()) + ","));
    registry.close(port);
    std::ifstream file(std::string(folder) + "/" + std::to_string(port) + ".video", std::ios::binary);
    const std::vector<uint8_t> dump((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> decoded = DecodeAnnexBMd5(dump);
    ASSERT_EQ(decoded.size(), s_clipMd5->size());
    EXPECT_EQ(decoded, *s_clipMd5);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// A live publisher (with B-frames) that ends leaves no picture in the player's decoder: every
// video frame the unit received is shown, the last ones too, as at the end of a recording; the
// unit, opened by URL or of a cloud device, goes on trying to reopen meanwhile.
class LivePublisherEnds : public NginxTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(LivePublisherEnds, EveryPictureReceivedIsShown)
{
    const bool device = GetParam();
    CloudSimProcess sim;
    const std::string relay = s_server->Url("live", "");
    if (device) {
        ASSERT_TRUE(sim.Start(TestCloudConfig(NumberedDevices(1)).insert(1, "\"relayBaseUrl\":\"" + relay + "\",")))
            << sim.ErrorText();
        ASSERT_TRUE(StoreTestLogin(sim, registry));
    }
    FlvPublisher publisher;
    Publish(publisher, "dev-1", false, 2);
    PlayerOutput output;
    CorvP2PServerRecord noP2p = {};
    const int port = device ? registry.p2pOpen("dev-1", &noP2p, (relay + "dev-1").c_str(), false, kNoKey, kNoKey, 1, 0)
                            : OpenLive("dev-1");
    ASSERT_TRUE(output.WaitForPictures(25));
    publisher.Stop();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST));
    const int received = events.CountLog(Line(port, "video rtmp packet"));
    const bool allShown = output.WaitForPictures(static_cast<size_t>(received));
    registry.close(port);
    EXPECT_TRUE(allShown);
    EXPECT_EQ(output.Pictures().size(), static_cast<size_t>(received));
    EXPECT_TRUE(RunOf(output.PictureMd5(), publisher.ReferenceMd5()));
    EXPECT_TRUE(sim.Stop()) << sim.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Units, LivePublisherEnds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ofACloudDevice" : "openedByUrl");
                         });

// A live unit of a cloud device reopens with a fresh URL from the cloud every second; a 401
// answer raises event 12 each time.
TEST_F(NginxTest, ALostDeviceStreamReopensWithFreshUrls)
{
    CloudSimProcess sim;
    const std::string relay = s_server->Url("live", "");
    ASSERT_TRUE(sim.Start(TestCloudConfig(NumberedDevices(1)).insert(1, "\"relayBaseUrl\":\"" + relay + "\",")))
        << sim.ErrorText();
    ASSERT_TRUE(StoreTestLogin(sim, registry));

    FlvPublisher publisher;
    Publish(publisher, "dev-1");
    CorvP2PServerRecord noP2p = {};
    const int port =
        registry.p2pOpen("dev-1", &noP2p, (relay + "dev-1").c_str(), false, kNoKey, kNoKey, 1, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(sim.Script("/vision/customer/stream/query", 401, "{\"code\":401,\"message\":\"token expired\"}"));
    ASSERT_TRUE(sim.Script("/vision/customer/stream/query", 401, "{\"code\":401,\"message\":\"token expired\"}"));
    publisher.Stop();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST));
    ASSERT_TRUE(events.WaitFor(0, CORV_EVENT_AUTH_FAILED, 2));
    for (const PullEvents::Event& event : events.Events())
        if (event.code == CORV_EVENT_AUTH_FAILED)
            EXPECT_EQ(event.text, "token expired");
    FlvPublisher again;
    Publish(again, "dev-1");
    // The next answer is the relay's URL again, with the relay's keys.
    ASSERT_TRUE(events.WaitForLog(Line(port, "rtmp reopen ok")));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    registry.close(port);
    EXPECT_TRUE(sim.Stop()) << sim.ErrorText();
}

} // namespace
