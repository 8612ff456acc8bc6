/*
 * Reads the general fields of profile_tier_level into the caller's struct, then steps over the
 * sub-layer parts, so that the reader ends on the first bit after the structure.
 */
#include "H265Syntax.h"

#include "RbspBitReader.h"

void ReadH265ProfileTierLevel(RbspBitReader& reader, int maxSubLayersMinus1, H265ProfileTierLevel& ptl)
{
    ptl.profileSpace = static_cast<uint8_t>(reader.ReadBits(2));
    ptl.tierFlag = static_cast<uint8_t>(reader.ReadBits(1));
    ptl.profileIdc = static_cast<uint8_t>(reader.ReadBits(5));
    ptl.compatibilityFlags = reader.ReadBits(32);
    ptl.constraintFlags = (static_cast<uint64_t>(reader.ReadBits(16)) << 32) | reader.ReadBits(32);
    ptl.levelIdc = static_cast<uint8_t>(reader.ReadBits(8));

    // Indexed by sub-layer, so maxSubLayersMinus1 must not exceed 8.
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = reader.ReadFlag();
        levelPresent[i] = reader.ReadFlag();
    }
    // With two sub-layers, two flag pairs were read and six are skipped, 16 bits in all; with
    // none, the padding is absent too.
    if (maxSubLayersMinus1 > 0) {
        for (int i = maxSubLayersMinus1; i < 8; ++i)
            reader.SkipBits(2); // reserved_zero_2bits
    }
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        // 88 bits are the same fields as above without the level: 2 + 1 + 5 + 32 + 48.
        if (profilePresent[i])
            reader.SkipBits(88);
        if (levelPresent[i])
            reader.SkipBits(8);
    }
}
