#pragma once

#include <cstdint>
#include <vector>

// The parameter sets (VPS/SPS/PPS) of an Annex-B access unit, each with a 4-byte start code:
// what MP4 and AVI writers need as the stream's extradata.
std::vector<uint8_t> AnnexBParameterSets(const std::vector<uint8_t>& accessUnit, bool h265);

// Bytes at the start of an Annex-B access unit taken by its leading access unit delimiter and
// parameter sets, start codes included: where the first other unit's start code begins (0 when
// the unit starts with none of them, the whole size when it holds nothing else).
size_t AnnexBParameterSetPrefix(const uint8_t* data, size_t size, bool h265);
