#pragma once

#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

// A throw-away installation with the real skin folders of the source tree, one of them chosen
// (1 dark, 2 light), and the context pointed at it. Its organisation folder holds what the test
// writes.
class RecordPlanFixture
{
public:
    explicit RecordPlanFixture(int style = 1)
    {
        m_tree.WriteConfig("[style]\nstyle=" + QByteArray::number(style) + "\n");
        const QString resources = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/");
        for (const char* skin : {"ResourcesBlank", "ResourcesWhite"})
            QFile::link(resources + QLatin1String(skin), m_tree.Root() + QLatin1Char('/') + QLatin1String(skin));
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    ~RecordPlanFixture() { CGlobalContext::ReleaseInstance(); }

    QString StorePath() const { return m_tree.OrgFolder() + QStringLiteral("/backupPeriod.xml"); }
    const FixtureTree& Tree() const { return m_tree; }

private:
    FixtureTree m_tree;
};
