/*
 * Collects the valid CipherKey values of a configuration file by reading its lines directly, so
 * repeated lines are all seen. Both public functions share one scan and differ only in whether the
 * Security section is required.
 */
#include "SiteKeyLines.h"

#include "PasswordCipher.h"

#include <QFile>

namespace {

QStringList KeyLines(const QString& path, bool securityOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting yields at least one piece even for an empty file, so removing the last is always
    // possible.
    QList<QByteArray> lines = file.readAll().split('\n');
    // What follows the last newline is no whole line.
    lines.removeLast();
    QStringList keys;
    bool inSecurity = false;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSecurity = line.compare(QLatin1String("[Security]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Requiring equals above 0 skips lines without "=" and lines with no name before it.
        if ((securityOnly && !inSecurity) || equals <= 0 ||
            line.left(equals).trimmed().compare(QLatin1String("CipherKey"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        // The same key in another letter case is the same key.
        if (IsCipherKeyHex(value) && !keys.contains(value, Qt::CaseInsensitive))
            keys << value;
    }
    return keys;
}

} // namespace

QStringList SiteKeyLines(const QString& configPath)
{
    return KeyLines(configPath, true);
}

QStringList KeyLinesOfDamagedCopy(const QString& copyPath)
{
    return KeyLines(copyPath, false);
}
