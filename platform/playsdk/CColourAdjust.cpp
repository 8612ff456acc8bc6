/*
 * Keeps four picture settings and applies them to an I420 picture in place. Set takes all four
 * values or, if one is out of range, none. Apply maps luma through a table and treats each U and V
 * pair as a vector to turn and scale.
 */
#include "CColourAdjust.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t Clamp(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

bool InRange(int value)
{
    return value >= CColourAdjust::kMin && value <= CColourAdjust::kMax;
}

} // namespace

bool CColourAdjust::Set(int newBrightness, int newContrast, int newSaturation, int newHue)
{
    if (!InRange(newBrightness) || !InRange(newContrast) || !InRange(newSaturation) || !InRange(newHue))
        return false;
    brightness = newBrightness;
    contrast = newContrast;
    saturation = newSaturation;
    hue = newHue;
    return true;
}

bool CColourAdjust::IsNeutral() const
{
    return brightness == kNeutral && contrast == kNeutral && saturation == kNeutral && hue == kNeutral;
}

void CColourAdjust::Apply(CI420Picture& picture) const
{
    if (IsNeutral() || picture.IsEmpty())
        return;
    // Must come before the plane pointers are taken: the samples may be shared with the decoder,
    // and this moves them to a copy.
    picture.MakeWritable();
    // Luma: contrast scales around mid-grey (0x to 2x), brightness shifts by up to +-128.
    uint8_t lumaTable[256];
    // With contrast 96 and brightness 74, a luma of 168 becomes 40 * 96 / 64 + 128 + 20 = 208.
    for (int y = 0; y < 256; ++y)
        lumaTable[y] = Clamp((y - 128) * contrast / kNeutral + 128 + (brightness - kNeutral) * 2);
    uint8_t* luma = picture.Y();
    const size_t lumaCount = static_cast<size_t>(picture.width) * picture.height;
    for (size_t i = 0; i < lumaCount; ++i)
        luma[i] = lumaTable[luma[i]];

    // Chroma: saturation scales the colour vector (0x to 2x), hue turns it by up to +-180 degrees.
    const double angle = (hue - kNeutral) * M_PI / kNeutral;
    const double gain = static_cast<double>(saturation) / kNeutral;
    // Fixed point with 8 fraction bits, undone by the shift below. Hue 96 at neutral saturation is
    // a quarter turn: cosine 0, sine 256.
    const int cosine = static_cast<int>(std::lround(std::cos(angle) * gain * 256));
    const int sine = static_cast<int>(std::lround(std::sin(angle) * gain * 256));
    uint8_t* u = picture.U();
    uint8_t* v = picture.V();
    const size_t chromaCount = static_cast<size_t>(picture.ChromaWidth()) * picture.ChromaHeight();
    for (size_t i = 0; i < chromaCount; ++i) {
        // Both old values are read before either is overwritten, as each result needs both.
        const int u0 = u[i] - 128;
        const int v0 = v[i] - 128;
        u[i] = Clamp(((u0 * cosine - v0 * sine) >> 8) + 128);
        v[i] = Clamp(((u0 * sine + v0 * cosine) >> 8) + 128);
    }
}
