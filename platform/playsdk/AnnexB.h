#pragma once

#include <cstdint>
#include <vector>

// The parameter sets (VPS/SPS/PPS) of an Annex-B access unit, each with a 4-byte start code:
// what MP4 and AVI writers need as the stream's extradata.
std::vector<uint8_t> AnnexBParameterSets(const std::vector<uint8_t>& accessUnit, bool h265);
