/*
 * Rewrites a path against the program folder's parent, and splits a path into folder and name.
 */
#include "FilePathText.h"

#include <QCoreApplication>
#include <QDir>

QString ToParentRelativePath(const QString& path)
{
    QDir parent(QCoreApplication::applicationDirPath());
    parent.cdUp();
    QString relative = path;
    relative.remove(parent.absolutePath(), Qt::CaseSensitive);
    return QStringLiteral("..") + relative;
}

void SplitFilePath(const QString& path, QString& folder, QString& name)
{
    // Without a slash this is -1, so left(0) and mid(0) give the right halves.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
}
