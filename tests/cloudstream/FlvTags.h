#pragma once

#include <cstdint>
#include <string>
#include <vector>

// FLV files as their tags, to build streams no muxer writes: tags of several files spliced on
// one time line, a sequence header's body put in by hand.
namespace FlvTags {

constexpr uint8_t kAudio = 8;
constexpr uint8_t kVideo = 9;
constexpr uint8_t kScript = 18;

struct Tag
{
    uint8_t type = 0;
    uint32_t stamp_ms = 0;
    std::vector<uint8_t> body;
    // A sound tag's sound format (its first four bits), -1 for other tags.
    int SoundFormat() const { return type == kAudio && !body.empty() ? body[0] >> 4 : -1; }
    // An AAC or AVC tag's packet type (0: its sequence header), -1 for other tags.
    int PacketType() const { return body.size() > 1 ? body[1] : -1; }
};

// The tags of an FLV file, in file order; empty when it cannot be read or is not FLV.
std::vector<Tag> Read(const std::string& path);
// An FLV file of the tags in the order given, its header saying both sound and pictures.
bool Write(const std::string& path, const std::vector<Tag>& tags);
// A data tag "onMetaData" whose ECMA array holds count properties of 5 bytes each: what a hostile
// server may send, megabytes of small values.
Tag ManyPropertiesMetadata(uint32_t count);

} // namespace FlvTags
