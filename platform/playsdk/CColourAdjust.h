#pragma once

#include "CI420Picture.h"

// Brightness, contrast, saturation and hue of a port's pictures, each 1-128 with 64 neutral
// (the range of the client's sliders). Applied to the I420 picture before it is handed out.
class CColourAdjust
{
public:
    static constexpr int kMin = 1;
    static constexpr int kMax = 128;
    static constexpr int kNeutral = 64;

    bool Set(int brightness, int contrast, int saturation, int hue);
    bool IsNeutral() const;
    void Apply(CI420Picture& picture) const;

    int brightness = kNeutral;
    int contrast = kNeutral;
    int saturation = kNeutral;
    int hue = kNeutral;
};
