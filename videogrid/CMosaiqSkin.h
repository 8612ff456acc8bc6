#pragma once

#include "Split_Info_t.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

// The grid library's skin settings: where the organisation folder, the chosen skin and its
// style sheets are, relative to the running program, and the split tables kept in
// SplitInfo.xml. One instance, built on first use and kept for the life of the process.
class CMosaiqSkin
{
public:
    static CMosaiqSkin* GetInstance();
    // Replaces the instance with one resolved against another program folder (tools and tests
    // that run outside an installation tree).
    static CMosaiqSkin* CreateInstance(const QString& programFolder);

    // Fills the split tables from SplitInfo.xml, or with the defaults when it cannot be read.
    void LoadSplits();

    // The preview of normal or custom split `index` at the preview icon size; colours are colour
    // names ("#5c6576"). Null when the icon size is not set.
    QPixmap DrawSplitPixmap(bool custom, int index, const QString& fillColour, const QString& lineColour) const;

    // A style sheet of the skin's Qss folder with the skin folder in place of every ".*?";
    // empty when it cannot be read.
    QString ReadStyleSheet(const QString& fileName) const;

    // Split <-> lattice. A split larger than the lattice is cut to it; cells outside are left out.
    static void SplitToGrid(const Split_Info_t& split, Split_Grid_t& grid);
    // Appends the cells found in the lattice to `split`, ordered by their top-left corners.
    static void GridToSplit(const Split_Grid_t& grid, Split_Info_t& split);
    // True when every entry of a run along one lattice row (r1 = r2) or column (c1 = c2) is a
    // line; a run that is neither yields true.
    static bool IsSolidLine(const Split_Grid_t& grid, int r1, int c1, int r2, int c2);
    // Calls `draw` (s1, p1, s2, p2) in lattice coordinates for every interior line between two
    // neighbouring corners; the outer frame is left out.
    static void ForEachSplitLine(const Split_Grid_t& grid, const std::function<void(int, int, int, int)>& draw);

    QString m_strSkinPath; // absolute; empty when the folder does not exist
    int m_nStyle = 0;      // 1 "ResourcesBlank", 2 "ResourcesWhite"
    QString m_strQssPath;  // the skin's "Qss" folder; empty when it does not exist
    QString m_strOrgPath;  // "../Organization/" of the program folder; empty when it does not exist
    Split_Info_t m_normalSplits[SPLIT_TABLE_SIZE];
    Split_Info_t m_customSplits[SPLIT_TABLE_SIZE];
    QSize m_previewIconSize; // invalid until the split menu sets it
    QString m_strSplitInfoPath;
    QString m_strProgramPath;

private:
    explicit CMosaiqSkin(const QString& programFolder);
};
