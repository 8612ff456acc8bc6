/*
 * Splits an FLV byte buffer into its tags in one forward pass. An optional file header is skipped
 * first, then each tag's length leads to the next. Nothing is copied: each body points into the
 * caller's buffer, which must outlive the list.
 */
#include "FlvTags.h"

namespace {

constexpr size_t kFileHeaderBytes = 9;
constexpr size_t kBackPointerBytes = 4;
constexpr size_t kTagHeaderBytes = 11;

uint32_t Be24(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

} // namespace

std::vector<FlvTag> ReadFlvTags(const uint8_t* data, size_t size)
{
    std::vector<FlvTag> tags;
    if (!data)
        return tags;
    size_t at = 0;
    if (size >= kFileHeaderBytes && data[0] == 'F' && data[1] == 'L' && data[2] == 'V') {
        const uint32_t offset = static_cast<uint32_t>(data[5]) << 24 | Be24(data + 6);
        at = offset < kFileHeaderBytes ? kFileHeaderBytes : offset;
        at += kBackPointerBytes;
    }
    while (at < size && size - at >= kTagHeaderBytes) {
        const uint8_t* header = data + at;
        const size_t bodySize = Be24(header + 1);
        // The loop condition guarantees a full tag header, so this subtraction cannot wrap.
        if (bodySize > size - at - kTagHeaderBytes)
            break;
        FlvTag tag;
        tag.type = header[0] & 0x1F;
        tag.time_ms = static_cast<uint32_t>(header[7]) << 24 | Be24(header + 4);
        tag.body = header + kTagHeaderBytes;
        tag.size = static_cast<int>(bodySize);
        tags.push_back(tag);
        at += kTagHeaderBytes + bodySize;
        // The last back pointer may be cut short or absent; the position then stops at the end.
        at += size - at < kBackPointerBytes ? size - at : kBackPointerBytes;
    }
    return tags;
}
