/*
 * Runs AES-128-CBC in place through OpenSSL and checks PKCS#7 padding. Both public ciphers share
 * Cbc and differ only in direction; padding is the caller's job, added before encrypting and
 * counted after decrypting.
 */
#include "CorvAes.h"

#include <openssl/evp.h>

#include <memory>

namespace {

bool Cbc(bool encrypt, const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len)
{
    if (len % 16 != 0)
        return false;
    if (len == 0)
        return true;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    // Otherwise OpenSSL would add a padding block of its own when encrypting, writing past the end
    // of data.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int out = 0;
    int tail = 0;
    return EVP_CipherUpdate(ctx.get(), data, &out, data, static_cast<int>(len)) == 1 &&
           EVP_CipherFinal_ex(ctx.get(), data + out, &tail) == 1 && out + tail == static_cast<int>(len);
}

} // namespace

bool CorvAesCbcEncrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len)
{
    return Cbc(true, key, iv, data, len);
}

bool CorvAesCbcDecrypt(const uint8_t key[16], const uint8_t iv[16], uint8_t* data, size_t len)
{
    return Cbc(false, key, iv, data, len);
}

int CorvPkcs7PaddingBytes(const uint8_t* data, size_t len)
{
    if (len == 0)
        return -1;
    const uint8_t count = data[len - 1];
    // Checked before the loop so that len - count cannot wrap. A last byte of 14 requires fourteen
    // bytes of 14.
    if (count < 1 || count > 16 || count > len)
        return -1;
    for (size_t i = len - count; i < len; ++i)
        if (data[i] != count)
            return -1;
    return count;
}
