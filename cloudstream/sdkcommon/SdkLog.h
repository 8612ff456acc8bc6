#pragma once

#include <cstdarg>
#include <cstddef>

// The levelled debug log of one SDK library: 0 chatter of the libraries below (FFmpeg's and
// librtmp's notices), 1 detail and their warnings and errors, 2 trace, 3 notable changes and
// warnings, 4 errors. A message is written when its level reaches the library's level (initially
// 2), to standard error and to the sink a test may install. On standard error the same line comes
// at most once a second, the next one saying how many were left out; the sink gets
// every line. Any thread may call these.

constexpr int kSdkLogDefaultLevel = 2;
// Formatted text is cut to this buffer, terminator included.
constexpr size_t kSdkLogBufferBytes = 2052;

// Returns level. The tag names the calling library and is not written out.
int SdkLog(int level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with the arguments of a library's log callback.
int SdkLogV(int level, const char* tag, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

void SdkSetLogLevel(int level);
int SdkGetLogLevel();

// Receives each written message (without the line feed) besides standard error; null removes it.
// Called with an internal lock held, from the logging thread.
using SdkLogSink = void (*)(void* user, int level, const char* text);
void SdkSetLogSink(SdkLogSink sink, void* user);
