// The cloud player's output side. Per 1080p picture, on one core: the colour adjustment (luma
// and chroma), I420ToBgr24 and the overlay converters (goals: adjustment under 3 ms,
// I420ToBgr24 under 6 ms). Then input-to-display-callback throughput through the exported
// functions (immediate input, no window) against bare libavcodec with the same decoder threads,
// by CPU time per picture, pair by pair after a warm-up pair, judged on the median share
// (goal: 95% of bare or more). --long: three times the pairs.

#include "BenchTiming.h"
#include "ColorAdjust.h"
#include "ColorConvert.h"
#include "CorvBareDecode.h"
#include "CorvTestStreams.h"
#include "CorvanePlaysdk.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 60;
// Pairs of runs, after a warm-up pair; --long takes three times as many.
constexpr int kRuns = 9;
constexpr int kLongRuns = 27;
constexpr int kFrames = 50;

// Median and best of the rounds: on a loaded machine the best shows the code's own cost.
struct Timing
{
    double median_ms;
    double best_ms;
};

Timing Time(const std::function<void()>& body)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        body();
        times.push_back(MillisecondsSince(start));
    }
    return {Median(times), *std::min_element(times.begin(), times.end())};
}

void Print(const char* name, const Timing& timing, const char* goal)
{
    std::printf("1080p picture, one core: %-18s median %5.2f ms, best %5.2f ms%s\n", name, timing.median_ms,
                timing.best_ms, goal);
}

void PerPicture()
{
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 31 + i / 1920);
    uint8_t* y = picture.data();
    uint8_t* u = y + kWidth * kHeight;
    uint8_t* v = u + (kWidth / 2) * (kHeight / 2);
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3);
    const Timing adjustment = Time([&] {
        AdjustLuma(y, kWidth * kHeight, 100, 20);
        AdjustChroma(u, v, kWidth / 2, kWidth / 2, kHeight / 2, 30, 80);
    });
    Print("colour adjustment", adjustment, " (goal < 3 ms)");
    PrintGoalBelow("corvplay_colour_adjustment_1080p", adjustment.median_ms, "ms", 3);
    const Timing bgr = Time([&] { I420ToBgr24(y, u, v, out.data(), kWidth, kHeight); });
    Print("I420ToBgr24", bgr, " (goal < 6 ms)");
    PrintGoalBelow("corvplay_i420_to_bgr24_1080p", bgr.median_ms, "ms", 6);
    OverlayPlanes packed;
    packed.planes[0] = out.data();
    packed.pitches[0] = kWidth * 2;
    Print("I420ToUYVY", Time([&] { I420ToUYVY(y, u, v, packed, kWidth, kHeight); }), "");
    Print("I420ToYUY2", Time([&] { I420ToYUY2(y, u, v, packed, kWidth, kHeight); }), "");
    OverlayPlanes planar;
    planar.planes[0] = out.data();
    planar.planes[1] = planar.planes[0] + kWidth * kHeight;
    planar.planes[2] = planar.planes[1] + (kWidth / 2) * (kHeight / 2);
    planar.pitches[0] = kWidth;
    planar.pitches[1] = planar.pitches[2] = kWidth / 2;
    Print("I420ToYV12", Time([&] { I420ToYV12(y, u, v, planar, kWidth, kHeight); }), "");
}

std::atomic<int> g_pictures{0};

void CountPicture(int, uint8_t*, int, int, int, int, void*)
{
    g_pictures.fetch_add(1);
}

Rate PlayerRun(std::vector<CorvTestFrame>& frames)
{
    g_pictures.store(0);
    const int handle = Corv_Play_OpenStream(1, 0);
    const auto start = BenchClock::now();
    const double cpuStart_ms = CpuMs();
    for (CorvTestFrame& frame : frames) {
        const Corv_Play_Frame record = CorvTestStreams::PlayFrame(frame);
        Corv_Play_InputFrame(handle, &record, 1);
    }
    const Rate rate = RateOf(g_pictures.load(), start, cpuStart_ms);
    Corv_Play_CloseStream(handle);
    return rate;
}

void Throughput(int runs)
{
    Corv_Play_SetLogLevel(4);
    Corv_Play_SetDecType(1);
    Corv_Play_SetDisplayCallBack(&CountPicture, nullptr);
    struct Case
    {
        const char* name;
        int encType;
    };
    for (const Case& c : {Case{"H.264 1080p", 0}, Case{"H.265 1080p", 1}}) {
        CorvTestStreamSpec spec;
        spec.encType = c.encType;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kFrames;
        spec.keyInterval = 25;
        spec.textured = true;
        std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
        CompareWithBare(c.name, "input to display callback", GoalName("corvplay_output_share_", c.name), frames, runs,
                        PlayerRun);
    }
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const bool longMode = argc > 1 && std::strcmp(argv[1], "--long") == 0;
    PerPicture();
    Throughput(longMode ? kLongRuns : kRuns);
    return 0;
}
