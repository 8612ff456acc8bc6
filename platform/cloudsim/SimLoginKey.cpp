/*
 * Reads an RSA private key from a PEM file through OpenSSL and decrypts Base64 text with it. Load
 * has to come first: as long as m_key is null, Decrypt returns false. The object owns the key
 * until its destructor.
 */
#include "SimLoginKey.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

SimLoginKey::~SimLoginKey()
{
    EVP_PKEY_free(m_key);
}

bool SimLoginKey::Load(const QString& pemPath, QString* error)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the login key %1").arg(pemPath);
        return false;
    }
    const QByteArray pem = file.readAll();
    // The BIO reads the bytes of pem in place, so pem has to outlive it.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    m_key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (m_key == nullptr || !EVP_PKEY_is_a(m_key, "RSA")) {
        *error = QStringLiteral("%1 holds no RSA private key").arg(pemPath);
        return false;
    }
    return true;
}

bool SimLoginKey::Decrypt(const QByteArray& base64Cipher, QByteArray* plain) const
{
    const auto decoded = QByteArray::fromBase64Encoding(base64Cipher, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || m_key == nullptr)
        return false;
    const QByteArray cipher = *decoded;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(m_key, nullptr);
    size_t size = 0;
    // With a null output the decrypt call only reports the largest possible size, 256 bytes for a
    // 2048-bit key.
    bool ok = context != nullptr && EVP_PKEY_decrypt_init(context) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
              EVP_PKEY_decrypt(context, nullptr, &size, reinterpret_cast<const unsigned char*>(cipher.constData()),
                               size_t(cipher.size())) == 1;
    if (ok) {
        plain->resize(qsizetype(size));
        ok = EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char*>(plain->data()), &size,
                              reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size())) == 1;
        // The second call has set size to the true length, so an 8-byte password shrinks the
        // buffer from 256 to 8.
        plain->resize(qsizetype(size));
    }
    EVP_PKEY_CTX_free(context);
    return ok;
}
