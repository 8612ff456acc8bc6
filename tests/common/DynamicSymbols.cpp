#include "DynamicSymbols.h"

#include <QProcess>
#include <QRegularExpression>

QStringList DefinedExports(const QString& library, bool demangled)
{
    QStringList arguments{QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--format=posix")};
    if (demangled)
        arguments << QStringLiteral("-C");
    QProcess nm;
    nm.start(QStringLiteral("nm"), arguments << library);
    if (!nm.waitForFinished(30000) || nm.exitCode() != 0)
        return {};
    // posix format: "name type value [size]"; a demangled name may hold blanks. A lower-case
    // type is a local symbol (an initial-exec thread-local variable is listed so), not an
    // export; weak (w, v) and unique (u) symbols are.
    static const QRegularExpression tail(QStringLiteral(" ([A-Za-z]) [0-9a-f]+( [0-9a-f]+)?$"));
    QStringList names;
    for (QString line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = tail.match(line);
        const QChar type = match.hasMatch() ? match.captured(1).at(0) : QChar();
        if (type.isLower() && type != QLatin1Char('w') && type != QLatin1Char('v') && type != QLatin1Char('u'))
            continue;
        names << line.remove(tail);
    }
    names.sort();
    return names;
}
