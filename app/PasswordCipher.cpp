/*
 * Turns secrets into upper-case hex of Blowfish blocks and back, under one key held for the whole
 * process. Encryption joins text and suffix, pads to 8-byte blocks, enciphers and hex-encodes;
 * decryption runs these steps backwards and accepts the result only if it ends in the suffix. Each
 * operation builds its own cipher from a copy of the key, so the mutex has to guard nothing but
 * g_key. A text reads back only under the key that wrote it, so a replaced key must be set before
 * stored texts are deciphered.
 */
#include "PasswordCipher.h"

#include "CBlowFish.h"

#include <mutex>
#include <new>

const char* const kDefaultCipherKeyHex = "3A7C5E91B4D26F08";

namespace {

constexpr int kBlockSize = 8;
constexpr int kMaxJoinedLength = 1023;
constexpr int kMaxDecodedBytes = 100;
constexpr int kMaxKeyBytes = 56;

std::mutex g_keyMutex;
QByteArray g_key = QByteArray::fromHex(kDefaultCipherKeyHex);

// Returns a copy taken under the lock; a later SetPasswordCipherKeyHex replaces g_key without
// changing the copy a running operation holds.
QByteArray CurrentKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_key;
}

CBlowFish MakeCipher()
{
    const QByteArray key = CurrentKey();
    const unsigned char zeroBlock[kBlockSize] = {};
    return CBlowFish(reinterpret_cast<const unsigned char*>(key.constData()), key.size(), zeroBlock);
}

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// The deciphered text up to its first zero byte.
bool DecipherHex(const QByteArray& cipherText, int maxBytes, QByteArray& text)
{
    // The limit counts hex digits, two per byte. With maxBytes 100 it lets 200 digits through, but
    // whole blocks then allow at most 96 bytes, which is 95 bytes of joined text and its zero
    // byte.
    if (cipherText.isEmpty() || cipherText.size() > 2 * maxBytes)
        return false;
    QByteArray bytes;
    if (!HexDecode(cipherText, bytes) || bytes.size() % kBlockSize != 0)
        return false;
    unsigned char* data = reinterpret_cast<unsigned char*>(bytes.data());
    MakeCipher().Decrypt(data, bytes.size(), CBlowFish::ECB);
    text = QByteArray(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), bytes.size())));
    return true;
}

// The key the hex text names; false for anything but hex of 1 to 56 bytes.
bool DecodeKeyHex(const QString& keyHex, QByteArray& key)
{
    // HexDecode takes upper case only, so a key typed in lower case is raised first.
    const QByteArray hex = keyHex.trimmed().toLatin1().toUpper();
    return !hex.isEmpty() && HexDecode(hex, key) && key.size() <= kMaxKeyBytes;
}

} // namespace

bool IsCipherKeyHex(const QString& keyHex)
{
    QByteArray key;
    return DecodeKeyHex(keyHex, key);
}

bool SetPasswordCipherKeyHex(const QString& keyHex)
{
    QByteArray key;
    // Blank text counts as empty and selects the default key; other text is decoded before the
    // lock is taken, so a refused key never reaches g_key.
    if (keyHex.trimmed().isEmpty())
        key = QByteArray::fromHex(kDefaultCipherKeyHex);
    else if (!DecodeKeyHex(keyHex, key))
        return false;
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_key = key;
    return true;
}

bool HexEncode(const QByteArray& bytes, QByteArray& text)
{
    text = bytes.toHex().toUpper();
    return true;
}

bool HexDecode(const QByteArray& text, QByteArray& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    // Decoding goes into a local array, so a bad digit halfway leaves the caller's bytes as they
    // were. The digits "4F" give 4 and 15, and 4 << 4 | 15 is 79.
    QByteArray decoded(text.size() / 2, '\0');
    for (int i = 0; i < decoded.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        decoded[i] = static_cast<char>(high << 4 | low);
    }
    bytes = decoded;
    return true;
}

bool EncryptPassword(const QByteArray& plain, QByteArray& cipherText, const QByteArray& suffix)
{
    const QByteArray joined = plain + suffix;
    // A zero byte would end the text early when it is deciphered.
    if (joined.size() > kMaxJoinedLength || joined.contains('\0'))
        return false;
    try {
        // Rounds down to whole blocks and adds one, so there is always a zero byte for DecipherHex
        // to stop at: 5 bytes become 8, 8 become 16, and the longest text of 1023 becomes 1024.
        const int paddedLength = joined.size() / kBlockSize * kBlockSize + kBlockSize;
        QByteArray buffer(paddedLength, '\0');
        std::copy(joined.cbegin(), joined.cend(), buffer.begin());
        MakeCipher().Encrypt(reinterpret_cast<unsigned char*>(buffer.data()), paddedLength, CBlowFish::ECB);
        return HexEncode(buffer, cipherText);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecryptPasswordUpTo(const QByteArray& cipherText, QByteArray& plain, const QByteArray& suffix, int maxBytes)
{
    try {
        QByteArray text;
        // The suffix is checked before plain is assigned, so a refused text leaves the output
        // alone.
        if (!DecipherHex(cipherText, maxBytes, text) || !text.endsWith(suffix))
            return false;
        plain = text.left(text.size() - suffix.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecryptPassword(const QByteArray& cipherText, QByteArray& plain, const QByteArray& suffix)
{
    return DecryptPasswordUpTo(cipherText, plain, suffix, kMaxDecodedBytes);
}

bool EncryptString(const QByteArray& plain, QByteArray& cipherText)
{
    return EncryptPassword(plain, cipherText, QByteArray());
}

bool DecryptString(const QByteArray& cipherText, QByteArray& plain)
{
    return DecryptPassword(cipherText, plain, QByteArray());
}
