#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

// The clock of the benchmarks and the time since a point of it, in milliseconds.
using BenchClock = std::chrono::steady_clock;

inline double MillisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The middle of a set of timings: one slow round (a page fault, a busy core) does not count.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// CPU seconds the process has spent so far, all threads, user and system (getrusage: a busy
// machine changes it little).
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The smallest, middle and largest of a set of figures: a goal is judged on the middle one, and
// the other two show how far single measurements strayed.
struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
    size_t count = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    spread.max = values.back();
    spread.median = Median(values);
    spread.count = values.size();
    return spread;
}
