/*
 * Reads the picture size from an H.265 sequence parameter set, given with its two-byte NAL unit
 * header. The profile, tier and level block has to be read first, since its length depends on the
 * sub-layer count. The size is coded in luma samples, and the conformance window is then taken off
 * it.
 */
#include "H265Syntax.h"
#include "RbspBitReader.h"
#include "SpsParsers.h"

namespace {

constexpr int kMinH265SpsBytes = 20;

} // namespace

int ParseH265Sps(const uint8_t* nal, int size, int& width, int& height)
{
    if (size < kMinH265SpsBytes)
        return -1;
    RbspBitReader reader(nal + 2, size - 2);
    reader.SkipBits(4); // sps_video_parameter_set_id
    const int maxSubLayersMinus1 = static_cast<int>(reader.ReadBits(3));
    reader.SkipBits(1); // sps_temporal_id_nesting_flag
    H265ProfileTierLevel ptl;
    ReadH265ProfileTierLevel(reader, maxSubLayersMinus1, ptl);
    const int64_t spsId = reader.ReadUe();
    if (spsId < 0 || spsId > 15)
        return -2;
    const int64_t chromaFormat = reader.ReadUe();
    if (chromaFormat < 0 || chromaFormat > 3)
        return -3;
    bool separatePlanes = false;
    if (chromaFormat == 3)
        separatePlanes = reader.ReadFlag();
    int64_t w = reader.ReadUe();
    int64_t h = reader.ReadUe();
    if (reader.ReadFlag()) {
        const int64_t left = reader.ReadUe();
        const int64_t right = reader.ReadUe();
        const int64_t top = reader.ReadUe();
        const int64_t bottom = reader.ReadUe();
        // Offsets count chroma samples: 4:2:2 halves only the width, and separately coded planes
        // count as unsubsampled.
        const int64_t subWidth = ((chromaFormat == 1 || chromaFormat == 2) && !separatePlanes) ? 2 : 1;
        const int64_t subHeight = (chromaFormat == 1 && !separatePlanes) ? 2 : 1;
        w -= subWidth * (left + right);
        h -= subHeight * (top + bottom);
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return 0;
}
