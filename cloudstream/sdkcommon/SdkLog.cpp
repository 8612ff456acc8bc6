#include "SdkLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<int> g_logLevel{kSdkLogDefaultLevel};

std::mutex g_sinkLock;
SdkLogSink g_sink = nullptr;
void* g_sinkUser = nullptr;

} // namespace

int SdkLog(int level, const char* /*tag*/, const char* format, ...)
{
    if (level < g_logLevel.load(std::memory_order_relaxed))
        return level;
    char text[kSdkLogBufferBytes] = {};
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text at the end of the buffer and always terminates it.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", text);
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
