#include "PasswordKeyNotice.h"

#include "CIniFile.h"
#include "CInitLanguage.h"
#include "ConfigDefaults.h"
#include "PasswordCipher.h"
#include "SetAsideName.h"
#include "SiteKeyLines.h"
#include "XMLUserInfo.h"

#include <QDir>

namespace {

const QString kSecurity = QStringLiteral("Security");
const QString kCipherKey = QStringLiteral("CipherKey");

// A password is stored with its user's name as the suffix, so under a wrong key none deciphers
// to a text that ends in its name.
bool SomePasswordOpens(const QMap<QString, QString>& passwords)
{
    for (auto user = passwords.cbegin(); user != passwords.cend(); ++user) {
        QByteArray plain;
        if (DecryptPassword(user.value().toLatin1(), plain, user.key().toUtf8()))
            return true;
    }
    return false;
}

bool SomePasswordOpens()
{
    const QMap<QString, QString> passwords = XMLUserInfo::StoredPasswords();
    return passwords.isEmpty() || SomePasswordOpens(passwords);
}

// The newest damaged copy, when it still holds a key line to take the key from.
QString DamagedCopyWithKey(const QString& configPath)
{
    const QString copy = NewestSetAside(configPath, QStringLiteral(".corrupt-"));
    return !copy.isEmpty() && !KeyLinesOfDamagedCopy(copy).isEmpty() ? copy : QString();
}

} // namespace

QString PasswordKeyNotice(const QString& configPath)
{
    if (SomePasswordOpens())
        return QString();
    return PasswordKeyNoticeText(DamagedCopyWithKey(configPath), static_cast<int>(SiteKeyLines(configPath).size()));
}

QString PasswordKeyNoticeText(const QString& kept, int keyLines)
{
    QString text = TranslateKey(QStringLiteral("Login.The stored passwords cannot be read"));
    if (keyLines > 1)
        text = TranslateKey(QStringLiteral("Login.Several key lines, none opens the stored passwords")).arg(keyLines);
    if (!kept.isEmpty())
        text += QStringLiteral("\n\n") +
                TranslateKey(QStringLiteral("Login.The damaged settings file was set aside as:")) +
                QStringLiteral("\n\n") + QDir::toNativeSeparators(kept);
    return text + QStringLiteral("\n\n") +
           TranslateKey(kept.isEmpty() ? QStringLiteral("Login.How to put the site key back from the site's records")
                                       : QStringLiteral("Login.How to put the site key back"));
}

SiteKeyChoice ChooseSiteKey(const QString& configPath)
{
    const QStringList keys = SiteKeyLines(configPath);
    SiteKeyChoice choice;
    choice.lines = static_cast<int>(keys.size());
    const QMap<QString, QString> passwords = XMLUserInfo::StoredPasswords();
    // One line, or no password to tell the keys apart by: nothing to choose.
    if (choice.lines < 2 || passwords.isEmpty())
        return choice;
    for (int i = 0; i < choice.lines; ++i) {
        if (!SetPasswordCipherKeyHex(keys.at(i)) || !SomePasswordOpens(passwords))
            continue;
        // Two keys opening the same passwords is beyond chance: the first is taken.
        choice.kept = i + 1;
        break;
    }
    CIniFile config(configPath);
    if (choice.kept == 0) {
        // Back to the key the settings reader took.
        SetPasswordCipherKeyHex(config.Text(kSecurity, kCipherKey));
        return choice;
    }
    // Written alone: the file is written again whole, with one line for the key, and with the
    // defaults it lacks, which its start-up check leaves to this choice.
    config.Remove(kSecurity, kCipherKey);
    config.SetValue(kSecurity, kCipherKey, keys.at(choice.kept - 1));
    AddMissingConfigDefaults(config);
    if (!config.Sync())
        qWarning("The site key that opens the stored passwords cannot be written to %s", qPrintable(configPath));
    return choice;
}

QString SiteKeyChoiceNotice(const SiteKeyChoice& choice)
{
    if (choice.kept == 0)
        return QString();
    return TranslateKey(QStringLiteral("Login.Several key lines, the one that opens the stored passwords kept"))
        .arg(choice.lines)
        .arg(choice.kept);
}
