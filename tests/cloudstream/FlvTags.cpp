#include "FlvTags.h"

#include <fstream>
#include <iterator>

namespace {

constexpr size_t kFileHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kTagHeader_bytes = 11;
constexpr size_t kBackPointer_bytes = 4;

uint32_t Read24(const unsigned char* p)
{
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void PutBig(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::vector<FlvTag> ReadFlvTags(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<FlvTag> tags;
    if (bytes.size() < kFileHeader_bytes || bytes.compare(0, 3, "FLV") != 0)
        return tags;
    for (size_t at = kFileHeader_bytes; at + kTagHeader_bytes <= bytes.size();) {
        const auto* tag = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const uint32_t bodyBytes = Read24(tag + 1);
        if (at + kTagHeader_bytes + bodyBytes > bytes.size())
            break;
        FlvTag read;
        read.type = tag[0];
        read.time_ms = Read24(tag + 4) | (uint32_t{tag[7]} << 24);
        read.body = bytes.substr(at + kTagHeader_bytes, bodyBytes);
        tags.push_back(std::move(read));
        at += kTagHeader_bytes + bodyBytes + kBackPointer_bytes;
    }
    return tags;
}

FlvTag ManyPropertiesMetadata(uint32_t count)
{
    FlvTag tag;
    tag.type = 18;
    std::string& body = tag.body;
    body.push_back(0x02); // the string "onMetaData"
    PutBig(body, 10, 2);
    body += "onMetaData";
    body.push_back(0x08); // an ECMA array
    PutBig(body, count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        PutBig(body, 1, 2); // a name of one letter, then the boolean false
        body += std::string("a\x01\x00", 3);
    }
    body += std::string("\x00\x00\x09", 3);
    return tag;
}
