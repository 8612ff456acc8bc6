/*
 * Words the lock-out as a cause followed by a question, choosing the cause by whether a set-aside
 * copy of the user file is found.
 */
#include "LockedOutNotice.h"

#include "CInitLanguage.h"
#include "SetAsideName.h"
#include "XMLUserInfo.h"

#include <QDir>

QString LockedOutNotice(const QString& userFilePath)
{
    // An empty path ends here before the user store is asked, and gives no notice.
    if (userFilePath.isEmpty() || XMLUserInfo::HasUsers())
        return QString();
    const QString kept = NewestSetAside(userFilePath, QStringLiteral(".corrupt-"));
    const QString cause = kept.isEmpty()
                              ? TranslateKey(QStringLiteral("Login.The user file holds no account."))
                              : TranslateKey(QStringLiteral("Login.The user file could not be read and was set aside:"))
                                    + QLatin1Char('\n') + QDir::toNativeSeparators(kept);
    return cause + QLatin1Char('\n')
           + TranslateKey(QStringLiteral("Login.Nobody can log in. Set up the administrator again with the first-run wizard?"));
}
