// Tab figures with 17 tear-off windows in use and every page kind open: opening (here:
// finding and selecting) each kind, one tab torn off into a tear-off window and back, and one
// repaint of a white-skin bar of 40 picture tabs. Medians per operation.

#include "BenchTiming.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CPageTabBar.h"
#include "ChildTabWidget.h"
#include "MainWindowRig.h"
#include "PageKinds.h"

#include <QApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 51;
constexpr int kPictureTabs = 40;
// Live view has to stay first: the set-up below indexes from position + 1 to skip it.
const tab_type kKinds[] = {TAB_LIVEVIEW, TAB_EVENT,   TAB_PLAYBACK, TAB_EMAP,     TAB_LOG,       TAB_DEVICECFG,
                           TAB_USER,     TAB_DEVICES, TAB_TOURTASK, TAB_EVENTCFG, TAB_RECORDPLAN};

// Every kind gets a plain empty widget, so the figures cover the tab handling and not the cost of
// building real pages.
void RegisterPages()
{
    for (tab_type kind : kKinds) {
        CGuiCenter::SetPageFactory(kind, [](int) {
            auto* page = new QWidget;
            page->resize(1024, 700);
            return page;
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks its platform then. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("WELO_SOURCE_DIR"))
        qputenv("WELO_SOURCE_DIR", WELO_SOURCE_DIR);
    QApplication app(argc, argv);
    // The factories have to be in place before the first slot_TabOpen below asks for a page.
    RegisterPages();
    MainWindowRig rig(MainWindowParts{}, MainWindowRig::Modules{}, 2);
    rig.Context()->m_nUserRights = 0xFFFF;
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 1800, 900);
    window->show();
    window->AddNewTab();
    for (int i = 0; i < 4; ++i)
        window->slot_TabOpen(TAB_LIVEVIEW, 1);
    for (tab_type kind : kKinds) {
        if (kind != TAB_LIVEVIEW)
            window->slot_TabOpen(kind, 1);
    }
    // Ten pages and seven start tabs go out, one tear-off window each, side by side.
    for (int i = 0; i < 7; ++i)
        window->AddNewTab();
    // Positions 0 to 9 take kKinds[1] to kKinds[10], found by title; positions 10 to 16 take
    // whichever tab is at index 0. The index is looked up anew each time, because a tab that
    // leaves shifts those after it.
    for (int position = 0; position < FatherTabWidget::TEAR_OFF_WINDOWS; ++position) {
        const int index = position < 10 ? window->FindTab(PageTitle(kKinds[position + 1])) : 0;
        // The drop points start right of the 1800-pixel main window and lie 1100 pixels apart,
        // more than the width of a 1024-pixel page: position 3 drops at x = 5300.
        window->sloself_tabDrag(index, QPoint(2000 + position * 1100, 100));
    }
    int inUse = 0;
    for (int position = 0; position < FatherTabWidget::TEAR_OFF_WINDOWS; ++position)
        inUse += window->TearOffWindow(position)->isVisible() ? 1 : 0;

    // Counts the tabs of the main window and all tear-off windows together. The same total before
    // and after the timed loop shows that the requests selected existing tabs and added none.
    const auto allTabs = [window] {
        int tabs = window->count();
        for (int position = 0; position < FatherTabWidget::TEAR_OFF_WINDOWS; ++position)
            tabs += window->TearOffWindow(position)->count();
        return tabs;
    };
    const int tabsBefore = allTabs();
    std::vector<double> opening;
    for (int round = 0; round < kRounds; ++round) {
        // 51 rounds over 11 kinds give 561 samples in one median.
        for (tab_type kind : kKinds) {
            const auto start = BenchClock::now();
            window->slot_TabOpen(kind, 1);
            opening.push_back(MillisecondsSince(start));
        }
    }

    const int tabsAfter = allTabs();

    // Live view 1 out onto the first tear-off window's band, and home again.
    ChildTabWidget* first = window->TearOffWindow(0);
    const int band = window->Bar()->height();
    // Half the bar height puts the point in the middle of the tab band. Both points are worked out
    // once, so the windows must not move during the rounds.
    const QPoint onFirst = first->geometry().topLeft() + QPoint(200, band / 2);
    const QPoint home = window->geometry().topLeft() + QPoint(200, band / 2);
    std::vector<double> tearOff;
    for (int round = 0; round < kRounds; ++round) {
        // Found outside the timed part. It relies on the round before having brought the tab home
        // to the main window.
        const int index = window->FindTab(LiveViewTitle(0));
        const auto start = BenchClock::now();
        window->sloself_tabDrag(index, onFirst);
        first->slol_tabDrag(first->FindTab(LiveViewTitle(0)), home);
        tearOff.push_back(MillisecondsSince(start));
    }

    ChildTabWidget bar40;
    // Allows 100 pixels a tab and 400 to spare, 4400 in all.
    bar40.setGeometry(0, 0, kPictureTabs * 100 + 400, 300);
    for (int i = 0; i < kPictureTabs; ++i) {
        auto* page = new QWidget;
        // The kinds repeat after eleven tabs, so live view falls on tabs 0, 11, 22 and 33, which
        // get the titles of live views 0, 3, 2 and 1.
        const tab_type kind = kKinds[i % std::size(kKinds)];
        const QString title = kind == TAB_LIVEVIEW ? LiveViewTitle(i % 4) : PageTitle(kind);
        bar40.InsertTab(-1, {page, title, {}, {}});
    }
    bar40.show();
    bar40.UpdateTabLayout();
    // Pending events and one untimed repaint go first, so that one-off layout and drawing work
    // stays out of the samples.
    QApplication::processEvents();
    bar40.Bar()->repaint();
    // Only tabs that really carry an icon are counted, so the printed number is what was drawn.
    int pictures = 0;
    for (int i = 0; i < bar40.count(); ++i)
        pictures += bar40.Bar()->tabIcon(i).isNull() ? 0 : 1;
    std::vector<double> repaint;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        // repaint() paints before it returns, whereas update() would only queue the work and leave
        // nothing to time.
        bar40.Bar()->repaint();
        repaint.push_back(MillisecondsSince(start));
    }

    std::printf("tear-off windows in use: %d of %d\n", inUse, int(FatherTabWidget::TEAR_OFF_WINDOWS));
    std::printf("open or select one kind (all open, tabs %d before, %d after): median %.3f ms over %zu\n", tabsBefore,
                tabsAfter, Median(opening), opening.size());
    std::printf("tear a tab off and bring it back: median %.3f ms over %zu\n", Median(tearOff), tearOff.size());
    std::printf("repaint of %d picture tabs (white skin, bar %dx%d): median %.3f ms over %zu\n", pictures,
                bar40.Bar()->width(), bar40.Bar()->height(), Median(repaint), repaint.size());
    return 0;
}
