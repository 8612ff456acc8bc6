#pragma once

#include "../data/DataXmlFixture.h"
#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"

#include <QByteArray>
#include <QFile>

// A throw-away installation for the users page: the real skin folders and language file of the
// source tree, the chosen skin (1 dark, 2 light), a data.xml of Root 0 > A 2 > (dev12, dev13),
// Root > B 5 > dev14 (four channels each), and empty role and user files for the test to fill.
// The store is loaded for the operator named, whose log tables it opens.
class UserStoreFixture
{
public:
    explicit UserStoreFixture(int style = 1, const QString& userName = QString())
    {
        using namespace DataXmlText;
        m_tree.WriteConfig("[style]\nstyle=" + QByteArray::number(style) + "\n[System]\nLanguage=English\n");
        const QString resources = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/");
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "Language"})
            QFile::link(resources + QLatin1String(folder), m_tree.Root() + QLatin1Char('/') + QLatin1String(folder));
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"),
                         File(20, Org(0, 0, "Root", Org(2, 0, "A") + Org(5, 0, "B")),
                              Device(12, 2, "10.0.0.12", 80) + Device(13, 2, "10.0.0.13", 80) +
                                  Device(14, 5, "10.0.0.14", 80)));
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder())->LoadImages();
        CInitLanguage::GetInstance()->Init(m_tree.ProgramFolder());
        CInitLanguage::GetInstance()->Load(m_tree.OrgFolder() + QStringLiteral("/Config.ini"));
        CDataCenter::GetInstance()->m_strUserName = userName;
        CDataCenter::GetInstance()->LoadAll();
    }
    ~UserStoreFixture()
    {
        CDeviceBroadcasts::ReleaseInstance();
        CInitLanguage::ReleaseInstance();
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    const FixtureTree& Tree() const { return m_tree; }

private:
    FixtureTree m_tree;
};
