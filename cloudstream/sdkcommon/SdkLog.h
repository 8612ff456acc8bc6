#pragma once

#include <cstddef>

// The levelled debug log of one SDK library: 1 detail, 2 trace, 3 notable changes and warnings,
// 4 errors. A message is written when its level reaches the library's level (initially 2), to
// standard error and to the sink a test may install. Any thread may call these.

constexpr int kSdkLogDefaultLevel = 2;
// Formatted text is cut to this buffer, terminator included.
constexpr size_t kSdkLogBufferBytes = 2052;

// Returns level. The tag names the calling library and is not written out.
int SdkLog(int level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

void SdkSetLogLevel(int level);
int SdkGetLogLevel();

// Receives each written message (without the line feed) besides standard error; null removes it.
// Called with an internal lock held, from the logging thread.
using SdkLogSink = void (*)(void* user, int level, const char* text);
void SdkSetLogSink(SdkLogSink sink, void* user);
