#pragma once

// Converts zero-terminated UTF-8 to the system's 8-bit code page (UTF-8 on this platform), with
// the lenient decoding that stored texts rely on: each character is cut to 16 bits, bytes that
// cannot lead a character are skipped, a character whose sequence is cut short by the end of
// the text is dropped, and a surrogate code becomes "?". Writes at most outSize - 1 bytes and
// no terminating zero (the caller zero-fills out), never more bytes than the input has; returns
// the number written.
int Utf8ToLocal(const char* utf8, char* out, int outSize);
