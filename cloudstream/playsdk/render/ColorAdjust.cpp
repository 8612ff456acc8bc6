/*
 * Changes the planes of an I420 picture in place: luma through a table built for each call, chroma
 * by turning every U/V pair around its centre 128 by the hue and scaling it by the saturation. All
 * of it is fixed point, with 128 standing for 1 in gain, sine and cosine, and 64 for 1 in
 * saturation. Chroma rows go eight pairs at a time through SSE2 and the rest through a scalar
 * loop; both must round alike, or the last columns would differ in colour from the rest of the
 * row.
 */
#include "ColorAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>
#include <mutex>

namespace {

inline uint8_t Clamp255(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// (x * saturation) >> 6 for eight 16-bit x, through 32-bit products (they may reach 2^15).
inline __m128i ScaleSaturation(__m128i x, __m128i saturation)
{
    // The low and high product halves are interleaved into full 32-bit products before the shift.
    // With x = 180 and saturation 255 the product is 45900, too large for a signed 16-bit lane;
    // shifted it is 717, which fits again.
    const __m128i low = _mm_mullo_epi16(x, saturation);
    const __m128i high = _mm_mulhi_epi16(x, saturation);
    const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 6);
    const __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 6);
    return _mm_packs_epi32(first, second);
}

// Eight chroma pairs in place, the same arithmetic as the scalar loop.
inline void AdjustChroma8(uint8_t* u, uint8_t* v, __m128i c, __m128i s, __m128i saturation)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i du =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias);
    const __m128i dv =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias);
    // Both factors lie within -128..128, so a product is at most 16384 and 16 bits suffice. Each
    // product is shifted before the sum, as in the scalar loop; shifting the sum instead could
    // differ by one.
    const __m128i duC = _mm_srai_epi16(_mm_mullo_epi16(du, c), 7);
    const __m128i dvS = _mm_srai_epi16(_mm_mullo_epi16(dv, s), 7);
    const __m128i dvC = _mm_srai_epi16(_mm_mullo_epi16(dv, c), 7);
    const __m128i duS = _mm_srai_epi16(_mm_mullo_epi16(du, s), 7);
    const __m128i uOut = _mm_add_epi16(ScaleSaturation(_mm_add_epi16(duC, dvS), saturation), bias);
    const __m128i vOut = _mm_add_epi16(ScaleSaturation(_mm_sub_epi16(dvC, duS), saturation), bias);
    // The unsigned pack limits to 0..255 just as Clamp255 does.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u), _mm_packus_epi16(uOut, uOut));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_packus_epi16(vOut, vOut));
}

} // namespace

const HueTables& GetHueTables()
{
    static HueTables tables;
    static std::once_flag filled;
    // One thread fills the tables while others arriving wait, so nobody reads them half filled.
    std::call_once(filled, [] {
        for (int k = 0; k < HueTables::kEntries; ++k) {
            // Entry k stands for k - 180 degrees: entry 180 is no rotation, with sine 0 and cosine
            // 128.
            const double radians = (k - 180) * 3.1415926 / 180;
            tables.sine[k] = static_cast<int32_t>(std::sin(radians) * 128);
            tables.cosine[k] = static_cast<int32_t>(std::cos(radians) * 128);
        }
    });
    return tables;
}

void AdjustLuma(uint8_t* y, int samples, int gain, int offset)
{
    uint8_t table[256];
    // Adding 64, half of 128, rounds to nearest: gain 192 and offset 0 turn 101 into (19392 + 64)
    // >> 7 = 152, for an exact 151.5.
    for (int value = 0; value < 256; ++value)
        table[value] = Clamp255(offset + ((gain * value + 64) >> 7));
    for (int i = 0; i < samples; ++i)
        y[i] = table[y[i]];
}

void AdjustChroma(uint8_t* u, uint8_t* v, int stride, int width, int height, int hue, int saturation)
{
    const HueTables& tables = GetHueTables();
    // The clamp keeps the index within 0..360, whatever hue is passed.
    const int index = std::clamp(hue, -180, 180) + 180;
    const int c = tables.cosine[index];
    const int s = tables.sine[index];
    const __m128i c8 = _mm_set1_epi16(static_cast<int16_t>(c));
    const __m128i s8 = _mm_set1_epi16(static_cast<int16_t>(s));
    const __m128i saturation8 = _mm_set1_epi16(static_cast<int16_t>(saturation));
    // Outside 0..255 the scalar loop does the whole row with its wider arithmetic. A chroma width
    // of 175 gives 168 columns to SSE2 and 7 to the scalar loop, so no load or store passes the
    // row's end.
    const int simdWidth = saturation >= 0 && saturation <= 255 ? width / 8 * 8 : 0;
    for (int row = 0; row < height; ++row) {
        uint8_t* uRow = u + static_cast<ptrdiff_t>(row) * stride;
        uint8_t* vRow = v + static_cast<ptrdiff_t>(row) * stride;
        int x = 0;
        for (; x < simdWidth; x += 8)
            AdjustChroma8(uRow + x, vRow + x, c8, s8, saturation8);
        for (; x < width; ++x) {
            // Both differences are read before either sample is written, because V needs the old
            // U. With hue 0 and saturation 128, a U of 148 gives du = 20, doubled to 40, and is
            // stored as 168.
            const int du = uRow[x] - 128;
            const int dv = vRow[x] - 128;
            uRow[x] = Clamp255(((((du * c) >> 7) + ((dv * s) >> 7)) * saturation >> 6) + 128);
            vRow[x] = Clamp255(((((dv * c) >> 7) - ((du * s) >> 7)) * saturation >> 6) + 128);
        }
    }
}
