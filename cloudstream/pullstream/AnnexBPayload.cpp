#include "AnnexBPayload.h"

namespace {

bool StartCodeAt(const uint8_t* p, int at, int len)
{
    return at + 3 <= len && p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1;
}

// True when 4-byte lengths divide the payload exactly into NAL units.
bool LengthPrefixed(const uint8_t* payload, int len)
{
    int at = 0;
    while (len - at >= 4) {
        const uint32_t nalLen = static_cast<uint32_t>(payload[at]) << 24 | static_cast<uint32_t>(payload[at + 1]) << 16 |
                                static_cast<uint32_t>(payload[at + 2]) << 8 | payload[at + 3];
        if (nalLen > static_cast<uint32_t>(len - at - 4))
            return false;
        at += 4 + static_cast<int>(nalLen);
    }
    return at == len;
}

} // namespace

bool IsAnnexBPayload(const uint8_t* payload, int len)
{
    const bool startCode = StartCodeAt(payload, 0, len) || (len >= 4 && payload[0] == 0 && StartCodeAt(payload, 1, len));
    return startCode && !LengthPrefixed(payload, len);
}

bool NextAnnexBNalUnit(const uint8_t* payload, int len, int& offset, const uint8_t*& nal, int& nalLen)
{
    for (;;) {
        int at = offset;
        while (at < len && !StartCodeAt(payload, at, len))
            ++at;
        if (at >= len) {
            offset = len;
            return false;
        }
        const int begin = at + 3;
        int end = begin;
        while (end < len && !StartCodeAt(payload, end, len))
            ++end;
        offset = end;
        while (end > begin && payload[end - 1] == 0)
            --end;
        if (end > begin) {
            nal = payload + begin;
            nalLen = end - begin;
            return true;
        }
    }
}
