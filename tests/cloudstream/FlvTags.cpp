/*
 * Turns an FLV file into a list of tags and back, with the whole file in memory both ways. Write
 * works out sizes and back pointers from the bodies, so a caller may change, drop or splice tags
 * without other upkeep. Read steps over the back pointers without comparing them.
 */
#include "FlvTags.h"

#include <fstream>
#include <iterator>

namespace FlvTags {

namespace {

constexpr size_t kHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kTagHeader_bytes = 11;
constexpr size_t kBackPointer_bytes = 4;

uint32_t Read24(const uint8_t* p)
{
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// Big-endian, and only the low bytes of value: 0x1234 in 3 bytes appends 00 12 34.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::vector<Tag> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Tag> tags;
    if (bytes.size() < kHeader_bytes || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V')
        return tags;
    for (size_t at = kHeader_bytes; at + kTagHeader_bytes <= bytes.size();) {
        const uint8_t* header = bytes.data() + at;
        const uint32_t bodyBytes = Read24(header + 1);
        // A tag cut short by the end of the file is left out; those before it are kept.
        if (at + kTagHeader_bytes + bodyBytes > bytes.size())
            break;
        Tag tag;
        // The type is the lower five bits; the upper three are dropped and so do not come back in
        // Write.
        tag.type = header[0] & 0x1F;
        tag.stamp_ms = Read24(header + 4) | (uint32_t{header[7]} << 24); // 24 bits, then the upper 8
        tag.body.assign(header + kTagHeader_bytes, header + kTagHeader_bytes + bodyBytes);
        tags.push_back(std::move(tag));
        at += kTagHeader_bytes + bodyBytes + kBackPointer_bytes;
    }
    return tags;
}

bool Write(const std::string& path, const std::vector<Tag>& tags)
{
    // Version 1, the flags for sound and pictures, a header size of 9, then the back pointer 0
    // that precedes the first tag.
    std::vector<uint8_t> out = {'F', 'L', 'V', 1, 0x05, 0, 0, 0, 9, 0, 0, 0, 0};
    for (const Tag& tag : tags) {
        out.push_back(tag.type);
        Put(out, static_cast<uint32_t>(tag.body.size()), 3);
        Put(out, tag.stamp_ms & 0xFFFFFF, 3);
        out.push_back(static_cast<uint8_t>(tag.stamp_ms >> 24));
        Put(out, 0, 3); // stream id
        out.insert(out.end(), tag.body.begin(), tag.body.end());
        Put(out, static_cast<uint32_t>(kTagHeader_bytes + tag.body.size()), 4);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// The body comes to 21 + 5 * count bytes, which has to stay below 2^24 for the size field that
// Write fills.
Tag ManyPropertiesMetadata(uint32_t count)
{
    Tag tag;
    tag.type = kScript;
    std::vector<uint8_t>& body = tag.body;
    const std::string name = "onMetaData";
    body.push_back(0x02); // a string
    Put(body, static_cast<uint32_t>(name.size()), 2);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0x08); // an ECMA array
    Put(body, count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        Put(body, 1, 2); // a name of one letter, then the boolean false
        body.insert(body.end(), {'a', 0x01, 0x00});
    }
    // An empty name and the end marker 9 close the array.
    body.insert(body.end(), {0x00, 0x00, 0x09});
    return tag;
}

} // namespace FlvTags
