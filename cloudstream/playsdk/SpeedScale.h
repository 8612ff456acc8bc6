#pragma once

#include <cstdint>

// Speed index 0..6 (4 normal): a time-stamp difference becomes a render-time difference of
// d x 2^(4 - index).
constexpr int kSpeedIndexNormal = 4;

inline uint64_t ScaleBySpeed(uint64_t d, int speedIndex)
{
    return speedIndex <= kSpeedIndexNormal ? d << (kSpeedIndexNormal - speedIndex)
                                           : d >> (speedIndex - kSpeedIndexNormal);
}
