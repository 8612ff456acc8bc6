#pragma once

#include "IDecode.h"

// G.711 A-law to 16-bit PCM. Stateless; the input thread calls it.
class AudioDecoder : public IDecode
{
public:
    // At most this many A-law bytes are decoded; a longer frame gives nothing.
    static constexpr int kMaxAlawBytes = 4095;

    // type 3: writes 2 bytes of PCM per A-law byte into output (outputSize on entry is its
    // capacity, on return the PCM length). Other types give nothing.
    int decode(DecodeRequest& request) override;
    int reset(int codec) override;
};
