/*
 * Expands G.711 codes to linear samples, one sample per code, by segment (a power of two) and step
 * within it.
 */
#include "G711Decoder.h"

int16_t G711Decoder::ALawToLinear(uint8_t code)
{
    code ^= 0x55;
    const int segment = (code & 0x70) >> 4;
    int magnitude = (code & 0x0F) << 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    // A set sign bit means positive here: 0xD5 gives 8, 0x55 gives -8.
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

int16_t G711Decoder::MuLawToLinear(uint8_t code)
{
    code = static_cast<uint8_t>(~code);
    const int segment = (code & 0x70) >> 4;
    // Code 0x80 inverts to 0x7F: (120 + 132) << 7, less 132, is 32124.
    const int magnitude = ((((code & 0x0F) << 3) + 0x84) << segment) - 0x84;
    return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}

void G711Decoder::Decode(const uint8_t* codes, size_t count, bool aLaw, std::vector<int16_t>& samples)
{
    samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = aLaw ? ALawToLinear(codes[i]) : MuLawToLinear(codes[i]);
}
