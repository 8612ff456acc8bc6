// The grid's exported members and the routing of its cells, title bar and tool bars into its
// signals; members given a window without a cell, and grids without a tool bar.
#include "CMonitorToolBar.h"
#include "CMosaiq.h"
#include "CPlaybackToolBar.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "MosaiqProbe.h"
#include "QMyLabel.h"
#include "TranslateText.h"

#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_mosaiqinterface {

using namespace MosaiqProbe;

namespace {
// Windows are numbered from 0, so 0 to 74 have cells and 75 itself is the first number without
// one. Several tests pass WINDOWS as a window number for that reason.
constexpr int WINDOWS = 75;

// The cast is unchecked, so wnd must have a cell. videoLabels checks with qobject_cast that the
// grid's video labels really are QMyLabel objects.
QString Message(CMosaiq& grid, int wnd)
{
    return static_cast<QMyLabel*>(Label(grid, wnd))->Message();
}

// Flattens every recorded emission into its arguments as ints, so one comparison covers the number
// of signals, their order and their arguments. A single emission of (2, 40) becomes {{2, 40}}, and
// a silent signal gives an empty outer list.
QList<QList<int>> Reports(const QSignalSpy& spy)
{
    QList<QList<int>> reports;
    for (const QList<QVariant>& arguments : spy) {
        QList<int> values;
        for (const QVariant& value : arguments)
            values << value.toInt();
        reports << values;
    }
    return reports;
}

// Searches all descendants of the grid by object name. A name that matches nothing gives null, and
// the callers use the result unchecked, so the names in the data tables must match the buttons
// exactly.
QPushButton* TitleButton(CMosaiq& grid, const char* name)
{
    return grid.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Every test function and every data row runs between its own init and cleanup, so no grid state
// passes from one row to the next. Tests get their grid from MakeGrid, act on it through public
// members or by emitting a tool bar's signals, and read the outcome from signal spies and getters.
class tst_MosaiqInterface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoLabels_data();
    void videoLabels();
    void windowsWithoutCellsAreIgnored_data();
    void windowsWithoutCellsAreIgnored();
    void aGridOfAnotherTypeHasNoCells();
    void toolBarWidgetsNeedALiveToolBar_data();
    void toolBarWidgetsNeedALiveToolBar();
    void messages();
    void aspectsFollowAnExchange();
    void toolBarButtonsReportTheActiveWindow_data();
    void toolBarButtonsReportTheActiveWindow();
    void playbackToolBarRelays();
    void titleBarButtons_data();
    void titleBarButtons();
    void rightClick();
    void playbackStates();
    void replayButtonFollowsTheStrip();
    void titleBarReplayButtonShowsTheStrip_data();
    void titleBarReplayButtonShowsTheStrip();
    void normalSplitMarksItsButton_data();
    void normalSplitMarksItsButton();

private:
    CMosaiq& MakeGrid(_WND_TYPE type, int windows = WINDOWS);

    // Declared before m_grid, so that even without cleanup the members would be destroyed grid
    // first, fixture second.
    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<CMosaiq> m_grid;
};

void tst_MosaiqInterface::initTestCase()
{
    // Runs once, before any grid exists. The path starts from the WELO_SOURCE_DIR environment
    // variable; if that is unset the prefix is empty and the path begins at the file system root.
    CMosaiq::SetLanguageFile(qEnvironmentVariable("WELO_SOURCE_DIR") +
                             QStringLiteral("/resources/Language/English.ini"));
}

void tst_MosaiqInterface::init()
{
    m_fixture = std::make_unique<GridFixture>();
}

void tst_MosaiqInterface::cleanup()
{
    // The grid goes first because it was built while the fixture was in place; the reverse order
    // would leave it alive without its fixture.
    m_grid.reset();
    m_fixture.reset();
}

CMosaiq& tst_MosaiqInterface::MakeGrid(_WND_TYPE type, int windows)
{
    // The grid has no parent, so the unique_ptr is its sole owner. A second call in the same test
    // would destroy the first grid and leave earlier references to it dangling.
    m_grid = std::make_unique<CMosaiq>(nullptr, type, windows);
    m_grid->resize(800, 650);
    m_grid->show();
    return *m_grid;
}

void tst_MosaiqInterface::videoLabels_data()
{
    // The type travels as a plain int, which QTest can store without a metatype for the enum; the
    // test casts it back.
    QTest::addColumn<int>("type");
    QTest::newRow("live") << int(WND_TYPE_LIVEVIEW);
    QTest::newRow("alarm") << int(WND_TYPE_ALARM);
    QTest::newRow("playback") << int(WND_TYPE_PLAYBACK);
    QTest::newRow("tour") << int(WND_TYPE_TOUR);
}

void tst_MosaiqInterface::videoLabels()
{
    QFETCH(int, type);
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(type));
    // Both edges of the range are tried: -1 lies just below the first window and 75 just above the
    // last, and each must give null.
    QVERIFY(!grid.GetHWND(-1));
    QVERIFY(!grid.GetHWND(WINDOWS));
    QSet<void*> labels;
    for (int wnd = 0; wnd < WINDOWS; ++wnd) {
        void* label = grid.GetHWND(wnd);
        // A void pointer carries no type information, so it has to become a QWidget again before
        // qobject_cast can check the real class. A null label fails here too.
        QVERIFY(qobject_cast<QMyLabel*>(static_cast<QWidget*>(label)));
        labels.insert(label);
    }
    // The set drops duplicates, so a label shared by two windows would leave fewer than 75
    // entries.
    QCOMPARE(labels.size(), WINDOWS);
}

void tst_MosaiqInterface::windowsWithoutCellsAreIgnored_data()
{
    QTest::addColumn<int>("wnd");
    QTest::newRow("-1") << -1;
    QTest::newRow("window count") << WINDOWS;
    QTest::newRow("far beyond") << 100000;
}

void tst_MosaiqInterface::windowsWithoutCellsAreIgnored()
{
    QFETCH(int, wnd);
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    // Puts windows 0 to 15 on show first, so that a call which wrongly reached the layout would
    // have something visible to disturb.
    grid.SetShowWndNo(16);
    grid.setTour(wnd, 4);
    grid.setAlarm(wnd, QStringLiteral("alarm"));
    grid.SetTitle(wnd, QStringLiteral("title"));
    grid.SetMessage(wnd, QStringLiteral("message"));
    grid.ResetWnd(wnd);
    grid.SetBtnCheck(wnd, BTN_AUDIO, true);
    grid.setBtnCheck(wnd, BTN_AUDIO);
    grid.SetWndBtnState(wnd, BTN_LOCAL_RECORD, 1);
    grid.SetFunctionParam(wnd, 1);
    grid.EnableRefresh(wnd, false);
    grid.setScaseType(SCASE_16_9, wnd);
    // Here one side of the exchange, window 0, does have a cell; the missing cell on the other
    // side must be enough to stop it.
    grid.ExchangeDisplay(wnd, 0);
    grid.OpenPlayBackSlider(wnd);
    grid.setMousMsg(wnd, true);
    grid.showTitle(wnd);
    // Queries for a window without a cell answer with a neutral value: false for the flags and
    // SCASE_FILL for the aspect.
    QVERIFY(!grid.btncheck(wnd, BTN_AUDIO));
    QVERIFY(!grid.UpdateEnable(wnd));
    QVERIFY(!grid.mousMsg(wnd));
    QCOMPARE(grid.getScaseType(wnd), SCASE_FILL);
    // -7 is a marker no real size can have. Finding it unchanged proves that GetWindowRect left
    // both outputs unwritten, which a start value of 0 could not tell from a written 0.
    int width = -7;
    int height = -7;
    grid.GetWindowRect(wnd, width, height);
    QCOMPARE(width, -7);
    QCOMPARE(height, -7);
    // For a window that has a cell, setMousMsg with true leads to full screen and showTitle moves
    // the title bar there. These checks show that neither happened and that the page still holds
    // windows 0 to 15.
    QVERIFY(!grid.IsFullScreen());
    QCOMPARE(grid.TitleWnd(), -1);
    QCOMPARE(ShownWindows(grid, WINDOWS), Range(0, 16));
}

void tst_MosaiqInterface::aGridOfAnotherTypeHasNoCells()
{
    // The value 4 is cast to a type for which the grid makes no cells. Its members must still cope
    // with window 0, a number that is valid but has nothing behind it.
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(4));
    QVERIFY(!grid.GetHWND(0));
    grid.SetShowWndNo(16);
    grid.setTour(0, 3);
    grid.setAlarm(0, QStringLiteral("alarm"));
    grid.OnNextPage();
    // Paging counts windows, not cells: 75 windows at 16 a page allow a step from page 0 to page 1
    // although nothing can be shown.
    QCOMPARE(grid.CurrentPage(), 1);
    QCOMPARE(grid.activeWndNo(), 0);
    QVERIFY(grid.findChildren<QWidget*>(QStringLiteral("CVideoWidget")).isEmpty());
}

void tst_MosaiqInterface::toolBarWidgetsNeedALiveToolBar_data()
{
    QTest::addColumn<int>("type");
    // "taken" says whether the grid accepts the widget, which depends on it having a
    // CMonitorToolBar; live and tour grids do, alarm and playback grids do not.
    QTest::addColumn<bool>("taken");
    QTest::newRow("live") << int(WND_TYPE_LIVEVIEW) << true;
    QTest::newRow("tour") << int(WND_TYPE_TOUR) << true;
    QTest::newRow("alarm: no tool bar") << int(WND_TYPE_ALARM) << false;
    QTest::newRow("playback: no live tool bar") << int(WND_TYPE_PLAYBACK) << false;
}

void tst_MosaiqInterface::toolBarWidgetsNeedALiveToolBar()
{
    QFETCH(int, type);
    QFETCH(bool, taken);
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(type), 9);
    // Both widgets start without a parent, so gaining one is the evidence that a tool bar took
    // them. Without a live tool bar the calls must leave them untouched.
    QWidget added;
    QWidget inserted;
    grid.addWidget(&added);
    grid.insertWidget(2, &inserted);
    QCOMPARE(added.parentWidget() != nullptr, taken);
    QCOMPARE(inserted.parentWidget() != nullptr, taken);
    if (taken) {
        QCOMPARE(added.parentWidget(), grid.findChild<CMonitorToolBar*>());
        // The program's widgets leave with it, not with the grid.
        added.setParent(nullptr);
        inserted.setParent(nullptr);
    }
}

void tst_MosaiqInterface::messages()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_TOUR);
    // The tour text is the count followed by the translated word: 5 gives "5 " plus the
    // translation of "channels". The expected value goes through TranslateText as well, so the
    // test does not depend on the wording in the language file.
    grid.setTour(3, 5);
    QCOMPARE(Message(grid, 3), QStringLiteral("5 ") + TranslateText(QStringLiteral("channels")));
    grid.setAlarm(4, QStringLiteral("Motion"));
    grid.SetMessage(6, QStringLiteral("Connecting"));
    QCOMPARE(Message(grid, 4), QStringLiteral("Motion"));
    QCOMPARE(Message(grid, 6), QStringLiteral("Connecting"));
    // Tour, alarm and plain messages all end up in the same label text, so one clearText has to
    // empty windows 3, 4 and 6 whichever call filled them.
    grid.clearText();
    for (int wnd : {3, 4, 6})
        QVERIFY(Message(grid, wnd).isEmpty());
}

void tst_MosaiqInterface::aspectsFollowAnExchange()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    // Two different aspects are set so that the swap shows: window 1 goes from 4:3 to 16:9 and
    // window 2 the other way.
    grid.setScaseType(SCASE_4_3, 1);
    grid.setScaseType(SCASE_16_9, 2);
    grid.ExchangeDisplay(1, 2);
    QCOMPARE(grid.getScaseType(1), SCASE_16_9);
    QCOMPARE(grid.getScaseType(2), SCASE_4_3);
    // Only when both windows have cells.
    grid.ExchangeDisplay(1, WINDOWS);
    // Window 75 has no cell, so window 1 keeps the 16:9 it got from the first exchange.
    QCOMPARE(grid.getScaseType(1), SCASE_16_9);
}

void tst_MosaiqInterface::toolBarButtonsReportTheActiveWindow_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("kind");
    // An empty list stands for no signal at all. With 16 windows a page, window 5 is on the page
    // and 20 is not: a snapshot needs the active window on the page, while saving a view needs
    // just an active window, and -1 stops both.
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("snapshot on the page") << 5 << int(BTN_SNAPSHOT) << QList<int>{5, BTN_SNAPSHOT};
    QTest::newRow("snapshot beyond the page") << 20 << int(BTN_SNAPSHOT) << QList<int>{};
    QTest::newRow("save view beyond the page") << 20 << int(BTN_SAVE_VIEW) << QList<int>{20, BTN_SAVE_VIEW};
    QTest::newRow("save view without an active window") << -1 << int(BTN_SAVE_VIEW) << QList<int>{};
    QTest::newRow("snapshot without an active window") << -1 << int(BTN_SNAPSHOT) << QList<int>{};
}

void tst_MosaiqInterface::toolBarButtonsReportTheActiveWindow()
{
    QFETCH(int, active);
    QFETCH(int, kind);
    QFETCH(QList<int>, reported);
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    grid.SetShowWndNo(16);
    grid.SetActiveWnd(active);
    QSignalSpy clicks(&grid, &CMosaiq::sig_OnWndBtnClick);
    // Emitting the tool bar's own signal stands in for a click and tests the grid's routing
    // without depending on the bar's buttons.
    emit grid.findChild<CMonitorToolBar*>()->wndBtnClicked(static_cast<Btn_type_EX>(kind));
    // The row's empty list must become an empty outer list; wrapping it would demand one emission
    // without arguments.
    QCOMPARE(Reports(clicks), reported.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{reported});
}

void tst_MosaiqInterface::playbackToolBarRelays()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(4);
    // Window 2 differs from the default active window 0, so a relay that sent a fixed 0 instead of
    // the active window would be caught.
    grid.SetActiveWnd(2);
    CPlaybackToolBar* bar = grid.findChild<CPlaybackToolBar*>();
    QSignalSpy download(&grid, &CMosaiq::sig_btnDownload_click);
    QSignalSpy clicks(&grid, &CMosaiq::sig_OnWndBtnClick);
    QSignalSpy volume(&grid, &CMosaiq::sig_VoiceChanged);
    QSignalSpy progress(&grid, &CMosaiq::sig_SliderMoved);
    QSignalSpy released(&grid, &CMosaiq::sig_TimerSliderReleased);
    QSignalSpy timeLineDoubleClicks(&grid, &CMosaiq::sig_TimerSliderdbClicked);
    // Download has a signal of its own and must not appear among the general clicks, which is why
    // the click list below holds the play/pause entry alone.
    emit bar->wndBtnClicked(BTN_DOWNLOAD);
    emit bar->wndBtnClicked(BTN_PLAY_PAUSE);
    emit bar->voiceChanged(40);
    emit bar->playposeChanged(500);
    // The bar's "moved" signal leaves the grid as sig_TimerSliderReleased, with the active window
    // as its argument.
    emit bar->sig_TimerSliderMoved();
    emit bar->sig_TimerSliderDbClicked();
    QCOMPARE(download.count(), 1);
    QCOMPARE(Reports(clicks), (QList<QList<int>>{{2, BTN_PLAY_PAUSE}}));
    QCOMPARE(Reports(volume), (QList<QList<int>>{{2, 40}}));
    QCOMPARE(Reports(progress), (QList<QList<int>>{{2, 500}}));
    QCOMPARE(Reports(released), (QList<QList<int>>{{2}}));
    QCOMPARE(Reports(timeLineDoubleClicks), (QList<QList<int>>{{2}}));
    emit bar->wndfullScreen();
    QVERIFY(grid.IsFullScreen());
    // Paging through the playback bar's kinds 7 and 8 is the grid's own.
    grid.ChangeFull(false);
    emit bar->wndBtnClicked(BTN_NEXT_PAGE);
    // Nine windows at four a page leave room for page 1. The click count stays at 1, from
    // play/pause, because the page button is handled inside the grid and not passed on.
    QCOMPARE(grid.CurrentPage(), 1);
    QCOMPARE(clicks.count(), 1);
}

void tst_MosaiqInterface::titleBarButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clicks");
    // Kinds are listed in the order they must be reported, each for window 4, where the bar is
    // placed. Closing in an alarm grid gives two reports from one click and makes window 4 active;
    // the live rows leave window 0 active.
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("activeAfter");
    QTest::newRow("alarm close: 9, then 0 as the active window")
        << int(WND_TYPE_ALARM) << "btnclose" << 1 << QList<int>{BTN_CLOSE_VIDEO, BTN_STOP_VIDEO} << 4;
    QTest::newRow("live zoom twice") << int(WND_TYPE_LIVEVIEW) << "btnZoomIn" << 2
                                     << QList<int>{BTN_DIGITAL_ZOOM, BTN_DIGITAL_ZOOM} << 0;
    QTest::newRow("live snapshot") << int(WND_TYPE_LIVEVIEW) << "btnsnapshot" << 1 << QList<int>{BTN_SNAPSHOT} << 0;
    QTest::newRow("live leaves remote control silently")
        << int(WND_TYPE_LIVEVIEW) << "btnRemoteControl" << 1 << QList<int>{} << 0;
}

void tst_MosaiqInterface::titleBarButtons()
{
    QFETCH(int, type);
    QFETCH(QString, button);
    QFETCH(int, clicks);
    QFETCH(QList<int>, kinds);
    QFETCH(int, activeAfter);
    CMosaiq& grid = MakeGrid(static_cast<_WND_TYPE>(type));
    grid.SetShowWndNo(16);
    QSignalSpy reports(&grid, &CMosaiq::sig_OnWndBtnClick);
    // Nothing under the bar (an alarm grid's bar may follow the pointer there): nothing happens.
    grid.hideTitle(grid.TitleWnd());
    // The spy is already listening, so a report sent while the bar is on no window would show up
    // as an extra entry in the comparison below.
    grid.slot_wndBtnClick(BTN_SNAPSHOT);
    grid.showTitle(4);
    QCOMPARE(grid.TitleWnd(), 4);
    for (int click = 0; click < clicks; ++click)
        TitleButton(grid, qPrintable(button))->click();
    QList<QList<int>> expected;
    for (int kind : kinds)
        expected << QList<int>{4, kind};
    QCOMPARE(Reports(reports), expected);
    QCOMPARE(grid.activeWndNo(), activeAfter);
    // Two zoom clicks, or none, must end with the zoom state off; the state after a single click
    // is not tested.
    QVERIFY(!grid.btncheck(4, BTN_DIGITAL_ZOOM));
    // hideTitle acts only if the bar is on the window named: 5 leaves it on window 4, and 4 then
    // removes it, giving -1.
    grid.hideTitle(5);
    QCOMPARE(grid.TitleWnd(), 4);
    grid.hideTitle(4);
    QCOMPARE(grid.TitleWnd(), -1);
}

void tst_MosaiqInterface::rightClick()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    grid.SetShowWndNo(4);
    QSignalSpy rightClicks(&grid, &CMosaiq::sig_OnRightMouseClick);
    // The press alone is enough, no release is needed. It both reports window 3 and makes it
    // active in place of window 0.
    GridEvents::Press(Label(grid, 3), QPoint(5, 5), Qt::RightButton);
    QCOMPARE(Reports(rightClicks), (QList<QList<int>>{{3}}));
    QCOMPARE(grid.activeWndNo(), 3);
}

void tst_MosaiqInterface::replayButtonFollowsTheStrip()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    grid.SetShowWndNo(4);
    // The replay state follows the opening and closing of the strip and is kept per window, so
    // opening it on 2 must leave 1 unchecked.
    QVERIFY(!grid.btncheck(2, BTN_INSTANT_PLAYBACK));
    grid.OpenPlayBackSlider(2);
    QVERIFY(grid.btncheck(2, BTN_INSTANT_PLAYBACK));
    QVERIFY(!grid.btncheck(1, BTN_INSTANT_PLAYBACK));
    grid.ClosePlayBackSlider(2);
    QVERIFY(!grid.btncheck(2, BTN_INSTANT_PLAYBACK));
}

void tst_MosaiqInterface::titleBarReplayButtonShowsTheStrip_data()
{
    QTest::addColumn<bool>("openBefore");
    // What the replay's report does after the click: 1 opens the strip, -1 closes it, 0 none
    // comes (no recording to replay).
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("checkedAfterClick");
    QTest::addColumn<bool>("checkedAfterReport");
    QTest::newRow("closed, nothing to replay") << false << 0 << false << false;
    QTest::newRow("closed, the replay starts") << false << 1 << false << true;
    QTest::newRow("open, the replay stops") << true << -1 << true << false;
}

// The title bar's replay button is checked while the window's strip is open: a click asks for the
// replay or its end, and only the report of either changes the button.
void tst_MosaiqInterface::titleBarReplayButtonShowsTheStrip()
{
    QFETCH(bool, openBefore);
    QFETCH(int, report);
    QFETCH(bool, checkedAfterClick);
    QFETCH(bool, checkedAfterReport);
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    grid.SetShowWndNo(4);
    if (openBefore)
        grid.OpenPlayBackSlider(2);
    // The bar arrives after the strip may have been opened, so it has to pick up the window's
    // present state when it is placed.
    grid.showTitle(2);
    QPushButton* replay = TitleButton(grid, "btninstant");
    QCOMPARE(replay->isChecked(), openBefore);
    QSignalSpy reports(&grid, &CMosaiq::sig_OnWndBtnClick);
    replay->click();
    QCOMPARE(Reports(reports), (QList<QList<int>>{{2, BTN_INSTANT_PLAYBACK}}));
    // A checkable button normally toggles itself when clicked. The expected state equals the one
    // before the click in every row, so the grid must not let that toggle stand.
    QCOMPARE(replay->isChecked(), checkedAfterClick);
    if (report > 0)
        grid.OpenPlayBackSlider(2);
    else if (report < 0)
        grid.ClosePlayBackSlider(2);
    QCOMPARE(replay->isChecked(), checkedAfterReport);
}

void tst_MosaiqInterface::normalSplitMarksItsButton_data()
{
    // The index is a position in the normal split table, not a window count: 0 holds 1 window, 4
    // holds 9 and 5 holds 16.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("count");
    QTest::newRow("sixteen") << 5 << "btnSixteenFrame" << 16;
    QTest::newRow("nine") << 4 << "btnNineFrame" << 9;
    QTest::newRow("one") << 0 << "btnSignalFrame" << 1;
}

void tst_MosaiqInterface::normalSplitMarksItsButton()
{
    QFETCH(int, index);
    QFETCH(QString, button);
    QFETCH(int, count);
    CMosaiq& grid = MakeGrid(WND_TYPE_LIVEVIEW);
    // Starting from the four-window split gives btnFourFrame a mark to lose, so the last check
    // shows that the old button is cleared as well as the new one set.
    grid.SetShowWndNo(4);
    // As the live page's restore of a saved split reaches the grid.
    grid.slot_changePageNo(0, index);
    QCOMPARE(grid.PageWndCount(), count);
    const auto* const bar = grid.findChild<CMonitorToolBar*>();
    QVERIFY(bar);
    QVERIFY(bar->findChild<QToolButton*>(button)->isChecked());
    QVERIFY(!bar->findChild<QToolButton*>(QStringLiteral("btnFourFrame"))->isChecked());
}

void tst_MosaiqInterface::playbackStates()
{
    CMosaiq& grid = MakeGrid(WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(4);
    // States 1 and 2 both read back as checked, and 0 clears the audio button again.
    grid.SetWndBtnState(0, BTN_LOCAL_RECORD, 1);
    grid.SetWndBtnState(1, BTN_AUDIO, 2);
    QVERIFY(grid.btncheck(0, BTN_LOCAL_RECORD));
    QVERIFY(grid.btncheck(1, BTN_AUDIO));
    grid.SetWndBtnState(1, BTN_AUDIO, 0);
    QVERIFY(!grid.btncheck(1, BTN_AUDIO));

    // The speed is set for a window but read without one: GetSpeedInfo answers for the active
    // window, here 0 after the split. With no active window the text is empty.
    grid.SetSpeedInfo(0, 512);
    QCOMPARE(grid.GetSpeedInfo(), QStringLiteral("1/2X"));
    grid.SetActiveWnd(-1);
    QVERIFY(grid.GetSpeedInfo().isEmpty());

    // The length of the list decides: 86400 entries are accepted and 100 refused. A live grid
    // refuses even the list that a playback grid takes.
    QVERIFY(grid.SetTimerPeriod(QList<unsigned int>(86400, 0xff0000u)));
    QVERIFY(!grid.SetTimerPeriod(QList<unsigned int>(100, 0xff0000u)));
    CMosaiq live(nullptr, WND_TYPE_LIVEVIEW, 4);
    QVERIFY(!live.SetTimerPeriod(QList<unsigned int>(86400, 0xff0000u)));
}

QTEST_MAIN(tst_MosaiqInterface)
}  // namespace tst_mosaiqinterface

#include "tst_mosaiqinterface.moc"
