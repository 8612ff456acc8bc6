/*
 * Makes login nonces, hashes nonce, user and password into a login digest, compares digests, and
 * signs cloud requests with a keyed hash. The functions keep no state, and the three that produce
 * bytes return them as hex text.
 */
#include "SimCredentials.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

std::string NewSimNonce()
{
    quint32 words[4] = {};
    QRandomGenerator::system()->fillRange(words);
    // Four 32-bit words are 16 bytes, so the nonce is 32 hex characters.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex().toStdString();
}

std::string SimLoginDigest(const std::string& nonce, const std::string& user, const std::string& password)
{
    const std::string text = nonce + ":" + user + ":" + password;
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

bool SimDigestEquals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Differences are collected with OR and judged after the last byte; returning at the first
    // mismatch would make the time depend on its position.
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string SimCloudSignature(const std::string& key, const std::string& method, const std::string& path,
                              const std::string& body)
{
    const std::string text = method + " " + path + "\n" + body;
    return QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), QByteArray::fromStdString(key),
                                            QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}
