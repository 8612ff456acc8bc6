#include "RaslPictures.h"

namespace {

constexpr int kH265NalRaslN = 8;
constexpr int kH265NalRaslR = 9;
// Types from here on are not slices (parameter sets, delimiters, SEI).
constexpr int kH265FirstNonVcl = 32;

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
