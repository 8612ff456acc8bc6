// The grid's geometry: splits and pages, the active window, double click and remote-control
// enlargement, full screen, how the tool bars share the grid, and window exchange by dragging.
#include "CMonitorToolBar.h"
#include "CMosaiq.h"
#include "CPlaybackToolBar.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "MosaiqProbe.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace MosaiqProbe;

namespace {
constexpr int WINDOWS = 75;

// Counts the hide events of the widgets it watches.
class HideCounter : public QObject
{
public:
    // One total for all the widgets watched; the test asks only whether it is above zero.
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        // Hands the event on to the base class, which does not consume it, so the watched cells
        // still receive their hide events and behave as usual.
        return QObject::eventFilter(watched, event);
    }
};

// The expected rectangles in the tables below are worked out from this size, so changing it means
// recalculating them.
constexpr int GRID_WIDTH = 800;
constexpr int GRID_HEIGHT = 650; // a display area of 800 x 600 above the live tool bar
} // namespace

// The grid sits inside a page here, not on its own, because full screen turns it into a window and
// leaving must bring it back to its parent. Each row gets a new fixture and page from init, and a
// grid from MakeGrid.
class tst_MosaiqLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newGridShowsNothing();
    void defaultGridIsLive64();
    void paging_data();
    void paging();
    void windowsAPage_data();
    void windowsAPage();
    void countShownAgain_data();
    void countShownAgain();
    void activeWindowAfterSplit_data();
    void activeWindowAfterSplit();
    void activeWindowRequests();
    void cellRectangles_data();
    void cellRectangles();
    void customSplitWithFewerRectangles();
    void splitWithMoreCellsThanWindows();
    void doubleClick_data();
    void doubleClick();
    void exchange_data();
    void exchange();
    void toolBarsShareTheGrid_data();
    void toolBarsShareTheGrid();
    void escapeLeavesFullScreen();
    void remoteControlEnlargement();

private:
    CMosaiq& MakeGrid(_WND_TYPE type = WND_TYPE_LIVEVIEW, int windows = WINDOWS);

    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<QWidget> m_page;
    // Does not own the grid: the page does, as its parent. It is cleared in cleanup because
    // deleting the page leaves it dangling.
    CMosaiq* m_grid = nullptr;
};

void tst_MosaiqLayout::init()
{
    m_fixture = std::make_unique<GridFixture>();
    m_page = std::make_unique<QWidget>();
}

void tst_MosaiqLayout::cleanup()
{
    // Deleting the page deletes the grid as its child, and that must happen while the fixture
    // still exists. It relies on the grid being back in the page, so a test that enters full
    // screen has to leave it again.
    m_page.reset();
    m_grid = nullptr;
    m_fixture.reset();
}

// A grid inside a page of the program, shown.
CMosaiq& tst_MosaiqLayout::MakeGrid(_WND_TYPE type, int windows)
{
    // The grid is created before the page is shown, so it becomes visible together with the page
    // and needs no show call of its own. No layout manages it, hence the explicit geometry.
    m_grid = new CMosaiq(m_page.get(), type, windows);
    m_grid->setGeometry(0, 0, GRID_WIDTH, GRID_HEIGHT);
    m_page->resize(GRID_WIDTH, GRID_HEIGHT);
    m_page->show();
    return *m_grid;
}

void tst_MosaiqLayout::newGridShowsNothing()
{
    CMosaiq& grid = MakeGrid();
    // The cells exist from construction, but none is shown until a split is asked for. Up to then
    // there is no active window (-1) and a page holds 0 windows.
    QVERIFY(grid.GetHWND(WINDOWS - 1));
    QVERIFY(ShownWindows(grid, WINDOWS).isEmpty());
    QCOMPARE(grid.activeWndNo(), -1);
    QCOMPARE(grid.PageWndCount(), 0);
    // With 0 windows a page there is nowhere to turn to, so the page must stay at 0.
    grid.OnNextPage();
    QCOMPARE(grid.CurrentPage(), 0);
    QVERIFY(ShownWindows(grid, WINDOWS).isEmpty());
}

void tst_MosaiqLayout::defaultGridIsLive64()
{
    // Built with default arguments alone: no parent, 64 windows numbered 0 to 63, and the monitor
    // tool bar.
    CMosaiq grid;
    QVERIFY(!grid.parentWidget());
    QVERIFY(grid.GetHWND(63));
    QVERIFY(!grid.GetHWND(64));
    QVERIFY(grid.findChild<CMonitorToolBar*>());
}

void tst_MosaiqLayout::paging_data()
{
    QTest::addColumn<int>("windowsAPage");
    // Pages count from 0 and only full ones can be reached. 75 windows at 4 a page give 18 full
    // pages, so the last is 17 with windows 68 to 71; at 16 a page the last is 3 with windows 48
    // to 63.
    QTest::addColumn<int>("lastPage");
    QTest::newRow("4 a page: 18 pages, 72-74 unreachable") << 4 << 17;
    QTest::newRow("16 a page: 4 pages") << 16 << 3;
    QTest::newRow("25 a page: exactly 3 pages") << 25 << 2;
    QTest::newRow("64 a page: one page") << 64 << 0;
}

void tst_MosaiqLayout::paging()
{
    QFETCH(int, windowsAPage);
    QFETCH(int, lastPage);
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(windowsAPage);
    grid.SetActiveWnd(2);
    // Thirty steps are more than any row has pages, so the loop also proves that paging stops at
    // the last page and does not wrap to the first. The loop back does the same for page 0.
    for (int step = 0; step < 30; ++step)
        grid.OnNextPage();
    QCOMPARE(grid.CurrentPage(), lastPage);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(lastPage * windowsAPage, windowsAPage));
    // Turning pages leaves the active window alone.
    QCOMPARE(grid.activeWndNo(), 2);
    for (int step = 0; step < 30; ++step)
        grid.OnPreviePage();
    QCOMPARE(grid.CurrentPage(), 0);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, windowsAPage));
}

void tst_MosaiqLayout::windowsAPage_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("windowsAPage");
    QTest::addColumn<int>("splitIndex");
    // The count per page and the number of windows shown are separate columns because they can
    // differ, as in the row for 75.
    QTest::addColumn<int>("showMode");
    QTest::addColumn<int>("shown");
    QTest::newRow("32 is taken as 36") << 32 << 36 << 7 << int(WND_SHOW_SPLIT) << 36;
    // A request above the grid's 75 windows is refused, so the 16 windows and split index 5 set
    // beforehand remain.
    QTest::newRow("100 on 75 windows changes nothing") << 100 << 16 << 5 << int(WND_SHOW_SPLIT) << 16;
    // A count no split has keeps the split in force, which lays out its 16 rectangles.
    QTest::newRow("75 on 75 windows keeps the split") << 75 << 75 << 5 << int(WND_SHOW_SPLIT) << 16;
    QTest::newRow("64") << 64 << 64 << 9 << int(WND_SHOW_SPLIT) << 64;
    QTest::newRow("one a page") << 1 << 1 << 0 << int(WND_SHOW_SINGLE) << 1;
}

void tst_MosaiqLayout::windowsAPage()
{
    QFETCH(int, request);
    QFETCH(int, windowsAPage);
    QFETCH(int, splitIndex);
    QFETCH(int, showMode);
    QFETCH(int, shown);
    CMosaiq& grid = MakeGrid();
    // Sets the state that a refused or unmatched request must fall back on: 16 windows, split
    // index 5.
    grid.SetShowWndNo(16);
    // Changing the count through SetShowWndNo must not emit sig_wndNumberChanged, unlike a change
    // through slot_changePageNo, which activeWindowAfterSplit expects to emit it once.
    QSignalSpy numberChanged(&grid, &CMosaiq::sig_wndNumberChanged);
    grid.SetShowWndNo(request);
    QCOMPARE(grid.PageWndCount(), windowsAPage);
    int kind = -1;
    int index = -1;
    grid.GetSplit(kind, index);
    QCOMPARE(kind, 0);
    QCOMPARE(index, splitIndex);
    // Starts from a mode that no row expects, as kind and index start from -1, so an output left
    // unwritten fails the test.
    __WND_SHOW_MODE mode = WND_SHOW_ENLARGED;
    grid.GetShowMode(mode);
    QCOMPARE(int(mode), showMode);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, shown));
    QCOMPARE(numberChanged.count(), 0);
}

void tst_MosaiqLayout::countShownAgain_data()
{
    QTest::addColumn<int>("windowsAPage");
    QTest::addColumn<QString>("before"); // "page 2" turns a page, "enlarge 1" enlarges window 1
    // True where the repeated request has something to undo: a later page or an enlarged window.
    // Otherwise the grid must leave its cells alone.
    QTest::addColumn<bool>("laidOutAgain");
    // As the alarm pop-up asks with every alarm: the cells and their video windows stay as they are.
    QTest::newRow("4 again") << 4 << QString() << false;
    QTest::newRow("1 again") << 1 << QString() << false;
    QTest::newRow("6 again: one large cell, five small") << 6 << QString() << false;
    QTest::newRow("4 from the third page") << 4 << "page 2" << true;
    QTest::newRow("4 with window 1 enlarged") << 4 << "enlarge 1" << true;
}

void tst_MosaiqLayout::countShownAgain()
{
    QFETCH(int, windowsAPage);
    QFETCH(QString, before);
    QFETCH(bool, laidOutAgain);
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(windowsAPage);
    if (before == "page 2") {
        grid.OnNextPage();
        grid.OnNextPage();
    } else if (before == "enlarge 1") {
        GridEvents::DoubleClick(Label(grid, 1), QPoint(10, 10));
    }
    // The filters go on after the first layout and any page turn or enlargement, so only hide
    // events caused by the repeated request are counted. Qt drops the filter when this local
    // object is destroyed before the grid.
    HideCounter counter;
    for (int wnd = 0; wnd < WINDOWS; ++wnd)
        Cell(grid, wnd)->installEventFilter(&counter);
    QSignalSpy laidOut(&grid, &CMosaiq::sig_shownWndsChanged);
    grid.SetShowWndNo(windowsAPage);
    // Two independent signs are compared: the grid's own signal and the hide events of its cells.
    // A repeat that changes nothing must produce neither, since hiding and showing a cell would
    // disturb its video.
    QCOMPARE(laidOut.count() > 0, laidOutAgain);
    QCOMPARE(counter.hides > 0, laidOutAgain);
    // Whatever came before, the repeated count ends on page 0 in the plain mode for that count,
    // with the enlargement gone.
    QCOMPARE(grid.CurrentPage(), 0);
    __WND_SHOW_MODE mode = WND_SHOW_ENLARGED;
    grid.GetShowMode(mode);
    QCOMPARE(mode, windowsAPage == 1 ? WND_SHOW_SINGLE : WND_SHOW_SPLIT);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, windowsAPage));
}

void tst_MosaiqLayout::activeWindowAfterSplit_data()
{
    // A split of 16 shows windows 0 to 15. An active window in that range stays and a higher one
    // gives way to 0; 15 and 16 test the two sides of that limit. Normal (0) and custom (1) splits
    // follow the same rule.
    QTest::addColumn<int>("activeBefore");
    QTest::addColumn<int>("splitKind");
    QTest::addColumn<int>("activeAfter");
    QTest::newRow("30 at 16 a page: window 0") << 30 << 0 << 0;
    QTest::newRow("3 at 16 a page: stays") << 3 << 0 << 3;
    QTest::newRow("16 at 16 a page: window 0") << 16 << 0 << 0;
    QTest::newRow("30 at a custom 16: window 0") << 30 << 1 << 0;
    QTest::newRow("15 at a custom 16: stays") << 15 << 1 << 15;
}

void tst_MosaiqLayout::activeWindowAfterSplit()
{
    QFETCH(int, activeBefore);
    QFETCH(int, splitKind);
    QFETCH(int, activeAfter);
    CMosaiq& grid = MakeGrid();
    // 64 a page puts even window 30 on the page before the change. This first split also moves the
    // active window from -1 to 0.
    grid.SetShowWndNo(64);
    QCOMPARE(grid.activeWndNo(), 0);
    grid.SetActiveWnd(activeBefore);
    QSignalSpy numberChanged(&grid, &CMosaiq::sig_wndNumberChanged);
    // Split index 5 holds 16 windows in both tables.
    grid.slot_changePageNo(splitKind, 5);
    QCOMPARE(grid.activeWndNo(), activeAfter);
    QCOMPARE(numberChanged.count(), 1);
    QCOMPARE(numberChanged.at(0).at(0).toInt(), 16);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 16));
}

void tst_MosaiqLayout::activeWindowRequests()
{
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(4);
    QSignalSpy before(&grid, &CMosaiq::sig_Activechangebefor);
    QSignalSpy active(&grid, &CMosaiq::sig_activeWnd);
    grid.SetActiveWnd(2);
    grid.SetActiveWnd(2);
    // A window without a cell still becomes the active window.
    grid.SetActiveWnd(200);
    // sig_Activechangebefor carries the window active at the moment of the request and comes with
    // every request, even a repeated one: 0, then 2, then 2. sig_activeWnd comes only on a change,
    // so the second request for 2 adds nothing and the count is 2.
    QCOMPARE(before.count(), 3);
    QCOMPARE(before.at(0).at(0).toInt(), 0);
    QCOMPARE(before.at(1).at(0).toInt(), 2);
    QCOMPARE(before.at(2).at(0).toInt(), 2);
    QCOMPARE(active.count(), 2);
    QCOMPARE(grid.GetCurrentWnd(), 200);
    // A click on a cell makes it active.
    GridEvents::Press(Label(grid, 1), QPoint(5, 5));
    GridEvents::Release(Label(grid, 1), QPoint(5, 5));
    QCOMPARE(grid.activeWndNo(), 1);
}

void tst_MosaiqLayout::cellRectangles_data()
{
    QTest::addColumn<int>("windowsAPage");
    QTest::addColumn<int>("wnd");
    // The rectangles given by two points use inclusive corners. For the centre cell of 3 x 3, the
    // column runs from 266.67 to 533.33, truncated to 266 and 533; one pixel in gives 267 and 532.
    // A single window fills the area without that margin.
    QTest::addColumn<QRect>("geometry");
    // 800 x 600 in 2 x 2: columns of 400, rows of 300, one pixel in from every edge.
    QTest::newRow("4: first") << 4 << 0 << QRect(QPoint(1, 1), QPoint(399, 299));
    QTest::newRow("4: last") << 4 << 3 << QRect(QPoint(401, 301), QPoint(799, 599));
    // 3 x 3: columns of 266.67 and rows of 200, truncated.
    QTest::newRow("9: centre") << 9 << 4 << QRect(QPoint(267, 201), QPoint(532, 399));
    QTest::newRow("1: the whole area") << 1 << 0 << QRect(0, 0, 800, 600);
    // The 6-window split: one cell of 2 x 2 units in a 3 x 3 grid, then five of one unit.
    QTest::newRow("6: the large cell") << 6 << 0 << QRect(QPoint(1, 1), QPoint(532, 399));
}

void tst_MosaiqLayout::cellRectangles()
{
    QFETCH(int, windowsAPage);
    QFETCH(int, wnd);
    QFETCH(QRect, geometry);
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(windowsAPage);
    QCOMPARE(Cell(grid, wnd)->geometry(), geometry);
}

void tst_MosaiqLayout::customSplitWithFewerRectangles()
{
    CMosaiq& grid = MakeGrid();
    // Entry 3 of the custom splits starts with 8 windows, which becomes the number per page.
    grid.slot_changePageNo(1, 3);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 8));
    // The editor cuts the custom split in force to three windows; the grid keeps 8 a page.
    Split_Info_t& split = CMosaiqSkin::GetInstance()->m_customSplits[3];
    split.wnds = split.wnds.mid(0, 3);
    split.count = 3;
    // The edit alone does not move any cells; the resize makes the grid lay out again and meet the
    // shortened split.
    m_grid->resize(GRID_WIDTH - 100, GRID_HEIGHT);
    QCOMPARE(grid.PageWndCount(), 8);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 3));
    // Pages still advance by 8, so the next one starts at window 8 and its three rectangles show
    // 8, 9 and 10. Windows 3 to 7 appear on neither page.
    grid.OnNextPage();
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(8, 3));

    // A count no split has keeps the split in force: 4 rectangles for 5 windows a page.
    grid.SetShowWndNo(4);
    grid.SetShowWndNo(5);
    QCOMPARE(grid.PageWndCount(), 5);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 4));
}

void tst_MosaiqLayout::splitWithMoreCellsThanWindows()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_PLAYBACK, 9);
    grid.slot_changePageNo(1, 5);
    // The page size follows the split's 16 cells although just 9 windows exist. The surplus
    // rectangles stay empty, and with no full second page the page number remains 0.
    QCOMPARE(grid.PageWndCount(), 16);
    QCOMPARE(ShownWindows(grid, 9), Range(0, 9));
    grid.OnNextPage();
    QCOMPARE(grid.CurrentPage(), 0);
}

void tst_MosaiqLayout::doubleClick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("function");
    // Reporting and enlarging are separate outcomes: a live window with function 2 reports the
    // double click but keeps the split, and a tour grid does neither.
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("enlarges");
    QTest::newRow("live") << int(WND_TYPE_LIVEVIEW) << 0 << true << true;
    QTest::newRow("playback") << int(WND_TYPE_PLAYBACK) << 0 << true << true;
    QTest::newRow("live in rectangle mode") << int(WND_TYPE_LIVEVIEW) << 2 << true << false;
    QTest::newRow("tour: silent") << int(WND_TYPE_TOUR) << 0 << false << false;
}

void tst_MosaiqLayout::doubleClick()
{
    QFETCH(int, type);
    QFETCH(int, function);
    QFETCH(bool, reported);
    QFETCH(bool, enlarges);
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(type), 9);
    grid.SetShowWndNo(4);
    grid.SetFunctionParam(1, function);
    QSignalSpy doubleClicks(&grid, &CMosaiq::sig_DbClickWnd);
    GridEvents::DoubleClick(Label(grid, 1), QPoint(10, 10));
    QCOMPARE(doubleClicks.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(doubleClicks.at(0).at(0).toInt(), 1);
    __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
    grid.GetShowMode(mode);
    QCOMPARE(mode, enlarges ? WND_SHOW_ENLARGED : WND_SHOW_SPLIT);
    QCOMPARE(ShownWindows(grid, 9), enlarges ? QList<int>{1} : Range(0, 4));
    if (!enlarges)
        return;
    // An enlarged cell takes the whole display area with no margin, and a second double click
    // brings back the split.
    QCOMPARE(Cell(grid, 1)->geometry(), grid.findChild<QWidget*>("m_disPlayRect")->geometry());
    GridEvents::DoubleClick(Label(grid, 1), QPoint(10, 10));
    grid.GetShowMode(mode);
    QCOMPARE(mode, WND_SHOW_SPLIT);
    QCOMPARE(ShownWindows(grid, 9), Range(0, 4));
}

void tst_MosaiqLayout::exchange_data()
{
    // With 4 windows a page, page 1 holds 4 to 7, so position 2 is window 6 and position 1 is
    // window 5. The signal must carry these window numbers, not the positions on the page.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target"); // -1: released outside every cell
    QTest::addColumn<int>("function");
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("page 1: position 2 onto 1") << 1 << 6 << 5 << 0 << QList<int>{6, 5};
    QTest::newRow("page 0: position 0 onto 3") << 0 << 0 << 3 << 0 << QList<int>{0, 3};
    QTest::newRow("page 1: onto itself") << 1 << 6 << 6 << 0 << QList<int>{};
    QTest::newRow("page 1: outside every cell") << 1 << 6 << -1 << 0 << QList<int>{};
    QTest::newRow("page 2: outside every cell") << 2 << 9 << -1 << 0 << QList<int>{};
    // Function 1 on the source window blocks the drag, although the same move with function 0 in
    // the first row is reported.
    QTest::newRow("a window in PTZ mode stays") << 1 << 6 << 5 << 1 << QList<int>{};
}

void tst_MosaiqLayout::exchange()
{
    QFETCH(int, page);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(int, function);
    QFETCH(QList<int>, reported);
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(4);
    for (int turn = 0; turn < page; ++turn)
        grid.OnNextPage();
    grid.SetFunctionParam(source, function);
    QSignalSpy exchanged(&grid, &CMosaiq::sig_ChangeWnd);

    QWidget* label = Label(grid, source);
    // Below the cells: the live tool bar.
    const QPoint releaseAt =
        target == -1 ? grid.mapToGlobal(QPoint(GRID_WIDTH / 2, GRID_HEIGHT - 10)) : CellCentre(grid, target);
    // All three events go to the source label, as Qt sends a drag to the widget that was pressed.
    // The release point is therefore mapped into that label's coordinates and may lie outside it,
    // leaving the grid to find the target cell.
    GridEvents::Press(label, label->rect().center());
    GridEvents::Move(label, label->mapFromGlobal(releaseAt), Qt::LeftButton);
    GridEvents::Release(label, label->mapFromGlobal(releaseAt));
    QCOMPARE(exchanged.count(), reported.isEmpty() ? 0 : 1);
    if (!reported.isEmpty()) {
        QCOMPARE(exchanged.at(0).at(0).toInt(), reported.at(0));
        QCOMPARE(exchanged.at(0).at(1).toInt(), reported.at(1));
    }
}

void tst_MosaiqLayout::toolBarsShareTheGrid_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QRect>("display");
    QTest::newRow("live: 50 px bar") << int(WND_TYPE_LIVEVIEW) << QRect(0, 600, 800, 50) << QRect(0, 0, 800, 600);
    // The 90 px bar's top row is row H - 89; its last row lies below the grid.
    QTest::newRow("playback: 90 px bar") << int(WND_TYPE_PLAYBACK) << QRect(0, 561, 800, 90) << QRect(0, 0, 800, 560);
    QTest::newRow("alarm: no bar") << int(WND_TYPE_ALARM) << QRect() << QRect(0, 0, 800, 650);
}

void tst_MosaiqLayout::toolBarsShareTheGrid()
{
    QFETCH(int, type);
    QFETCH(QRect, bar);
    QFETCH(QRect, display);
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(type), 9);
    grid.SetShowWndNo(4);
    // The two findChild calls return different pointer types; casting one to QWidget gives the
    // conditional a common type. An alarm grid has no such bar, so the pointer is null and is
    // compared as an empty rectangle.
    QWidget* toolBar = type == WND_TYPE_PLAYBACK ? static_cast<QWidget*>(grid.findChild<CPlaybackToolBar*>())
                                                 : grid.findChild<CMonitorToolBar*>();
    QWidget* displayArea = grid.findChild<QWidget*>("m_disPlayRect");
    QCOMPARE(toolBar ? toolBar->geometry() : QRect(), bar);
    QCOMPARE(displayArea->geometry(), display);

    grid.ChangeFull(true);
    QVERIFY(grid.IsFullScreen());
    // In full screen the display area takes the whole grid and the bar is reduced to an empty
    // geometry.
    QCOMPARE(displayArea->geometry(), grid.rect());
    if (toolBar)
        QVERIFY(toolBar->geometry().isEmpty());
    grid.ChangeFull(false);
    QVERIFY(!grid.isWindow());
}

void tst_MosaiqLayout::escapeLeavesFullScreen()
{
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(16);
    grid.ChangeFull(true);
    QVERIFY(grid.isWindow());
    QVERIFY(grid.IsFullScreen());
    // An ordinary key must leave full screen alone, so that the Escape check after it proves the
    // key matters.
    QTest::keyClick(&grid, Qt::Key_A);
    QVERIFY(grid.IsFullScreen());
    QTest::keyClick(&grid, Qt::Key_Escape);
    QVERIFY(!grid.IsFullScreen());
    QVERIFY(!grid.isWindow());
    // Leaving must restore the original parent, not merely end the window state; the page's
    // ownership of the grid depends on it. The 16-window split has to be back as well.
    QCOMPARE(grid.parentWidget(), m_page.get());
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 16));
}

void tst_MosaiqLayout::remoteControlEnlargement()
{
    CMosaiq& grid = MakeGrid();
    grid.SetShowWndNo(16);
    grid.SetActiveWnd(5);
    QSignalSpy mouse(&grid, &CMosaiq::sig_sendMouseMsg);
    QSignalSpy rightClicks(&grid, &CMosaiq::sig_OnRightMouseClick);
    QSignalSpy doubleClicks(&grid, &CMosaiq::sig_DbClickWnd);
    // One call does three things: it directs window 5's mouse to the device, puts the grid in full
    // screen and enlarges that window. Window 6 is checked to show that the flag belongs to a
    // single window.
    grid.setMousMsg(5, true);
    QVERIFY(grid.mousMsg(5));
    QVERIFY(!grid.mousMsg(6));
    QVERIFY(grid.IsFullScreen());
    QCOMPARE(ShownWindows(grid, WINDOWS), QList<int>{5});
    __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
    grid.GetShowMode(mode);
    QCOMPARE(mode, WND_SHOW_ENLARGED);

    // The enlarged cell's mouse goes to the device; right and double clicks are not the grid's.
    GridEvents::Press(Label(grid, 5), QPoint(20, 30), Qt::RightButton);
    GridEvents::DoubleClick(Label(grid, 5), QPoint(20, 30));
    // Some mouse messages must have gone out, while the right-click and double-click signals a
    // normal live cell would cause stay silent.
    QVERIFY(mouse.count() > 0);
    QCOMPARE(rightClicks.count(), 0);
    QCOMPARE(doubleClicks.count(), 0);

    // Escape has to undo all of it: the mouse flag, full screen and the enlargement, ending with
    // windows 0 to 15 in their split.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QVERIFY(!grid.mousMsg(5));
    QVERIFY(!grid.IsFullScreen());
    grid.GetShowMode(mode);
    QCOMPARE(mode, WND_SHOW_SPLIT);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 16));
}

QTEST_MAIN(tst_MosaiqLayout)
#include "tst_mosaiqlayout.moc"
