#include "RaslPictures.h"

#include "RbspBitReader.h"

#include <algorithm>

namespace {

constexpr int kH265NalRaslN = 8;
constexpr int kH265NalRaslR = 9;
// Types from here on are not slices (parameter sets, delimiters, SEI).
constexpr int kH265FirstNonVcl = 32;
constexpr int kH265NalBlaWithLeading = 16;
constexpr int kH265NalCra = 21;
constexpr int kH264NalSlice = 1;
constexpr int kH264NalIdr = 5;
// Slice header fields past this many bits are no field of a healthy header.
constexpr int kSliceUeLeadingZeros = 31;
// The fields read lie well within this much of a slice.
constexpr int kSliceHeaderBytes = 64;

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

int H264PocLsb(const uint8_t* frame, int size, const H264PocFields& sps)
{
    if (sps.pocType != 0 || sps.pocLsbBits <= 0)
        return -1;
    for (int i = 0; i + 3 < size; ++i) {
        if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 1)
            continue;
        const int type = frame[i + 3] & 0x1F;
        if (type != kH264NalSlice && type != kH264NalIdr) {
            i += 2;
            continue;
        }
        RbspBitReader reader(frame + i + 4, std::min(size - i - 4, kSliceHeaderBytes));
        reader.ReadUe(kSliceUeLeadingZeros); // first_mb_in_slice
        reader.ReadUe(kSliceUeLeadingZeros); // slice_type
        reader.ReadUe(kSliceUeLeadingZeros); // pic_parameter_set_id
        reader.SkipBits(sps.frameNumBits);
        if (!sps.frameMbsOnly && reader.ReadFlag()) // field_pic_flag
            reader.SkipBits(1);                      // bottom_field_flag
        if (type == kH264NalIdr)
            reader.ReadUe(kSliceUeLeadingZeros); // idr_pic_id
        const uint32_t lsb = reader.ReadBits(sps.pocLsbBits);
        return reader.invalid() || reader.AtEnd() ? -1 : static_cast<int>(lsb);
    }
    return -1;
}
