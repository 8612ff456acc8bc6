// No callback of a port after its close: closed from its own stream, event, display or audio
// callback, from the same callback of another port, and from a thread of the caller's own, round
// after round against nginx's vod, every callback of the closed port that begins afterwards is
// counted, and none may. A close from a thread of the caller's own also finds none running.
#include "CorvanePullStream.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Stream, Event, Display, Audio };
enum class Closer { ItsOwnCallback, AnotherPortsCallback, ACallersThread };

struct CloseCase
{
    Kind kind;
    Closer closer;
};

const char* Name(Kind kind)
{
    switch (kind) {
    case Kind::Stream:
        return "Stream";
    case Kind::Event:
        return "Event";
    case Kind::Display:
        return "Display";
    case Kind::Audio:
        break;
    }
    return "Audio";
}

const char* Name(Closer closer)
{
    switch (closer) {
    case Closer::ItsOwnCallback:
        return "FromItsOwnCallback";
    case Closer::AnotherPortsCallback:
        return "FromAnotherPortsCallback";
    case Closer::ACallersThread:
        break;
    }
    return "FromACallersThread";
}

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << Name(c.kind) << Name(c.closer);
}

constexpr int kRounds = 8;
// The callback of the kind closes at its call of this number (events: at the first video frame).
constexpr int kClosingCall = 3;
// How long the closed port is watched after its close.
constexpr auto kWatched = std::chrono::milliseconds(400);
// A callback of the closed port running on another thread when the close returned may still be
// returning: the closer waits for those it sees running, then this much longer for one about to
// be seen, before callbacks count as begun after the close.
constexpr auto kSettle = std::chrono::milliseconds(20);
// The closing callback then holds its thread this long: the closed port's other threads go on
// meanwhile, and must call back no more.
constexpr auto kLinger = std::chrono::milliseconds(150);
constexpr auto kWait = std::chrono::seconds(30);

// One round: what every callback of the process looks at (the callbacks are process-wide).
struct Round
{
    CloseCase c{};
    std::atomic<int> closing{0}; // the port closed
    std::atomic<int> other{0};   // the port whose callback closes it
    std::atomic<int> closingCalls{0};
    std::atomic<int> triggerCalls{0};
    std::atomic<int> running{0}; // callbacks of the closed port running now
    std::atomic<bool> fired{false};
    std::atomic<bool> settled{false}; // from here on no callback of the closed port may begin
    std::atomic<int> after{0};
    std::atomic<int> runningAtTheClose{-1}; // a caller's thread: right after its close returned

    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;

    void Reset(const CloseCase& closeCase)
    {
        c = closeCase;
        closing = other = closingCalls = triggerCalls = running = after = 0;
        fired = settled = false;
        runningAtTheClose = -1;
        std::lock_guard<std::mutex> guard(lock);
        closed = false;
    }
    bool WaitClosed()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kWait, [this] { return closed; });
    }
    void MarkClosed()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = true;
        changed.notify_all();
    }

    // Every callback of the process, first thing.
    void OnCallback(Kind kind, int port, bool trigger)
    {
        const bool ofTheClosed = port != 0 && port == closing;
        if (ofTheClosed) {
            ++running;
            after += settled;
            ++closingCalls;
        }
        const bool closer = (c.closer == Closer::ItsOwnCallback && ofTheClosed) ||
                            (c.closer == Closer::AnotherPortsCallback && port != 0 && port == other);
        if (closer && kind == c.kind && trigger && (kind == Kind::Event || ++triggerCalls == kClosingCall) &&
            !fired.exchange(true))
            CloseFromACallback(ofTheClosed ? 1 : 0);
        if (ofTheClosed)
            --running;
    }

    void CloseFromACallback(int ownRunning)
    {
        Corv_Stream_Close(closing);
        if (c.kind == Kind::Stream && ownRunning == 1) {
            // Every callback of a port without a player comes on its receive thread, this one: the
            // close is judged from its return on, the unit's thread going on as soon as this
            // callback returns.
            settled = true;
            MarkClosed();
            return;
        }
        const Clock::time_point until = Clock::now() + kWait;
        while (running > ownRunning && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(kSettle);
        settled = true;
        std::this_thread::sleep_for(kLinger);
        MarkClosed();
    }
};

Round g_round;

void OnEvent(int port, int code, const char*, int, void*)
{
    g_round.OnCallback(Kind::Event, port, code == CORV_EVENT_FIRST_VIDEO_FRAME);
}

void OnDisplay(int port, uint8_t*, int, int, int, int, void*)
{
    g_round.OnCallback(Kind::Display, port, true);
}

bool OnAudio(int port, const void*, int, int, int kind, void*)
{
    g_round.OnCallback(Kind::Audio, port, kind == 1);
    return true;
}

bool OnStream(int port, const Corv_Stream_FrameInfo*, void*)
{
    g_round.OnCallback(Kind::Stream, port, true);
    return true;
}

class CloseInCallbacks : public ::testing::TestWithParam<CloseCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        // Long enough to play on through every round; sound so that the audio callback comes.
        s_made = FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=160x120:rate=25:duration=30 -f lavfi -i "
                                     "sine=frequency=600:sample_rate=16000:duration=30 -c:v libx264 -preset "
                                     "ultrafast -g 25 -pix_fmt yuv420p -c:a aac -ac 1 -f flv " +
                                     FfmpegProgram::Quoted(s_server->VodFolder() + "/clip.flv"));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        ASSERT_EQ(s_made, "");
        Corv_Stream_SetEventCallBack(&OnEvent, nullptr);
        if (GetParam().kind == Kind::Stream) {
            Corv_Stream_SetStreamCallBack(&OnStream, nullptr);
        } else {
            Corv_Stream_SetDisplayCallBack(&OnDisplay, nullptr);
            Corv_Stream_SetAudioCallBack(&OnAudio, nullptr);
        }
    }
    void TearDown() override
    {
        Corv_Stream_SetEventCallBack(nullptr, nullptr);
        Corv_Stream_SetStreamCallBack(nullptr, nullptr);
        Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
        Corv_Stream_SetAudioCallBack(nullptr, nullptr);
    }

    static int Open()
    {
        const uint8_t noKey[16] = {};
        return Corv_Stream_Open(s_server->Url("vod", "clip.flv").c_str(), false, noKey, noKey, 0, 0);
    }
    static bool WaitForCallsOfTheClosing(int count)
    {
        const Clock::time_point until = Clock::now() + kWait;
        while (g_round.closingCalls < count && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return g_round.closingCalls >= count;
    }

    static NginxRtmpServer* s_server;
    static std::string s_made;
};

NginxRtmpServer* CloseInCallbacks::s_server = nullptr;
std::string CloseInCallbacks::s_made;

TEST_P(CloseInCallbacks, NoCallbackOfThePortBeginsOnceItsCloseHasReturned)
{
    const CloseCase& c = GetParam();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        g_round.Reset(c);
        g_round.closing = Open();
        ASSERT_GT(g_round.closing.load(), 0);
        if (c.closer == Closer::AnotherPortsCallback) {
            // The closed port calls back before the other port begins to.
            ASSERT_TRUE(WaitForCallsOfTheClosing(1));
            g_round.other = Open();
            ASSERT_GT(g_round.other.load(), 0);
        }
        if (c.closer == Closer::ACallersThread) {
            ASSERT_TRUE(WaitForCallsOfTheClosing(kClosingCall));
            Corv_Stream_Close(g_round.closing);
            g_round.runningAtTheClose = g_round.running.load();
            g_round.settled = true;
            g_round.MarkClosed();
        }
        ASSERT_TRUE(g_round.WaitClosed()) << "the port was never closed";
        const int callsAtTheClose = g_round.closingCalls;
        std::this_thread::sleep_for(kWatched);
        if (g_round.other > 0)
            Corv_Stream_Close(g_round.other);
        Corv_Stream_Close(g_round.closing); // closed already: nothing happens
        EXPECT_EQ(g_round.after.load(), 0) << "callbacks of the port after its close, of "
                                           << callsAtTheClose << " before";
        if (c.closer == Closer::ACallersThread)
            EXPECT_EQ(g_round.runningAtTheClose.load(), 0) << "callbacks of the port running after its close";
        if (::testing::Test::HasFailure())
            break;
    }
}

std::vector<CloseCase> AllCases()
{
    std::vector<CloseCase> cases;
    for (Kind kind : {Kind::Stream, Kind::Event, Kind::Display, Kind::Audio})
        for (Closer closer : {Closer::ItsOwnCallback, Closer::AnotherPortsCallback, Closer::ACallersThread})
            cases.push_back({kind, closer});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CloseInCallbacks, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(Name(info.param.kind)) + Name(info.param.closer);
                         });

} // namespace
