/*
 * Turns an I420 picture into bottom-up BGR pixels or into the packed and planar layouts a video
 * overlay takes. Each converter goes through the picture row by row; for the BGR and packed forms
 * a ChromaRow selects the chroma line and supplies a sample for each pixel pair, even past the
 * last column. The BGR path takes groups of 8 pixels with SSE2 and leaves the rest of the row to
 * the scalar version, so both must round and clamp alike or the right edge would differ in colour.
 */
#include "ColorConvert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

namespace {

// Coefficients in units of 1/8192, applied to 8 x the sample; the upper 16 bits of the product
// are kept.
constexpr int16_t kCoefY = 9576;
constexpr int16_t kCoefVToR = 13123;
constexpr int16_t kCoefUToG = -3218;
constexpr int16_t kCoefVToG = -6686;
constexpr int16_t kCoefUToB = 16591;

// Scalar twin of _mm_mulhi_epi16: the 8 (3 bits) and the 1/8192 (13 bits) together cancel the
// shift by 16. Luma 235 gives 219 x 8 x 9576 = 16777152, which shifts to 255. Negative products
// round down, not toward zero: -1 x 8 x 16591 = -132728 becomes -3.
inline int MulHigh(int sample8, int coef)
{
    return (sample8 * coef) >> 16;
}

// Mirrors _mm_adds_epi16; with 8-bit samples the sums stay within a few hundred, far from these
// limits.
inline int16_t Saturate16(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

inline uint8_t Clamp255(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Where a picture's chroma lies and how a pixel finds its sample.
struct ChromaPlanes
{
    // Halving rounds down, so a 5 x 5 picture has 2 x 2 chroma samples and Row maps luma row 4 to
    // min(2, 1) = 1. Check empty() first: without samples the upper limit would be -1.
    ChromaPlanes(const uint8_t* u, const uint8_t* v, int width, int height)
        : u(u)
        , v(v)
        , width(width / 2)
        , height(height / 2)
    {
    }
    bool empty() const { return width == 0 || height == 0; }
    int Column(int x) const { return std::min(x / 2, width - 1); }
    int Row(int y) const { return std::min(y / 2, height - 1); }

    const uint8_t* u;
    const uint8_t* v;
    int width;
    int height;
};

// One row of chroma samples for every pixel pair of a luma row (neutral when there is none).
struct ChromaRow
{
    ChromaRow(const ChromaPlanes& planes, int row)
    {
        // The pointers stay null here, which is what makes U and V answer 128.
        if (planes.empty())
            return;
        const ptrdiff_t offset = static_cast<ptrdiff_t>(planes.Row(row)) * planes.width;
        u = planes.u + offset;
        v = planes.v + offset;
        last = planes.width - 1;
    }
    uint8_t U(int pair) const { return u ? u[std::min(pair, last)] : 128; }
    uint8_t V(int pair) const { return v ? v[std::min(pair, last)] : 128; }

    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int last = 0;
};

// 8 pixels of one row: luma at y, chroma (4 pairs) at u and v.
inline void Bgr8(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i yy = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    // In signed 16-bit lanes luma below 16 goes negative and is raised to 0, matching std::max in
    // YuvToBgr.
    yy = _mm_max_epi16(_mm_sub_epi16(yy, _mm_set1_epi16(16)), zero);
    // Copies exactly 4 bytes, so nothing past the 4 pairs is read and the pointers need no
    // alignment.
    uint32_t u4 = 0;
    uint32_t v4 = 0;
    std::memcpy(&u4, u, 4);
    std::memcpy(&v4, v, 4);
    __m128i uu = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(u4)), zero);
    __m128i vv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v4)), zero);
    uu = _mm_unpacklo_epi16(uu, uu); // each chroma sample serves two pixels
    vv = _mm_unpacklo_epi16(vv, vv);
    uu = _mm_sub_epi16(uu, _mm_set1_epi16(128));
    vv = _mm_sub_epi16(vv, _mm_set1_epi16(128));
    const __m128i yTerm = _mm_mulhi_epi16(_mm_slli_epi16(yy, 3), _mm_set1_epi16(kCoefY));
    const __m128i u8 = _mm_slli_epi16(uu, 3);
    const __m128i v8 = _mm_slli_epi16(vv, 3);
    const __m128i r = _mm_adds_epi16(yTerm, _mm_mulhi_epi16(v8, _mm_set1_epi16(kCoefVToR)));
    const __m128i g = _mm_adds_epi16(_mm_adds_epi16(yTerm, _mm_mulhi_epi16(u8, _mm_set1_epi16(kCoefUToG))),
                                     _mm_mulhi_epi16(v8, _mm_set1_epi16(kCoefVToG)));
    const __m128i b = _mm_adds_epi16(yTerm, _mm_mulhi_epi16(u8, _mm_set1_epi16(kCoefUToB)));
    alignas(16) uint8_t rb[16];
    alignas(16) uint8_t gg[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rb), _mm_packus_epi16(b, r)); // B0..7, R0..7
    _mm_store_si128(reinterpret_cast<__m128i*>(gg), _mm_packus_epi16(g, g));
    // Writes exactly 24 bytes, so the last group of a row cannot spill into the neighbouring row.
    for (int i = 0; i < 8; ++i) {
        out[3 * i] = rb[i];
        out[3 * i + 1] = gg[i];
        out[3 * i + 2] = rb[8 + i];
    }
}

// Rows of width bytes from a plane at stride width into one whose rows lie pitch bytes apart.
void CopyRows(const uint8_t* from, int width, uint8_t* to, int pitch, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + static_cast<ptrdiff_t>(row) * pitch, from + static_cast<ptrdiff_t>(row) * width,
                    static_cast<size_t>(width));
}

} // namespace

// Green is summed in the same two steps as in Bgr8. Example: y 81, u 90, v 240 gives a luma term
// of 75; red is 75 + 179 = 254, green 75 + 14 - 92 = -3 and blue 75 - 77 = -2, both clamped to 0.
void YuvToBgr(int y, int u, int v, uint8_t* bgr)
{
    const int yTerm = MulHigh(std::max(y - 16, 0) * 8, kCoefY);
    const int u8 = (u - 128) * 8;
    const int v8 = (v - 128) * 8;
    const int r = Saturate16(yTerm + MulHigh(v8, kCoefVToR));
    const int g = Saturate16(Saturate16(yTerm + MulHigh(u8, kCoefUToG)) + MulHigh(v8, kCoefVToG));
    const int b = Saturate16(yTerm + MulHigh(u8, kCoefUToB));
    bgr[0] = Clamp255(b);
    bgr[1] = Clamp255(g);
    bgr[2] = Clamp255(r);
}

void I420ToBgr24(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int width, int height)
{
    const ChromaPlanes chroma(u, v, width, height);
    // The SIMD step reads 4 chroma pairs per 8 pixels: only where all 4 exist.
    const int simdWidth = chroma.empty() ? 0 : std::min(width, chroma.width * 2) / 8 * 8;
    // Width 13 has 6 chroma columns covering 12 pixels, so simdWidth is 8 and pixels 8 to 12 are
    // converted singly.
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row) {
        const uint8_t* yRow = y + static_cast<ptrdiff_t>(row) * width;
        uint8_t* outRow = out + static_cast<size_t>(height - 1 - row) * stride;
        const ChromaRow c(chroma, row);
        int x = 0;
        // Without chroma simdWidth is 0, so the null c.u and c.v are not used here.
        for (; x < simdWidth; x += 8)
            Bgr8(yRow + x, c.u + x / 2, c.v + x / 2, outRow + 3 * x);
        for (; x < width; ++x)
            YuvToBgr(yRow[x], c.U(x / 2), c.V(x / 2), outRow + 3 * x);
    }
}

void I420ToUYVY(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height)
{
    const ChromaPlanes chroma(u, v, width, height);
    for (int row = 0; row < height; ++row) {
        const uint8_t* yRow = y + static_cast<ptrdiff_t>(row) * width;
        uint8_t* o = out.planes[0] + static_cast<ptrdiff_t>(row) * out.pitches[0];
        const ChromaRow c(chroma, row);
        int x = 0;
        for (; x + 1 < width; x += 2, o += 4) {
            o[0] = c.U(x / 2);
            o[1] = yRow[x];
            o[2] = c.V(x / 2);
            o[3] = yRow[x + 1];
        }
        // At width 5 this is x = 4: pair 2 is clamped to sample 1, and only 2 bytes are written,
        // 10 for the row.
        if (x < width) {
            o[0] = c.U(x / 2);
            o[1] = yRow[x];
        }
    }
}

void I420ToYUY2(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height)
{
    const ChromaPlanes chroma(u, v, width, height);
    for (int row = 0; row < height; ++row) {
        const uint8_t* yRow = y + static_cast<ptrdiff_t>(row) * width;
        uint8_t* o = out.planes[0] + static_cast<ptrdiff_t>(row) * out.pitches[0];
        const ChromaRow c(chroma, row);
        int x = 0;
        for (; x + 1 < width; x += 2, o += 4) {
            o[0] = yRow[x];
            o[1] = c.U(x / 2);
            o[2] = yRow[x + 1];
            o[3] = c.V(x / 2);
        }
        if (x < width) {
            o[0] = yRow[x];
            o[1] = c.U(x / 2);
        }
    }
}

void I420ToYV12(const uint8_t* y, const uint8_t* u, const uint8_t* v, const OverlayPlanes& out, int width, int height)
{
    CopyRows(y, width, out.planes[0], out.pitches[0], height);
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    // No samples to copy, and the caller's chroma planes may be empty (null).
    if (chromaWidth == 0 || chromaHeight == 0)
        return;
    // V goes before U, the plane order of YV12; swapping them would exchange red and blue tints.
    CopyRows(v, chromaWidth, out.planes[1], out.pitches[1], chromaHeight);
    CopyRows(u, chromaWidth, out.planes[2], out.pitches[2], chromaHeight);
}
