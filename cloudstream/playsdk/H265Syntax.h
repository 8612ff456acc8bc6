#pragma once

#include <cstdint>

class RbspBitReader;

// The general part of an H.265 profile_tier_level structure.
struct H265ProfileTierLevel
{
    uint8_t profileSpace = 0;
    uint8_t tierFlag = 0;
    uint8_t profileIdc = 0;
    uint32_t compatibilityFlags = 0;
    uint64_t constraintFlags = 0; // the 48 bits from progressive_source_flag on
    uint8_t levelIdc = 0;
};

// Reads profile_tier_level(1, maxSubLayersMinus1), skipping the sub-layer parts.
void ReadH265ProfileTierLevel(RbspBitReader& reader, int maxSubLayersMinus1, H265ProfileTierLevel& ptl);
