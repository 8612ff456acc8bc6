// grid_gallery [output folder]: builds the split menu, the custom split editor, the tool bars, the
// title bar, the instant-playback strip and a cell in both skins, as the grid library does inside
// the program, and saves a PNG of each. Runs offscreen or under
// Xvfb.
#include "CMonitorToolBar.h"
#include "CMonitorWidget.h"
#include "CMosaiqSkin.h"
#include "CPlaybackToolBar.h"
#include "CSegmentationDialog.h"
#include "CSplitCustomDialog.h"
#include "CSplitWidget.h"
#include "CVideoTitleWidget.h"
#include "SkinInstallation.h"
#include "TranslateText.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTextStream>

namespace {

void Save(QWidget* widget, const QString& path)
{
    widget->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    if (widget->grab().save(path))
        QTextStream(stdout) << path << '\n';
    else
        QTextStream(stderr) << "cannot write " << path << '\n';
}

// A custom split worth showing: a large cell with a column and a row of small ones.
Split_Info_t SampleCustomSplit()
{
    Split_Info_t split;
    split.row = 4;
    split.col = 4;
    split.wnds = {{0, 0, 3, 3}, {0, 3, 1, 4}, {1, 3, 3, 4}, {3, 0, 4, 2}, {3, 2, 4, 4}};
    split.count = static_cast<int>(split.wnds.size());
    return split;
}

// The parts of a grid, each on its own at the width a grid would give it.
void SaveGridParts(const QString& folder)
{
    CMonitorToolBar liveBar(nullptr);
    liveBar.resize(900, 50);
    liveBar.SetShowWndNo(4);
    Save(&liveBar, folder + QStringLiteral("/livetoolbar.png"));
    liveBar.hide();

    CPlaybackToolBar playbackBar(nullptr);
    playbackBar.resize(900, CPlaybackToolBar::kHeight);
    Save(&playbackBar, folder + QStringLiteral("/playbacktoolbar.png"));
    playbackBar.ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    Save(&playbackBar, folder + QStringLiteral("/playbacktoolbar_progress.png"));
    playbackBar.hide();

    // The grid's own sheet reaches the title bar and the cells.
    const QString gridSheet = CMosaiqSkin::GetInstance()->ReadStyleSheet(QStringLiteral("liveviewsheet.qss"));
    CVideoTitleWidget title(nullptr);
    title.setStyleSheet(gridSheet);
    title.SetTitleText(QStringLiteral("Front door"));
    title.SetBtnChecked(BTN_LOCAL_RECORD, true);
    title.ShowRemoteControl(true);
    title.resize(360, 20);
    Save(&title, folder + QStringLiteral("/titlebar.png"));
    title.hide();

    CMonitorWidget cell(0, nullptr);
    cell.setStyleSheet(gridSheet);
    cell.resize(360, 240);
    cell.SetActive(true);
    cell.SetMessage(QStringLiteral("Connecting..."));
    cell.OpenPlayBackSlider();
    Save(&cell, folder + QStringLiteral("/cell.png"));
    cell.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid_gallery");
    const QString resources = qEnvironmentVariable("WELO_RESOURCES_DIR", QStringLiteral(WELO_RESOURCES_DIR));
    SetGridLanguageFile(resources + QStringLiteral("/Language/English.ini"));

    for (int style : {1, 2}) {
        SkinInstallation installation(resources, style);
        CMosaiqSkin* skin = CMosaiqSkin::CreateInstance(installation.ProgramFolder());
        skin->LoadSplits();
        skin->m_customSplits[0] = SampleCustomSplit();
        // The program applies its own sheet to the whole application.
        app.setStyleSheet(skin->ReadStyleSheet(QStringLiteral("mystylesheet.qss")));
        const QString folder = output + QLatin1Char('/') + QFileInfo(skin->m_strSkinPath).fileName();
        QDir().mkpath(folder);

        CSplitCustomDialog menu;
        Save(&menu, folder + QStringLiteral("/splitmenu.png"));
        menu.hide();

        CSegmentationDialog editor;
        Save(&editor, folder + QStringLiteral("/spliteditor.png"));
        // Hovering the line between the two bottom cells: the removal preview.
        auto* area = editor.findChild<CSplitWidget*>(QStringLiteral("SplitWidget"));
        QCursor::setPos(area->mapToGlobal(QPoint(area->width() / 2, area->height() - area->height() / 8)));
        Save(&editor, folder + QStringLiteral("/spliteditor_remove.png"));
        // Near a grid line inside the large cell: the line a click would add.
        QCursor::setPos(area->mapToGlobal(QPoint(area->width() * 3 / 8, area->height() / 4 - 1)));
        Save(&editor, folder + QStringLiteral("/spliteditor_add.png"));
        editor.hide();

        SaveGridParts(folder);
    }
    return 0;
}
