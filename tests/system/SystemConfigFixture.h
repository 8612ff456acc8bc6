#pragma once

#include "CGlobalContext.h"
#include "UserRights.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CSystemConfig.h"
#include "FixtureTree.h"
#include "ISystemConfigHost.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPushButton>
#include <QStringList>

// The main window's calls as the settings dialog makes them, counted.
class RecordingSettingsHost : public ISystemConfigHost
{
public:
    void RestartApplication() override { ++restarts; }
    void SetEventDialogVisible() override { ++eventDialogUpdates; }
    void SyncDeviceTimes() override { ++timeSyncs; }

    int restarts = 0;
    int eventDialogUpdates = 0;
    int timeSyncs = 0;
};

// The settings dialog with its file choosers answered by the test: each returns the next path
// queued, or nothing (cancelled) when none is; the captions and filters asked are kept.
class TestSystemConfig : public CSystemConfig
{
public:
    using CSystemConfig::CSystemConfig;

    QStringList answers;
    QStringList asked;

protected:
    QString ChooseBackupFile(const QString& caption, const QString& proposed, const QString& filter) override
    {
        asked << caption + QLatin1Char('|') + proposed.section(QLatin1Char('/'), -1) + QLatin1Char('|') + filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString ChooseRestoreFile(const QString& caption, const QString& filter) override
    {
        asked << caption + QLatin1Char('|') + filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// A throw-away installation with the source tree's skins and English texts, a second language
// "Deutsch", and the context loaded from the given Config.ini.
class SystemConfigFixture
{
public:
    explicit SystemConfigFixture(const QByteArray& config, int style = 1)
    {
        m_tree.WriteConfig("[style]\nstyle=" + QByteArray::number(style) + "\n" + config);
        const QString resources = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/");
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite"})
            QFile::link(resources + QLatin1String(folder), m_tree.Root() + QLatin1Char('/') + QLatin1String(folder));
        QFile english(resources + QStringLiteral("Language/English.ini"));
        english.open(QIODevice::ReadOnly);
        m_tree.WriteFile(QStringLiteral("Language/English.ini"), english.readAll());
        m_tree.WriteFile(QStringLiteral("Language/Deutsch.ini"), "[Info]\nLanguage=Deutsch\nAuthor=Welo\n[String]\n");
        // An administrator's session: the dialog saves only for a user with the right.
        CGlobalContext::CreateInstance(m_tree.ProgramFolder())->m_nUserRights = ALL_MENU_RIGHTS;
        CInitLanguage::ReleaseInstance();
        CInitLanguage::GetInstance()->Init(m_tree.ProgramFolder());
        CInitLanguage::GetInstance()->Load(ConfigPath());
    }
    ~SystemConfigFixture()
    {
        // Notices still counting down go with the installation they point into.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CHintDialog*>(widget))
                delete widget;
        }
        CInitLanguage::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    CGlobalContext& Context() const { return *CGlobalContext::GetInstance(); }
    QString ConfigPath() const { return m_tree.OrgFolder() + QStringLiteral("/Config.ini"); }
    QString Path(const QString& name) const { return m_tree.Root() + QLatin1Char('/') + name; }
    const FixtureTree& Tree() const { return m_tree; }

    // The texts of the corner notices on screen, oldest first.
    static QStringList HintTexts()
    {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!qobject_cast<CHintDialog*>(widget))
                continue;
            for (QPushButton* button : widget->findChildren<QPushButton*>()) {
                if (!button->toolTip().isEmpty())
                    texts << button->text();
            }
        }
        return texts;
    }

private:
    FixtureTree m_tree;
};
