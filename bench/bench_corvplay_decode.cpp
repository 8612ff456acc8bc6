// The cloud-streaming player's decode graph against bare libavcodec, and its frame pacing.
// Throughput: the same generated streams (720p and 1080p, H.264 and H.265) through the graph
// (immediate decoding, two decoder threads) and through one libavcodec decoder with two threads,
// taken in turns; pictures per wall-clock second and CPU time per picture (all threads, from
// getrusage, which a busy machine changes little), and the graph's share of the bare speed by
// CPU time, pair by pair after a warm-up pair, judged on the median share (goal: 95% or more).
// --long: three times the pairs.
// Pacing: 250 frames at speed index 4 queued at once and rendered by the render thread; p50 and
// p99 of delivery minus render time (goal: p99 under 15 ms).

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDecGraph.h"
#include "CorvBareDecode.h"
#include "CorvTestStreams.h"
#include "IDecListener.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Pairs of runs, after a warm-up pair; --long takes three times as many.
constexpr int kRuns = 7;
constexpr int kLongRuns = 21;
constexpr int kFrames = 50;
constexpr int kPacingFrames = 250;

class CountingListener : public IDecListener
{
public:
    bool onAudioData(const uint8_t*, int, int, int, int, int) override { return true; }
    void onVideoFrame(uint8_t* picture, int, int, int) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (picture)
            ++m_pictures;
        m_deliveries.push_back({SdkGetTickMs()});
        m_changed.notify_all();
    }
    void onEvent(int, const char*, int) override {}

    struct Delivery
    {
        uint64_t tick;
    };
    int pictures()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }
    std::vector<Delivery> WaitForCalls(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_deliveries.size() >= count; });
        return m_deliveries;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_pictures = 0;
    std::vector<Delivery> m_deliveries;
};

Rate GraphRun(std::vector<CorvTestFrame>& frames)
{
    {
        std::atomic<int> displayBuffer_ms{200};
        CountingListener listener;
        CDecGraph graph(1, displayBuffer_ms);
        graph.Init(1, &listener, CDecGraph::kQueueCapacityLive, 1);
        graph.Resume();
        const auto start = BenchClock::now();
        const double cpuStart_ms = CpuMs();
        for (CorvTestFrame& frame : frames)
            graph.InputFrame(CorvTestStreams::PlayFrame(frame), true);
        const Rate rate = RateOf(listener.pictures(), start, cpuStart_ms);
        graph.Stop();
        return rate;
    }
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Render times of the frames popped from the queue, read from the graph's detail log lines.
std::mutex g_popLock;
std::vector<uint64_t> g_popRenderTimes;

void CollectPops(void*, int, const char* text)
{
    unsigned long long now = 0;
    unsigned long long renderTime = 0;
    int port = 0;
    if (std::sscanf(text, "port=%d, rendertime=%llu, frametime=%llu", &port, &now, &renderTime) == 3) {
        std::lock_guard<std::mutex> lock(g_popLock);
        g_popRenderTimes.push_back(renderTime);
    }
}

void Pacing()
{
    CorvTestStreamSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.frames = kPacingFrames;
    spec.keyInterval = 50;
    spec.textured = true;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    std::atomic<int> displayBuffer_ms{200};
    CountingListener listener;
    CDecGraph graph(1, displayBuffer_ms);
    graph.Init(1, &listener, CDecGraph::kQueueCapacityRecorded, 0);
    graph.Resume();
    SdkSetLogSink(&CollectPops, nullptr);
    SdkSetLogLevel(1);
    graph.StartRenderThread();
    for (CorvTestFrame& frame : frames)
        graph.InputFrame(CorvTestStreams::PlayFrame(frame), false);
    // Every popped frame gives one delivery (null while the decoder still holds the picture).
    const auto deliveries = listener.WaitForCalls(frames.size());
    graph.Stop();
    SdkSetLogLevel(4);
    SdkSetLogSink(nullptr, nullptr);
    std::vector<double> lateness;
    {
        std::lock_guard<std::mutex> lock(g_popLock);
        for (size_t i = 0; i < deliveries.size() && i < g_popRenderTimes.size(); ++i)
            lateness.push_back(static_cast<double>(static_cast<int64_t>(deliveries[i].tick - g_popRenderTimes[i])));
    }
    std::printf("pacing, 720p H.264 at index 4, %zu frames: delivery - render time p50 %.0f ms, p99 %.0f ms "
                "(goal p99 < 15 ms)\n",
                lateness.size(), Percentile(lateness, 0.5), Percentile(lateness, 0.99));
    PrintGoalBelow("corvplay_pacing_p99", Percentile(lateness, 0.99), "ms", 15);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 && std::strcmp(argv[1], "--long") == 0 ? kLongRuns : kRuns;
    SdkSetLogLevel(4);
    struct Case
    {
        const char* name;
        int encType;
        int width;
        int height;
    };
    const Case cases[] = {{"H.264 720p", 0, 1280, 720},
                          {"H.265 720p", 1, 1280, 720},
                          {"H.264 1080p", 0, 1920, 1080},
                          {"H.265 1080p", 1, 1920, 1080}};
    for (const Case& c : cases) {
        CorvTestStreamSpec spec;
        spec.encType = c.encType;
        spec.width = c.width;
        spec.height = c.height;
        spec.frames = kFrames;
        spec.keyInterval = 25;
        spec.textured = true;
        std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
        CompareWithBare(c.name, "graph", GoalName("corvplay_graph_share_", c.name), frames, runs, GraphRun);
    }
    Pacing();
    return 0;
}
