#include "RaslPictures.h"

namespace {

constexpr int kH265NalRaslN = 8;
constexpr int kH265NalRaslR = 9;
// Types from here on are not slices (parameter sets, delimiters, SEI).
constexpr int kH265FirstNonVcl = 32;
constexpr int kH265NalBlaWithLeading = 16;
constexpr int kH265NalCra = 21;

} // namespace

bool IsRaslPicture(const uint8_t* frame, int size)
{
    // Delimiters and SEI may stand in front of the first slice.
    for (int i = 0; i + 3 < size; ++i) {
        if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 1)
            continue;
        const int type = (frame[i + 3] >> 1) & 0x3F;
        if (type < kH265FirstNonVcl)
            return type == kH265NalRaslN || type == kH265NalRaslR;
        i += 2;
    }
    return false;
}

bool MarkBrokenLink(uint8_t* sample, int size)
{
    bool changed = false;
    for (int at = 0; at + 5 <= size;) {
        const uint32_t length = (uint32_t{sample[at]} << 24) | (uint32_t{sample[at + 1]} << 16) |
                                (uint32_t{sample[at + 2]} << 8) | sample[at + 3];
        if (length < 2 || length > static_cast<uint32_t>(size - at - 4))
            break; // not a whole unit: leave the rest as it is
        uint8_t& header = sample[at + 4];
        if (((header >> 1) & 0x3F) == kH265NalCra) {
            header = static_cast<uint8_t>((header & 0x81) | (kH265NalBlaWithLeading << 1));
            changed = true;
        }
        at += 4 + static_cast<int>(length);
    }
    return changed;
}
