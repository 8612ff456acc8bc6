#pragma once

#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <QByteArray>
#include <QDir>

// A throw-away installation with the given skin (1 dark, 2 light) and the context pointed at
// it. The skin folder holds only what the test writes into it.
class WidgetFixture
{
public:
    explicit WidgetFixture(int style = 1, const QByteArray& extraConfig = QByteArray())
    {
        m_tree.WriteConfig("[style]\nstyle=" + QByteArray::number(style) + "\n" + extraConfig);
        QDir(m_tree.Root()).mkpath(SkinFolderName(style) + QStringLiteral("/Qss"));
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    ~WidgetFixture() { CGlobalContext::ReleaseInstance(); }

    void WriteSkinFile(const QString& relativePath, const QByteArray& content) const
    {
        m_tree.WriteFile(SkinFolderName(CGlobalContext::GetInstance()->m_nStyle) + QLatin1Char('/') + relativePath,
                         content);
    }
    QString SkinFolder() const { return CGlobalContext::GetInstance()->m_strSkinPath; }
    const FixtureTree& Tree() const { return m_tree; }

private:
    FixtureTree m_tree;
};
