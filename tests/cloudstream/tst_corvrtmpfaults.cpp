// RTMP servers that misbehave: one that never lets a stream begin (silent, random bytes, a
// message of 4 MiB trickled while connecting) is told as a failed open within the bound the
// header states; one that stops giving pictures by trickling a huge message is told as a lost
// stream, and a close meanwhile returns at once; status and data messages whose AMF is cut short
// leave no memory behind, and so do messages begun and never finished, many at once or one longer
// than any stream's. And a slow but healthy link plays every picture, with no failure told.
#include "CStreamMdl.h"
#include "FfmpegProgram.h"
#include "HostileRtmpServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"
#include "SdkLog.h"
#include "TcpCutRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator keeps what is freed aside a while: it tells what is in use itself.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Behaviour = HostileRtmpServer::Behaviour;

const uint8_t kNoKey[16] = {};
// The bound the header states for an RTMP open to give event 3 or a failure, and room for a
// loaded machine; the servers go on misbehaving for far longer.
constexpr auto kOpenBound = std::chrono::seconds(20);
constexpr auto kSlack = std::chrono::seconds(10);
constexpr auto kCloseBound = std::chrono::seconds(3);

// The heap in use by the process.
size_t HeapInUse_bytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The most heap in use while it lives, looked at every millisecond.
class HeapPeak
{
public:
    HeapPeak()
        : m_thread([this] {
              while (!m_bStop) {
                  m_nPeak_bytes = std::max(m_nPeak_bytes.load(), HeapInUse_bytes());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~HeapPeak() { Stop(); }
    size_t Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_nPeak_bytes;
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<size_t> m_nPeak_bytes{0};
    std::thread m_thread;
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

struct NeverBeginsCase
{
    const char* name;
    Behaviour behaviour;
    int realtime;
};

class RtmpFaults : public ::testing::Test
{
protected:
    CStreamMdl registry;
    PullEvents events{registry};
};

// A server that accepts and then says nothing: the connection's own time-outs end it.
class SilentServer
{
public:
    // The connections wait in the backlog, unanswered.
    SilentServer() : m_nListener(ListenOnLoopback(&m_nPort)) {}
    ~SilentServer() { close(m_nListener); }
    std::string Url() const { return "rtmp://127.0.0.1:" + std::to_string(m_nPort) + "/vod/silent.flv"; }

private:
    int m_nPort = 0;
    const int m_nListener;
};

TEST_F(RtmpFaults, AServerThatNeverLetsTheStreamBeginIsToldWithinTheBound)
{
    const NeverBeginsCase cases[] = {
        {"randomBytes", Behaviour::RandomBytes, 0},
        {"handshakeThenRandomBytes", Behaviour::HandshakeThenRandomBytes, 0},
        {"hugeMessageWhileConnecting", Behaviour::HugeMessageWhileConnecting, 0},
        {"randomBytesLive", Behaviour::RandomBytes, 1},
        {"handshakeThenRandomBytesLive", Behaviour::HandshakeThenRandomBytes, 1},
        {"hugeMessageWhileConnectingLive", Behaviour::HugeMessageWhileConnecting, 1},
    };
    // Every case at once: each is told within the bound from its own open.
    std::vector<std::unique_ptr<HostileRtmpServer>> servers;
    std::vector<int> ports;
    SilentServer silent;
    const Clock::time_point opened = Clock::now();
    for (const NeverBeginsCase& c : cases) {
        servers.push_back(std::make_unique<HostileRtmpServer>(c.behaviour));
        ports.push_back(registry.open(servers.back()->Url().c_str(), false, kNoKey, kNoKey, c.realtime, 0));
    }
    const int silentPort = registry.open(silent.Url().c_str(), false, kNoKey, kNoKey, 0, 0);
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_GT(ports[i], 0);
        EXPECT_TRUE(events.WaitFor(ports[i], CORV_EVENT_RTMP_OPEN_FAILED, 1, 60000));
        EXPECT_EQ(events.Count(ports[i], CORV_EVENT_RTMP_OPEN), 0);
        EXPECT_GE(servers[i]->Accepted(), 1);
    }
    SCOPED_TRACE("silent");
    EXPECT_TRUE(events.WaitFor(silentPort, CORV_EVENT_RTMP_OPEN_FAILED, 1, 60000));
    // The last was told within the bound of the first opened.
    const double took_s = Seconds(Clock::now() - opened);
    EXPECT_LT(took_s, Seconds(kOpenBound + kSlack)) << "the failures were told after " << took_s << " s";
    for (int port : ports)
        registry.close(port);
    registry.close(silentPort);
}

struct StallCase
{
    const char* name;
    int realtime;
};

class StoppedPictures : public RtmpFaults, public ::testing::WithParamInterface<StallCase>
{};

// The server plays, then sends a video message of 4 MiB in one chunk at 4 KB/s: the library
// would read it for more than a quarter of an hour.
TEST_P(StoppedPictures, AStreamThatStopsGivingPicturesIsToldLost)
{
    HostileRtmpServer server(Behaviour::PlaysThenTricklesAHugeVideoMessage);
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, GetParam().realtime, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN, 1, 30000));
    const Clock::time_point opened = Clock::now();
    // A recording is opened again a few times first (each trickling anew), a live stream opened
    // by its URL alone cannot be.
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 90000));
    std::printf("told lost %.1f s after its open\n", Seconds(Clock::now() - opened));
    registry.close(port);
}

// A close while the library reads the trickled message returns at once.
TEST_P(StoppedPictures, ACloseWhileAMessageTricklesReturnsAtOnce)
{
    HostileRtmpServer server(Behaviour::PlaysThenTricklesAHugeVideoMessage);
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, GetParam().realtime, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN, 1, 30000));
    // Well into the message.
    EXPECT_FALSE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 1500));
    const Clock::time_point closing = Clock::now();
    registry.close(port);
    EXPECT_LT(Clock::now() - closing, kCloseBound);
}

INSTANTIATE_TEST_SUITE_P(Streams, StoppedPictures,
                         ::testing::Values(StallCase{"recording", 0}, StallCase{"live", 1}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Status and data messages whose AMF stops inside their information object, in batches, each
// followed by a whole status whose event says the batch was read: the heap stays where the first
// batch left it.
TEST_F(RtmpFaults, CutStatusMessagesLeaveNoMemoryBehind)
{
    constexpr int kBatch = 20000;
    constexpr int kBatches = 4;
    // Far below what one byte kept of each message would add up to.
    constexpr size_t kGrowthLimit_bytes = size_t{1} << 20;
    HostileRtmpServer server(Behaviour::PlaysThenCutStatusMessages);
    // The events' log keeps every line it is given: the message-by-message ones are not given.
    SdkSetLogLevel(2);
    // No player: what is measured is the stream unit alone.
    registry.SetStreamCallBack([](int, const Corv_Stream_FrameInfo*, void*) { return true; }, nullptr);
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN, 1, 30000));
    size_t afterFirst_bytes = 0;
    for (int batch = 1; batch <= kBatches; ++batch) {
        server.SendCutStatusMessages(kBatch);
        ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_TALK_READY, batch, 60000)) << "batch " << batch;
        if (batch == 1)
            afterFirst_bytes = HeapInUse_bytes();
    }
    const size_t after_bytes = HeapInUse_bytes();
    EXPECT_LT(after_bytes, afterFirst_bytes + kGrowthLimit_bytes)
        << "the heap grew by " << (after_bytes - afterFirst_bytes) << " bytes over " << (kBatches - 1) * kBatch
        << " messages";
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0) << "a cut status taken for a whole one";
    registry.close(port);
    registry.SetStreamCallBack(nullptr, nullptr);
}

struct AnnouncedCase
{
    const char* name;
    Behaviour behaviour;
    int realtime;
    int count;
    uint32_t length_bytes;
    int told; // the event
    size_t growthLimit_bytes;
};

// Servers that begin messages with a chunk each and finish none: the library would reserve each
// whole. Many of 8 MiB at once (512 MiB), or one of 16 MiB, the most a header can announce.
TEST_F(RtmpFaults, MessagesBegunAndNeverFinishedHoldNoMemory)
{
    constexpr uint32_t kLarge_bytes = 8 << 20;
    constexpr uint32_t kLargest_bytes = 0xFFFFFF;
    // What the messages begun together may hold, and little more; and for a message longer than
    // any taken, nothing like it.
    constexpr size_t kManyLimit_bytes = size_t{24} << 20;
    constexpr size_t kOneLimit_bytes = size_t{4} << 20;
    const AnnouncedCase cases[] = {
        {"manyWhileConnecting", Behaviour::AnnouncesMessagesWhileConnecting, 0, 64, kLarge_bytes,
         CORV_EVENT_RTMP_OPEN_FAILED, kManyLimit_bytes},
        {"manyWhilePlaying", Behaviour::PlaysThenAnnouncesMessages, 0, 64, kLarge_bytes, CORV_EVENT_STREAM_LOST,
         kManyLimit_bytes},
        {"manyWhilePlayingLive", Behaviour::PlaysThenAnnouncesMessages, 1, 64, kLarge_bytes, CORV_EVENT_STREAM_LOST,
         kManyLimit_bytes},
        {"largestWhileConnectingLive", Behaviour::AnnouncesMessagesWhileConnecting, 1, 1, kLargest_bytes,
         CORV_EVENT_RTMP_OPEN_FAILED, kOneLimit_bytes},
        {"largestWhilePlaying", Behaviour::PlaysThenAnnouncesMessages, 0, 1, kLargest_bytes, CORV_EVENT_STREAM_LOST,
         kOneLimit_bytes},
    };
    SdkSetLogLevel(2);
    // No player: what is measured is the stream unit alone.
    registry.SetStreamCallBack([](int, const Corv_Stream_FrameInfo*, void*) { return true; }, nullptr);
    for (const AnnouncedCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostileRtmpServer server(c.behaviour);
        server.AnnounceMessages(c.count, c.length_bytes);
        const size_t before_bytes = HeapInUse_bytes();
        HeapPeak peak;
        const Clock::time_point opened = Clock::now();
        const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, c.realtime, 0);
        ASSERT_GT(port, 0);
        // A recording is opened again a few times first, each refused as soon as it begins.
        EXPECT_TRUE(events.WaitFor(port, c.told, 1, 60000));
        const size_t peak_bytes = peak.Stop();
        std::printf("%s: told %.1f s after its open, the heap %+.1f MiB at most\n", c.name,
                    Seconds(Clock::now() - opened),
                    (static_cast<double>(peak_bytes) - static_cast<double>(before_bytes)) / (1 << 20));
        EXPECT_LT(peak_bytes, before_bytes + c.growthLimit_bytes);
        registry.close(port);
    }
    registry.SetStreamCallBack(nullptr, nullptr);
}

// nginx's vod through a link a little faster than the recording's own rate: its key pictures take
// a while each, and it still plays every picture, with no failure told.
TEST_F(RtmpFaults, ASlowButHealthyLinkPlaysEveryPicture)
{
    NginxRtmpServer nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.ErrorText();
    const std::string clip = nginx.VodFolder() + "/slow.flv";
    ASSERT_EQ(FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -f lavfi -i "
                                  "sine=frequency=500:sample_rate=16000:duration=8 -c:v libx264 -preset ultrafast "
                                  "-g 100 -pix_fmt yuv420p -c:a aac -ac 1 -f flv " +
                                  FfmpegProgram::Quoted(clip)),
              "");
    const std::vector<std::string> reference = FfmpegProgram::PictureMd5(clip);
    ASSERT_FALSE(reference.empty());
    TcpCutRelay link(nginx.Port());
    const int64_t clipRate_Bps = static_cast<int64_t>(std::filesystem::file_size(clip) / 8);
    link.LimitServerRate(clipRate_Bps * 13 / 10);
    PlayerOutput output;
    output.SoundOff();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(link.Port()) + "/vod/slow.flv";
    const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_PLAY_COMPLETE, 1, 90000));
    registry.close(port);
    EXPECT_EQ(output.PictureMd5(), reference);
    for (int code : {CORV_EVENT_RTMP_OPEN_FAILED, CORV_EVENT_STREAM_LOST, CORV_EVENT_DECODE_ERRORS})
        EXPECT_EQ(events.Count(port, code), 0) << "event " << code;
    EXPECT_EQ(link.Accepted(), 1) << "the recording was opened again";
}

} // namespace
