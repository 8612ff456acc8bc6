/*
 * Prepares a fixture tree with skins, English texts and a matching Config.ini, and points the
 * language lookup at it; StageSkins() has to run before LoadEnglish(), which takes its paths from
 * the tree.
 */
#include "SkinStaging.h"

#include "CInitLanguage.h"

#include <QFile>

void StageSkins(const FixtureTree& tree, int style)
{
    const QString resources = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/");
    for (const char* skin : {"ResourcesBlank", "ResourcesWhite"})
        QFile::link(resources + QLatin1String(skin), tree.Root() + QLatin1Char('/') + QLatin1String(skin));
    QFile english(resources + QStringLiteral("Language/English.ini"));
    if (english.open(QIODevice::ReadOnly))
        tree.WriteFile(QStringLiteral("Language/English.ini"), english.readAll());
    // Callers that need further groups write Config.ini again afterwards, repeating these two.
    tree.WriteConfig(QStringLiteral("[System]\nLanguage=English\n[style]\nstyle=%1\n").arg(style).toUtf8());
}

void LoadEnglish(const FixtureTree& tree)
{
    CInitLanguage::GetInstance()->Init(tree.ProgramFolder());
    CInitLanguage::GetInstance()->Load(tree.OrgFolder() + QStringLiteral("/Config.ini"));
}
