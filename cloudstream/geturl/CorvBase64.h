#pragma once

#include <cstddef>
#include <cstdint>

namespace corv {

// Standard Base64 with "=" padding. Writes no terminator; false (and nothing written) when
// out_size cannot hold the whole encoding.
bool Base64Encode(const uint8_t* data, size_t size_bytes, char* out, size_t out_size);

// Decodes into a 32-byte buffer. False, with nothing written, when the decoded length exceeds
// 32 bytes or the text holds a character outside the alphabet (padding only at the end).
bool Base64Decode(const char* text, size_t length, uint8_t out[32]);

} // namespace corv
