#pragma once

#include <cstddef>
#include <cstdint>

// AES-128 in CBC mode over whole 16-byte blocks, in place, each call starting from iv: the
// relay encrypts every payload on its own. False when len is not a multiple of 16 or the
// cipher failed. Any thread; nothing is shared between calls.
bool CorvAesCbcEncrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len);
bool CorvAesCbcDecrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len);

// The PKCS#7 padding count of a decrypted payload: 1..16 with that many equal bytes at the end,
// else -1 (a wrong key or a damaged payload).
int CorvPkcs7PaddingBytes(const uint8_t* data, size_t len);
