#pragma once

#include <QString>

// Converts zero-terminated UTF-8 to the system's 8-bit code page (UTF-8 on this platform), with
// the lenient decoding that stored texts rely on: each character is cut to 16 bits, bytes that
// cannot lead a character are skipped, a character whose sequence is cut short by the end of
// the text is dropped, and a surrogate code becomes "?". Writes at most outSize - 1 bytes and
// no terminating zero (the caller zero-fills out), never more bytes than the input has; returns
// the number written.
int Utf8ToLocal(const char* utf8, char* out, int outSize);
// The reverse: zero-terminated text in the system's 8-bit code page (UTF-8 on this platform,
// where the multi-byte characters are those of UTF-8) as a Qt text.
QString LocalToUtf8(const char* local);
// The text's ASCII form copied into a buffer of size bytes, zero-terminated: the number of
// characters copied, at most size - 1 (the rest is cut). 0 for a buffer of no size.
int CopyToBuffer(const QString& text, char* buffer, int size);
// Formats a printf-style text (at most 255 bytes) and writes it to the debug output; 0.
int DebugPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
