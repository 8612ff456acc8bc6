#pragma once

#include <QByteArray>
#include <QString>

// The login service's RSA private key: decrypts the PKCS#1 v1.5 password the client sends.
class SimLoginKey
{
public:
    ~SimLoginKey();
    bool Load(const QString& pemPath, QString* error);
    // The plain text of a Base64 ciphertext; false when it does not decrypt.
    bool Decrypt(const QByteArray& base64Cipher, QByteArray* plain) const;

private:
    struct evp_pkey_st* m_key = nullptr;
};
