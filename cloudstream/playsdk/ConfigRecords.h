#pragma once

#include "ParamSetTable.h"

#include <cstdint>

// Decoder configuration records (ISO/IEC 14496-15) from a key frame's parameter sets, for the
// decoder's extradata and the MP4 writer. prefix: the scanned key-frame bytes the table points
// into. Both write at most capacity bytes into record and return 0 with its length, or -1 (a
// parameter set missing, too many of them, or a record that would not fit).
int BuildAvcConfig(const uint8_t* prefix, const ParamSetTable& table, uint8_t* record, int capacity, int& length);
int BuildHevcConfig(const uint8_t* prefix, const ParamSetTable& table, uint8_t* record, int capacity, int& length);
