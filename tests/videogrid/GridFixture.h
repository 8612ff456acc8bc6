#pragma once

#include "CMosaiqSkin.h"
#include "FixtureTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

// A throw-away installation for the grid library: the organisation folder's Config.ini chooses
// the skin (1 dark, 2 light, anything else none), and the skin settings are resolved against it.
// Without an organisation folder nothing but the program folder exists.
class GridFixture
{
public:
    explicit GridFixture(int style = 1, bool withOrganisation = true)
        : GridFixture(withOrganisation ? "[style]\nstyle=" + QByteArray::number(style) + "\n" : QByteArray())
    {
    }
    // An empty Config.ini text means no organisation folder.
    explicit GridFixture(const QByteArray& config)
    {
        if (!config.isEmpty())
            m_tree.WriteConfig(config);
        QDir(m_tree.Root()).mkpath(QStringLiteral("ResourcesBlank/Qss"));
        QDir(m_tree.Root()).mkpath(QStringLiteral("ResourcesWhite/Qss"));
        CMosaiqSkin::CreateInstance(m_tree.ProgramFolder());
    }

    const FixtureTree& Tree() const { return m_tree; }
    QString SplitInfoPath() const { return m_tree.OrgFolder() + QStringLiteral("/SplitInfo.xml"); }
    bool SplitInfoExists() const { return QFile::exists(SplitInfoPath()); }
    void WriteSplitInfo(const QByteArray& xml) const
    {
        m_tree.WriteFile(QStringLiteral("Organization/SplitInfo.xml"), xml);
    }
    QByteArray ReadSplitInfo() const { return m_tree.ReadFile(QStringLiteral("Organization/SplitInfo.xml")); }

private:
    FixtureTree m_tree;
};
