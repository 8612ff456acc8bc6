/*
 * Decodes one code point at a time, encodes it into a small scratch array and copies it out only
 * when it fits whole, so the output never ends in a partial character.
 */
#include "Utf16ToUtf8.h"

#include <cstdint>
#include <cstring>

size_t Utf16ToUtf8(const char16_t* text, char* out, size_t size_bytes)
{
    if (size_bytes == 0)
        return 0;
    // This fill also supplies the terminator; nothing below writes one.
    memset(out, 0, size_bytes);
    if (!text)
        return 0;
    size_t written = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t code = text[i];
        // Looking one unit ahead stays in bounds: text[i] is not zero, so the next unit is at
        // worst the terminator.
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        char bytes[4] = {};
        size_t count = 0;
        if (code < 0x80) {
            bytes[count++] = static_cast<char>(code);
        } else if (code < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // U+20AC becomes E2 82 AC.
            bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        // The terminator keeps the last byte.
        if (written + count > size_bytes - 1)
            break;
        memcpy(out + written, bytes, count);
        written += count;
    }
    return written;
}
