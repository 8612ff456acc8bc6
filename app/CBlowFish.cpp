/*
 * Enciphers and deciphers whole 8-byte blocks with Blowfish in ECB, CBC or CFB form. The
 * constructor mixes the key into the round words, then replaces those words and the boxes by
 * running EncryptBlock over the tables while they are being filled; after that no method changes
 * them. The one-buffer calls pass the same pointer twice to the two-buffer calls, which load each
 * block as two big-endian words, run the block cipher and carry the chain in a local copy.
 */
#include "CBlowFish.h"

#include "BlowfishTables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxKeyLength = 56;
constexpr int kBlockSize = 8;

std::uint32_t ReadBigEndian(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

void WriteBigEndian(std::uint32_t word, unsigned char* bytes)
{
    bytes[0] = static_cast<unsigned char>(word >> 24);
    bytes[1] = static_cast<unsigned char>(word >> 16);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    bytes[3] = static_cast<unsigned char>(word);
}

bool IsWholeBlocks(int length)
{
    return length > 0 && length % kBlockSize == 0;
}

} // namespace

CBlowFish::CBlowFish(const unsigned char* key, int keyLength, const unsigned char initialBlock[8])
{
    m_chainBlock[0] = ReadBigEndian(initialBlock);
    m_chainBlock[1] = ReadBigEndian(initialBlock + 4);
    std::memcpy(m_p, kBlowfishInitP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitS, sizeof(m_s));

    const int usedLength = std::min(keyLength, kMaxKeyLength);
    // An empty key must skip the mixing, because the wrap below would divide by zero; the round
    // words then enter the expansion with their initial values.
    if (usedLength > 0) {
        int position = 0;
        for (std::uint32_t& word : m_p) {
            std::uint32_t keyWord = 0;
            for (int i = 0; i < 4; ++i) {
                // The position carries over from one word to the next. With the key bytes 01 02 03
                // the first word is mixed with 01020301 and the second with 02030102.
                keyWord = (keyWord << 8) | key[position];
                position = (position + 1) % usedLength;
            }
            word ^= keyWord;
        }
    }

    // The two halves are not reset between calls: each encryption takes the previous result and
    // already uses the words replaced so far. Nine calls fill m_p and 128 fill each box, 521 in
    // all, so the order of the loops is part of the key expansion.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

std::uint32_t CBlowFish::Feistel(std::uint32_t half) const
{
    // The order is add, xor, add, with the sums wrapping at 32 bits; DecryptBlock depends on the
    // very same result.
    return ((m_s[0][half >> 24] + m_s[1][(half >> 16) & 0xFF]) ^ m_s[2][(half >> 8) & 0xFF]) + m_s[3][half & 0xFF];
}

void CBlowFish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    for (int round = 0; round < 16; ++round) {
        left ^= m_p[round];
        right ^= Feistel(left);
        std::swap(left, right);
    }
    // Takes back the swap of the last round before the two remaining round words go in.
    std::swap(left, right);
    right ^= m_p[16];
    left ^= m_p[17];
}

// Runs the steps of EncryptBlock with the round words backwards, 17 down to 0. Feistel needs no
// inverse, since its result is only xored in.
void CBlowFish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    for (int round = 17; round > 1; --round) {
        left ^= m_p[round];
        right ^= Feistel(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= m_p[1];
    left ^= m_p[0];
}

void CBlowFish::Encrypt(unsigned char* buffer, int length, int mode) const
{
    Encrypt(buffer, buffer, length, mode);
}

void CBlowFish::Decrypt(unsigned char* buffer, int length, int mode) const
{
    Decrypt(buffer, buffer, length, mode);
}

void CBlowFish::Encrypt(const unsigned char* input, unsigned char* output, int length, int mode) const
{
    if (!IsWholeBlocks(length))
        return;
    std::uint32_t chain[2] = {m_chainBlock[0], m_chainBlock[1]};
    for (int offset = 0; offset < length; offset += kBlockSize) {
        std::uint32_t left = ReadBigEndian(input + offset);
        std::uint32_t right = ReadBigEndian(input + offset + 4);
        if (mode == CBC) {
            left ^= chain[0];
            right ^= chain[1];
            EncryptBlock(left, right);
        } else if (mode == CFB) {
            // CFB enciphers a copy of the chain, not the data, and xors the result onto the
            // plaintext.
            std::uint32_t streamLeft = chain[0];
            std::uint32_t streamRight = chain[1];
            EncryptBlock(streamLeft, streamRight);
            left ^= streamLeft;
            right ^= streamRight;
        } else {
            EncryptBlock(left, right);
        }
        chain[0] = left;
        chain[1] = right;
        WriteBigEndian(left, output + offset);
        WriteBigEndian(right, output + offset + 4);
    }
}

void CBlowFish::Decrypt(const unsigned char* input, unsigned char* output, int length, int mode) const
{
    if (!IsWholeBlocks(length))
        return;
    std::uint32_t chain[2] = {m_chainBlock[0], m_chainBlock[1]};
    for (int offset = 0; offset < length; offset += kBlockSize) {
        // Kept apart from the working halves, because the chain needs the ciphertext after an
        // in-place call has overwritten it.
        const std::uint32_t cipherLeft = ReadBigEndian(input + offset);
        const std::uint32_t cipherRight = ReadBigEndian(input + offset + 4);
        std::uint32_t left = cipherLeft;
        std::uint32_t right = cipherRight;
        if (mode == CBC) {
            DecryptBlock(left, right);
            left ^= chain[0];
            right ^= chain[1];
        } else if (mode == CFB) {
            left = chain[0];
            right = chain[1];
            // The same chain gives the same stream as in Encrypt, so the xor below removes it;
            // DecryptBlock is not used for CFB.
            EncryptBlock(left, right);
            left ^= cipherLeft;
            right ^= cipherRight;
        } else {
            DecryptBlock(left, right);
        }
        chain[0] = cipherLeft;
        chain[1] = cipherRight;
        WriteBigEndian(left, output + offset);
        WriteBigEndian(right, output + offset + 4);
    }
}
