#pragma once

// Copying a text into a fixed, zero-terminated field. Plain C++ only, as the records it fills:
// the SDK libraries use it without linking anything of the client.

#include <cstddef>
#include <cstring>

// Copies at most size - 1 bytes of the UTF-8 text into the field, zeroes the rest and always
// terminates it. A character that does not fit whole is left out rather than cut in half; a
// null text leaves the field empty.
inline void CopyFixedText(char* field, std::size_t size, const char* text)
{
    if (!field || size == 0)
        return;
    std::memset(field, 0, size);
    if (!text)
        return;
    // A counted loop rather than strnlen: GCC takes strnlen's bound for a read size and warns
    // about short literals, though the scan stops at their terminator.
    std::size_t length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    if (length == size) {
        length = size - 1;
        // Step back over the continuation bytes (10xxxxxx) of the character that would be cut,
        // at most the three a UTF-8 character has, so a text that is not UTF-8 is still kept.
        std::size_t stepped = 0;
        while (length > 0 && stepped < 3 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
            ++stepped;
        }
        // Landing on a lead byte drops that character; anything else was not UTF-8 to begin with.
        if (stepped == 3 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            length = size - 1;
    }
    std::memcpy(field, text, length);
}

template <std::size_t N>
void CopyFixedText(char (&field)[N], const char* text)
{
    CopyFixedText(field, N, text);
}
