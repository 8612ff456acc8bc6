#pragma once

#include "ParamSetTable.h"

#include <cstdint>

// One player's decode graph.
class CDecGraph
{
public:
    // Scans a key frame (without the queue's leading byte) for the parameter sets in front of
    // its IDR or IRAP slice: prefixLength = bytes in front of the slice's start code. Returns 0,
    // or -1 (logged with a hex dump) when no slice was found or nothing stands in front of it.
    // Any thread; touches no graph state.
    static int FindNalUnits(const uint8_t* data, int size, int codec, int& prefixLength, ParamSetTable& table);
};
