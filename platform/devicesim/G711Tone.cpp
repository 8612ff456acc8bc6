/*
 * Computes one block of a sine tone as A-law bytes on first use and hands out that same block
 * afterwards.
 */
#include "G711Tone.h"

#include <cmath>

unsigned char G711Tone::EncodeALaw(short sample)
{
    // ITU-T G.711 A-law: sign, 3-bit segment, 4-bit mantissa, even bits inverted.
    int magnitude = sample;
    unsigned char sign = 0x80;
    if (magnitude < 0) {
        // The extra -1 maps -1 to 0 and -32768 to 32767, so both signs share one magnitude range.
        magnitude = -magnitude - 1;
        sign = 0x00;
    }
    magnitude >>= 3; // 13-bit range
    if (magnitude > 0x0FFF)
        magnitude = 0x0FFF;
    // Sample 1000 has magnitude 125, which passes the limits 31 and 63 but not 127: segment 2,
    // mantissa 15, byte 0xAF, sent as 0xFA.
    int segment = 0;
    for (int limit = 0x1F; magnitude > limit && segment < 7; limit = (limit << 1) | 1)
        ++segment;
    const int mantissa = segment == 0 ? (magnitude >> 1) & 0x0F : (magnitude >> segment) & 0x0F;
    return static_cast<unsigned char>((sign | (segment << 4) | mantissa) ^ 0x55);
}

const QByteArray& G711Tone::Block()
{
    static const QByteArray block = [] {
        // 8000 * 40 / 1000 gives 320 samples, which is 16 periods of 20 samples.
        constexpr int samples = kSampleRate_hz * kBlock_ms / 1000;
        constexpr double tone_hz = 400.0;
        constexpr double amplitude = 8000.0;
        constexpr double pi = 3.14159265358979323846;
        QByteArray bytes(samples, '\0');
        for (int i = 0; i < samples; ++i) {
            const double value = amplitude * std::sin(2.0 * pi * tone_hz * i / kSampleRate_hz);
            bytes[i] = static_cast<char>(EncodeALaw(static_cast<short>(std::lround(value))));
        }
        return bytes;
    }();
    return block;
}
