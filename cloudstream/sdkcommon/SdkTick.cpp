/*
 * Asks the installed source for the time, or the system's monotonic clock when there is none.
 */
#include "SdkTick.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<SdkTickSource> g_tickSource{nullptr};

} // namespace

uint64_t SdkGetTickMs()
{
    const SdkTickSource source = g_tickSource.load(std::memory_order_acquire);
    if (source)
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Fractions are dropped: 2 s and 345678901 ns give 2345.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void SdkSetTickSource(SdkTickSource source)
{
    g_tickSource.store(source, std::memory_order_release);
}
