// The player's exported interface and registry: handles, unknown handles, speed, display
// buffering, statistics, the picture lock, the audio callback's format notices, sound ownership
// and colour settings, through the exported functions with the registry looked into.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "CDecGraph.h"
#include "CPlayMdl.h"
#include "CPlayUnit.h"
#include "CorvTestStreams.h"
#include "CorvanePlaysdk.h"
#include "TestDecListener.h"
#include "TestXServer.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Exercises the player through its exported functions and looks into the registry and the units
// behind them for state those functions do not return. Tests feed frames either queued (last
// argument 0) or immediate (1), where decoding and the display callback run inside the input call,
// then read getters, the unit or what a callback collected. Callbacks, the sound owner and the
// display buffer belong to the whole process, not to one player. So a test sets its callback
// before opening a player, closes the player, and clears the callback while the collector on its
// stack still exists.
constexpr int kUnknown = 987654;
// An upper limit, not a pause: a wait ends as soon as its condition holds, and only a failing test
// uses up the whole time.
constexpr std::chrono::seconds kWait{30};

// A player opened for one test and closed after it.
struct OpenPlayer
{
    // Sound tests pass 2, because they send no key frame before their audio.
    explicit OpenPlayer(int transmode = 1)
        : handle(Corv_Play_OpenStream(transmode, 0))
    {
    }
    // Closing happens at the end of the scope, so tests that clear a callback afterwards put the
    // player in a block of its own.
    ~OpenPlayer() { Corv_Play_CloseStream(handle); }
    // Find returns null for a handle that is not registered, so call this only while the player is
    // open. The reference outlives the temporary pointer because the registry holds the unit until
    // it is closed.
    CPlayUnit& unit() { return *CPlayMdl::Instance().Find(handle); }
    int handle;
};

// The third player is opened after the first was closed and must get 3; a registry that filled
// gaps would hand out 1 again.
TEST(Registry, HandlesCountFromOneAndAreNeverReused)
{
    // A fresh process: the registry's counter starts there.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The block runs in a child process whose expectations would not reach this one, so the
    // verdict travels as the exit code.
    EXPECT_EXIT(
        {
            const int first = Corv_Play_OpenStream(1, 0);
            const int second = Corv_Play_OpenStream(1, 0);
            Corv_Play_CloseStream(first);
            const int third = Corv_Play_OpenStream(1, 0);
            std::exit(first == 1 && second == 2 && third == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct UnknownCase
{
    const char* name;
    // Kept as a function because the list of cases is built when the tests are registered; the
    // call itself has to wait for the test body.
    std::function<bool()> holds;
};

class UnknownHandle : public testing::TestWithParam<UnknownCase>
{};

TEST_P(UnknownHandle, DoesWhatTheInterfaceSaysAndNothingElse)
{
    EXPECT_TRUE(GetParam().holds());
}

// Outputs are filled with 7 or -7 first, to separate two behaviours: the play info is overwritten
// with zeros, while the colour getter and the picture lock leave their outputs as they were.
std::vector<UnknownCase> UnknownCases()
{
    return {
        {"InputFrameFalse",
         [] {
             // A start code followed by 0x65, a key frame slice in H.264, so the refusal cannot be
             // put down to an empty or shapeless frame.
             uint8_t bytes[16] = {0, 0, 0, 1, 0x65};
             Corv_Play_Frame frame{};
             frame.data = bytes;
             frame.size = sizeof bytes;
             frame.isVideo = 1;
             return !Corv_Play_InputFrame(kUnknown, &frame, 0);
         }},
        {"CloseTrue", [] { return Corv_Play_CloseStream(kUnknown); }},
        {"PlaySoundMakesItTheOwner",
         [] {
             // The handle is recorded as owner without a player behind it. The owner is read
             // before StopSound, which sets it back to -1; left out, the unknown handle would stay
             // the owner for later tests.
             const bool result = Corv_Play_PlaySound(kUnknown);
             const bool owner = CPlayMdl::Instance().soundOwner() == kUnknown;
             Corv_Play_StopSound();
             return result && owner && CPlayMdl::Instance().soundOwner() == -1;
         }},
        {"SetSpeedTrue", [] { return Corv_Play_SetSpeed(kUnknown, 2); }},
        {"PauseTrue", [] { return Corv_Play_Pause(kUnknown, 1); }},
        {"ResetTrue", [] { return Corv_Play_Reset(kUnknown); }},
        {"CurTimeZero", [] { return Corv_Play_GetCurTime(kUnknown) == 0; }},
        {"PlayInfoZeros",
         [] {
             int info[2] = {7, 7};
             return Corv_Play_GetPlayInfo(kUnknown, info) && info[0] == 0 && info[1] == 0;
         }},
        {"StartConvMp4MakesNoWriter", [] { return Corv_Play_StartConvMp4(kUnknown, "/tmp/never.mp4") == 0; }},
        {"StopConvMp4True", [] { return Corv_Play_StopConvMp4(kUnknown); }},
        {"RemainFrameCountZero", [] { return Corv_Play_GetRemainFrameCount(kUnknown) == 0; }},
        {"SetColorTrue", [] { return Corv_Play_SetColor(kUnknown, 1, 2, 3, 4); }},
        {"GetColorLeavesOutputs",
         [] {
             int b = -7, c = -7, s = -7, h = -7;
             return Corv_Play_GetColor(kUnknown, &b, &c, &s, &h) && b == -7 && c == -7 && s == -7 && h == -7;
         }},
        {"DecTypeZero", [] { return Corv_Play_GetDecType(kUnknown) == 0; }},
        {"LockAndGetBufferNullOutputsUntouched",
         [] {
             int w = -7, h = -7;
             return Corv_Play_LockAndGetBuffer(kUnknown, &w, &h) == nullptr && w == -7 && h == -7;
         }},
        {"ReleaseBufferNothing",
         [] {
             // There is no result to check: the case holds if the call returns.
             Corv_Play_ReleaseBuffer(kUnknown);
             return true;
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Exports, UnknownHandle, testing::ValuesIn(UnknownCases()),
                         [](const testing::TestParamInfo<UnknownCase>& info) { return info.param.name; });

// The exports return true even for a refused speed, so only the index in the graph tells. Starting
// from 5 separates ignoring from clamping, which would leave 6 after the 7 and 0 after the -1.
TEST(Registry, SpeedOutsideZeroToSixIsIgnored)
{
    OpenPlayer player;
    ASSERT_TRUE(Corv_Play_SetSpeed(player.handle, 5));
    EXPECT_EQ(player.unit().graph().speedIndex(), 5);
    EXPECT_TRUE(Corv_Play_SetSpeed(player.handle, 7));
    EXPECT_EQ(player.unit().graph().speedIndex(), 5);
    EXPECT_TRUE(Corv_Play_SetSpeed(player.handle, -1));
    EXPECT_EQ(player.unit().graph().speedIndex(), 5);
}

struct BufferCase
{
    int n;
    int expected_ms;
};

class DisplayBuffer : public testing::TestWithParam<BufferCase>
{};

// The count is clamped to 0..15 and then multiplied by 40 ms: 20 becomes 15 and gives 600, -3
// gives 0, and 5 gives 200. The setting takes no handle and stays in the registry after the case.
TEST_P(DisplayBuffer, StepsOfFortyMsClampedToFifteen)
{
    ASSERT_TRUE(Corv_Play_SetDisplyBuf(GetParam().n));
    EXPECT_EQ(CPlayMdl::Instance().displayBuffer_ms().load(), GetParam().expected_ms);
}

INSTANTIATE_TEST_SUITE_P(Values, DisplayBuffer,
                         testing::Values(BufferCase{20, 600}, BufferCase{-3, 0}, BufferCase{5, 200}));

// All 25 frames arrive within 250 ms of the fake clock, so all count: 25 frames, and 25 * 4000
// bytes * 8 = 800000 bits. After another 1000 ms the newest frame is 1010 ms old and both figures
// drop to zero without any further input.
TEST(Registry, PlayInfoCountsTheLastSecondOfVideoInput)
{
    // Declared before the player, so the fake clock is still in place while the player is being
    // closed.
    FakeTick tick(5000000);
    OpenPlayer player;
    std::vector<uint8_t> bytes(4000, 0);
    // With the three zeros before it this makes the four-byte start code.
    bytes[3] = 1;
    bytes[4] = 0x41; // a P slice: taken, nothing shown before a key frame
    Corv_Play_Frame frame{};
    frame.data = bytes.data();
    frame.size = static_cast<int32_t>(bytes.size());
    frame.isVideo = 1;
    for (int i = 0; i < 25; ++i) {
        frame.timeStamp = 1000 + 40u * i;
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
        tick.Advance(10);
    }
    int info[2] = {};
    ASSERT_TRUE(Corv_Play_GetPlayInfo(player.handle, info));
    EXPECT_EQ(info[0], 25);
    EXPECT_EQ(info[1], 800000);
    tick.Advance(1000);
    ASSERT_TRUE(Corv_Play_GetPlayInfo(player.handle, info));
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[1], 0);
}

// A null picture does not mean the lock was not taken: the caller owes a release after every call
// on an open player, or the buffer stays locked for the other threads.
TEST(Registry, LockAndGetBufferBeforeTheFirstPictureHoldsTheLockUntilRelease)
{
    OpenPlayer player;
    int width = -1;
    int height = -1;
    EXPECT_EQ(Corv_Play_LockAndGetBuffer(player.handle, &width, &height), nullptr);
    EXPECT_EQ(width, -1);
    std::mutex& lock = player.unit().bufferLock();
    // The attempt has to come from another thread, since try_lock on a std::mutex the calling
    // thread already holds is undefined. The probe gives the lock back if it got it, and so leaves
    // the state as it found it.
    EXPECT_FALSE(std::async(std::launch::async, [&] {
                     const bool taken = lock.try_lock();
                     if (taken)
                         lock.unlock();
                     return taken;
                 }).get());
    Corv_Play_ReleaseBuffer(player.handle);
    // A second release finds nothing to let go.
    Corv_Play_ReleaseBuffer(player.handle);
    // The same probe must now succeed, which also shows that the second release left the mutex
    // usable.
    EXPECT_TRUE(std::async(std::launch::async, [&] {
                    const bool taken = lock.try_lock();
                    if (taken)
                        lock.unlock();
                    return taken;
                }).get());
}

// What the audio callback received, awaited without fixed sleeps.
struct AudioCalls
{
    struct Call
    {
        int handle;
        int kind;
        int size;
        // Filled for format notices (kind 2) only; for PCM it stays empty and the size alone is
        // kept.
        std::vector<int32_t> format;
    };
    // Returning true tells the player that the sound was taken; a false would leave it waiting, as
    // the backlog test further down relies on.
    static bool Collect(int handle, const void* data, int size, int, int kind, void* user)
    {
        auto* self = static_cast<AudioCalls*>(user);
        Call call{handle, kind, size, {}};
        // A format notice carries four 32-bit values, 16 bytes in all. They are copied during the
        // callback, so the test never reads the player's buffer later.
        if (kind == 2) {
            call.format.resize(4);
            std::memcpy(call.format.data(), data, 16);
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->calls.push_back(call);
        self->changed.notify_all();
        return true;
    }
    // Returns as soon as enough calls have come, and false if the time runs out. It does not
    // notice calls beyond the count, so the exact number is checked after the player has closed.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kWait, [&] { return calls.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
};

// The frame points into the caller's bytes without copying them, so the vector must outlive the
// frame and must not be resized meanwhile. The zeroed isVideo marks it as audio.
Corv_Play_Frame PcmFrame(std::vector<uint8_t>& bytes, int rate)
{
    Corv_Play_Frame frame{};
    frame.data = bytes.data();
    frame.size = static_cast<int32_t>(bytes.size());
    frame.encType = CORV_ENC_PCM;
    frame.timeStamp = 1000;
    frame.bitsPerSample = 16;
    frame.samplesPerSec = rate;
    frame.channels = 1;
    return frame;
}

TEST(Registry, AudioCallbackHearsTheFormatBeforeThePcmAndAgainWhenItChanges)
{
    AudioCalls calls;
    Corv_Play_SetAudioCallBack(&AudioCalls::Collect, &calls);
    {
        OpenPlayer player(2); // audio before the first key frame
        std::vector<uint8_t> pcm(320, 0);
        Corv_Play_Frame frame = PcmFrame(pcm, 8000);
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
        // Waiting for the notice and its PCM before the rate changes keeps the two formats apart,
        // so the order of the four calls is certain.
        ASSERT_TRUE(calls.WaitFor(2));
        frame.samplesPerSec = 44100;
        ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
        ASSERT_TRUE(calls.WaitFor(4));
    }
    Corv_Play_SetAudioCallBack(nullptr, nullptr);
    // Exactly four calls: a notice and its PCM for each rate, with nothing further while the
    // player was closing.
    ASSERT_EQ(calls.calls.size(), 4u);
    EXPECT_EQ(calls.calls[0].kind, 2);
    EXPECT_EQ(calls.calls[0].size, 16);
    // Bits per sample, rate and channels as the frame gave them, then a fourth value that is 0 in
    // both notices.
    EXPECT_EQ(calls.calls[0].format, (std::vector<int32_t>{16, 8000, 1, 0}));
    EXPECT_EQ(calls.calls[1].kind, 1);
    EXPECT_EQ(calls.calls[1].size, 320);
    EXPECT_EQ(calls.calls[2].kind, 2);
    EXPECT_EQ(calls.calls[2].format, (std::vector<int32_t>{16, 44100, 1, 0}));
    EXPECT_EQ(calls.calls[3].kind, 1);
}

// The sound a listener takes, or refuses while told to, by bytes.
struct SoundTaken
{
    static bool Take(int, const void*, int size, int, int kind, void* user)
    {
        auto* self = static_cast<SoundTaken*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // Format notices are accepted even while refusing and are not counted, so only PCM is held
        // back and the byte totals stay exact.
        if (kind == 2)
            return true;
        if (self->refusing)
            return false;
        self->bytes += size;
        self->changed.notify_all();
        return true;
    }
    // Uses the mutex of the callback, so the switch falls between two calls and never in the
    // middle of one.
    void Refuse(bool refuse)
    {
        std::lock_guard<std::mutex> lock(mutex);
        refusing = refuse;
    }
    // Until no more comes for a while; the bytes taken then.
    long Settled()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Starting at -1, which the count can never be, forces at least one wait. Each arrival
        // ends the wait early and starts another round; only 500 ms without new bytes leave both
        // values equal and end the loop.
        for (long before = -1; before != bytes;) {
            before = bytes;
            changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return bytes != before; });
        }
        return bytes;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool refusing = false;
    long bytes = 0;
};

// A live player trims sound that waits on for a second and more (a listener falling behind), but
// not a burst of it that comes while its audio thread has yet to run (a server's start, a link
// catching up): every sample of the burst is handed out.
TEST(Registry, ALiveBurstOfSoundIsHandedOutWholeAndALastingBacklogTrimmed)
{
    SoundTaken taken;
    Corv_Play_SetAudioCallBack(&SoundTaken::Take, &taken);
    std::vector<uint8_t> pcm(320, 0); // 20 ms at 8 kHz
    // 60 frames of 20 ms are 1.2 s of sound, more than the second after which a lasting backlog is
    // trimmed. Getting all 19200 bytes therefore shows that a burst is judged by how long it waits
    // and not by its length alone.
    constexpr int kBurst = 60;
    long lasting = 0;
    int inputs = 0;
    {
        OpenPlayer player(2);
        Corv_Play_Frame frame = PcmFrame(pcm, 8000);
        for (int i = 0; i < kBurst; ++i) {
            frame.timeStamp = 1000 + 20 * static_cast<uint64_t>(i);
            ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
        }
        EXPECT_EQ(taken.Settled(), kBurst * 320L);
        // Sound at its pace that the listener leaves waiting for a second and a half.
        taken.Refuse(true);
        const auto start = std::chrono::steady_clock::now();
        // The sleep keeps the input at the pace of the sound, one 20 ms frame each time, so the
        // backlog grows by waiting and not by a burst. The loop is bounded by time, hence the
        // separate count of inputs.
        for (; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500); ++inputs) {
            frame.timeStamp += 20;
            ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &frame, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        taken.Refuse(false);
        // The total includes the burst, so its bytes are taken off. This is read while the player
        // is still open, since closing it would end the delivery.
        lasting = taken.Settled() - kBurst * 320L;
    }
    Corv_Play_SetAudioCallBack(nullptr, nullptr);
    // Guards the next check: on a machine too slow to send more than 40 frames, the backlog would
    // be too small to say anything about trimming.
    EXPECT_GT(inputs, 40);
    // Only that something was dropped is required, not how much, as that depends on the timing of
    // the threads.
    EXPECT_LT(lasting, inputs * 320L);
}

// At most one player has sound: giving it to the second takes it from the first without a stop in
// between. StopSound takes no handle, and -1 then stands for no owner.
TEST(Registry, PlaySoundMovesOwnershipAndStopSoundSilencesAll)
{
    OpenPlayer one;
    OpenPlayer two;
    ASSERT_TRUE(Corv_Play_PlaySound(one.handle));
    EXPECT_TRUE(one.unit().soundOn());
    ASSERT_TRUE(Corv_Play_PlaySound(two.handle));
    EXPECT_FALSE(one.unit().soundOn());
    EXPECT_TRUE(two.unit().soundOn());
    EXPECT_EQ(CPlayMdl::Instance().soundOwner(), two.handle);
    ASSERT_TRUE(Corv_Play_StopSound());
    EXPECT_FALSE(one.unit().soundOn());
    EXPECT_FALSE(two.unit().soundOn());
    EXPECT_EQ(CPlayMdl::Instance().soundOwner(), -1);
}

struct ColourCase
{
    // Both arrays run in the order of the export's arguments: brightness, contrast, saturation,
    // hue.
    int set[4];
    int read[4];
};

class ColourSettings : public testing::TestWithParam<ColourCase>
{};

// One hue step is 360 / 128 = 2.8125 degrees. Hue 1 is kept as a whole 2 degrees, and 2 * 128 /
// 360 = 0.71 is cut to 0 on the way back, so a value read is not always the value set.
TEST_P(ColourSettings, ReadBackInTheirWorkingFormsRounding)
{
    OpenPlayer player;
    const ColourCase& c = GetParam();
    ASSERT_TRUE(Corv_Play_SetColor(player.handle, c.set[0], c.set[1], c.set[2], c.set[3]));
    // Starts at -1, a value no case expects, so an output the getter failed to write shows up.
    int read[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(Corv_Play_GetColor(player.handle, &read[0], &read[1], &read[2], &read[3]));
    EXPECT_EQ(std::vector<int>(read, read + 4), std::vector<int>(c.read, c.read + 4));
}

// Hue 1 is 2 degrees above -180, which reads back as 0; values outside 0..128 are clamped.
INSTANTIATE_TEST_SUITE_P(Values, ColourSettings,
                         testing::Values(ColourCase{{64, 64, 64, 64}, {64, 64, 64, 64}},
                                         ColourCase{{80, 32, 0, 1}, {80, 32, 0, 0}},
                                         ColourCase{{0, 128, 128, 128}, {0, 128, 128, 128}},
                                         ColourCase{{200, -5, 300, -1}, {128, 0, 128, 0}}));

// The md5 of every picture the display callback saw.
struct Pictures
{
    // Takes no lock, because its users feed immediate frames and the callback then runs on the
    // test's own thread. A test with queued frames would need one.
    static void Collect(int, uint8_t* picture, int size, int, int, int, void* user)
    {
        static_cast<Pictures*>(user)->md5.push_back(CorvTestStreams::Md5(picture, static_cast<size_t>(size)));
    }
    std::vector<std::string> md5;
};

// Returns the sums in the order the pictures were shown. The colour is set before the first frame
// so that it applies to the first picture too.
std::vector<std::string> PlayImmediately(int brightness, int contrast, int saturation, int hue,
                                         std::vector<CorvTestFrame>& frames)
{
    Pictures pictures;
    Corv_Play_SetDisplayCallBack(&Pictures::Collect, &pictures);
    {
        OpenPlayer player;
        Corv_Play_SetColor(player.handle, brightness, contrast, saturation, hue);
        for (CorvTestFrame& frame : frames) {
            const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
            Corv_Play_InputFrame(player.handle, &record, 1);
        }
    }
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    return pictures.md5;
}

// The reference is decoded apart from the player, so equality means that neutral settings change
// no byte at all, not merely that two runs of the player agree.
TEST(Colour, NeutralSettingsLeavePicturesByteIdenticalOthersChangeThem)
{
    CorvTestStreamSpec spec;
    spec.frames = 4;
    spec.keyInterval = 4;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(frames.empty());
    std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(frames);
    const std::vector<std::string> neutral = PlayImmediately(64, 64, 64, 64, frames);
    ASSERT_FALSE(neutral.empty());
    // The player may show fewer pictures than the reference holds, so the reference is cut to that
    // length. Were the player to show more, the added entries would be empty strings and the
    // comparison would fail.
    reference.resize(neutral.size());
    EXPECT_EQ(neutral, reference);
    const std::vector<std::string> brighter = PlayImmediately(80, 64, 64, 64, frames);
    ASSERT_EQ(brighter.size(), neutral.size());
    // One picture is enough, since both runs decode the same frames and differ only in brightness,
    // 80 against 64.
    EXPECT_NE(brighter[0], neutral[0]);
}

// The callback of an immediately decoded frame runs inside the frame input: calls back into the
// player from there must not wait for it.
TEST(Registry, DisplayCallbackOfAnImmediateFrameMayCallTheExports)
{
    struct Seen
    {
        int handle = 0;
        int calls = 0;
        int brightness = -1;
    } seen;
    // Captures nothing, as only such a lambda converts to the plain function pointer the export
    // takes; the state comes through the user pointer.
    auto callback = [](int handle, uint8_t*, int, int, int, int, void* user) {
        auto* self = static_cast<Seen*>(user);
        int c = 0, s = 0, h = 0;
        Corv_Play_GetColor(handle, &self->brightness, &c, &s, &h);
        ++self->calls;
    };
    CorvTestStreamSpec spec;
    spec.frames = 3;
    spec.keyInterval = 3;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(frames.empty());
    Corv_Play_SetDisplayCallBack(callback, &seen);
    {
        OpenPlayer player;
        Corv_Play_SetColor(player.handle, 70, 64, 64, 64);
        for (CorvTestFrame& frame : frames) {
            const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
            ASSERT_TRUE(Corv_Play_InputFrame(player.handle, &record, 1));
        }
    }
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    EXPECT_GT(seen.calls, 0);
    // The getter, called from inside the frame input, returned the value set before the first
    // frame; had it given up there, the -1 would remain.
    EXPECT_EQ(seen.brightness, 70);
}

struct WindowCase
{
    const char* name;
    int width;
    bool mapped;
    // Whether the picture is expected to appear in the window; the callback is expected in every
    // case.
    bool drawn;
};

class PlayerWindow : public testing::TestWithParam<WindowCase>
{
protected:
    // One X server serves all the window cases. The result of the start is only stored here, and
    // each test asserts it and prints the server's error.
    static void SetUpTestSuite()
    {
        s_server = new TestXServer;
        s_started = s_server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static TestXServer* s_server;
    static bool s_started;
};

TestXServer* PlayerWindow::s_server = nullptr;
bool PlayerWindow::s_started = false;

// Xvfb's XVideo has no adaptor: the player falls back to the XImage renderer, which draws into a
// visible window and skips a hidden or too narrow one, while the display callback always runs.
TEST_P(PlayerWindow, SoftwareRendererDrawsVisibleWindowsAndTheCallbackAlwaysRuns)
{
    ASSERT_TRUE(s_started) << s_server->error();
    constexpr unsigned long kBackground = 0x336699;
    const WindowCase& c = GetParam();
    // The background colour is the marker: a pixel that still has it was not drawn on.
    const Window window = s_server->CreateWindow(c.width, 120, kBackground, c.mapped);
    CorvTestStreamSpec spec;
    spec.frames = 2;
    spec.keyInterval = 2;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(frames.empty());
    Pictures pictures;
    Corv_Play_SetDisplayCallBack(&Pictures::Collect, &pictures);
    const int handle = Corv_Play_OpenStream(1, window);
    // Checked before any frame is fed, so a player that found another renderer fails here and not
    // through a puzzling pixel.
    EXPECT_EQ(CPlayMdl::Instance().Find(handle)->renderManager().videoMode(), CRenderManager::kModeSoftware);
    for (CorvTestFrame& frame : frames) {
        const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
        ASSERT_TRUE(Corv_Play_InputFrame(handle, &record, 1));
    }
    // The player is closed before the window is examined, so the pixel read below is not taken in
    // the middle of its drawing.
    Corv_Play_CloseStream(handle);
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    EXPECT_FALSE(pictures.md5.empty());
    // The unmapped window has to be shown before a pixel can be read from it. Mapping makes the X
    // server paint the background, so a picture could only appear if something drew it afterwards.
    // XSync waits until the server has handled the request.
    if (!c.mapped) {
        XMapWindow(s_server->display(), window);
        XSync(s_server->display(), False);
    }
    // Column 0 exists even in the window one pixel wide, and row 60 is the middle of its 120 rows.
    EXPECT_EQ(s_server->PixelAt(window, 0, 60) != kBackground, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayerWindow,
                         testing::Values(WindowCase{"Visible", 160, true, true},
                                         WindowCase{"Unmapped", 160, false, false},
                                         WindowCase{"OnePixelWide", 1, true, false}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

} // namespace
