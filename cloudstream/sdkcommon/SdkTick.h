#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock, for measuring intervals only. Any thread.
uint64_t SdkGetTickMs();

// Replaces the clock (tests drive time by hand); null restores the monotonic clock.
using SdkTickSource = uint64_t (*)();
void SdkSetTickSource(SdkTickSource source);
