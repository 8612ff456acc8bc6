// The puller called from its own callbacks while other threads call it: every callback (event,
// display, audio, stream) calls every kind of function on its port while another thread seeks or
// closes that port, against an HLS server that trickles a segment (the player runs dry, and its
// "playing" event comes on the feeding thread as the segment arrives). No call waits for the
// callback, and every one returns in time; a hang ends the test program. The same over RTMP from
// nginx's vod through a link that holds the server's bytes back.
#include "CorvanePullStream.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"
#include "SdkLog.h"
#include "TcpCutRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Far above what any call takes, far below a hang.
constexpr auto kCallBound = std::chrono::seconds(3);
// The callback holds its thread this long, or until the other thread's calls have returned.
constexpr auto kCallbackHold = std::chrono::milliseconds(300);
constexpr auto kReleaseWait = std::chrono::seconds(10);

// Ends the program when a test hangs: its threads are stuck for good, nothing can be cleaned up.
class HangWatch
{
public:
    explicit HangWatch(std::string name)
        : m_name(std::move(name))
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_done.wait_for(lock, std::chrono::seconds(90), [this] { return m_bDone; })) {
                std::fprintf(stderr, "%s hung\n", m_name.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    ~HangWatch()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bDone = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::string m_name;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_thread;
};

enum class Callback { Event, Display, Audio, Stream };
enum class Call { Seek, Pause, Speed, Position, Picture, Mp4, CloseOwnPort, ClosedByAnotherThread };

struct ReentryCase
{
    Callback callback;
    Call call;
};

const char* Name(Callback callback)
{
    switch (callback) {
    case Callback::Event:
        return "event";
    case Callback::Display:
        return "display";
    case Callback::Audio:
        return "audio";
    case Callback::Stream:
        break;
    }
    return "stream";
}

const char* Name(Call call)
{
    switch (call) {
    case Call::Seek:
        return "Seek";
    case Call::Pause:
        return "Pause";
    case Call::Speed:
        return "Speed";
    case Call::Position:
        return "Position";
    case Call::Picture:
        return "Picture";
    case Call::Mp4:
        return "Mp4";
    case Call::CloseOwnPort:
        return "CloseOwnPort";
    case Call::ClosedByAnotherThread:
        break;
    }
    return "ClosedByAnotherThread";
}

void PrintTo(const ReentryCase& c, std::ostream* out)
{
    *out << Name(c.callback) << Name(c.call);
}

// What one case's callback does the first time it comes for the port, and what it saw.
class Reentry
{
public:
    Reentry(Call call, std::string mp4)
        : m_call(call)
        , m_mp4(std::move(mp4))
    {
    }

    void SetPort(int port) { m_nPort = port; }
    int Port() const { return m_nPort; }

    // The callback's thread: once, holds the thread, then calls in on its port.
    void OnCallback(int port)
    {
        if (port != m_nPort || m_bFired.exchange(true))
            return;
        Signal(m_bEntered);
        if (m_call == Call::ClosedByAnotherThread) {
            std::this_thread::sleep_for(kCallbackHold);
        } else {
            std::unique_lock<std::mutex> lock(m_lock);
            m_bReleaseTimedOut = !m_changed.wait_for(lock, kReleaseWait, [this] { return m_bReleased; });
        }
        const Clock::time_point before = Clock::now();
        CallIn(port);
        m_callTook = Clock::now() - before;
        Signal(m_bDone);
    }

    bool WaitEntered() { return Wait(m_bEntered, std::chrono::seconds(60)); }
    bool WaitDone() { return Wait(m_bDone, std::chrono::seconds(60)); }
    void Release() { Signal(m_bReleased); }
    // The other thread's calls needed the callback to return first.
    bool ReleaseTimedOut() const { return m_bReleaseTimedOut; }
    Clock::duration CallTook() const { return m_callTook; }

private:
    void CallIn(int port)
    {
        switch (m_call) {
        case Call::Seek:
            Corv_Stream_Seek(port, 1000);
            break;
        case Call::Pause:
            Corv_Stream_Pause(port, true);
            Corv_Stream_Pause(port, false);
            break;
        case Call::Speed:
            Corv_Stream_SetSpeed(port, 5);
            Corv_Stream_SetSpeed(port, 4);
            break;
        case Call::Position:
        case Call::ClosedByAnotherThread:
            Corv_Stream_GetCurrentDuration(port);
            break;
        case Call::Picture: {
            int width = 0;
            int height = 0;
            Corv_Stream_LockAndGetBuffer(port, &width, &height);
            Corv_Stream_ReleaseBuffer(port);
            break;
        }
        case Call::Mp4:
            Corv_Stream_StartConvMp4(port, m_mp4.c_str());
            Corv_Stream_StopConvMp4(port);
            break;
        case Call::CloseOwnPort:
            Corv_Stream_Close(port);
            break;
        }
    }
    // Notifies under the lock: the waiter may end the test, and this object with it, as soon as
    // it sees the flag.
    void Signal(bool& flag)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        flag = true;
        m_changed.notify_all();
    }
    bool Wait(bool& flag, Clock::duration bound)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, bound, [&] { return flag; });
    }

    const Call m_call;
    const std::string m_mp4;
    std::atomic<int> m_nPort{0};
    std::atomic<bool> m_bFired{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bEntered = false;
    bool m_bReleased = false;
    bool m_bDone = false;
    bool m_bReleaseTimedOut = false;
    Clock::duration m_callTook{};
};

void OnEvent(int port, int code, const char*, int, void* user)
{
    if (code == CORV_EVENT_PLAYING)
        static_cast<Reentry*>(user)->OnCallback(port);
}

void OnDisplay(int port, uint8_t*, int, int, int, int, void* user)
{
    static_cast<Reentry*>(user)->OnCallback(port);
}

bool OnAudio(int port, const void*, int, int, int kind, void* user)
{
    if (kind == 1)
        static_cast<Reentry*>(user)->OnCallback(port);
    return true;
}

bool OnStream(int port, const Corv_Stream_FrameInfo*, void* user)
{
    static_cast<Reentry*>(user)->OnCallback(port);
    return true;
}

// The log lines of the puller, for a close that ends on a thread of its own.
class LogLines
{
public:
    LogLines()
    {
        SdkSetLogLevel(2);
        SdkSetLogSink(&LogLines::OnLog, this);
    }
    ~LogLines()
    {
        SdkSetLogSink(nullptr, nullptr);
        SdkSetLogLevel(kSdkLogDefaultLevel);
    }
    bool WaitFor(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const std::string& line : m_lines)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        });
    }

private:
    static void OnLog(void* user, int, const char* text)
    {
        auto* self = static_cast<LogLines*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_lines.emplace_back(text);
        self->m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

class CallbackReentry : public ::testing::TestWithParam<ReentryCase>
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvpullreentry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        // One-second segments with sound; the second is trickled so that it takes some 2 s.
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i "
                                      "sine=frequency=800:sample_rate=16000 -t 4 -c:v libx264 -preset ultrafast "
                                      "-g 25 -pix_fmt yuv420p -c:a aac -ac 1 -f hls -hls_time 1 "
                                      "-hls_playlist_type vod -hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/s%d.ts") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/index.m3u8")),
                  "");
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
    }
    static int SegmentBytes(int index)
    {
        std::ifstream segment(*s_folder + "/s" + std::to_string(index) + ".ts", std::ios::binary | std::ios::ate);
        return static_cast<int>(segment.tellg());
    }

    static std::string* s_folder;
};

std::string* CallbackReentry::s_folder = nullptr;

void InstallCallback(Callback callback, Reentry* reentry)
{
    switch (callback) {
    case Callback::Event:
        Corv_Stream_SetEventCallBack(reentry ? &OnEvent : nullptr, reentry);
        break;
    case Callback::Display:
        Corv_Stream_SetDisplayCallBack(reentry ? &OnDisplay : nullptr, reentry);
        break;
    case Callback::Audio:
        Corv_Stream_SetAudioCallBack(reentry ? &OnAudio : nullptr, reentry);
        break;
    case Callback::Stream:
        Corv_Stream_SetStreamCallBack(reentry ? &OnStream : nullptr, reentry);
        break;
    }
}

TEST_P(CallbackReentry, NoCallWaitsForTheCallback)
{
    const ReentryCase& c = GetParam();
    const HangWatch watch(std::string(Name(c.callback)) + Name(c.call));
    LogLines log;
    FaultyHttpServer server(*s_folder);
    if (c.callback == Callback::Event)
        server.SetFault("s1.ts", FaultyHttpServer::Fault::Slow, 1, SegmentBytes(1) / 2);
    Reentry reentry(c.call, *s_folder + "/reentry.mp4");
    InstallCallback(c.callback, &reentry);
    const int port = Corv_Stream_Open_HLS(server.Url("index.m3u8").c_str(), -1, 0);
    reentry.SetPort(port);
    ASSERT_TRUE(reentry.WaitEntered());

    // Meanwhile another thread seeks and asks the position, or closes the port, while the
    // callback holds its thread.
    const Clock::time_point before = Clock::now();
    if (c.call == Call::ClosedByAnotherThread) {
        Corv_Stream_Close(port);
    } else {
        Corv_Stream_Seek(port, 2000);
        Corv_Stream_GetCurrentDuration(port);
        reentry.Release();
    }
    const Clock::duration otherTook = Clock::now() - before;
    ASSERT_TRUE(reentry.WaitDone());
    EXPECT_FALSE(reentry.ReleaseTimedOut()) << "the other thread's calls waited for the callback";
    EXPECT_LT(otherTook, kCallBound + kCallbackHold);
    EXPECT_LT(reentry.CallTook(), kCallBound);

    const Clock::time_point closing = Clock::now();
    Corv_Stream_Close(port);
    EXPECT_LT(Clock::now() - closing, kCallBound);
    InstallCallback(c.callback, nullptr);
    // The port is gone; a unit closed from its own thread ends on a thread of its own.
    EXPECT_EQ(Corv_Stream_GetCurrentDuration(port), 0);
    EXPECT_FALSE(Corv_Stream_Seek(port, 0));
    EXPECT_TRUE(log.WaitFor("port=" + std::to_string(port) + ", close"));
}

// One port's callback holds its thread and a seek of that port is made: another port's calls
// go on meanwhile.
TEST_F(CallbackReentry, AnotherPortIsNotHeldByOnePortsCallback)
{
    const HangWatch watch("anotherPort");
    FaultyHttpServer server(*s_folder);
    server.SetFault("s1.ts", FaultyHttpServer::Fault::Slow, 1, SegmentBytes(1) / 2);
    Reentry reentry(Call::Position, "");
    Corv_Stream_SetEventCallBack(&OnEvent, &reentry);
    const int held = Corv_Stream_Open_HLS(server.Url("index.m3u8").c_str(), -1, 0);
    reentry.SetPort(held);
    FaultyHttpServer otherServer(*s_folder); // the trickled segment is the held port's
    const int other = Corv_Stream_Open_HLS(otherServer.Url("index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(reentry.WaitEntered());
    std::thread seeking([&] { Corv_Stream_Seek(held, 2000); });

    const Clock::time_point before = Clock::now();
    Corv_Stream_GetCurrentDuration(other);
    Corv_Stream_Seek(other, 1000);
    Corv_Stream_Pause(other, true);
    Corv_Stream_Close(other);
    const Clock::duration otherTook = Clock::now() - before;
    reentry.Release();
    ASSERT_TRUE(reentry.WaitDone());
    seeking.join();
    EXPECT_FALSE(reentry.ReleaseTimedOut()) << "the other port waited for the callback";
    EXPECT_LT(otherTook, kCallBound);
    Corv_Stream_Close(held);
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
}

std::vector<ReentryCase> AllCases()
{
    std::vector<ReentryCase> cases;
    for (Callback callback : {Callback::Event, Callback::Display, Callback::Audio, Callback::Stream})
        for (Call call : {Call::Seek, Call::Pause, Call::Speed, Call::Position, Call::Picture, Call::Mp4,
                          Call::CloseOwnPort, Call::ClosedByAnotherThread})
            cases.push_back({callback, call});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CallbackReentry, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ReentryCase>& info) {
                             return std::string(Name(info.param.callback)) + Name(info.param.call);
                         });

// The case seen first: a recording from nginx's vod through a link that holds the server's bytes
// back; the player runs dry, and the callback of the "playing" event that follows (on the
// receiving thread, as the player takes a frame) asks the position while the caller seeks.
class RtmpRecordingReentry : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        // 50 pictures a second: the 2 s the server sends ahead run dry soon.
        FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=160x120:rate=50:duration=10 -c:v libx264 -preset "
                            "ultrafast -g 50 -pix_fmt yuv420p -f flv " +
                            FfmpegProgram::Quoted(s_server->VodFolder() + "/held.flv"));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText(); }

    static NginxRtmpServer* s_server;
};

NginxRtmpServer* RtmpRecordingReentry::s_server = nullptr;

struct DryThenPlaying
{
    Reentry* reentry = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    bool dry = false;

    static void OnEvent(int port, int code, const char*, int, void* user)
    {
        auto* self = static_cast<DryThenPlaying*>(user);
        if (code == CORV_EVENT_BUFFERING) {
            std::lock_guard<std::mutex> guard(self->lock);
            self->dry = true;
            self->changed.notify_all();
        } else if (code == CORV_EVENT_PLAYING) {
            self->reentry->OnCallback(port);
        }
    }
    bool WaitDry()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [this] { return dry; });
    }
};

void CountPicture(int, uint8_t*, int, int, int, int, void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
}

TEST_F(RtmpRecordingReentry, APlayingEventAsksThePositionWhileTheCallerSeeks)
{
    const HangWatch watch("rtmpPlayingEventPosition");
    TcpCutRelay link(s_server->Port());
    Reentry reentry(Call::Position, "");
    DryThenPlaying events;
    events.reentry = &reentry;
    std::atomic<int> pictures{0};
    Corv_Stream_SetEventCallBack(&DryThenPlaying::OnEvent, &events);
    Corv_Stream_SetDisplayCallBack(&CountPicture, &pictures);
    const uint8_t noKey[16] = {};
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(link.Port()) + "/vod/held.flv";
    const int port = Corv_Stream_Open(url.c_str(), false, noKey, noKey, 0, 0);
    reentry.SetPort(port);
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (pictures == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(pictures.load(), 0);
    link.HoldServerBytes(true);
    ASSERT_TRUE(events.WaitDry());
    link.HoldServerBytes(false);
    ASSERT_TRUE(reentry.WaitEntered());

    const Clock::time_point before = Clock::now();
    Corv_Stream_Seek(port, 5000);
    reentry.Release();
    const Clock::duration seekTook = Clock::now() - before;
    ASSERT_TRUE(reentry.WaitDone());
    EXPECT_FALSE(reentry.ReleaseTimedOut()) << "the seek waited for the callback";
    EXPECT_LT(seekTook, kCallBound);
    EXPECT_LT(reentry.CallTook(), kCallBound);
    const Clock::time_point closing = Clock::now();
    Corv_Stream_Close(port);
    EXPECT_LT(Clock::now() - closing, kCallBound);
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
    Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
}

} // namespace
