#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tag of an FLV file, as an RTMP server sends it: a message of the tag's type and stamp.
struct FlvTag
{
    uint8_t type = 0; // 8 sound, 9 video, 18 data
    uint32_t time_ms = 0;
    std::string body;
};

// The tags of an FLV file in order; empty when it cannot be read or is not FLV.
std::vector<FlvTag> ReadFlvTags(const std::string& path);

// A data message "onMetaData" whose ECMA array holds count properties of 5 bytes each: what a
// hostile server may send, megabytes of small values.
FlvTag ManyPropertiesMetadata(uint32_t count);
