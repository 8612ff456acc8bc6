#pragma once

#include <QByteArray>
#include <QString>

// The cipher of the secrets the client keeps in its own files (passwords, rights texts, login
// settings): Blowfish in ECB mode under one process-wide key, written as upper-case hex text.
// Texts are 8-bit strings; callers convert Qt text with UTF-8. Safe to call from any thread.

// The key every file written so far was enciphered with; the setting Security/CipherKey of
// Config.ini replaces it.
extern const char* const kDefaultCipherKeyHex;
// Sets the process-wide key from its hex text (1 to 56 bytes). An empty text restores the
// default key; false (key unchanged) for anything else that is not such a text.
bool SetPasswordCipherKeyHex(const QString& keyHex);
// Whether the text is such a key (hex of 1 to 56 bytes), not empty.
bool IsCipherKeyHex(const QString& keyHex);

// Two upper-case hex digits per byte, high nibble first.
bool HexEncode(const QByteArray& bytes, QByteArray& text);
// Refuses an odd length and any character but "0"-"9" and "A"-"F" (lower case too); the
// output is untouched then.
bool HexDecode(const QByteArray& text, QByteArray& bytes);

// Enciphers plain text followed by the suffix, zero-padded to whole blocks with at least one
// zero byte. False when the joined text exceeds 1023 bytes or holds a zero byte.
bool EncryptPassword(const QByteArray& plain, QByteArray& cipherText, const QByteArray& suffix);
// Deciphers and strips the suffix. False (output untouched) for text that is empty, longer
// than 200 hex digits, not upper-case hex of whole blocks, or whose deciphered text does not
// end in the suffix.
bool DecryptPassword(const QByteArray& cipherText, QByteArray& plain, const QByteArray& suffix);
// As DecryptPassword with a limit of its own on the deciphered bytes, for formats of the
// client's own that hold longer secrets.
bool DecryptPasswordUpTo(const QByteArray& cipherText, QByteArray& plain, const QByteArray& suffix, int maxBytes);

// The same cipher without a suffix.
bool EncryptString(const QByteArray& plain, QByteArray& cipherText);
bool DecryptString(const QByteArray& cipherText, QByteArray& plain);
