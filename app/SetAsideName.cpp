/*
 * Builds a dated name for a file to be kept aside and finds the last such name again; neither
 * function renames or creates anything.
 */
#include "SetAsideName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SetAsideName(const QString& path, const QString& marker)
{
    const QString base = path + marker + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Tries "-1", "-2" and so on until no file has the name, for example when two copies are kept
    // within one second.
    for (int n = 1; QFile::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

QString NewestSetAside(const QString& path, const QString& marker)
{
    const QFileInfo info(path);
    const QStringList kept =
        info.dir().entryList({info.fileName() + marker + QLatin1Char('*')}, QDir::Files, QDir::Name);
    return kept.isEmpty() ? QString() : info.dir().filePath(kept.constLast());
}
