/*
 * Expands an A-law frame sample by sample into the caller's buffer, or refuses it whole.
 */
#include "AudioDecoder.h"

#include "CorvPlayFrame.h"

#include <cstring>

namespace {

// ITU-T G.711 A-law expansion.
int16_t AlawToLinear(uint8_t code)
{
    // Undoes the inversion of the even bits: 0xD5 becomes 0x80, segment 0, giving +8.
    code ^= 0x55;
    int value = (code & 0x0F) << 4;
    const int segment = (code & 0x70) >> 4;
    if (segment == 0)
        value += 8;
    else
        value = (value + 0x108) << (segment - 1);
    return static_cast<int16_t>((code & 0x80) ? value : -value);
}

} // namespace

int AudioDecoder::decode(DecodeRequest& request)
{
    const int capacity = request.outputSize;
    // Cleared first, so a refused frame reports no output.
    request.outputSize = 0;
    if (request.type != CORV_ENC_ALAW || request.size <= 0 || request.size > kMaxAlawBytes ||
        request.size * 2 > capacity)
        return 0;
    for (int i = 0; i < request.size; ++i) {
        const int16_t sample = AlawToLinear(request.data[i]);
        // memcpy works for an output address of any alignment.
        std::memcpy(request.output + 2 * i, &sample, sizeof(sample));
    }
    request.outputSize = request.size * 2;
    return 1;
}

int AudioDecoder::reset(int /*codec*/)
{
    return 0;
}
