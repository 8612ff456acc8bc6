// RTMP streams that a server keeps stalled while it seems alive. One that stops reading while the
// caller sends (talk, a pause, a forced key picture, a seek) has every call return within the send
// bound and is told lost (a seek it never answers within the seek's bound), and a close meanwhile
// returns at once; one that trickles a picture while
// it answers pings and sends its own is told lost within the read bound. A live stream whose
// publisher sends is never given up (its pictures stopping or pausing while its sound goes on, one
// picture every four seconds, sound alone); one whose publisher has gone is told once and played
// again when it comes back.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "FfmpegProgram.h"
#include "HealthyShapes.h"
#include "HostileRtmpServer.h"
#include "NginxRtmpServer.h"
#include "PullEvents.h"
#include "SdkLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Behaviour = HostileRtmpServer::Behaviour;
using Connections = HostileRtmpServer::Connections;

const uint8_t kNoKey[16] = {};
// Room for a loaded machine beside the bounds the header states.
constexpr auto kSlack = std::chrono::seconds(10);
constexpr auto kCloseBound = std::chrono::seconds(3);
constexpr auto kGiveUp = std::chrono::seconds(60);

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The frames each port hands to the stream callback (no player: what the servers do reaches the
// unit alone).
class StreamFrames
{
public:
    explicit StreamFrames(CStreamMdl& registry) : m_registry(registry)
    {
        m_registry.SetStreamCallBack(&StreamFrames::OnFrame, this);
    }
    ~StreamFrames() { m_registry.SetStreamCallBack(nullptr, nullptr); }
    int Pictures(int port) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_pictures.find(port);
        return found == m_pictures.end() ? 0 : found->second;
    }

private:
    static bool OnFrame(int port, const Corv_Stream_FrameInfo* info, void* user)
    {
        auto* self = static_cast<StreamFrames*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (!info->isAudio)
            ++self->m_pictures[port];
        return true;
    }

    CStreamMdl& m_registry;
    mutable std::mutex m_lock;
    std::map<int, int> m_pictures;
};

class RtmpStalls : public ::testing::Test
{
protected:
    // Warnings alone: the calls below run by the million.
    void SetUp() override { SdkSetLogLevel(3); }

    CStreamMdl registry;
    PullEvents events{registry};
    StreamFrames frames{registry};
};

enum class Call { Talk, Pause, ForceKeyPicture, Seek };

struct SendCase
{
    const char* name;
    Call call;
    int realtime;
};

class SendsToAServerThatStopsReading : public RtmpStalls, public ::testing::WithParamInterface<SendCase>
{
protected:
    // Opens a stream of the server, talk ready; 0 when it did not come to that.
    int OpenReadyToTalk(const HostileRtmpServer& server)
    {
        const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, GetParam().realtime, 0);
        if (port <= 0 || !events.WaitFor(port, CORV_EVENT_TALK_READY, 1, 30000))
            return 0;
        // A-law, 16-bit, 8 kHz, mono.
        return registry.SetTalkFormat(port, 1, 16, 8000, 1) ? port : 0;
    }

    // One call that sends to the server; the step varies what is sent.
    void MakeCall(int port, int step)
    {
        static const std::vector<uint8_t> talk(4000, 0xD5);
        switch (GetParam().call) {
        case Call::Talk:
            registry.SendTalkData(port, talk.data(), static_cast<int>(talk.size()), static_cast<uint32_t>(step) * 500);
            break;
        case Call::Pause:
            registry.pause(port, step % 2 == 0);
            break;
        case Call::ForceKeyPicture:
            registry.StartConvMp4(port, "unwritten.mp4"); // no player: nothing is written
            break;
        case Call::Seek:
            // The receive thread sends the seek; a call that needs the connection waits for it.
            registry.seek(port, 1000 * (step % 10));
            registry.GetDuration(port);
            break;
        }
    }
};

// The calls go on until the stream is told lost: once they have filled what the connection holds,
// a send waits on the server until the watch ends it (a caller's, or the receive thread's while a
// caller waits for the connection).
TEST_P(SendsToAServerThatStopsReading, EachCallReturnsWithinTheBoundAndTheStreamIsToldLost)
{
    constexpr auto kWaited = std::chrono::seconds(1);
    HostileRtmpServer server(Behaviour::PlaysThenStopsReading, Connections::FirstOnly);
    const int port = OpenReadyToTalk(server);
    ASSERT_GT(port, 0);
    const Clock::time_point started = Clock::now();
    Clock::duration longest{};
    Clock::time_point firstWaited{};
    int calls = 0;
    while (events.Count(port, CORV_EVENT_STREAM_LOST) == 0 && Clock::now() - started < kGiveUp) {
        const Clock::time_point before = Clock::now();
        MakeCall(port, calls++);
        const Clock::duration took = Clock::now() - before;
        longest = std::max(longest, took);
        if (took > kWaited && firstWaited == Clock::time_point{})
            firstWaited = before;
    }
    std::printf("%d calls in %.1f s, the longest %.2f s\n", calls, Seconds(Clock::now() - started), Seconds(longest));
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    EXPECT_LT(longest, CStreamUnit::kRtmpSendBound + kSlack);
    if (GetParam().call == Call::Seek) {
        // The server has taken the first seek and never answers it, its old position coming on:
        // the seek's wait ends, whether or not the seeks that follow filled the connection.
        const Clock::duration told = Clock::now() - started;
        std::printf("told lost %.1f s after the first seek\n", Seconds(told));
        EXPECT_LT(told, CStreamUnit::kRtmpSeekAnswerBound + kSlack);
    } else {
        ASSERT_NE(firstWaited, Clock::time_point{}) << "no call waited on the server";
        // A recording is told once its reopens have failed too.
        const Clock::duration told = Clock::now() - firstWaited;
        std::printf("told lost %.1f s after the first call that waited\n", Seconds(told));
        EXPECT_LT(told, CStreamUnit::kRtmpSendBound + kSlack);
    }
    const Clock::time_point closing = Clock::now();
    registry.close(port);
    EXPECT_LT(Clock::now() - closing, kCloseBound);
}

INSTANTIATE_TEST_SUITE_P(Calls, SendsToAServerThatStopsReading,
                         ::testing::Values(SendCase{"talk", Call::Talk, 1}, SendCase{"pause", Call::Pause, 0},
                                           SendCase{"forceKeyPicture", Call::ForceKeyPicture, 1},
                                           SendCase{"seek", Call::Seek, 0}),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// A close while a call waits on the server returns at once, and so does the call.
TEST_F(RtmpStalls, ACloseWhileACallWaitsOnTheServerReturnsAtOnce)
{
    HostileRtmpServer server(Behaviour::PlaysThenStopsReading, Connections::FirstOnly);
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, 1, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY, 1, 30000));
    ASSERT_TRUE(registry.SetTalkFormat(port, 1, 16, 8000, 1));
    // When the call in progress began (ticks of Clock), 0 between calls.
    std::atomic<Clock::rep> callSince{0};
    std::thread talker([&] {
        const std::vector<uint8_t> talk(4000, 0xD5);
        for (uint32_t time_ms = 0;; time_ms += 500) {
            callSince = Clock::now().time_since_epoch().count();
            const bool open = registry.SendTalkData(port, talk.data(), static_cast<int>(talk.size()), time_ms);
            callSince = 0;
            if (!open)
                return;
        }
    });
    // A call that has waited a second waits on the server.
    const auto waiting = [&] {
        const Clock::rep since = callSince;
        return since != 0 && Clock::now() - Clock::time_point(Clock::duration(since)) > std::chrono::seconds(1);
    };
    const Clock::time_point started = Clock::now();
    while (!waiting() && Clock::now() - started < kGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(waiting()) << "no call waited on the server";
    const Clock::time_point closing = Clock::now();
    registry.close(port);
    EXPECT_LT(Clock::now() - closing, kCloseBound);
    talker.join();
    EXPECT_LT(Clock::now() - closing, kCloseBound) << "the call went on waiting";
}

struct TrickleCase
{
    const char* name;
    int realtime;
};

class TrickleAnsweringPings : public RtmpStalls, public ::testing::WithParamInterface<TrickleCase>
{};

// A whole message every half-second (a ping of the server's, the answers to the client's), none
// of them a picture or sound, while a picture trickles: the stream is told lost within the read
// bound (a recording after its reopens, which the server refuses).
TEST_P(TrickleAnsweringPings, TheStreamIsToldLostWithinTheReadBound)
{
    HostileRtmpServer server(Behaviour::PlaysThenTricklesAnsweringPings, Connections::FirstOnly);
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, GetParam().realtime, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN, 1, 30000));
    const Clock::time_point opened = Clock::now();
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 90000));
    const Clock::duration told = Clock::now() - opened;
    std::printf("told lost %.1f s after its open\n", Seconds(told));
    EXPECT_LT(told, CStreamUnit::kRtmpReadBound + kSlack);
    registry.close(port);
}

INSTANTIATE_TEST_SUITE_P(Streams, TrickleAnsweringPings,
                         ::testing::Values(TrickleCase{"recording", 0}, TrickleCase{"live", 1}),
                         [](const ::testing::TestParamInfo<TrickleCase>& info) {
                             return std::string(info.param.name);
                         });

struct PictureCase
{
    const char* name;
    // The inputs of the ffmpeg program and the filter on its pictures, if any.
    std::string inputs;
    std::string pictureFilter;
};

// Live streams from nginx, each published in real time by the ffmpeg program from a file made for
// the case, all at once. A publisher that still sends is never given up, whatever its pictures do
// while its sound goes on (a camera sends no picture while nothing moves), and its pictures are
// handed on again when they come back.
TEST_F(RtmpStalls, ALiveStreamWhosePublisherSendsIsNeverGivenUp)
{
    const std::string sound = " -f lavfi -i sine=frequency=500:sample_rate=16000";
    const std::string pictures = " -f lavfi -i testsrc2=size=160x120:rate=";
    const PictureCase cases[] = {
        {"picturesStop", pictures + "25:duration=3" + sound + ":duration=20", ""},
        {"picturesPause12s", pictures + "25:duration=20" + sound + ":duration=20", "select='not(between(t,3,15))'"},
        {"picturesPause6s", pictures + "25:duration=20" + sound + ":duration=20", "select='not(between(t,3,9))'"},
        {"onePictureEvery4s", pictures + "0.25:duration=20" + sound + ":duration=20", ""},
        {"soundOnly", sound + ":duration=20", ""},
    };
    NginxRtmpServer nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.ErrorText();
    for (const PictureCase& c : cases) {
        const std::string flv = nginx.VodFolder() + "/" + c.name + ".flv";
        std::string arguments = c.inputs;
        if (!c.pictureFilter.empty())
            arguments += " -vf \"" + c.pictureFilter + "\" -fps_mode vfr";
        ASSERT_EQ(FfmpegProgram::Make(arguments + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac "
                                                  "-f flv " +
                                      FfmpegProgram::Quoted(flv)),
                  "")
            << c.name;
    }
    // Each player waits for its publisher, which it then follows from the first frame; a player
    // kept waiting longer than a live stream may be silent would be lost, so each publisher
    // starts as soon as its player waits.
    std::vector<int> ports;
    std::vector<std::unique_ptr<HealthyShapes::LivePublisher>> publishers;
    for (const PictureCase& c : cases) {
        ports.push_back(registry.open(nginx.Url("livewaiting", c.name).c_str(), false, kNoKey, kNoKey, 1, 0));
        ASSERT_GT(ports.back(), 0);
        ASSERT_TRUE(events.WaitFor(ports.back(), CORV_EVENT_RTMP_OPEN, 1, 30000));
        publishers.push_back(std::make_unique<HealthyShapes::LivePublisher>());
        ASSERT_TRUE(publishers.back()->Start(nginx.VodFolder() + "/" + c.name + ".flv", nginx.Url("livewaiting", c.name)));
    }
    // Each is judged as soon as its publisher has gone, all of them sending for as long: nginx's
    // silence after that is a loss after its own bound.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const PictureCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(publishers[i]->WaitForEnd(60000));
        EXPECT_EQ(events.Count(ports[i], CORV_EVENT_STREAM_LOST), 0);
        if (c.inputs.find("testsrc2") != std::string::npos)
            EXPECT_GT(frames.Pictures(ports[i]), 0);
        registry.close(ports[i]);
    }
}

// A live stream opened by its URL whose publisher has gone is told lost once, however long it
// stays gone, and opened again by its URL until closed: a publisher that comes back is played.
TEST_F(RtmpStalls, ALiveStreamOpenedByUrlIsToldLostOnceAndPlaysWhenItsPublisherComesBack)
{
    NginxRtmpServer nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.ErrorText();
    const std::string flv = nginx.VodFolder() + "/back.flv";
    ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i "
                                  "sine=frequency=500:sample_rate=16000:duration=3 -c:v libx264 -preset ultrafast "
                                  "-pix_fmt yuv420p -g 25 -c:a aac -f flv " +
                                  FfmpegProgram::Quoted(flv)),
              "");
    const std::string url = nginx.Url("livewaiting", "back");
    const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 1, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN, 1, 30000));
    HealthyShapes::LivePublisher first;
    ASSERT_TRUE(first.Start(flv, url));
    ASSERT_TRUE(first.WaitForEnd(60000));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 60000));
    const int picturesBefore = frames.Pictures(port);
    EXPECT_GT(picturesBefore, 0);
    // A silence of a reopened connection more, which finds the stream still gone.
    const Clock::time_point told = Clock::now();
    EXPECT_FALSE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 2, CStreamUnit::kLiveReceiveTimeout_ms + 4000));
    std::printf("told lost %d time(s) in %.1f s gone\n", events.Count(port, CORV_EVENT_STREAM_LOST),
                Seconds(Clock::now() - told));
    HealthyShapes::LivePublisher second;
    ASSERT_TRUE(second.Start(flv, url));
    ASSERT_TRUE(second.WaitForEnd(60000));
    const Clock::time_point waited = Clock::now();
    while (frames.Pictures(port) <= picturesBefore && Clock::now() - waited < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(frames.Pictures(port), picturesBefore) << "the publisher that came back was not played";
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    registry.close(port);
}

} // namespace
