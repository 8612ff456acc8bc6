/*
 * Loads a style sheet and replaces its folder placeholder, matched as literal text and not as a
 * pattern.
 */
#include "SkinStyleSheet.h"

#include <QFile>

QString ReadSkinStyleSheet(const QString& sheetPath, const QString& skinFolder)
{
    QFile file(sheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace(QStringLiteral(".*?"), skinFolder);
    return sheet;
}
