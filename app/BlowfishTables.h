#pragma once

#include <cstdint>

// Blowfish's published initial values: the P-array and the four S-boxes.
extern const std::uint32_t kBlowfishInitP[18];
extern const std::uint32_t kBlowfishInitS[4][256];
