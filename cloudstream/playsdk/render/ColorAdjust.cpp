#include "ColorAdjust.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <mutex>

namespace {

inline uint8_t Clamp255(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

const HueTables& GetHueTables()
{
    static HueTables tables;
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int k = 0; k < HueTables::kEntries; ++k) {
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
    for (int value = 0; value < 256; ++value)
        table[value] = Clamp255(offset + ((gain * value + 64) >> 7));
    for (int i = 0; i < samples; ++i)
        y[i] = table[y[i]];
}

void AdjustChroma(uint8_t* u, uint8_t* v, int stride, int width, int height, int hue, int saturation)
{
    const HueTables& tables = GetHueTables();
    const int index = std::clamp(hue, -180, 180) + 180;
    const int c = tables.cosine[index];
    const int s = tables.sine[index];
    for (int row = 0; row < height; ++row) {
        uint8_t* uRow = u + static_cast<ptrdiff_t>(row) * stride;
        uint8_t* vRow = v + static_cast<ptrdiff_t>(row) * stride;
        for (int x = 0; x < width; ++x) {
            const int du = uRow[x] - 128;
            const int dv = vRow[x] - 128;
            uRow[x] = Clamp255(((((du * c) >> 7) + ((dv * s) >> 7)) * saturation >> 6) + 128);
            vRow[x] = Clamp255(((((dv * c) >> 7) - ((du * s) >> 7)) * saturation >> 6) + 128);
        }
    }
}
