/*
 * Fills a temporary installation with files and reads them back; the writing methods all go
 * through WriteFile, which makes the folders and replaces earlier content.
 */
#include "FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FixtureTree::FixtureTree()
{
    // The program folder exists from the start, even when a test writes nothing into it.
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
}

void FixtureTree::WriteFile(const QString& relativePath, const QByteArray& content) const
{
    const QString path = Root() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void FixtureTree::WriteConfig(const QByteArray& content) const
{
    WriteFile(QStringLiteral("Organization/Config.ini"), content);
}

void FixtureTree::WriteEmptyOrganisation() const
{
    WriteConfig("[System]\nLanguage=English\n");
    WriteFile(QStringLiteral("Organization/data.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
              "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
              "<DeviceInfo>\n</DeviceInfo>\n");
}

QByteArray FixtureTree::ReadFile(const QString& relativePath) const
{
    QFile file(Root() + QLatin1Char('/') + relativePath);
    // A file that cannot be opened reads as empty, so the result does not tell a missing file from
    // an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
