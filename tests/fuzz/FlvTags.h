#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The tags of an FLV file as a relay sends them one by one: after the file header (its own data
// offset, when the input begins with "FLV"), tags of an 11-byte header, the body and a 4-byte
// back pointer. A tag that runs past the end of the input ends the list.
struct FlvTag
{
    static constexpr int kAudio = 8;
    static constexpr int kVideo = 9;
    static constexpr int kScript = 18;

    int type = 0;
    uint32_t time_ms = 0;
    const uint8_t* body = nullptr;
    int size = 0;
};

std::vector<FlvTag> ReadFlvTags(const uint8_t* data, size_t size);
