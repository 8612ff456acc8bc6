#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A fragmented MP4 input is its initialisation section and a segment joined, as the seeds are
// made: the section is the boxes up to its moov, handed to the HLS client as EXT-X-MAP's. The
// length of that section; 0 for an input that does not begin with an ftyp box (a transport
// stream, or bytes of any other kind, then demultiplexed as one), or whose boxes end before a
// moov.
inline size_t FuzzInitSectionLength(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (data && size - at >= 8) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                                data[at + 3];
        const uint8_t* type = data + at + 4;
        if ((at == 0 && std::memcmp(type, "ftyp", 4) != 0) || length < 8 || length > size - at)
            return 0;
        at += length;
        if (std::memcmp(type, "moov", 4) == 0)
            return at;
    }
    return 0;
}
