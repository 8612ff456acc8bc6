// The P2P link beside the relay, through the peer connection stand-in and the relay simulator's
// P2P service: the takeover after the first I frame, a refused relay, a link that never
// connects, a link dropped after the takeover, and the control texts for the device. The peer
// connection library calls back into the process-wide registry.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CloudSimProcess.h"
#include "NginxRtmpServer.h"
#include "PullEvents.h"
#include "PullTestLogin.h"
#include "RelaySimProcess.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Drives units that have a relay URL and a P2P session at once, and follows them through their
// events and log lines. One relay simulator serves the whole suite with both the RTMP relay and
// the P2P service, and its control commands mute or drop a link by session name. Each test
// therefore uses session and stream names of its own. The peer library is initialised with the
// registry's callbacks before the first open and shut down before the simulator stops.
const uint8_t kNoKey[16] = {};
// Goes into the server record of the first open and into the simulated cloud's stunUrl, so a
// reconnect presents the same key.
constexpr const char* kP2pKey = "p2p-test-key";

// Runs on a thread of the stream, hence the atomic counter. The counter must outlive the
// registration.
bool CountFrames(int, const Corv_Stream_FrameInfo*, void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
    return true;
}

class P2pTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Ali_peerConn_init(CStreamMdl::PeerCallbacks());
        s_relay = new RelaySimProcess;
        // The result is kept for SetUp, where a failed start stops each test before its body runs.
        s_started = s_relay->Start();
    }
    static void TearDownTestSuite()
    {
        Ali_peerConn_exit();
        EXPECT_TRUE(s_relay->Stop()) << "CorvRelaySim did not end cleanly";
        delete s_relay;
        s_relay = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << "CorvRelaySim did not start"; }

    // The record starts zeroed and at most size - 1 characters of the session are copied, so it
    // stays terminated even when a long name is cut.
    CorvP2PServerRecord Server(const std::string& session) const
    {
        CorvP2PServerRecord server = {};
        strcpy(server.host, "127.0.0.1");
        server.port = s_relay->P2pPort();
        strcpy(server.key, kP2pKey);
        strncpy(server.session, session.c_str(), sizeof(server.session) - 1);
        return server;
    }
    // By default a live unit known by URL and session alone. A device id lets the reconnect test
    // match the unit to a device of the simulated cloud.
    int Open(const std::string& session, const std::string& url, int realtime = 1, const char* iotId = "")
    {
        const CorvP2PServerRecord server = Server(session);
        return registry.p2pOpen(iotId, &server, url.c_str(), false, kNoKey, kNoKey, realtime, 0);
    }
    // Uses the stall command as a probe: the error answer means that the relay has no such stream
    // now, not that it ever had one. Polls every 20 ms and gives up after 20 s.
    bool RelayGone(const std::string& stream) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (s_relay->Control("stall " + stream + " 0") != "ERR no such stream") {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static std::string Line(int port, const char* text) { return "port=" + std::to_string(port) + ", " + text; }

    static RelaySimProcess* s_relay;
    static bool s_started;
    CStreamMdl& registry = *CStreamMdl::GetInstance();
    // Must stay declared after registry, since members are initialised in declaration order and
    // this one is built from it.
    PullEvents events{registry};
};

RelaySimProcess* P2pTest::s_relay = nullptr;
bool P2pTest::s_started = false;

TEST_F(P2pTest, TheLinkTakesOverAfterItsFirstIFrame)
{
    const std::string stream = "h264-alaw-clear-takeover";
    const int port = Open("takeover", s_relay->Url(stream));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    const std::vector<int> codes = events.Codes(port);
    const auto connected = std::find(codes.begin(), codes.end(), CORV_EVENT_P2P_CONNECTED);
    ASSERT_NE(connected, codes.end());
    EXPECT_LT(connected - codes.begin(),
              std::find(codes.begin(), codes.end(), CORV_EVENT_P2P_FIRST_I_FRAME) - codes.begin());
    // No answer to the offer came (no account link here): the link runs through the service.
    EXPECT_EQ(registry.p2pGetConnType(port), 1);
    // The relay is closed; the frames go on over the link.
    EXPECT_TRUE(RelayGone(stream));
    // Log counts add up over the test. With 40 lines seen so far the wait is for 65, so 25 frames
    // must arrive after the relay has gone.
    const int seen = events.CountLog("p2p video frame, enctype");
    EXPECT_TRUE(events.WaitForLog("p2p video frame, enctype", seen + 25));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
}

TEST_F(P2pTest, ARefusedRelayLeavesTheLinkAlone)
{
    // With no listener on this port the RTMP connection is refused at once, and the link is the
    // one source of frames.
    const int refused = FreeLoopbackPort();
    const int port = Open("refusedrelay", "rtmp://127.0.0.1:" + std::to_string(refused) + "/relay/none");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    ASSERT_TRUE(events.WaitForLog(Line(port, "RecvThreadFunc_Imp, wait p2p ok")));
    // A relay that fails while the link carries the stream is not reported to the caller, neither
    // as opened nor as failed.
    EXPECT_EQ(events.Count(port, CORV_EVENT_RTMP_OPEN_FAILED), 0);
    EXPECT_EQ(events.Count(port, CORV_EVENT_RTMP_OPEN), 0);
    registry.close(port);
}

// The stream callback closes its port from the link's own thread: the close returns at once and
// the unit ends on a thread of its own once the callback has returned.
struct CloseFromTheLink
{
    CStreamMdl* registry = nullptr;
    // Stays 0 until the open has returned. Frames that arrive before then match no port and are
    // passed over.
    std::atomic<int> port{0};
    // Claimed by the first matching frame, so later frames don't close the port a second time.
    std::atomic<bool> closing{false};
    // Set after close has returned inside the callback, which is what the test waits for.
    std::atomic<bool> closed{false};

    static bool OnFrame(int port, const Corv_Stream_FrameInfo*, void* user)
    {
        auto* self = static_cast<CloseFromTheLink*>(user);
        // The port is compared first: were the exchange to run for a frame that came before the
        // port was known, it would use up the flag and the close would never happen.
        if (port == self->port && !self->closing.exchange(true)) {
            self->registry->close(port);
            self->closed = true;
        }
        return true;
    }
};

TEST_F(P2pTest, AStreamCallbackOnTheLinkMayCloseItsPort)
{
    CloseFromTheLink closer;
    closer.registry = &registry;
    registry.SetStreamCallBack(&CloseFromTheLink::OnFrame, &closer);
    // The relay is refused so that the frames reach the callback from the link's thread.
    const int refused = FreeLoopbackPort();
    const int port = Open("closefromlink", "rtmp://127.0.0.1:" + std::to_string(refused) + "/relay/none");
    closer.port = port;
    ASSERT_TRUE(events.WaitForLog(Line(port, "close")));
    EXPECT_TRUE(events.WaitForLog("port=" + std::to_string(port) + ", after CStreamMdl::close"));
    // The close logs that line before it returns to the callback.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!closer.closed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(closer.closed.load());
    // 2 is also the answer for a port that never had a stream, so the registry no longer knows
    // this one.
    EXPECT_EQ(registry.p2pGetConnType(port), 2);
    // The registry outlives this test while closer is on its stack, so the registration must end
    // here.
    registry.SetStreamCallBack(nullptr, nullptr);
}

TEST_F(P2pTest, ALinkThatNeverConnectsIsClosedAfterFiveSeconds)
{
    // Muted before the open, so that the link has no chance to connect first.
    ASSERT_EQ(s_relay->Control("p2p mute stalled"), "OK 1");
    const int port = Open("stalled", s_relay->Url("h264-alaw-clear-stalled"));
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_FIRST_VIDEO_FRAME));
    ASSERT_TRUE(events.WaitForLog(Line(port, "p2p timeout,close it")));
    EXPECT_EQ(events.Count(port, CORV_EVENT_P2P_CONNECTED), 0);
    // Giving up the link is no loss of the stream, because the relay still delivers it.
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
    // The relay carries on.
    const int seen = events.CountLog(Line(port, "video rtmp packet"));
    EXPECT_TRUE(events.WaitForLog(Line(port, "video rtmp packet"), seen + 10));
    registry.close(port);
}

TEST_F(P2pTest, ControlTextsReachTheDevice)
{
    std::atomic<int> frames{0};
    registry.SetStreamCallBack(&CountFrames, &frames);
    const int port = Open("texts", s_relay->Url("h264-alaw-clear-texts"), 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    // Over the link the seek is sent as a text and reports true.
    EXPECT_TRUE(registry.seek(port, 3000));
    EXPECT_TRUE(registry.pause(port, true));
    EXPECT_TRUE(registry.pause(port, false));
    registry.StartConvMp4(port, "/tmp/welo-p2p-none.mp4");
    // All four texts must have arrived before the close ends the link that carries them.
    ASSERT_TRUE(s_relay->WaitForLog("texts", "text", 4));
    registry.close(port);
    registry.SetStreamCallBack(nullptr, nullptr);
    const auto texts = s_relay->Log("texts", "text");
    std::vector<std::string> received;
    for (const auto& text : texts)
        received.emplace_back(text.bytes.begin(), text.bytes.end());
    // Compares the whole list, so the order of the calls counts and an additional text fails the
    // test.
    EXPECT_EQ(received, (std::vector<std::string>{"playback:seek:3000", "playback:pause", "playback:resume",
                                                  "realplay:forceIFrame"}));
    EXPECT_GT(frames.load(), 0);
}

// A live unit of a cloud device whose link drops after the takeover reports the loss and
// reconnects with the session of a fresh live URL.
TEST_F(P2pTest, ADroppedLinkReconnectsWithAFreshSession)
{
    const std::string stream = "h264-alaw-clear-dropped";
    // Holds what a new link needs: the session in signalUrl, and the host, port and key in
    // stunUrl. The session is "second" while the test opens with "first", so the reconnect has a
    // name of its own.
    const std::string live = "{\"relayUrl\":\"" + s_relay->Url(stream) +
                             "\",\"signalUrl\":\"wss://127.0.0.1/signal?client=1&session=second\",\"stunUrl\":\"127.0.0.1:" +
                             std::to_string(s_relay->P2pPort()) + "?key=" + kP2pKey + "\"}";
    const std::string devices = "[{\"iotId\":\"dev-1\",\"deviceName\":\"camera-1\",\"productKey\":\"a1Camera\","
                                "\"nickName\":\"Camera 1\",\"status\":1,\"owned\":1,\"live\":" +
                                live + "}]";
    CloudSimProcess sim;
    ASSERT_TRUE(sim.Start(TestCloudConfig(devices))) << sim.ErrorText();
    ASSERT_TRUE(StoreTestLogin(sim, registry));

    const int port = Open("first", s_relay->Url(stream), 1, "dev-1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    // Names the first session alone, so the link made with "second" is not dropped.
    ASSERT_EQ(s_relay->Control("p2p drop first"), "OK 1");
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST));
    // The count includes the first link's connection, so 2 means one reconnect.
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_CONNECTED, 2));
    // Frames come over the new link.
    const int seen = events.CountLog("p2p video frame, enctype");
    EXPECT_TRUE(events.WaitForLog("p2p video frame, enctype", seen + 10));
    registry.close(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    // The unit is closed by now, so the cloud simulator doesn't end while a reconnect may still
    // ask it for a URL.
    EXPECT_TRUE(sim.Stop()) << sim.ErrorText();
}

} // namespace
