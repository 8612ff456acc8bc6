/*
 * Converts IPv4 addresses between dotted text and four bytes, with Parse checking the text in a
 * single pass.
 */
#include "DottedAddress.h"

#include <cstdio>

namespace DottedAddress {

bool Parse(const std::string& text, unsigned char bytes[4])
{
    int part = 0;
    // No digit seen yet in this part, which is how "1..2.3" is refused while a part of 0 is
    // accepted.
    int value = -1;
    unsigned char parsed[4] = {};
    for (const char c : text) {
        if (c == '.') {
            if (value < 0 || part == 3)
                return false;
            parsed[part++] = static_cast<unsigned char>(value);
            value = -1;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Checked after every digit, so a long run of digits cannot overflow.
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    if (part != 3 || value < 0)
        return false;
    parsed[3] = static_cast<unsigned char>(value);
    // Copied only now, so a failed parse leaves the caller's bytes unchanged.
    for (int index = 0; index < 4; ++index)
        bytes[index] = parsed[index];
    return true;
}

std::string Format(const unsigned char bytes[4])
{
    // Room for the longest address, 15 characters, and its terminator.
    char text[16] = {};
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace DottedAddress
