/*
 * Restamps an FLV file in memory and writes the result under another name. RetimeFlv steps from
 * tag to tag by the body size in each header and overwrites fields in place, so no length or back
 * pointer changes. With Restamped, the moment a picture is shown goes through restamp as well as
 * its stamp, so restamp is called twice for such a picture and must give the same answer for the
 * same stamp.
 */
#include "FlvRetime.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kFileHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kTagHeader_bytes = 11;
constexpr size_t kBackPointer_bytes = 4;
constexpr uint8_t kVideoTag = 9;
constexpr int kCodecAvc = 7;
constexpr int kCodecHevc = 12;
constexpr uint8_t kPicturePacket = 1; // after the sequence header (0)
constexpr int32_t kLargestComposition = (1 << 23) - 1;

uint32_t Read24(const uint8_t* p)
{
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void Write24(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 16);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value);
}

// The composition time field of a picture tag's body, or null.
uint8_t* CompositionField(uint8_t* tag, uint32_t bodyBytes)
{
    uint8_t* body = tag + kTagHeader_bytes;
    const int codec = body[0] & 0x0F;
    if (tag[0] != kVideoTag || bodyBytes < 5 || (codec != kCodecAvc && codec != kCodecHevc) ||
        body[1] != kPicturePacket)
        return nullptr;
    return body + 2;
}

} // namespace

bool RetimeFlv(const std::string& from, const std::string& to, const std::function<uint32_t(uint32_t)>& restamp,
               FlvComposition composition)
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
        const uint32_t bodyBytes = Read24(tag + 1);
        // A tag cut off by the end of the file ends the walk; its bytes are still written out
        // below, unchanged.
        if (at + kTagHeader_bytes + bodyBytes > bytes.size())
            break;
        uint8_t* field = composition == FlvComposition::Restamped ? CompositionField(tag, bodyBytes) : nullptr;
        if (field) {
            // Shifting up and back down carries the sign: 0xFFFFFF becomes 0xFFFFFF00, then -1.
            const int32_t after = static_cast<int32_t>(Read24(field) << 8) >> 8; // signed 24 bits
            // Differences of 32-bit stamps, as the wrap counts them.
            const auto shown = static_cast<int32_t>(restamp(stamp + static_cast<uint32_t>(after)) - restamped);
            // Other offsets stay as they were. With a stamp of 1000, an offset of 80 and a restamp
            // that adds 5000 from 1040 on, shown is 6080 - 1000 = 5080.
            if (after > 0 && shown >= 0 && shown <= kLargestComposition)
                Write24(field, static_cast<uint32_t>(shown));
        }
        Write24(tag + 4, restamped);
        tag[7] = static_cast<uint8_t>(restamped >> 24);
        at += kTagHeader_bytes + bodyBytes + kBackPointer_bytes;
    }
    std::ofstream out(to, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
