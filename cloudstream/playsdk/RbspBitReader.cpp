/*
 * Strips the emulation-prevention bytes once, in the constructor, so that the reads walk plain
 * bits with m_bit as their only position.
 */
#include "RbspBitReader.h"

RbspBitReader::RbspBitReader(const uint8_t* data, int size)
{
    m_rbsp.reserve(size > 0 ? static_cast<size_t>(size) : 0u);
    int zeros = 0;
    for (int i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 0x03) {
            // Counting starts afresh, so 00 00 03 00 00 03 loses both 03 bytes.
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        m_rbsp.push_back(data[i]);
    }
}

uint32_t RbspBitReader::ReadBits(int count)
{
    if (count <= 0)
        return 0;
    // A read that crosses the end consumes nothing, not even the bits left; 32 is handled apart
    // because shifting by it is undefined.
    if (m_bit + static_cast<size_t>(count) > m_rbsp.size() * 8)
        return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++m_bit)
        value = (value << 1) | ((m_rbsp[m_bit >> 3] >> (7 - (m_bit & 7))) & 1u);
    return value;
}

void RbspBitReader::SkipBits(int count)
{
    while (count > 0) {
        const int step = count > 32 ? 32 : count;
        ReadBits(step);
        count -= step;
    }
}

int64_t RbspBitReader::ReadUe(int maxLeadingZeros)
{
    int leadingZeros = 0;
    while (!AtEnd() && ReadBits(1) == 0) {
        if (++leadingZeros > maxLeadingZeros) {
            m_invalid = true;
            return -1;
        }
    }
    // The loop has consumed the 1 bit: 00101 has two zeros, then 01, which gives 3 + 1 = 4.
    return static_cast<int64_t>((uint64_t{1} << leadingZeros) - 1 + ReadBits(leadingZeros));
}

int64_t RbspBitReader::ReadSe()
{
    const int64_t code = ReadUe();
    if (code < 0)
        return 0;
    // Codes 1, 2, 3, 4 map to 1, -1, 2, -2.
    return (code & 1) ? (code + 1) / 2 : -(code / 2);
}
