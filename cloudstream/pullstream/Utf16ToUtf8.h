#pragma once

#include <cstddef>

// Converts a zero-terminated UTF-16 text to UTF-8 into out (size_bytes, zero-filled first),
// stopping before a character that would not fit with the terminator; unpaired surrogates
// become U+FFFD. Returns the bytes written.
size_t Utf16ToUtf8(const char16_t* text, char* out, size_t size_bytes);
