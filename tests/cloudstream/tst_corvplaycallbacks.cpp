// Callbacks that call the player back: every export, called from the display, audio and event
// callbacks of a player fed queued and immediate frames at once, and a callback closing its own
// player or another, which calls back no more. None of it may wait for a lock the calling thread
// or another callback holds.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "CPlayMdl.h"
#include "CPlayUnit.h"
#include "CorvTestStreams.h"
#include "CorvanePlaysdk.h"
#include "SdkLog.h"
#include "TestDecListener.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::chrono::seconds kWait{120};
constexpr int kCallsWanted = 20;

// A wait that never ends means a deadlock: reported, then the program ends, since the threads
// caught in it can neither be joined nor left behind.
template <typename Done>
void WaitOrEnd(std::mutex& lock, std::condition_variable& changed, Done done, const char* what)
{
    std::unique_lock<std::mutex> guard(lock);
    if (changed.wait_for(guard, kWait, done))
        return;
    std::fprintf(stderr, "no progress within %lld s: %s\n", static_cast<long long>(kWait.count()), what);
    std::fflush(stderr);
    std::_Exit(1);
}

// The same for a state no callback announces, looked at again and again.
template <typename Done>
void PollOrEnd(Done done, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no progress within %lld s: %s\n", static_cast<long long>(kWait.count()), what);
            std::fflush(stderr);
            std::_Exit(1);
        }
        std::this_thread::yield();
    }
}

std::vector<CorvTestFrame> Stream()
{
    CorvTestStreamSpec spec;
    spec.frames = 30;
    spec.keyInterval = 3;
    return CorvTestStreams::Encode(spec);
}

// What the callbacks saw, and what they need to call every export.
struct Reentry
{
    int fed = 0;     // the player fed by both inputs
    int scratch = 0; // a second player for the exports that would disturb the fed one
    std::string mp4Path;
    CorvTestFrame keyFrame;

    std::mutex lock;
    std::condition_variable changed;
    int displayOnImmediate = 0; // display callbacks on the immediate input's thread
    int displayOnRender = 0;    // display callbacks on the render thread
    int audio = 0;

    void Count(int& counter)
    {
        std::lock_guard<std::mutex> guard(lock);
        ++counter;
        changed.notify_all();
    }
};

// A callback an export runs from inside another callback returns at once.
thread_local bool t_inCallback = false;
// Set on the thread feeding immediate frames.
thread_local bool t_immediateInput = false;

void OnDisplay(int handle, uint8_t*, int, int, int, int, void* user);
bool OnAudio(int handle, const void*, int, int, int, void* user);
void OnEvent(int handle, int, const char*, int, void* user);

void CallEveryExport(Reentry& r, int handle)
{
    Corv_Play_SetDisplayCallBack(&OnDisplay, &r);
    Corv_Play_SetAudioCallBack(&OnAudio, &r);
    Corv_Play_SetEventCallBack(&OnEvent, &r);
    const int opened = Corv_Play_OpenStream(1, 0);
    Corv_Play_CloseStream(opened);
    // A picture decoded at once on this thread, its callbacks running nested.
    const Corv_Play_Frame key = CorvTestStreams::PlayFrame(r.keyFrame);
    Corv_Play_InputFrame(r.scratch, &key, 1);
    Corv_Play_PlaySound(handle);
    Corv_Play_StopSound();
    Corv_Play_SetSpeed(handle, 4);
    Corv_Play_Pause(handle, 0);
    Corv_Play_PlayOne(handle);
    Corv_Play_Reset(r.scratch);
    Corv_Play_GetCurTime(handle);
    int info[2] = {};
    Corv_Play_GetPlayInfo(handle, info);
    Corv_Play_StartConvMp4(r.scratch, r.mp4Path.c_str());
    Corv_Play_StopConvMp4(r.scratch);
    Corv_Play_GetRemainFrameCount(handle);
    Corv_Play_SetLogLevel(SdkGetLogLevel());
    Corv_Play_SetColor(handle, 64, 64, 64, 64);
    int b = 0, c = 0, s = 0, h = 0;
    Corv_Play_GetColor(handle, &b, &c, &s, &h);
    Corv_Play_SetJVM(nullptr);
    Corv_Play_SetDecType(1);
    Corv_Play_GetDecType(handle);
    Corv_Play_SetDisplyBuf(0);
    int width = 0;
    int height = 0;
    Corv_Play_LockAndGetBuffer(handle, &width, &height);
    Corv_Play_ReleaseBuffer(handle);
}

void OnDisplay(int handle, uint8_t*, int, int, int, int, void* user)
{
    auto& r = *static_cast<Reentry*>(user);
    if (t_inCallback || handle != r.fed)
        return;
    t_inCallback = true;
    CallEveryExport(r, handle);
    t_inCallback = false;
    r.Count(t_immediateInput ? r.displayOnImmediate : r.displayOnRender);
}

bool OnAudio(int handle, const void*, int, int, int kind, void* user)
{
    auto& r = *static_cast<Reentry*>(user);
    if (t_inCallback || handle != r.fed || kind != 1)
        return true;
    t_inCallback = true;
    CallEveryExport(r, handle);
    t_inCallback = false;
    r.Count(r.audio);
    return true;
}

void OnEvent(int handle, int, const char*, int, void* user)
{
    auto& r = *static_cast<Reentry*>(user);
    if (t_inCallback || handle != r.fed)
        return;
    t_inCallback = true;
    CallEveryExport(r, handle);
    t_inCallback = false;
}

struct InputCase
{
    const char* name;
    int transmode;
};

class MixedInput : public testing::TestWithParam<InputCase>
{};

TEST_P(MixedInput, CallbacksCallingEveryExportNeverWait)
{
    std::vector<CorvTestFrame> frames = Stream();
    ASSERT_FALSE(frames.empty());
    Reentry r;
    const std::filesystem::path mp4 =
        std::filesystem::temp_directory_path() / ("corvcallbacks-" + std::to_string(::getpid()) + ".mp4");
    r.mp4Path = mp4.string();
    r.keyFrame = frames[0];
    r.fed = Corv_Play_OpenStream(GetParam().transmode, 0);
    r.scratch = Corv_Play_OpenStream(1, 0);
    Corv_Play_SetDisplyBuf(0);
    Corv_Play_SetDisplayCallBack(&OnDisplay, &r);
    Corv_Play_SetAudioCallBack(&OnAudio, &r);
    Corv_Play_SetEventCallBack(&OnEvent, &r);

    std::atomic<bool> stop{false};
    // Queued video at its own pace (a full queue refuses a frame, which is offered again), with
    // audio beside it.
    std::thread queued([&] {
        std::vector<uint8_t> pcm(320, 1);
        uint64_t time_ms = 100000;
        for (size_t i = 0; !stop.load(); i = (i + 1) % frames.size(), time_ms += 40) {
            const Corv_Play_Frame video = CorvTestStreams::PlayFrame(frames[i], time_ms);
            while (!stop.load() && !Corv_Play_InputFrame(r.fed, &video, 0))
                std::this_thread::yield();
            Corv_Play_Frame audio{};
            audio.data = pcm.data();
            audio.size = static_cast<int32_t>(pcm.size());
            audio.encType = CORV_ENC_PCM;
            audio.timeStamp = time_ms;
            audio.bitsPerSample = 16;
            audio.samplesPerSec = 8000;
            audio.channels = 1;
            Corv_Play_InputFrame(r.fed, &audio, 0);
            if (Corv_Play_GetRemainFrameCount(r.fed) > 10)
                std::this_thread::yield();
        }
    });
    std::thread immediate([&] {
        t_immediateInput = true;
        uint64_t time_ms = 900000;
        for (size_t i = 0; !stop.load(); i = (i + 1) % frames.size(), time_ms += 40) {
            const Corv_Play_Frame video = CorvTestStreams::PlayFrame(frames[i], time_ms);
            Corv_Play_InputFrame(r.fed, &video, 1);
        }
    });
    WaitOrEnd(
        r.lock, r.changed,
        [&] {
            return r.displayOnImmediate >= kCallsWanted && r.displayOnRender >= kCallsWanted && r.audio >= kCallsWanted;
        },
        "callbacks on the input, render and audio threads");
    stop.store(true);
    queued.join();
    immediate.join();
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    Corv_Play_SetAudioCallBack(nullptr, nullptr);
    Corv_Play_SetEventCallBack(nullptr, nullptr);
    Corv_Play_CloseStream(r.fed);
    Corv_Play_CloseStream(r.scratch);
    std::lock_guard<std::mutex> guard(r.lock);
    EXPECT_GE(r.displayOnImmediate, kCallsWanted);
    EXPECT_GE(r.displayOnRender, kCallsWanted);
    EXPECT_GE(r.audio, kCallsWanted);
    std::filesystem::remove(mp4);
}

INSTANTIATE_TEST_SUITE_P(Transmodes, MixedInput, testing::Values(InputCase{"Recorded", 0}, InputCase{"Live", 1}),
                         [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// A display callback that closes the very player that called it, or another player, on its render
// thread or on the thread of an immediate frame input; the closed player's display callbacks are
// counted from the close on.
struct Closer
{
    int handle = 0;  // the player closed
    int trigger = 0; // the player whose display callback closes it
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    bool settled = false; // from here on no callback of the closed player may begin
    bool closed = false;
    int running = 0;         // callbacks of the closed player running now
    int callsAfterClose = 0; // callbacks of the closed player begun once its close had returned

    static void OnDisplay(int handle, uint8_t*, int, int, int, int, void* user)
    {
        auto& self = *static_cast<Closer*>(user);
        bool close = false;
        {
            std::lock_guard<std::mutex> guard(self.lock);
            if (handle == self.handle) {
                ++self.running;
                self.callsAfterClose += self.settled;
            }
            close = handle == self.trigger && !self.closing;
            self.closing = self.closing || close;
        }
        if (close)
            self.Close(handle == self.handle ? 1 : 0);
        std::lock_guard<std::mutex> guard(self.lock);
        if (handle == self.handle) {
            --self.running;
            self.changed.notify_all();
        }
    }

    void Close(int ownRunning)
    {
        Corv_Play_CloseStream(handle);
        std::unique_lock<std::mutex> guard(lock);
        // A callback of the closed player running on another thread when the close returned may
        // still be returning: those seen running are waited for, then a little longer for one
        // about to be seen.
        changed.wait_for(guard, kWait, [&] { return running <= ownRunning; });
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        guard.lock();
        settled = true;
        // The closing callback holds its thread: the closed player's threads go on meanwhile.
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        guard.lock();
        closed = true;
        changed.notify_all();
    }
};

struct CloseCase
{
    const char* name;
    int immediate;
    bool anotherPlayer; // the closing callback is another player's, whose frames follow the closed one's
};

class CloseFromCallback : public testing::TestWithParam<CloseCase>
{};

TEST_P(CloseFromCallback, ClosesThePlayerAndFreesIt)
{
    std::vector<CorvTestFrame> frames = Stream();
    ASSERT_FALSE(frames.empty());
    // A callback already running on another thread (the render thread's, while an immediate
    // frame's closes) may still return after the close; the test sees that end only as the unit's
    // expiry, which orders nothing. So every case's closer stays for the whole run, and no later
    // case's stack takes its place.
    static std::deque<Closer> closers;
    Closer& closer = closers.emplace_back();
    Corv_Play_SetDisplyBuf(0);
    Corv_Play_SetDisplayCallBack(&Closer::OnDisplay, &closer);
    {
        std::lock_guard<std::mutex> guard(closer.lock);
        closer.handle = Corv_Play_OpenStream(1, 0);
        closer.trigger = GetParam().anotherPlayer ? Corv_Play_OpenStream(1, 0) : closer.handle;
    }
    std::weak_ptr<CPlayUnit> unit = CPlayMdl::Instance().Find(closer.handle);
    ASSERT_FALSE(unit.expired());
    // The closed player plays its frames at their pace while the other's come.
    if (GetParam().anotherPlayer)
        for (CorvTestFrame& frame : frames) {
            const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
            ASSERT_TRUE(Corv_Play_InputFrame(closer.handle, &record, 0));
        }
    for (CorvTestFrame& frame : frames) {
        const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
        if (!Corv_Play_InputFrame(closer.trigger, &record, GetParam().immediate))
            break;
    }
    WaitOrEnd(
        closer.lock, closer.changed, [&] { return closer.closed; }, "the callback closing the player");
    EXPECT_EQ(CPlayMdl::Instance().Find(closer.handle), nullptr);
    // A callback cannot wait for threads (one of them may wait for it): another thread stops and
    // frees the player once the callback has returned. (Waiting on the stopper's log line would
    // also match a stopper left by an earlier case.)
    PollOrEnd([&] { return unit.expired(); }, "the closed player being stopped and freed");
    EXPECT_TRUE(unit.expired());
    if (GetParam().anotherPlayer)
        Corv_Play_CloseStream(closer.trigger);
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(closer.lock);
    EXPECT_EQ(closer.callsAfterClose, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, CloseFromCallback,
                         testing::Values(CloseCase{"OnTheRenderThread", 0, false},
                                         CloseCase{"OnTheInputThread", 1, false},
                                         CloseCase{"AnotherOnTheRenderThread", 0, true},
                                         CloseCase{"AnotherOnTheInputThread", 1, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
