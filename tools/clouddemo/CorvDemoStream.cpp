/*
 * Plays one stream for a set number of seconds and reports the outcome as an exit code. The main
 * thread opens the window, installs the callbacks, opens a port for the chosen source and then
 * mostly sleeps until the deadline, while the callbacks print events and keep the latest picture.
 * With talk on, a second thread sends a tone through a port of its own, waiting for the event
 * callback to raise a shared flag. At the end the pictures and the recording are taken while the
 * port is open; then the thread stops, the ports close and the library is shut down.
 */
#include "CorvDemoStream.h"

#include "CorvDemoWindow.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 540;
// At 8000 samples a second one period is 20 samples, so a 40 ms frame of 320 samples holds 16
// whole periods.
constexpr int kToneHz = 400;
constexpr int kTalkRate = 8000;
constexpr int kTalkFrame_ms = 40;
constexpr int kTalkAlaw = 1; // the talk format code of G.711 A-law

// Returns string literals, so nothing has to be freed. Unknown codes give "?", and OnEvent prints
// the number beside it.
const char* EventName(int code)
{
    switch (code) {
    case CORV_EVENT_RTMP_OPEN_FAILED: return "relay connection failed";
    case CORV_EVENT_STREAM_LOST: return "stream lost";
    case CORV_EVENT_P2P_CONNECTED: return "P2P link connected";
    case CORV_EVENT_RTMP_OPEN: return "relay connection open";
    case CORV_EVENT_SEEK_DONE: return "seek done";
    case CORV_EVENT_PLAY_COMPLETE: return "play complete";
    case CORV_EVENT_TALK_READY: return "device ready for talk";
    case CORV_EVENT_P2P_FIRST_I_FRAME: return "first I frame over P2P: P2P takes over";
    case CORV_EVENT_DECODE_ERRORS: return "decode errors";
    case CORV_EVENT_FIRST_VIDEO_FRAME: return "first video frame over the relay";
    case CORV_EVENT_THING_MESSAGE: return "device message";
    case CORV_EVENT_AUTH_FAILED: return "authorisation refused";
    case CORV_EVENT_BUFFERING: return "buffering";
    case CORV_EVENT_PLAYING: return "playing";
    default: return "?";
    }
}

// Set in the event callback and read by the tone thread, hence atomic. Once true it stays true.
std::atomic<bool> g_talkReady{false};

// The latest picture the player showed, kept for --snapshot; written by the player's display
// thread, read by main once the stream has run.
struct LastPicture
{
    std::mutex lock;
    std::vector<uint8_t> i420;
    int width = 0;
    int height = 0;
};

// Copies the picture together with its size under the lock, so a reader can't pair one picture's
// bytes with another's dimensions. Installed only when a snapshot was asked for.
void OnPicture(int, uint8_t* picture, int size, int width, int height, int, void* user)
{
    auto* last = static_cast<LastPicture*>(user);
    const std::lock_guard<std::mutex> hold(last->lock);
    last->i420.assign(picture, picture + size);
    last->width = width;
    last->height = height;
}

// An empty buffer means that no picture ever arrived; this returns false and the exit code becomes
// 1.
bool WriteSnapshot(LastPicture& last, const std::string& path)
{
    const std::lock_guard<std::mutex> hold(last.lock);
    if (last.i420.empty())
        return false;
    return Corv_Stream_ConvertToJPG(last.i420.data(), last.width, last.height, path.c_str());
}

void OnEvent(int port, int code, const char* text, int len, void*)
{
    if (code == CORV_EVENT_TALK_READY)
        g_talkReady = true;
    // The precision limits the text to len bytes, so it is not read past its length even without a
    // terminator. With a length of 0 or less the separator and the text are left out.
    std::printf("event %d (%s), port %d%s%.*s\n", code, EventName(code), port, len > 0 ? ": " : "", len > 0 ? len : 0,
                text ? text : "");
    // Events show at once even when the output goes to a pipe or a file, where stdout is normally
    // block-buffered.
    std::fflush(stdout);
}

// Encodes one sample as sign, 3-bit exponent and 4-bit mantissa. For 1000: 1000 >> 3 is 125, which
// lies above 31 and 63 but not above 127, so the exponent is 2. The mantissa is (125 >> 2) & 15 =
// 15, the bits make 0xAF, and the final XOR gives 0xFA.
uint8_t Alaw(int16_t sample)
{
    int value = sample;
    const int sign = value >= 0 ? 0x80 : 0;
    // The one's complement maps -1 to 0 and -32768 to 32767, so both signs cover the same range.
    if (!sign)
        value = -value - 1;
    value >>= 3;
    int exponent = 0;
    // The limit runs 31, 63, 127 and so on up to 4095, the largest magnitude left after the shift,
    // so the exponent fits its 3 bits.
    for (int limit = 0x1f; value > limit && exponent < 7; limit = (limit << 1) | 1)
        ++exponent;
    const int mantissa = exponent == 0 ? (value >> 1) & 0x0f : (value >> exponent) & 0x0f;
    // A-law sends every other bit inverted; a sample of 0 becomes 0x80 ^ 0x55 = 0xD5.
    return static_cast<uint8_t>((sign | (exponent << 4) | mantissa) ^ 0x55);
}

// Runs on its own thread until stop is set. Both loops test the flag, so it also ends when the
// format is never accepted.
void SendTone(int port, const std::atomic<bool>& stop)
{
    // 8000 * 40 / 1000 = 320 samples, one byte each in A-law.
    const int samples = kTalkRate * kTalkFrame_ms / 1000;
    std::vector<uint8_t> frame(static_cast<size_t>(samples));
    // The format is taken once the talk connection is open.
    while (!stop && !Corv_Stream_SetTalkFormat(port, kTalkAlaw, 16, kTalkRate, 1))
        std::this_thread::sleep_for(std::chrono::milliseconds(kTalkFrame_ms));
    uint32_t time_ms = 0;
    size_t sent = 0;
    // n runs on across frames, so the sine has no jump at a frame's edge. It and time_ms also
    // advance while the device is not ready, so the first frame sent carries the time already
    // passed.
    for (long n = 0; !stop; time_ms += kTalkFrame_ms) {
        for (int i = 0; i < samples; ++i, ++n)
            frame[static_cast<size_t>(i)] =
                Alaw(static_cast<int16_t>(8000 * std::sin(2 * M_PI * kToneHz * n / double(kTalkRate))));
        // Only frames that were accepted count towards the total printed at the end.
        if (g_talkReady && Corv_Stream_SendTalkData(port, frame.data(), samples, time_ms))
            sent += frame.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(kTalkFrame_ms));
    }
    std::printf("talk: %zu bytes of tone sent%s\n", sent, g_talkReady ? "" : " (the device never became ready)");
}

} // namespace

// The arguments begin after the target. The session may be null for a plain URL or playlist;
// --talk is then refused as an unknown option, with exit code 2.
int CorvDemoStream(CorvDemoSource source, const char* target, CorvSessionRecord* session, int argc, char* argv[])
{
    // -1 means no seek. Given values are raised to at least 0, so a negative number or text that
    // atoi can't read seeks to the start.
    int seek_ms = -1;
    bool talk = false;
    std::string mp4;
    std::string screenshot;
    std::string snapshot;
    int seconds = 10;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--talk" && session)
            talk = true;
        else if (arg == "--mp4" && i + 1 < argc)
            mp4 = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (arg == "--snapshot" && i + 1 < argc)
            snapshot = argv[++i];
        else if (arg == "--seek" && i + 1 < argc)
            seek_ms = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "corvdemo: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    CorvDemoWindow window = OpenDemoWindow(kWindowWidth, kWindowHeight,
                                           source == CorvDemoSource::Live  ? "corvdemo live"
                                           : source == CorvDemoSource::Hls ? "corvdemo hls"
                                                                           : "corvdemo open");
    if (!window.display)
        return 1;
    Corv_Stream_Init();
    Corv_Stream_SetLogLevel(4);
    // Installed before any port is opened, so events of the connection itself are printed too.
    Corv_Stream_SetEventCallBack(&OnEvent, nullptr);
    LastPicture lastPicture;
    if (!snapshot.empty())
        Corv_Stream_SetDisplayCallBack(&OnPicture, &lastPicture);
    int port = 0;
    // The account session has to exist before RealPlay, which gets only the device id.
    if (source == CorvDemoSource::Live && session) {
        const bool made = Corv_Stream_CreateSessionByAuth(session);
        std::printf("account session: %s, code %d%s%s\n", made ? "made" : "refused", session->code,
                    made ? "" : ", ", made ? "" : session->message);
        if (!made) {
            CloseDemoWindow(window);
            return 1;
        }
        port = Corv_Stream_RealPlay(target, window.window);
    } else if (source == CorvDemoSource::Hls) {
        port = Corv_Stream_Open_HLS(target, -1, window.window);
    } else {
        port = Corv_Stream_Open(target, false, nullptr, nullptr, 1, window.window);
    }
    std::printf("port %d\n", port);
    // Port 0 means that opening failed.
    if (port == 0) {
        CloseDemoWindow(window);
        return 1;
    }
    Corv_Stream_PlaySound(port);

    std::atomic<bool> stopTalk{false};
    std::thread tone;
    int talkPort = 0;
    if (talk) {
        // Talking uses a second port to the same device. If it can't be opened, no thread starts
        // and the live view goes on without the tone.
        talkPort = Corv_Stream_Talk(target);
        std::printf("talk: port %d\n", talkPort);
        if (talkPort != 0)
            tone = std::thread([&] { SendTone(talkPort, stopTalk); });
    }
    // The deadline is set before the one-second wait, so that second counts: with the default of
    // 10, a recording covers about 9.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The recording starts once a picture can have come; it asks the device for an I frame.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (seek_ms >= 0)
        Corv_Stream_Seek(port, seek_ms);
    if (!mp4.empty() && !Corv_Stream_StartConvMp4(port, mp4.c_str()))
        std::fprintf(stderr, "corvdemo: cannot record into %s\n", mp4.c_str());
    std::this_thread::sleep_until(end);

    int exitCode = 0;
    // The window is read while the stream is still playing; closing the port comes later. A failed
    // output sets the exit code without skipping the ones after it.
    if (!screenshot.empty() && !WriteScreenshot(window.display, window.window, screenshot)) {
        std::fprintf(stderr, "corvdemo: cannot write %s\n", screenshot.c_str());
        exitCode = 1;
    }
    if (!snapshot.empty() && !WriteSnapshot(lastPicture, snapshot)) {
        std::fprintf(stderr, "corvdemo: no picture written to %s\n", snapshot.c_str());
        exitCode = 1;
    }
    if (!mp4.empty() && !Corv_Stream_StopConvMp4(port)) {
        std::fprintf(stderr, "corvdemo: the recording %s was not finished\n", mp4.c_str());
        exitCode = 1;
    }
    // The thread sends on talkPort and holds references to locals here, so it is joined before the
    // port closes. It notices the flag after its current sleep of 40 ms.
    stopTalk = true;
    if (tone.joinable())
        tone.join();
    if (talkPort != 0)
        Corv_Stream_Close(talkPort);
    // Asked before the close, while the port still exists.
    std::printf("P2P connection type %d\n", Corv_Stream_P2P_GetConnType(port));
    Corv_Stream_Close(port);
    // The picture callback holds a pointer to lastPicture, so it is removed before this function
    // returns and the object is gone.
    Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
    Corv_Stream_Exit();
    CloseDemoWindow(window);
    return exitCode;
}
