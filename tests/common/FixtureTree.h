#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away installation: <root>/bin is the program folder, and the organisation, language
// and skin folders are created beside it on demand.
class FixtureTree
{
public:
    FixtureTree();

    bool IsValid() const { return m_dir.isValid(); }
    QString Root() const { return m_dir.path(); }
    QString ProgramFolder() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString OrgFolder() const { return m_dir.path() + QStringLiteral("/Organization"); }

    // Writes a file at a path relative to the root, creating its folders.
    void WriteFile(const QString& relativePath, const QByteArray& content) const;
    void WriteConfig(const QByteArray& content) const;
    // An organisation folder with English texts and a data file holding only the root
    // organisation, as a store starts from before devices are added.
    void WriteEmptyOrganisation() const;
    QByteArray ReadFile(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};
