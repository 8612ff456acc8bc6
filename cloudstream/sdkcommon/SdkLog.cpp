/*
 * Filters by level, formats into a fixed buffer, then writes to standard error through the repeat
 * filter and to the sink past it. The level is atomic, while the sink and its user pointer change
 * together under one lock.
 */
#include "SdkLog.h"

#include "SdkLogRepeats.h"
#include "SdkTick.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> g_logLevel{kSdkLogDefaultLevel};

std::mutex g_sinkLock;
SdkLogSink g_sink = nullptr;
void* g_sinkUser = nullptr;

SdkLogRepeats g_repeats;

} // namespace

int SdkLog(int level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SdkLogV(level, tag, format, args);
    va_end(args);
    return level;
}

int SdkLogV(int level, const char* /*tag*/, const char* format, va_list args)
{
    // Checked before formatting, so a message below the level costs little.
    if (level < g_logLevel.load(std::memory_order_relaxed))
        return level;
    char text[kSdkLogBufferBytes] = {};
    // vsnprintf cuts longer text at the end of the buffer and always terminates it.
    vsnprintf(text, sizeof(text), format, args);
    // Libraries end their lines with a line feed; the log adds its own.
    for (size_t length = strlen(text); length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r');)
        text[--length] = '\0';
    // Above 0 is a count to report, 0 a plain line, and -1 matches neither branch below.
    const long long leftOut = g_repeats.Admit(level, text, SdkGetTickMs());
    if (leftOut > 0)
        std::fprintf(stderr, "%s (%lld more like it left out)\n", text, leftOut);
    else if (leftOut == 0)
        std::fprintf(stderr, "%s\n", text);
    // Held through the call, so a replaced sink is no longer running once SdkSetLogSink returns.
    // The sink must not log a written message or replace itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_sinkLock);
    if (g_sink)
        g_sink(g_sinkUser, level, text);
    return level;
}

void SdkSetLogLevel(int level)
{
    g_logLevel.store(level, std::memory_order_relaxed);
}

int SdkGetLogLevel()
{
    return g_logLevel.load(std::memory_order_relaxed);
}

void SdkSetLogSink(SdkLogSink sink, void* user)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_sink = sink;
    g_sinkUser = user;
}
