// The stream puller's registry: ports, per-port dispatch, the buffer lock, the player's relays
// and the peer connection library's callbacks.
#include "CStreamMdl.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that refuses connections: bound, never listening.
class RefusingPort
{
public:
    // The zeroed address leaves the port at 0, so bind lets the kernel pick a free one and
    // getsockname reads back which it was. The tests therefore need no fixed port number.
    RefusingPort()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t len = sizeof(address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &len);
        m_nPort = ntohs(address.sin_port);
    }
    // The descriptor stays open for the whole life of the object, which keeps the port reserved;
    // closed earlier, another process could take the port and start listening on it.
    ~RefusingPort() { close(m_fd); }
    std::string Url() const { return "rtmp://127.0.0.1:" + std::to_string(m_nPort) + "/live/none"; }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

// GoogleTest builds a new fixture for every test, so each starts with its own registry. The port
// numbers expected below, such as 1 for the first open, rely on that.
class RegistryTest : public ::testing::Test
{
protected:
    CStreamMdl registry;
    // Initialised from registry, so it has to be declared after it. Members are destroyed in
    // reverse order, which ends events while registry still exists.
    PullEvents events{registry};
    RefusingPort refusing;
    const uint8_t zeros[16] = {};

    // Returns the port number even though the connection is refused; the refusal arrives as an
    // event, which tests wait for when they need the attempt to be over.
    int OpenRefused() { return registry.open(refusing.Url().c_str(), false, zeros, zeros, 0, 0); }
};

TEST_F(RegistryTest, PortsStartAtOneAndAFailedOpenKeepsItsNumber)
{
    const int first = OpenRefused();
    EXPECT_EQ(first, 1);
    // An empty URL returns 0 but still uses up a number: the counter stands at 2 afterwards and
    // the next open gets 3.
    EXPECT_EQ(registry.open("", false, zeros, zeros, 0, 0), 0);
    EXPECT_EQ(registry.PortCounter(), 2);
    EXPECT_EQ(OpenRefused(), 3);
    // The refused relay and no P2P link: event 0, the port stays until closed.
    EXPECT_TRUE(events.WaitFor(first, CORV_EVENT_RTMP_OPEN_FAILED));
    EXPECT_EQ(events.Count(first, CORV_EVENT_RTMP_OPEN), 0);
    EXPECT_TRUE(registry.close(first));
    EXPECT_TRUE(registry.close(3));
}

TEST_F(RegistryTest, ClosingAnUnknownPortOrAPortTwiceIsTrue)
{
    const int port = OpenRefused();
    EXPECT_TRUE(registry.close(42));
    EXPECT_TRUE(registry.close(port));
    EXPECT_TRUE(registry.close(port));
    // Both log lines are expected although port 42 was never opened, so close logs before and
    // after regardless of whether it finds the port.
    EXPECT_TRUE(events.Logged("port=42, before CStreamMdl::close"));
    EXPECT_TRUE(events.Logged("port=42, after CStreamMdl::close"));
}

TEST_F(RegistryTest, UnknownPortsGiveTheDocumentedValues)
{
    int info[2] = {7, 7};
    // The -5 marks show whether GetColor writes its outputs: for an unknown port it returns true
    // yet leaves the first of them as it was.
    int colour[4] = {-5, -5, -5, -5};
    EXPECT_FALSE(registry.seek(9, 1000));
    EXPECT_FALSE(registry.pause(9, true));
    EXPECT_FALSE(registry.SetSpeed(9, 4));
    EXPECT_EQ(registry.GetDuration(9), 0.0);
    EXPECT_EQ(registry.GetCurrentDuration(9), 0);
    EXPECT_FALSE(registry.GetPlayInfo(9, info));
    EXPECT_FALSE(registry.StartConvMp4(9, "/tmp/none.mp4"));
    EXPECT_FALSE(registry.StopConvMp4(9));
    EXPECT_FALSE(registry.SetTalkFormat(9, 1, 16, 8000, 1));
    EXPECT_FALSE(registry.SendTalkData(9, info, 4, 0));
    EXPECT_TRUE(registry.SetColor(9, 64, 64, 64, 64));
    EXPECT_TRUE(registry.GetColor(9, &colour[0], &colour[1], &colour[2], &colour[3]));
    EXPECT_EQ(colour[0], -5);
    EXPECT_EQ(registry.GetDecType(9), 0);
    EXPECT_FALSE(registry.PlaySound(9));
    EXPECT_EQ(registry.p2pGetConnType(9), 2);
}

TEST_F(RegistryTest, APictureHoldHoldsItsOwnPortAloneUntilRelease)
{
    int width = -1;
    int height = -1;
    // A null picture alone does not tell whether a hold was taken. Port 5 does not exist, so
    // nothing is held and the release returns false; the open port below also gives null but is
    // held.
    EXPECT_EQ(registry.LockAndGetBuffer(5, &width, &height), nullptr);
    EXPECT_FALSE(registry.ReleaseBuffer(5));

    const int held = OpenRefused();
    const int other = OpenRefused();
    // No picture yet: null, held all the same.
    EXPECT_EQ(registry.LockAndGetBuffer(held, &width, &height), nullptr);
    // Other ports and the registry go on meanwhile.
    auto others = std::async(std::launch::async, [&] {
        // The results of these two calls do not matter, only that they return while this thread
        // holds the other port. The counter is 2 because the test opened two ports.
        registry.GetCurrentDuration(other);
        registry.seek(other, 1000);
        return registry.close(other) && registry.PortCounter() == 2;
    });
    ASSERT_EQ(others.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(others.get());
    // A second hold of the port and its close wait for the release.
    auto second = std::async(std::launch::async, [&] {
        int w = 0;
        int h = 0;
        // Blocks here until the main thread releases the port, then takes a hold of its own, which
        // this same thread has to end.
        registry.LockAndGetBuffer(held, &w, &h);
        return registry.ReleaseBuffer(held);
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    auto closing = std::async(std::launch::async, [&] { return registry.close(held); });
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Another thread's release ends no hold of this one.
    std::async(std::launch::async, [&] { return registry.ReleaseBuffer(held); }).get();
    // The get() above has already waited for the foreign release to finish, so a poll without
    // waiting is enough to see that both threads are still blocked.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(registry.ReleaseBuffer(held));
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(second.get());
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The port is closed by now, so there is no hold left to end and the answer is the same as for
    // an unknown port.
    EXPECT_FALSE(registry.ReleaseBuffer(held));
}

TEST_F(RegistryTest, AThreadThatHoldsThePictureMayCloseItsPort)
{
    const int port = OpenRefused();
    int width = 0;
    int height = 0;
    registry.LockAndGetBuffer(port, &width, &height);
    auto closing = std::async(std::launch::async, [&] {
        registry.LockAndGetBuffer(port, &width, &height);
        // The closing thread is itself the holder, so close must not wait for the hold as it does
        // for another thread's; otherwise it would never return. The release after it still
        // returns true.
        registry.close(port);
        return registry.ReleaseBuffer(port);
    });
    EXPECT_TRUE(registry.ReleaseBuffer(port));
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(closing.get());
}

void CollectDisplay(int port, uint8_t*, int, int, int, int, void* user)
{
    *static_cast<int*>(user) = port;
}

TEST_F(RegistryTest, PlayerCallbacksOfUnknownHandlesReachTheCallerWithPortZero)
{
    int displayedPort = -1;
    registry.SetDisplayCallBack(&CollectDisplay);
    const auto callbacks = std::make_shared<CallbackGate>();
    // Maps player handle 7 to port 3 without opening any port; the relays need only this entry.
    // The gate is shared with the test, which closes it later to stand for a closed unit.
    registry.AddPlayerHandle(7, 3, callbacks);
    registry.OnPlayDisplay(7, nullptr, 0, 0, 0, 0, &displayedPort);
    EXPECT_EQ(displayedPort, 3);
    registry.OnPlayDisplay(99, nullptr, 0, 0, 0, 0, &displayedPort);
    EXPECT_EQ(displayedPort, 0);
    // Player events: 1 playing again, 2 decode errors, 0 and others buffering.
    EXPECT_TRUE(registry.OnPlayEvent(99, 2, "x", 5, nullptr));
    EXPECT_TRUE(registry.OnPlayEvent(7, 1, "", 0, nullptr));
    EXPECT_TRUE(registry.OnPlayEvent(7, 6, "", 0, nullptr));
    EXPECT_EQ(events.Codes(0), std::vector<int>{CORV_EVENT_DECODE_ERRORS});
    EXPECT_EQ(events.Codes(3), (std::vector<int>{CORV_EVENT_PLAYING, CORV_EVENT_BUFFERING}));
    EXPECT_TRUE(registry.OnPlayAudio(99, nullptr, 0, 0, 1, nullptr));
    // A closed unit's player calls back no more, whether or not it has forgotten the handle yet.
    callbacks->Close();
    // Reset so that a callback getting through would be visible: it would store a port number over
    // the -1.
    displayedPort = -1;
    registry.OnPlayDisplay(7, nullptr, 0, 0, 0, 0, &displayedPort);
    // A forgotten handle differs from one never added: 99 reached the caller with port 0, whereas
    // 7 must stay silent, and its event returns true without being raised.
    registry.ForgetPlayerHandle(7);
    registry.OnPlayDisplay(7, nullptr, 0, 0, 0, 0, &displayedPort);
    EXPECT_TRUE(registry.OnPlayEvent(7, 1, "", 0, nullptr));
    EXPECT_EQ(displayedPort, -1);
    EXPECT_EQ(events.Codes(3), (std::vector<int>{CORV_EVENT_PLAYING, CORV_EVENT_BUFFERING}));
}

TEST_F(RegistryTest, ANegativeP2pConnectChangesNothing)
{
    const int port = OpenRefused();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN_FAILED));
    // A negative first argument raises no connected event, while 0 raises one. The count is read
    // straight after the call, so the event has to be raised before OnConnect returns.
    registry.OnConnect(-1, port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_P2P_CONNECTED), 0);
    registry.OnConnect(0, port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_P2P_CONNECTED), 1);
    registry.close(port);
}

TEST_F(RegistryTest, ADisconnectBeforeAP2pIFrameRaisesNothing)
{
    const int port = OpenRefused();
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_RTMP_OPEN_FAILED));
    registry.OnDisconnect(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);

    // After an I frame over P2P, a disconnect reports the stream lost.
    uint8_t bytes[8] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    PeerConnFrame frame = {};
    frame.frameType = 0;
    frame.data = bytes;
    frame.length = sizeof(bytes);
    registry.OnData(0, &frame, port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_P2P_FIRST_I_FRAME), 1);
    registry.OnDisconnect(port);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    registry.close(port);
}

TEST_F(RegistryTest, DumpDirectoryLengthsAtTheBound)
{
    const std::string dir511(511, 'd');
    registry.SetDumpDir(dir511.c_str(), 511);
    EXPECT_TRUE(registry.DumpEnabled());
    EXPECT_EQ(registry.GetDumpDir(), dir511);
    const std::string dir512(512, 'e');
    // One character more than the accepted 511 is refused: dumping is switched off, but the
    // earlier directory stays stored.
    registry.SetDumpDir(dir512.c_str(), 512);
    EXPECT_FALSE(registry.DumpEnabled());
    EXPECT_EQ(registry.GetDumpDir(), dir511);
    registry.SetDumpDir(nullptr, 3);
    EXPECT_FALSE(registry.DumpEnabled());
}

} // namespace
