#include "LockedOutNotice.h"

#include "CInitLanguage.h"
#include "XMLUserInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The set-aside names end in their time, so the last by name is the newest.
QString NewestSetAside(const QString& path)
{
    const QFileInfo info(path);
    const QStringList kept = info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files,
                                                  QDir::Name);
    return kept.isEmpty() ? QString() : info.dir().filePath(kept.constLast());
}

} // namespace

QString LockedOutNotice(const QString& userFilePath)
{
    if (userFilePath.isEmpty() || XMLUserInfo::HasUsers())
        return QString();
    const QString kept = NewestSetAside(userFilePath);
    const QString cause = kept.isEmpty()
                              ? TranslateKey(QStringLiteral("Login.The user file holds no account."))
                              : TranslateKey(QStringLiteral("Login.The user file could not be read and was set aside:"))
                                    + QLatin1Char('\n') + QDir::toNativeSeparators(kept);
    return cause + QLatin1Char('\n')
           + TranslateKey(QStringLiteral("Login.Nobody can log in. Set up the administrator again with the first-run wizard?"));
}
