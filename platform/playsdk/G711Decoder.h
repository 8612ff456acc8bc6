#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// G.711 A-law and mu-law bytes to 16-bit PCM samples (ITU-T G.711 expansion).
class G711Decoder
{
public:
    static int16_t ALawToLinear(uint8_t code);
    static int16_t MuLawToLinear(uint8_t code);
    // Expands a payload; aLaw selects the law. Output: little-endian 16-bit mono samples.
    static void Decode(const uint8_t* codes, size_t count, bool aLaw, std::vector<int16_t>& samples);
};
