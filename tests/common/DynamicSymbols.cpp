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
    // posix format: "name type value [size]"; a demangled name may hold blanks.
    static const QRegularExpression tail(QStringLiteral(" [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$"));
    QStringList names;
    for (QString line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.remove(tail);
    names.sort();
    return names;
}
