#include "SetAsideName.h"

#include <QDateTime>
#include <QFile>

QString SetAsideName(const QString& path, const QString& marker)
{
    const QString base = path + marker + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 1; QFile::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}
