// Decode throughput of the play SDK against bare libavcodec on the same generated H.264 and
// H.265 streams: the SDK path is InputData -> parser -> decode thread -> I420 -> display
// callback on a single live port; the bare path is one libavcodec decoder fed the same frames,
// with the threads the SDK gives pictures of that size (frame threads above 1080p, one thread
// up to it). Prints, for each, pictures per wall-clock second and the CPU time per picture
// (all threads of the process, from getrusage, so a busy machine changes it little), and the
// ratio of the two as the SDK's share of the bare speed. After a warm-up pair that is not
// counted, the two ways run in turns, pair by pair; each pair gives one share, and the goal is
// judged on their median (min and max are printed beside it): the load of a busy machine
// changes a pair's two runs alike more than two pairs. The streams are encoded side by side
// before any measuring, so that the bench stays under a minute.
//
// A live port has no end of stream, so a frame-threaded port keeps its last pictures, decoded,
// until more data comes: its CPU time is divided by the pictures it decoded (all it was fed),
// as the bare decoder's, which is drained. The bench waits for pictures on a condition the
// display callback signals, never by polling, so its own wake-ups are not charged to the SDK;
// the bare decoder runs on a thread of its own, as the port's does. Both ways run on the same
// cores (as many as the decoder's threads, the first the bench may use): the threads they start
// inherit the main thread's cores, and on a machine whose cores differ in speed, threads placed
// anywhere made whole runs differ by a third while the pairs within a run agreed.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CVideoDecoder.h"
#include "NyTestStream.h"
#include "PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// Pairs of runs, after a warm-up pair; --long takes three times as many.
constexpr int kPairs = 5;
constexpr int kLongPairs = 15;
constexpr int kPort = 0;
constexpr size_t kHeader_bytes = 32;
constexpr size_t kChunk_bytes = 64 * 1024;
// Room for the whole stream: the feeder never waits for the decoder, so both ways start with
// every frame at hand.
constexpr int kPortBuffer_bytes = 48 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

// The pictures the port handed out, and when the last came; the waiter is woken at the counts
// it waits for, not at every picture.
struct PictureCount
{
    std::mutex mutex;
    std::condition_variable changed;
    int pictures = 0;
    int wakeAt = 0;
    Clock::time_point last;
};

PictureCount g_count;

void CountPicture(int, char*, int, int, int, int, int, void*)
{
    std::lock_guard<std::mutex> lock(g_count.mutex);
    g_count.last = Clock::now();
    if (++g_count.pictures >= g_count.wakeAt)
        g_count.changed.notify_one();
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Seconds per picture.
struct Run
{
    double wall_s = 0;
    double cpu_s = 0;
};

// A frame-threaded decoder keeps up to a picture per thread but one until more data comes; a
// run ends when those are all that is missing and nothing came for a while.
constexpr auto kQuiet = std::chrono::milliseconds(300);
// Bounds a run whose port lost pictures.
constexpr auto kLost = std::chrono::seconds(30);

Run PlaySdkRun(const std::vector<uint8_t>& stream, int frames, int heldBack)
{
    {
        std::lock_guard<std::mutex> lock(g_count.mutex);
        g_count.pictures = 0;
        g_count.wakeAt = frames - heldBack;
    }
    PlayApi_OpenStreamEx(kPort, kPortBuffer_bytes, 0, &CountPicture, true, nullptr);
    PlayApi_StartPlay(kPort, 0);
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (size_t offset = 0; offset < stream.size(); offset += kChunk_bytes) {
        const int length = static_cast<int>(std::min(kChunk_bytes, stream.size() - offset));
        PlayApi_InputData(kPort, stream.data() + offset, length, 0);
    }
    std::unique_lock<std::mutex> lock(g_count.mutex);
    g_count.changed.wait_for(lock, kLost, [] { return g_count.pictures >= g_count.wakeAt; });
    g_count.wakeAt = frames;
    while (g_count.pictures < frames && g_count.changed.wait_for(lock, kQuiet) == std::cv_status::no_timeout) {
    }
    const double cpu_s = ProcessCpuSeconds() - cpuStart;
    const Run run{std::chrono::duration<double>(g_count.last - start).count() / g_count.pictures, cpu_s / frames};
    lock.unlock();
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
    return run;
}

Run BareRun(const std::vector<std::vector<uint8_t>>& frames, bool h265, int threads)
{
    const AVCodec* codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // As the SDK sets up a live port's decoder for the size.
    context->thread_count = threads;
    if (threads > 1)
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    else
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
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, picture) == 0) {
        ++decoded;
        av_frame_unref(picture);
    }
    const Run run{Seconds(start) / decoded, (ProcessCpuSeconds() - cpuStart) / decoded};
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded == static_cast<int>(frames.size()) ? run : Run{-1.0, -1.0};
}

struct Case
{
    int codec;
    int width;
    int height;
    int pictures;
};

std::vector<std::vector<uint8_t>> Encode(const Case& c)
{
    NyTestStreamSpec spec;
    spec.codec = c.codec;
    spec.width = c.width;
    spec.height = c.height;
    spec.frames = c.pictures;
    spec.keyInterval = 50;
    spec.textured = true;
    return NyTestStream::EncodeFrames(spec);
}

// Keeps the calling thread, and every thread it starts meanwhile, on the first `count` cores it
// may use; gives it back its cores when it ends.
class FirstCores
{
public:
    explicit FirstCores(int count)
    {
        m_saved = sched_getaffinity(0, sizeof(m_previous), &m_previous) == 0;
        if (!m_saved)
            return;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_previous))
                CPU_SET(cpu, &chosen);
        }
        sched_setaffinity(0, sizeof(chosen), &chosen);
    }
    ~FirstCores()
    {
        if (m_saved)
            sched_setaffinity(0, sizeof(m_previous), &m_previous);
    }
    FirstCores(const FirstCores&) = delete;
    FirstCores& operator=(const FirstCores&) = delete;

private:
    cpu_set_t m_previous;
    bool m_saved = false;
};

void Measure(const Case& c, const std::vector<std::vector<uint8_t>>& frames, int pairs)
{
    const int codec = c.codec;
    const int width = c.width;
    const int height = c.height;
    const char* const codecName = codec == 2 ? "H.265" : "H.264";
    if (frames.empty()) {
        std::printf("%4dx%-4d %s: no encoder\n", width, height, codecName);
        return;
    }
    const auto stream = NyTestStream::Concatenate(frames);
    const int threads = CVideoDecoder::ThreadsFor(width, height);
    const int heldBack = threads - 1;
    const FirstCores cores(threads);
    const auto pair = [&](Run& sdk, Run& bare) {
        sdk = PlaySdkRun(stream, static_cast<int>(frames.size()), heldBack);
        // On a thread of its own, as the port's decoder: the main thread's heap, which the
        // decoders' big buffers come from, stays the same for both ways.
        std::thread decoding([&] { bare = BareRun(frames, codec == 2, threads); });
        decoding.join();
    };
    Run sdk;
    Run bare;
    pair(sdk, bare);
    std::vector<double> sdkWall, sdkCpu, bareWall, bareCpu, shares;
    for (int i = 0; i < pairs; ++i) {
        pair(sdk, bare);
        sdkWall.push_back(sdk.wall_s);
        sdkCpu.push_back(sdk.cpu_s);
        bareWall.push_back(bare.wall_s);
        bareCpu.push_back(bare.cpu_s);
        if (sdk.cpu_s > 0 && bare.cpu_s > 0)
            shares.push_back(100.0 * bare.cpu_s / sdk.cpu_s);
    }
    const Spread share = SpreadOf(shares);
    std::printf("%4dx%-4d %s, %zu pictures, %.1f MB, %d decoding thread%s (medians of %d pairs):\n"
                "  play SDK       %7.1f fps, %6.2f CPU ms per picture\n"
                "  bare libavcodec %6.1f fps, %6.2f CPU ms per picture\n"
                "  SDK share of bare speed by CPU time, pair by pair: min %5.1f %%, median %5.1f %%, max %5.1f %%\n",
                width, height, codecName, frames.size(), stream.size() / 1e6, threads, threads > 1 ? "s" : "", pairs,
                1.0 / Median(sdkWall), 1000.0 * Median(sdkCpu), 1.0 / Median(bareWall), 1000.0 * Median(bareCpu),
                share.min, share.median, share.max);
    const std::string goal = "playsdk_share_" + std::to_string(height) + "p_" + (codec == 2 ? "h265" : "h264");
    PrintGoalAtLeast(goal.c_str(), share.median, "%", 95);
}

} // namespace

int main(int argc, char** argv)
{
    // Optionally --long, and one case only, by its number (0-3), e.g. to profile it.
    int pairs = kPairs;
    int only = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--long") == 0)
            pairs = kLongPairs;
        else
            only = std::atoi(argv[i]);
    }
    std::printf("Decode throughput, one port (a warm-up pair, then %d pairs in turns)\n", pairs);
    const Case cases[] = {{1, 1280, 720, 150}, {1, 1920, 1080, 150}, {2, 1920, 1080, 100}, {1, 3840, 2160, 60}};
    constexpr int kCases = 4;
    std::vector<std::vector<uint8_t>> frames[kCases];
    const Clock::time_point encodingStart = Clock::now();
    {
        std::vector<std::thread> encoders;
        for (int i = 0; i < kCases; ++i) {
            if (only < 0 || only == i)
                encoders.emplace_back([&, i] { frames[i] = Encode(cases[i]); });
        }
        for (std::thread& encoder : encoders)
            encoder.join();
    }
    std::printf("streams encoded in %.1f s\n", Seconds(encodingStart));
    for (int i = 0; i < kCases; ++i) {
        if (only < 0 || only == i)
            Measure(cases[i], frames[i], pairs);
    }
    return 0;
}
