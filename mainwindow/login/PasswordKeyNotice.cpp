#include "PasswordKeyNotice.h"

#include "CInitLanguage.h"
#include "PasswordCipher.h"
#include "SetAsideName.h"
#include "XMLUserInfo.h"

#include <QDir>

namespace {

// A password is stored with its user's name as the suffix, so under a wrong key none deciphers
// to a text that ends in its name.
bool SomePasswordOpens()
{
    const QMap<QString, QString> passwords = XMLUserInfo::StoredPasswords();
    if (passwords.isEmpty())
        return true;
    for (auto user = passwords.cbegin(); user != passwords.cend(); ++user) {
        QByteArray plain;
        if (DecryptPassword(user.value().toLatin1(), plain, user.key().toUtf8()))
            return true;
    }
    return false;
}

} // namespace

QString PasswordKeyNotice(const QString& configPath)
{
    if (SomePasswordOpens())
        return QString();
    return PasswordKeyNoticeText(NewestSetAside(configPath, QStringLiteral(".corrupt-")));
}

QString PasswordKeyNoticeText(const QString& kept)
{
    QString text = TranslateKey(QStringLiteral("Login.The stored passwords cannot be read"));
    if (!kept.isEmpty())
        text += QStringLiteral("\n\n") +
                TranslateKey(QStringLiteral("Login.The damaged settings file was set aside as:")) +
                QStringLiteral("\n\n") + QDir::toNativeSeparators(kept);
    return text + QStringLiteral("\n\n") + TranslateKey(QStringLiteral("Login.How to put the site key back"));
}
