#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A throw-away installation for a bench: the program folder "bin" beside an organisation folder
// of the dark skin whose data.xml is given. Returns the program folder.
inline QString WriteBenchOrganisation(const QTemporaryDir& root, const QByteArray& dataXml)
{
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    QFile config(root.filePath(QStringLiteral("Organization/Config.ini")));
    config.open(QIODevice::WriteOnly);
    config.write("[style]\nstyle=1\n");
    config.close();
    QFile data(root.filePath(QStringLiteral("Organization/data.xml")));
    data.open(QIODevice::WriteOnly);
    data.write(dataXml);
    data.close();
    return root.filePath(QStringLiteral("bin"));
}
