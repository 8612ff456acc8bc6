/*
 * Converts between bytes and Base64 text for small values, with decoding capped at 32 bytes. Both
 * directions work out the output length first and refuse what does not fit, and decoding copies to
 * the caller only after the whole text has passed.
 */
#include "CorvBase64.h"

#include <cstring>

namespace corv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kMaxDecoded_bytes = 32;

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool Base64Encode(const uint8_t* data, size_t size_bytes, char* out, size_t out_size)
{
    // Three bytes, or a final part of them, give four characters: 32 bytes need 4 * (34 / 3) = 44.
    const size_t needed = 4 * ((size_bytes + 2) / 3);
    if (out_size < needed)
        return false;
    size_t o = 0;
    for (size_t i = 0; i < size_bytes; i += 3) {
        const size_t left = size_bytes - i;
        const uint32_t group = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(data[i + 2]) : 0);
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out[o++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    return true;
}

bool Base64Decode(const char* text, size_t length, uint8_t out[32])
{
    size_t padding = 0;
    while (padding < length && padding < 2 && text[length - 1 - padding] == '=')
        ++padding;
    const size_t sextets = length - padding;
    // A lone last sextet holds 6 bits, too few for a byte. Padding may be missing, but if present
    // it must complete a group of four.
    if (sextets % 4 == 1 || (padding > 0 && (sextets + padding) % 4 != 0))
        return false;
    const size_t decoded_bytes = sextets * 6 / 8;
    if (decoded_bytes > kMaxDecoded_bytes)
        return false;
    uint8_t decoded[kMaxDecoded_bytes] = {};
    uint32_t bits = 0;
    int bit_count = 0;
    size_t o = 0;
    for (size_t i = 0; i < sextets; ++i) {
        const int value = SextetOf(text[i]);
        if (value < 0)
            return false;
        // Bits already written out stay above the low bit_count ones; the uint8_t cast below drops
        // them.
        bits = (bits << 6) | uint32_t(value);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            decoded[o++] = uint8_t(bits >> bit_count);
        }
    }
    // Bytes of out past the decoded length keep their old content.
    std::memcpy(out, decoded, decoded_bytes);
    return true;
}

} // namespace corv
