#include "FlvRetime.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kFileHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kTagHeader_bytes = 11;
constexpr size_t kBackPointer_bytes = 4;

uint32_t Read24(const uint8_t* p)
{
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

} // namespace

bool RetimeFlv(const std::string& from, const std::string& to, const std::function<uint32_t(uint32_t)>& restamp)
{
    std::ifstream in(from, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kFileHeader_bytes || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V')
        return false;
    for (size_t at = kFileHeader_bytes; at + kTagHeader_bytes <= bytes.size();) {
        uint8_t* tag = bytes.data() + at;
        // Stamp: 24 bits, then the upper 8 bits.
        const uint32_t stamp = Read24(tag + 4) | (uint32_t{tag[7]} << 24);
        const uint32_t restamped = restamp(stamp);
        tag[4] = static_cast<uint8_t>(restamped >> 16);
        tag[5] = static_cast<uint8_t>(restamped >> 8);
        tag[6] = static_cast<uint8_t>(restamped);
        tag[7] = static_cast<uint8_t>(restamped >> 24);
        at += kTagHeader_bytes + Read24(tag + 1) + kBackPointer_bytes;
    }
    std::ofstream out(to, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
