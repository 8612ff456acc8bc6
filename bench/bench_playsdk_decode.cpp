// Decode throughput of the play SDK against bare libavcodec on the same generated H.264 and
// H.265 streams: the SDK path is InputData -> parser -> decode thread -> I420 -> display
// callback on a single live port; the bare path is one single-threaded libavcodec decoder fed
// the same frames. Prints, for each, pictures per wall-clock second and the CPU time per picture
// (all threads of the process, from getrusage, so a busy machine changes it little), and the
// ratio of the two as the SDK's share of the bare speed.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "NyTestStream.h"
#include "PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kRuns = 5;
constexpr int kPort = 0;
constexpr size_t kHeader_bytes = 32;
constexpr size_t kChunk_bytes = 64 * 1024;

using Clock = std::chrono::steady_clock;

std::atomic<int> g_pictures{0};
std::atomic<Clock::rep> g_lastPicture{0};

void CountPicture(int, char*, int, int, int, int, int, void*)
{
    g_lastPicture = Clock::now().time_since_epoch().count();
    ++g_pictures;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Seconds per picture.
struct Run
{
    double wall_s = 1e9;
    double cpu_s = 1e9;

    void KeepBest(const Run& other)
    {
        wall_s = std::min(wall_s, other.wall_s);
        cpu_s = std::min(cpu_s, other.cpu_s);
    }
};

// A live port with frame threads (pictures above 1080p) holds its last few pictures until more
// data comes; a run ends when those are all that is missing and nothing came for a while.
constexpr int kHeldBack = 4;
constexpr auto kQuiet = std::chrono::milliseconds(300);

Run PlaySdkRun(const std::vector<uint8_t>& stream, int frames)
{
    g_pictures = 0;
    PlayApi_OpenStreamEx(kPort, 7680000, 0, &CountPicture, true, nullptr);
    PlayApi_StartPlay(kPort, 0);
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (size_t offset = 0; offset < stream.size();) {
        const int length = static_cast<int>(std::min(kChunk_bytes, stream.size() - offset));
        // A full buffer is waited out in steps long enough that the feeder's retries cost little
        // of the CPU time measured, and short enough that the buffer never runs dry.
        if (PlayApi_InputData(kPort, stream.data() + offset, length, 0))
            offset += static_cast<size_t>(length);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto lastPicture = [] { return Clock::time_point(Clock::duration(g_lastPicture.load())); };
    while (g_pictures < frames && !(g_pictures >= frames - kHeldBack && Clock::now() - lastPicture() > kQuiet))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    const double cpu_s = ProcessCpuSeconds() - cpuStart;
    const double pictures = g_pictures;
    const Run run{std::chrono::duration<double>(lastPicture() - start).count() / pictures, cpu_s / pictures};
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
    return run;
}

Run BareRun(const std::vector<std::vector<uint8_t>>& frames, bool h265)
{
    const AVCodec* codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int decoded = 0;
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (const auto& frame : frames) {
        packet->data = const_cast<uint8_t*>(frame.data() + kHeader_bytes);
        packet->size = static_cast<int>(frame.size() - kHeader_bytes);
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, picture) == 0) {
            ++decoded;
            av_frame_unref(picture);
        }
    }
    const Run run{Seconds(start) / decoded, (ProcessCpuSeconds() - cpuStart) / decoded};
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded == static_cast<int>(frames.size()) ? run : Run{-1.0, -1.0};
}

void Measure(int codec, int width, int height, int pictures)
{
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.width = width;
    spec.height = height;
    spec.frames = pictures;
    spec.keyInterval = 50;
    spec.textured = true;
    const auto frames = NyTestStream::EncodeFrames(spec);
    const char* const codecName = codec == 2 ? "H.265" : "H.264";
    if (frames.empty()) {
        std::printf("%4dx%-4d %s: no encoder\n", width, height, codecName);
        return;
    }
    const auto stream = NyTestStream::Concatenate(frames);
    Run sdk;
    Run bare;
    for (int run = 0; run < kRuns; ++run) {
        sdk.KeepBest(PlaySdkRun(stream, static_cast<int>(frames.size())));
        bare.KeepBest(BareRun(frames, codec == 2));
    }
    std::printf("%4dx%-4d %s, %zu pictures, %.1f MB:\n"
                "  play SDK       %7.1f fps, %6.2f CPU ms per picture\n"
                "  bare libavcodec %6.1f fps, %6.2f CPU ms per picture\n"
                "  SDK share of bare speed: %5.1f %% by CPU time, %5.1f %% by wall clock\n",
                width, height, codecName, frames.size(), stream.size() / 1e6, 1.0 / sdk.wall_s, 1000.0 * sdk.cpu_s,
                1.0 / bare.wall_s, 1000.0 * bare.cpu_s, 100.0 * bare.cpu_s / sdk.cpu_s,
                100.0 * bare.wall_s / sdk.wall_s);
    const std::string goal = "playsdk_share_" + std::to_string(height) + "p_" + (codec == 2 ? "h265" : "h264");
    PrintGoalAtLeast(goal.c_str(), 100.0 * bare.cpu_s / sdk.cpu_s, "%", 95);
}

} // namespace

int main(int argc, char** argv)
{
    // Optionally one case only, by its number (0-3), e.g. to profile it.
    const int only = argc > 1 ? std::atoi(argv[1]) : -1;
    std::printf("Decode throughput, one port (best of %d runs)\n", kRuns);
    const struct
    {
        int codec;
        int width;
        int height;
        int pictures;
    } cases[] = {{1, 1280, 720, 300}, {1, 1920, 1080, 300}, {2, 1920, 1080, 150}, {1, 3840, 2160, 100}};
    for (int i = 0; i < 4; ++i) {
        if (only < 0 || only == i)
            Measure(cases[i].codec, cases[i].width, cases[i].height, cases[i].pictures);
    }
    return 0;
}
