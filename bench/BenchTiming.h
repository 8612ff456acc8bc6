#pragma once

#include <chrono>

// The clock of the benchmarks and the time since a point of it, in milliseconds.
using BenchClock = std::chrono::steady_clock;

inline double MillisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}
