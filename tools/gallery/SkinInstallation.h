#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A throw-away installation for the galleries: the resource folders are links to the source
// tree's, and the organisation folder's Config.ini picks one skin (after `config`'s own lines).
class SkinInstallation
{
public:
    SkinInstallation(const QString& resources, int style, const QByteArray& config = QByteArray())
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("Organization"));
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "Resources", "Language"})
            QFile::link(resources + QLatin1Char('/') + QLatin1String(folder), root.filePath(QLatin1String(folder)));
        WriteFile(QStringLiteral("Organization/Config.ini"),
                  config + "[style]\nstyle=" + QByteArray::number(style) + "\n");
    }

    QString ProgramFolder() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString ConfigPath() const { return m_dir.path() + QStringLiteral("/Organization/Config.ini"); }

    void WriteFile(const QString& relativePath, const QByteArray& content) const
    {
        QFile file(m_dir.filePath(relativePath));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

private:
    QTemporaryDir m_dir;
};
