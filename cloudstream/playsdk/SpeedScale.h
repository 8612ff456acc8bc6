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

// The inverse: how much of the stream's clock passes in elapsed ms of render time.
inline uint64_t MediaAtSpeed(uint64_t elapsed, int speedIndex)
{
    return speedIndex >= kSpeedIndexNormal ? elapsed << (speedIndex - kSpeedIndexNormal)
                                           : elapsed >> (kSpeedIndexNormal - speedIndex);
}
