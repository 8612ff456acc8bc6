/*
 * Turns 16-bit samples into A-law or mu-law bytes by table look-up. The tables hold codes of
 * positive samples only; the sample encoders index them by magnitude and clear the top bit of the
 * code for a negative sample. Both buffer encoders share one loop and differ only in the sample
 * encoder they pass to it. The tables are function-local statics, filled on first use, which the
 * language makes safe when several threads arrive at once.
 */
#include "G711Encoder.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The sizes match the index ranges: 32767 >> 4 is 2047 for A-law, and (32768 - 4) >> 3 is 4095 for
// mu-law.
constexpr int kALawEntries = 2048;
constexpr int kMuLawEntries = 4096;
constexpr int kMuLawClip = 8159;
constexpr int kMuLawBias = 33;

// The segment of a magnitude: the first whose end it does not exceed, 8 when above them all.
template <size_t N>
int Segment(int magnitude, const std::array<int, N>& segmentEnds)
{
    for (size_t segment = 0; segment < N; ++segment) {
        if (magnitude <= segmentEnds[segment])
            return static_cast<int>(segment);
    }
    return static_cast<int>(N);
}

// A-law code of a positive 13-bit magnitude: sign bit set, even bits inverted.
unsigned char ALawCode(int magnitude13)
{
    static constexpr std::array<int, 8> kSegmentEnds = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    const int segment = Segment(magnitude13, kSegmentEnds);
    if (segment >= 8)
        return 0x7F ^ 0xD5;
    // Segments 0 and 1 share the same step, hence the same shift. Sample 1000 arrives as magnitude
    // 124, falls in segment 2 with mantissa 15, and 0x2F ^ 0xD5 gives 0xFA; sample -1000 becomes
    // 0x7A.
    const int mantissa = (segment < 2 ? magnitude13 >> 1 : magnitude13 >> segment) & 0x0F;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ 0xD5);
}

// mu-law code of a positive 14-bit magnitude: clipped, biased, every bit inverted.
unsigned char MuLawCode(int magnitude14)
{
    static constexpr std::array<int, 8> kSegmentEnds = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    const int biased = (magnitude14 > kMuLawClip ? kMuLawClip : magnitude14) + kMuLawBias;
    const int segment = Segment(biased, kSegmentEnds);
    // Reached by the loudest samples: a magnitude clipped to 8159 plus the bias of 33 is 8192, one
    // above the last segment end, and gives 0x80.
    if (segment >= 8)
        return 0x7F ^ 0xFF;
    // The bias puts the leading one bit just above the four mantissa bits, so the mask drops it.
    // Sample 1000 arrives as 249, is biased to 282 and falls in segment 3 with mantissa 1; 0x31 ^
    // 0xFF gives 0xCE.
    const int mantissa = (biased >> (segment + 1)) & 0x0F;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ 0xFF);
}

// Entry i: the code of the positive sample i x 16.
const std::array<unsigned char, kALawEntries>& ALawTable()
{
    static const std::array<unsigned char, kALawEntries> table = [] {
        std::array<unsigned char, kALawEntries> codes{};
        for (int i = 0; i < kALawEntries; ++i)
            codes[static_cast<size_t>(i)] = ALawCode((i * 16) >> 3);
        return codes;
    }();
    return table;
}

// Entry j: the code of the positive sample 4 + 8 x j.
const std::array<unsigned char, kMuLawEntries>& MuLawTable()
{
    static const std::array<unsigned char, kMuLawEntries> table = [] {
        std::array<unsigned char, kMuLawEntries> codes{};
        for (int j = 0; j < kMuLawEntries; ++j)
            codes[static_cast<size_t>(j)] = MuLawCode((4 + 8 * j) >> 2);
        return codes;
    }();
    return table;
}

template <typename EncodeSample>
int EncodeSamples(const void* samples, unsigned char* output, int input_length, int* output_length, EncodeSample encode)
{
    const auto* bytes = static_cast<const unsigned char*>(samples);
    // A zero or negative length encodes nothing and reports a count of 0; 321 bytes give 160
    // samples.
    const int count = input_length > 0 ? input_length / 2 : 0;
    for (int i = 0; i < count; ++i) {
        short sample = 0;
        std::memcpy(&sample, bytes + 2 * i, sizeof sample);
        output[i] = encode(sample);
    }
    if (output_length)
        *output_length = count;
    return 1;
}

} // namespace

unsigned char EncodeALawSample(short sample)
{
    // -32768 has no positive counterpart; it is taken as 32767.
    const int magnitude = sample == -32768 ? 32767 : std::abs(static_cast<int>(sample));
    const unsigned char code = ALawTable()[static_cast<size_t>(magnitude >> 4)];
    return sample < 0 ? code & 0x7F : code;
}

unsigned char EncodeMuLawSample(short sample)
{
    const int magnitude = std::abs(static_cast<int>(sample));
    const unsigned char mask = sample < 0 ? 0x7F : 0xFF;
    // Magnitudes 0 to 3 lie below the first table entry and would give a negative index, so they
    // take the code of silence, 0xFF or 0x7F. The table starts at 4, which encodes to 0xFE.
    if (magnitude <= 3)
        return mask;
    return MuLawTable()[static_cast<size_t>((magnitude - 4) >> 3)] & mask;
}

int EncodeALaw(const void* samples, unsigned char* output, int input_length, int* output_length)
{
    return EncodeSamples(samples, output, input_length, output_length, EncodeALawSample);
}

int EncodeMuLaw(const void* samples, unsigned char* output, int input_length, int* output_length)
{
    return EncodeSamples(samples, output, input_length, output_length, EncodeMuLawSample);
}
