// bench_corvapi: one signed request (property read) and the 1024-device account list (64 pages)
// against the simulated cloud on loopback; prints median and 95th percentile.

#include "BenchTiming.h"
#include "CloudSimProcess.h"
#include "CorvaneGetUrl.h"
#include "TestCloud.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kRequestRounds = 200;
constexpr int kListRounds = 20;

// Takes the nearest rank, rounded up: 200 values give (19000 + 99) / 100 = 190, so index 189; 20
// values give index 18, the second largest. The empty check comes first because the subtraction
// would otherwise wrap round. The vector is a copy, so sorting leaves the caller's order alone.
double Percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() * 95 + 99) / 100 - 1];
}

void Report(const char* what, const std::vector<double>& timings_ms)
{
    std::printf("%-40s median %8.2f ms   p95 %8.2f ms   (%zu rounds)\n", what, Median(timings_ms),
                Percentile95(timings_ms), timings_ms.size());
}

} // namespace

int main()
{
    // The last argument 0 keeps a value the environment already has; the compiled-in folder only
    // fills a gap.
    setenv("WELO_SOURCE_DIR", WELO_SOURCE_DIR, 0);
    setenv("WELO_DIST_DIR", WELO_DIST_DIR, 0);
    CloudSimProcess sim;
    if (!sim.Start(TestCloudConfig(NumberedDevices(1024)))) {
        std::fprintf(stderr, "bench_corvapi: %s\n", sim.ErrorText().c_str());
        return 1;
    }
    CorvAuthRecord auth = TestAuth(sim);
    if (!LogIn(&auth)) {
        std::fprintf(stderr, "bench_corvapi: login failed (code %d)\n", auth.code);
        return 1;
    }

    std::vector<double> request_ms;
    // One byte longer than the size passed to the call and zeroed, so a zero follows the 4096
    // bytes.
    std::array<char, 4097> out{};
    for (int i = 0; i < kRequestRounds; ++i) {
        const BenchClock::time_point start = BenchClock::now();
        if (!Corvane_ThingGetProperty(&auth, "dev-1", out.data(), 4096))
            return 1;
        request_ms.push_back(MillisecondsSince(start));
    }
    Report("signed request (TLS connect + answer)", request_ms);

    auto list = std::make_unique<CorvDeviceListResult>();
    std::vector<double> list_ms;
    for (int i = 0; i < kListRounds; ++i) {
        // Cleared in every round, and before the clock starts: a count of 1024 left from the round
        // before would otherwise pass the check below.
        std::memset(list.get(), 0, sizeof *list);
        const BenchClock::time_point start = BenchClock::now();
        Corvane_GetDeviceList(&auth, list.get());
        list_ms.push_back(MillisecondsSince(start));
        if (list->count != 1024) {
            std::fprintf(stderr, "bench_corvapi: list gave %d devices\n", list->count);
            return 1;
        }
    }
    Report("1024-device list (64 requests)", list_ms);
    if (!sim.Stop()) {
        std::fprintf(stderr, "bench_corvapi: %s\n", sim.ErrorText().c_str());
        return 1;
    }
    return 0;
}
