#pragma once

#include <cstdint>

// The Blowfish block cipher (16 rounds, 8-byte blocks, halves in big-endian byte order).
// Every call starts its chain from the initial chaining block, so equal calls give equal output.
class CBlowFish
{
public:
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    // Keys longer than 56 bytes are cut to 56; the key bytes are used cyclically.
    CBlowFish(const unsigned char* key, int keyLength, const unsigned char initialBlock[8]);

    // The length must be a non-zero multiple of 8, otherwise nothing is done. A mode other
    // than CBC or CFB is ECB.
    void Encrypt(unsigned char* buffer, int length, int mode = ECB) const;
    void Encrypt(const unsigned char* input, unsigned char* output, int length, int mode = ECB) const;
    void Decrypt(unsigned char* buffer, int length, int mode = ECB) const;
    void Decrypt(const unsigned char* input, unsigned char* output, int length, int mode = ECB) const;

private:
    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    std::uint32_t Feistel(std::uint32_t half) const;

    std::uint32_t m_chainBlock[2] = {0, 0};
    std::uint32_t m_p[18] = {};
    std::uint32_t m_s[4][256] = {};
};
