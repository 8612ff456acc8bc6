#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the bits of a NAL unit's payload most significant first, with the emulation-prevention
// bytes (the 03 of 00 00 03) removed. A read past the end gives all ones and does not advance.
class RbspBitReader
{
public:
    RbspBitReader(const uint8_t* data, int size);

    uint32_t ReadBits(int count); // count 0..32
    bool ReadFlag() { return ReadBits(1) != 0; }
    void SkipBits(int count);
    // Exp-Golomb codes; leading zeros are counted up to maxLeadingZeros. More of them make the
    // code invalid: UE returns -1 and sets invalid().
    int64_t ReadUe(int maxLeadingZeros = 31);
    int64_t ReadSe();
    bool invalid() const { return m_invalid; }
    bool AtEnd() const { return m_bit >= m_rbsp.size() * 8; }

private:
    std::vector<uint8_t> m_rbsp;
    size_t m_bit = 0;
    bool m_invalid = false;
};
