#include "StoredSecret.h"

#include "PasswordCipher.h"

#include <QtDebug>

namespace {

// Tells an enciphered value from a plain one written before values were enciphered.
const QLatin1String kMarker("{BF}");
// The suffix the login settings are enciphered with.
const QByteArray kSuffix = QByteArrayLiteral("mokrevun");
// Room for any secret the settings and data files hold, with the suffix.
constexpr int kMaxSecretBytes = 1024;

} // namespace

QString EncodeStoredSecret(const QString& plain)
{
    if (plain.isEmpty())
        return plain;
    QByteArray cipherText;
    if (!EncryptPassword(plain.toUtf8(), cipherText, kSuffix)) {
        // Only an over-long or zero-holding text gets here; it is not kept rather than kept plain.
        qWarning("A secret of %d characters cannot be enciphered and is not stored", int(plain.size()));
        return QString();
    }
    return kMarker + QString::fromLatin1(cipherText);
}

bool IsEncipheredSecret(const QString& stored)
{
    return stored.startsWith(kMarker);
}

QString DecodeStoredSecret(const QString& stored)
{
    if (!IsEncipheredSecret(stored))
        return stored;
    QByteArray plain;
    if (!DecryptPasswordUpTo(stored.mid(kMarker.size()).toLatin1(), plain, kSuffix, kMaxSecretBytes)) {
        qWarning("A stored secret cannot be deciphered and is read as empty");
        return QString();
    }
    return QString::fromUtf8(plain);
}
