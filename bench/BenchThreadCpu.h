#pragma once

// CPU time by thread, for benches that run two ways side by side in one process and charge each
// way the time of its own threads, including threads a library started for it.

#include <dirent.h>
#include <sys/types.h>
#include <time.h>

#include <cstdlib>
#include <map>
#include <set>

// The threads of this process now.
inline std::set<pid_t> ThreadIds()
{
    std::set<pid_t> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
        }
        closedir(tasks);
    }
    return ids;
}

// A thread's CPU time in milliseconds, from the kernel's per-thread scheduler clock (the clock
// pthread_getcpuclockid gives for a thread we hold a handle to; threads a library started have
// only their id). Negative once the thread is gone.
inline double ThreadCpuMs(pid_t thread)
{
    constexpr clockid_t kPerThreadSchedulerClock = 4 | 2;
    const clockid_t clock =
        static_cast<clockid_t>((~static_cast<unsigned>(thread) << 3) | static_cast<unsigned>(kPerThreadSchedulerClock));
    timespec time{};
    if (clock_gettime(clock, &time) != 0)
        return -1;
    return time.tv_sec * 1000.0 + time.tv_nsec / 1e6;
}

// Every thread's CPU time at one moment.
inline std::map<pid_t, double> ThreadCpuSample()
{
    std::map<pid_t, double> sample;
    for (const pid_t thread : ThreadIds()) {
        const double cpu_ms = ThreadCpuMs(thread);
        if (cpu_ms >= 0)
            sample.emplace(thread, cpu_ms);
    }
    return sample;
}

// The CPU time the threads that pass `mine` spent between two samples; a thread started in
// between counts from zero.
template <typename Belongs>
double ThreadCpuBetween(const std::map<pid_t, double>& start, const std::map<pid_t, double>& end, Belongs mine)
{
    double spent_ms = 0;
    for (const auto& [thread, cpu_ms] : end) {
        if (!mine(thread))
            continue;
        const auto before = start.find(thread);
        spent_ms += cpu_ms - (before == start.end() ? 0 : before->second);
    }
    return spent_ms;
}
