#include "CGlobalContext.h"

#include "CIniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace {
CGlobalContext* g_context = nullptr;

// The absolute path of a folder relative to the program folder, empty when it does not exist.
QString ExistingFolder(const QString& programFolder, const QString& relative)
{
    QDir dir(programFolder);
    return dir.cd(relative) ? dir.absolutePath() : QString();
}
} // namespace

QString SkinFolderName(int style)
{
    switch (style) {
    case 1: return QStringLiteral("ResourcesBlank");
    case 2: return QStringLiteral("ResourcesWhite");
    default: return QString();
    }
}

CGlobalContext* CGlobalContext::GetInstance()
{
    if (!g_context)
        g_context = new CGlobalContext(QCoreApplication::applicationDirPath());
    return g_context;
}

CGlobalContext* CGlobalContext::CreateInstance(const QString& programFolder)
{
    ReleaseInstance();
    g_context = new CGlobalContext(programFolder);
    return g_context;
}

void CGlobalContext::ReleaseInstance()
{
    delete g_context;
    g_context = nullptr;
}

CGlobalContext::CGlobalContext(const QString& programFolder)
{
    ResolveFolders(programFolder);
    m_strUserFilePath = m_strOrgPath + QStringLiteral("/userinfo.xml");
    m_strRoleFilePath = m_strOrgPath + QStringLiteral("/roleinfo.xml");
    m_strViewFilePath = m_strOrgPath + QStringLiteral("/viewinfo.xml");
    LoadConfig();
    LoadPainterColours();
}

CGlobalContext::~CGlobalContext() = default;

void CGlobalContext::ResolveFolders(const QString& programFolder)
{
    m_strProgramPath = QDir(programFolder).absolutePath();
    m_strOrgPath = ExistingFolder(programFolder, QStringLiteral("../Organization/"));

    const CIniFile config(ConfigFilePath());
    const int style = ReadConfigVariantNumber(config, QStringLiteral("style"), QStringLiteral("style"));
    m_nStyle = (style == 1 || style == 2) ? style : 0;

    const QString skinName = SkinFolderName(m_nStyle);
    m_strSkinPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QStringLiteral("/"));
    m_strQssPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QStringLiteral("/Qss/"));
}

QString CGlobalContext::ConfigFilePath() const
{
    return m_strOrgPath + QStringLiteral("/Config.ini");
}

void CGlobalContext::LoadConfig()
{
    LoadSettings(CIniFile(ConfigFilePath()));
}

void CGlobalContext::LoadPainterColours()
{
    const CIniFile colours(m_strQssPath + QStringLiteral("/QPainterColor.ini"));
    const QString none;
    const int textGrey = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBQFont1"));
    m_nPainterTextRed = textGrey;
    m_nPainterTextGreen = textGrey;
    m_nPainterTextBlue = textGrey;
    m_nPainterBackRed = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG1"));
    m_nPainterBackGreen = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG2"));
    m_nPainterBackBlue = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG3"));
    m_nTabHeight = ReadConfigVariantNumber(colours, none, QStringLiteral("TabHight"));
    m_nTopMargin = ReadConfigVariantNumber(colours, none, QStringLiteral("top"));
}
