/*
 * Works out where the skin, its style sheets and the organisation folder are, once, in the
 * constructor, and serves the shared instance from a slot. Config.ini in the organisation folder
 * gives the style, the style gives the skin's folder name, and that name leads to the skin paths.
 * The split tables are filled separately by LoadSplits; DrawSplitPixmap then turns one of their
 * entries into a lattice and paints its inner lines.
 */
#include "CMosaiqSkin.h"

#include "CIniFile.h"
#include "CInstanceSlot.h"
#include "DefaultSplits.h"
#include "SkinStyleSheet.h"
#include "XMLSplitInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

namespace {

CInstanceSlot<CMosaiqSkin> g_skin;

QString SkinFolderName(int style)
{
    switch (style) {
    case 1:
        return QStringLiteral("ResourcesBlank");
    case 2:
        return QStringLiteral("ResourcesWhite");
    default:
        return QString();
    }
}

// The absolute path of `relative` from the program folder, or empty when it does not exist.
QString ExistingFolder(const QString& programFolder, const QString& relative)
{
    // QDir::cd leaves the directory unchanged when it fails, so without the test a missing folder
    // would come back as the program folder itself.
    QDir dir(programFolder);
    return dir.cd(relative) ? dir.absolutePath() : QString();
}

} // namespace

CMosaiqSkin* CMosaiqSkin::GetInstance()
{
    return g_skin.Get([] { return new CMosaiqSkin(QCoreApplication::applicationDirPath()); });
}

CMosaiqSkin* CMosaiqSkin::CreateInstance(const QString& programFolder)
{
    // Pointers handed out earlier dangle from here on, so callers must fetch the instance again.
    delete g_skin.Replace(nullptr);
    return g_skin.Get([&programFolder] { return new CMosaiqSkin(programFolder); });
}

CMosaiqSkin::CMosaiqSkin(const QString& programFolder)
    : m_strProgramPath(programFolder)
{
    m_strOrgPath = ExistingFolder(programFolder, QStringLiteral("../Organization/"));

    // Without an organisation folder there is no Config.ini to read; the style stays unset.
    int style = 0;
    if (!m_strOrgPath.isEmpty()) {
        const CIniFile config(m_strOrgPath + QStringLiteral("/Config.ini"));
        style = config.Value(QStringLiteral("style"), QStringLiteral("style")).toInt();
    }
    if (style == 1 || style == 2)
        m_nStyle = style;

    const QString skinName = SkinFolderName(style);
    m_strSkinPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QLatin1Char('/'));
    m_strQssPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QStringLiteral("/Qss/"));
    m_strSplitInfoPath = m_strOrgPath + QStringLiteral("/SplitInfo.xml");
}

void CMosaiqSkin::LoadSplits()
{
    // Any result other than 1 overwrites both tables completely, so entries from a partial read do
    // not survive.
    if (XMLSplitInfo::ReadSplitInfo() == 1)
        return;
    for (int k = 0; k < SPLIT_TABLE_SIZE; ++k) {
        m_normalSplits[k] = DefaultNormalSplit(k);
        m_customSplits[k] = m_normalSplits[k];
    }
}

QString CMosaiqSkin::ReadStyleSheet(const QString& fileName) const
{
    if (m_strQssPath.isEmpty())
        return QString();
    return ReadSkinStyleSheet(m_strQssPath + QLatin1Char('/') + fileName, m_strSkinPath);
}

QPixmap CMosaiqSkin::DrawSplitPixmap(bool custom, int index, const QString& fillColour, const QString& lineColour) const
{
    if (m_previewIconSize.isEmpty() || index < 0 || index >= SPLIT_TABLE_SIZE)
        return QPixmap();
    QPixmap pixmap(m_previewIconSize);
    pixmap.fill(QColor(fillColour));

    Split_Grid_t grid;
    SplitToGrid(custom ? m_customSplits[index] : m_normalSplits[index], grid);
    // Without a row or a column there is no cell size to compute, so the preview stays a plain
    // fill.
    if (grid.rows < 1 || grid.cols < 1)
        return pixmap;

    // Fractional sizes keep rounding from adding up: 50 pixels over 3 columns gives lines at 16
    // and 33, where a whole width of 16 would give 16 and 32.
    const double columnWidth = static_cast<double>(pixmap.width()) / grid.cols;
    const double rowHeight = static_cast<double>(pixmap.height()) / grid.rows;
    QPainter painter(&pixmap);
    painter.setPen(QColor(lineColour));
    ForEachSplitLine(grid, [&](int s1, int p1, int s2, int p2) {
        painter.drawLine(static_cast<int>(p1 / 2 * columnWidth), static_cast<int>(s1 / 2 * rowHeight),
                         static_cast<int>(p2 / 2 * columnWidth), static_cast<int>(s2 / 2 * rowHeight));
    });
    return pixmap;
}
