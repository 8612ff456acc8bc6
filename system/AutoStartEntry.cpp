/*
 * Builds, writes and removes the desktop entry that starts the program at login. Writing and
 * removing both take the file from AutoStartEntryPath, so they agree on which entry is meant.
 */
#include "AutoStartEntry.h"

#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// A desktop entry's Exec argument in double quotes: the quoting escapes ", `, $ and \ with a
// backslash, % is doubled for the field codes, and the file's own string escapes come last.
QString QuotedExecArgument(const QString& path)
{
    // Two layers of escaping, the inner one first: a$b% leaves the loop as a\$b%%, and the
    // doubling of backslashes below makes it a\\$b%%. A backslash in the path ends up as four.
    QString quoted;
    for (const QChar ch : path) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    // Backslashes come before the control characters; the other way round, the backslash of a
    // fresh \n would be doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString AutoStartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/Welo.desktop");
}

QByteArray AutoStartEntryText(const QString& programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Welo\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(QuotedExecArgument(programPath))
        .toUtf8();
}

bool WriteAutoStartEntry(const QString& programPath)
{
    const QString path = AutoStartEntryPath();
    // An empty error means success. The replacement is tried once the folder exists, which mkpath
    // also reports for one already there.
    const FileReplaceError error = QDir().mkpath(QFileInfo(path).absolutePath())
                                       ? ReplaceFileContents(path, AutoStartEntryText(programPath))
                                       : QStringLiteral("its folder cannot be made");
    if (!error.isEmpty())
        qWarning("The autostart entry %s cannot be written (%s)", qPrintable(path), qPrintable(error));
    return error.isEmpty();
}

bool RemoveAutoStartEntry()
{
    const QString path = AutoStartEntryPath();
    // A missing entry counts as removed, so calling this twice does no harm.
    return !QFileInfo::exists(path) || QFile::remove(path);
}
