// The instant-playback strip, the live tool bar and the playback tool bar with its progress bar.
#include "CLinSliderWidget.h"
#include "CMonitorToolBar.h"
#include "CPlaybackSliderWidget.h"
#include "CPlaybackToolBar.h"
#include "CSplitCustomDialog.h"
#include "CTimePlayBackWidget.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "TestGridHost.h"
#include "SkinStyleSheet.h"
#include "TranslateText.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// The order counts: splitButtonsEmitCounts_data pairs these names by index with the window counts
// 1, 4, 6, 8, 9 and 16, and CheckedSplitButtons reports in this order too.
const QStringList SPLIT_BUTTONS{"btnSignalFrame", "btnFourFrame", "btnSixFrame",
                                "btnEightFrame",  "btnNineFrame", "btnSixteenFrame"};

// Returns a list instead of a single name, so that two buttons checked at once, or none, show up
// in a comparison. Each name has to exist in the bar, as the found button is used directly.
QStringList CheckedSplitButtons(const CMonitorToolBar& bar)
{
    QStringList checked;
    for (const QString& name : SPLIT_BUTTONS) {
        if (bar.findChild<QToolButton*>(name)->isChecked())
            checked << name;
    }
    return checked;
}

// Call AttachCountMenu on the bar first, since the more button's menu is read here. The count
// comes from the action's data, not from its text.
QList<int> CheckedMenuCounts(const CMonitorToolBar& bar)
{
    QList<int> counts;
    for (const QAction* action : bar.findChild<QToolButton*>("btmMoreFrame")->menu()->actions()) {
        if (action->isChecked())
            counts << action->data().toInt();
    }
    return counts;
}

} // namespace

// QtTest runs init and cleanup around each data row too, so every row starts with a fresh
// installation and host. The tests reach the buttons and sliders mostly by object name, which
// makes those names part of what the widgets promise: renaming one breaks the lookup at run time,
// not the build. The strip needs no host, while both bars are built on m_grid.
class tst_GridToolBars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripIgnoresPositionsWhileHeld();
    void stripKeepsReleaseWhilePaused_data();
    void stripKeepsReleaseWhilePaused();
    void stripPauseAndUntouchedSlider();
    void stripPauseButtonShowsWhatAClickDoes_data();
    void stripPauseButtonShowsWhatAClickDoes();

    void splitButtonsEmitCounts_data();
    void splitButtonsEmitCounts();
    void liveBarButtons();
    void tourBarMenu();
    void showWndNoMarks_data();
    void showWndNoMarks();
    void splitMenuOpensAboveTheMoreButton();
    void programWidgetsGoLeftOfEarlierOnes();

    void playbackButtonKinds_data();
    void playbackButtonKinds();
    void switchBarAndFullScreen();
    void buttonStates_data();
    void buttonStates();
    void recordDisabledUntilEnabledAgain();
    void disablingPlayClearsTheTimeLine();
    void disablingSound();
    void progressHeldWhileHandleIsPressed();
    void progressReleaseSeeksUnderTheMouse_data();
    void progressReleaseSeeksUnderTheMouse();
    void volume();
    void hoverTips_data();
    void hoverTips();
    void progressScale();

private:
    CPlaybackToolBar* PlaybackBar();

    // Declared before the host, so that it is also destroyed after it if cleanup has not run.
    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<TestGridHost> m_grid;
};

// Loaded once for the whole run, because the library keeps the first language file it accepts. The
// expected texts, such as "Full screen" and "Slow", come from it, so WELO_SOURCE_DIR has to name
// the source folder.
void tst_GridToolBars::initTestCase()
{
    SetGridLanguageFile(qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/Language/English.ini"));
}

// The fixture comes first, as it creates the skin instance on which LoadSplits is called; the
// splits are loaded before a test builds its bar.
void tst_GridToolBars::init()
{
    m_fixture = std::make_unique<GridFixture>();
    CMosaiqSkin::GetInstance()->LoadSplits();
    m_grid = std::make_unique<TestGridHost>();
}

// Reverse order of init: the host, and the playback bar built on it, go while the installation
// they drew their settings from still exists.
void tst_GridToolBars::cleanup()
{
    m_grid.reset();
    m_fixture.reset();
}

// The bar is made with the host as its parent, so the tests keep a plain pointer and do not delete
// it. It stays hidden until a test shows the host, which is why many checks ask isVisibleTo
// instead of isVisible.
CPlaybackToolBar* tst_GridToolBars::PlaybackBar()
{
    auto* bar = new CPlaybackToolBar(m_grid.get());
    bar->setGeometry(0, 0, 850, CPlaybackToolBar::kHeight);
    return bar;
}

// A report carries a position and a time in seconds; while the handle is down both are dropped, as
// the unchanged tool tip shows. Letting go sends one seek with the handle's own value, 420, not
// the 900 reported in between.
void tst_GridToolBars::stripIgnoresPositionsWhileHeld()
{
    CTimePlayBackWidget strip;
    auto* slider = strip.findChild<QSlider*>("SdrTime");
    QSignalSpy seeks(&strip, &CTimePlayBackWidget::sig_ReplaySeek);

    strip.SetPlayPos(100, 0);
    QCOMPARE(slider->value(), 100);
    // The epoch, in local time.
    QCOMPARE(slider->toolTip(), QDateTime::fromSecsSinceEpoch(0).toString("yyyy.MM.dd hh:mm:ss"));

    // setSliderDown makes the slider emit its pressed and released signals, so it stands in for
    // the mouse without a visible window.
    slider->setSliderDown(true);
    slider->setValue(420);
    strip.SetPlayPos(900, 1700000000);
    QCOMPARE(slider->value(), 420);
    QCOMPARE(slider->toolTip(), QDateTime::fromSecsSinceEpoch(0).toString("yyyy.MM.dd hh:mm:ss"));
    slider->setSliderDown(false);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), 420);

    // The same report that was dropped before now takes effect at once. The replay is not paused
    // here, so nothing holds the handle at the release point as it does in
    // stripKeepsReleaseWhilePaused.
    strip.SetPlayPos(900, 1700000000);
    QCOMPARE(slider->value(), 900);
    QCOMPARE(slider->toolTip(), QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy.MM.dd hh:mm:ss"));
}

// In each row the handle is released at 420 while the picture stands at 100. For the second row,
// the two reports of 100 after resuming are stale and passed over, then 425 is close enough to 420
// to be taken as the seek's result, and 430 follows as normal play.
void tst_GridToolBars::stripKeepsReleaseWhilePaused_data()
{
    QTest::addColumn<QList<int>>("whilePaused"); // positions reported while paused after the release
    QTest::addColumn<QList<int>>("onceResumed"); // positions reported once the replay plays on
    QTest::addColumn<int>("shown");              // where the handle ends
    QTest::newRow("paused: the paused picture's position") << QList<int>{100, 100, 100} << QList<int>{} << 420;
    QTest::newRow("resumed: the seek shows") << QList<int>{100, 100} << QList<int>{100, 100, 425, 430} << 430;
    QTest::newRow("resumed: a report near the release at once") << QList<int>{100} << QList<int>{410} << 410;
    // No report here comes near 420, so a strip that waited for one would stay stuck for ever.
    // After some repeated reports it has to follow again and end at 705; which of the reports it
    // first follows is not fixed here.
    QTest::newRow("resumed: the seek landed later, where there is recording")
        << QList<int>{100} << QList<int>{700, 700, 700, 700, 700, 705} << 705;
}

// Released while the replay is paused, the handle stays where released: the paused picture's
// position, and the first positions once the replay plays on, do not take it back.
void tst_GridToolBars::stripKeepsReleaseWhilePaused()
{
    QFETCH(QList<int>, whilePaused);
    QFETCH(QList<int>, onceResumed);
    QFETCH(int, shown);
    CTimePlayBackWidget strip;
    auto* slider = strip.findChild<QSlider*>("SdrTime");
    auto* pause = strip.findChild<QPushButton*>("btnStop");
    QSignalSpy seeks(&strip, &CTimePlayBackWidget::sig_ReplaySeek);
    strip.SetPlayPos(100, 0);
    // Pausing comes before the release, because the hold on the handle is expected only for a seek
    // made during a pause.
    pause->click();
    slider->setSliderDown(true);
    slider->setValue(420);
    slider->setSliderDown(false);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), 420);
    // Checked after each report, as a handle that jumped to 100 and came back would otherwise go
    // unnoticed.
    for (int position : whilePaused) {
        strip.SetPlayPos(position, 0);
        QCOMPARE(slider->value(), 420);
    }
    // A row without later reports stays paused to its end, so its handle has to be at 420 still.
    if (!onceResumed.isEmpty())
        pause->click();
    // Only the last position is compared, which leaves the strip free in how many stale reports it
    // passes over.
    for (int position : onceResumed)
        strip.SetPlayPos(position, 0);
    QCOMPARE(slider->value(), shown);
}

// The button toggles, and its signal carries the new state: true for the click that pauses, false
// for the one that resumes.
void tst_GridToolBars::stripPauseAndUntouchedSlider()
{
    CTimePlayBackWidget strip;
    QSignalSpy pauses(&strip, &CTimePlayBackWidget::sig_btnStopClick);
    QSignalSpy seeks(&strip, &CTimePlayBackWidget::sig_ReplaySeek);
    auto* pause = strip.findChild<QPushButton*>("btnStop");
    pause->click();
    pause->click();
    QCOMPARE(pauses.count(), 2);
    QCOMPARE(pauses.at(0).at(0).toBool(), true);
    QCOMPARE(pauses.at(1).at(0).toBool(), false);

    // Keyboard and groove clicks move the slider without its handle: nothing is reported.
    auto* slider = strip.findChild<QSlider*>("SdrTime");
    // Neither a page step nor setValue sends the released signal, and that signal is what a seek
    // depends on. This also keeps the strip's own position updates from being sent back as seeks.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    slider->setValue(700);
    QCOMPARE(seeks.count(), 0);
    QCOMPARE(strip.findChild<QPushButton*>("btnclose")->size(), QSize(24, 24));
}

// Two clicks bring the button back to its first picture, which shows that the state toggles
// instead of sticking after the first click.
void tst_GridToolBars::stripPauseButtonShowsWhatAClickDoes_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("picture");
    for (const char* skin : {"ResourcesBlank", "ResourcesWhite"}) {
        // The skin name is part of the row name because QtTest rows are told apart by name; the
        // plain C strings are stored as QString, matching the columns.
        QTest::addRow("%s, playing", skin) << skin << 0 << "pause.png";
        QTest::addRow("%s, paused", skin) << skin << 1 << "play.png";
        QTest::addRow("%s, playing again", skin) << skin << 2 << "pause.png";
    }
}

// The strip's button, styled by the skin's live-view sheet as on the live page, shows the pause
// picture while the replay plays and the play picture while it is paused.
void tst_GridToolBars::stripPauseButtonShowsWhatAClickDoes()
{
    QFETCH(QString, skin);
    QFETCH(int, clicks);
    QFETCH(QString, picture);
    const QString skinFolder = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/") + skin;
    QWidget page;
    // The sheet is set on the parent, and the strip takes its style from there as a child. Setting
    // it on the strip itself would not test the rules as they apply within a page.
    page.setStyleSheet(ReadSkinStyleSheet(skinFolder + QStringLiteral("/Qss/liveviewsheet.qss"), skinFolder));
    // Stops early when the sheet could not be read; the picture comparison further down would then
    // fail without showing why.
    QVERIFY(!page.styleSheet().isEmpty());
    auto* strip = new CTimePlayBackWidget(&page);
    page.resize(400, 40);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* pause = strip->findChild<QPushButton*>("btnStop");
    for (int i = 0; i < clicks; ++i)
        pause->click();

    // Each picture drawn at its own size, centred, over what lies behind; the button draws its
    // picture smaller, so the right one is only nearer, by half again at least.
    const QImage shown = pause->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Sums the differences of red, green and blue over all pixels between the grabbed button and a
    // picture of the same size built here; 0 means identical. One pixel adds at most 3 * 255 =
    // 765, and the sum is kept in 64 bits.
    const auto distanceTo = [&shown, &skinFolder](const QString& name) {
        const QImage art(skinFolder + QStringLiteral("/LiveView/ToolBar/") + name);
        QImage expected(shown.size(), QImage::Format_RGB32);
        // The button's corner pixel is taken for the background, so the area around the drawing
        // adds little to the distance of either picture.
        expected.fill(shown.pixel(0, 0));
        // The painter is a temporary that ends with this statement, so drawing is finished before
        // the pixels are read below.
        QPainter(&expected).drawImage(QPoint((shown.width() - art.width()) / 2, (shown.height() - art.height()) / 2), art);
        qint64 distance = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                distance += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        }
        return distance;
    };
    const QString other = picture == QLatin1String("play.png") ? QStringLiteral("pause.png") : QStringLiteral("play.png");
    const qint64 toWanted = distanceTo(picture);
    const qint64 toOther = distanceTo(other);
    // The wanted picture's distance has to be under two thirds of the other's: 1000 against 1600
    // passes (3000 < 3200), 1000 against 1500 does not. If neither picture could be loaded, both
    // distances would be equal and the check would fail too.
    QVERIFY2(toWanted * 3 < toOther * 2, qPrintable(QStringLiteral("%1 off by %2, %3 by %4").arg(picture).arg(toWanted).arg(other).arg(toOther)));
}

void tst_GridToolBars::splitButtonsEmitCounts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("count");

    // Paired by index with SPLIT_BUTTONS; a button added there needs its count at the same place
    // here.
    const int counts[] = {1, 4, 6, 8, 9, 16};
    for (int k = 0; k < SPLIT_BUTTONS.size(); ++k)
        QTest::newRow(qPrintable(SPLIT_BUTTONS.at(k))) << SPLIT_BUTTONS.at(k) << counts[k];
}

// Sixteen is clicked first so that another button is checked beforehand, and its check has to go
// when the row's button is clicked. The last signal is read instead of a fixed number of them,
// since in the sixteen row the same button is clicked twice.
void tst_GridToolBars::splitButtonsEmitCounts()
{
    QFETCH(QString, button);
    QFETCH(int, count);

    CMonitorToolBar bar(m_grid.get());
    QSignalSpy counts(&bar, &CMonitorToolBar::changePageNum);
    bar.findChild<QToolButton*>("btnSixteenFrame")->click();
    bar.findChild<QToolButton*>(button)->click();
    QCOMPARE(counts.last().at(0).toInt(), count);
    QCOMPARE(CheckedSplitButtons(bar), QStringList{button});
}

void tst_GridToolBars::liveBarButtons()
{
    CMonitorToolBar bar(m_grid.get());
    QSignalSpy kinds(&bar, &CMonitorToolBar::wndBtnClicked);
    QSignalSpy fullScreen(&bar, &CMonitorToolBar::wndfullScreen);
    for (const char* name : {"btnPrive", "btnNext", "btnSaveView", "btnPVplayer"})
        bar.findChild<QToolButton*>(name)->click();
    // Four buttons are clicked but three kinds arrive: the full screen button has a signal of its
    // own and reports no kind.
    QCOMPARE(kinds.count(), 3);
    QCOMPARE(kinds.at(0).at(0).value<Btn_type_EX>(), BTN_PREVIOUS_PAGE);
    QCOMPARE(kinds.at(1).at(0).value<Btn_type_EX>(), BTN_NEXT_PAGE);
    QCOMPARE(kinds.at(2).at(0).value<Btn_type_EX>(), BTN_SAVE_VIEW);
    QCOMPARE(fullScreen.count(), 1);
    QCOMPARE(bar.findChild<QToolButton*>("btnPVplayer")->toolTip(), QStringLiteral("Full screen"));
    // Paging leaves the keyboard focus where it was, while the save button may take it.
    QCOMPARE(bar.findChild<QToolButton*>("btnNext")->focusPolicy(), Qt::NoFocus);
    QVERIFY(bar.findChild<QToolButton*>("btnSaveView")->focusPolicy() != Qt::NoFocus);
}

void tst_GridToolBars::tourBarMenu()
{
    CMonitorToolBar bar(m_grid.get());
    bar.AttachCountMenu();
    bar.SetTourMode();
    // The bar is never shown, so isVisible would be false for each button; isVisibleTo tells
    // whether a button was hidden within the bar itself.
    for (const char* name : {"btnSaveView", "btnPrive", "btnNext", "btnPVplayer"})
        QVERIFY2(!bar.findChild<QToolButton*>(name)->isVisibleTo(&bar), name);
    QVERIFY(bar.findChild<QToolButton*>("btnSixFrame")->isVisibleTo(&bar));

    QSignalSpy counts(&bar, &CMonitorToolBar::changePageNum);
    QMenu* menu = bar.findChild<QToolButton*>("btmMoreFrame")->menu();
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList{"25", "36", "64"}));
    // The entry at index 1 is 36. Choosing it has to clear the split buttons as well, so that
    // button row and menu never mark two counts together.
    menu->actions().at(1)->trigger();
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 36);
    QCOMPARE(CheckedMenuCounts(bar), QList<int>{36});
    QCOMPARE(CheckedSplitButtons(bar), QStringList{});
}

// Each row is a sequence of calls, of which only the last may leave a mark. The counts 49 and 5
// have neither a split button nor a menu entry, so they take away the mark of the 4 or 8 set
// before and put none in its place.
void tst_GridToolBars::showWndNoMarks_data()
{
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QStringList>("checkedButtons");
    QTest::addColumn<QList<int>>("checkedMenuCounts");

    QTest::newRow("nine") << QList<int>{9} << QStringList{"btnNineFrame"} << QList<int>{};
    QTest::newRow("four after sixteen") << QList<int>{16, 4} << QStringList{"btnFourFrame"} << QList<int>{};
    QTest::newRow("the same count twice") << QList<int>{6, 6} << QStringList{"btnSixFrame"} << QList<int>{};
    QTest::newRow("25 checks its menu entry") << QList<int>{25} << QStringList{} << QList<int>{25};
    QTest::newRow("49 has no entry: only the more button") << QList<int>{4, 49} << QStringList{} << QList<int>{};
    QTest::newRow("5 unchecks and checks nothing") << QList<int>{8, 5} << QStringList{} << QList<int>{};
}

void tst_GridToolBars::showWndNoMarks()
{
    QFETCH(QList<int>, calls);
    QFETCH(QStringList, checkedButtons);
    QFETCH(QList<int>, checkedMenuCounts);

    CMonitorToolBar bar(m_grid.get());
    bar.AttachCountMenu();
    QSignalSpy counts(&bar, &CMonitorToolBar::changePageNum);
    for (int count : calls)
        bar.SetShowWndNo(count);
    QCOMPARE(CheckedSplitButtons(bar), checkedButtons);
    QCOMPARE(CheckedMenuCounts(bar), checkedMenuCounts);
    // Marking a count from outside sends no changePageNum. Otherwise a grid that marks its new
    // count on the bar would be asked to change the count again.
    QCOMPARE(counts.count(), 0);
}

// The host has to be on the screen, since the menu's place is given in global coordinates.
void tst_GridToolBars::splitMenuOpensAboveTheMoreButton()
{
    m_grid->show();
    auto* bar = new CMonitorToolBar(m_grid.get());
    // Puts the bar along the lower edge of the host: 430 + 50 is its height of 480.
    bar->setGeometry(0, 430, 640, 50);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    QSignalSpy splits(bar, &CMonitorToolBar::sig_btnWndSwidch);
    auto* more = bar->findChild<QToolButton*>("btmMoreFrame");
    more->click();
    CSplitCustomDialog* menu = bar->SplitMenu();
    QVERIFY(menu->isVisible());
    // With the more button at global (400, 500) the menu opens at (250, 250). The offset is fixed,
    // so it has to change along with the menu's size if the menu is to stay just above the button.
    QCOMPARE(menu->pos(), bar->mapToGlobal(more->pos()) - QPoint(150, 250));

    menu->findChild<QToolButton*>("btnC2")->click();
    QCOMPARE(splits.count(), 1);
    QCOMPARE(splits.at(0), QVariantList({1, 1}));
}

// AddBarWidget places a widget right behind the save button and pushes earlier ones to the right,
// so the second one added stands at index 1 and the first at 2. InsertBarWidget takes a plain
// layout index, in which the spacer counts too: 4 is the place just after it.
void tst_GridToolBars::programWidgetsGoLeftOfEarlierOnes()
{
    CMonitorToolBar bar(m_grid.get());
    auto* layout = qobject_cast<QHBoxLayout*>(bar.layout());
    QWidget first;
    QWidget second;
    QWidget placed;
    bar.AddBarWidget(&first);
    bar.AddBarWidget(&second);
    bar.InsertBarWidget(4, &placed);
    QCOMPARE(layout->itemAt(0)->widget()->objectName(), QStringLiteral("btnSaveView"));
    QCOMPARE(layout->itemAt(1)->widget(), &second);
    QCOMPARE(layout->itemAt(2)->widget(), &first);
    QVERIFY(layout->itemAt(3)->spacerItem());
    QCOMPARE(layout->itemAt(4)->widget(), &placed);
    QCOMPARE(layout->contentsMargins(), QMargins(15, 0, 25, 0));
    // The bar lets go of the program's widgets before they go.
    for (QWidget* widget : {&first, &second, &placed})
        widget->setParent(nullptr);
}

// The kinds are written as numbers, not enumerators, so that a renumbered enumeration fails here
// as well as in a wrongly wired button.
void tst_GridToolBars::playbackButtonKinds_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");

    QTest::newRow("download") << "m_downloadBtn" << 24;
    QTest::newRow("open") << "m_openBtn" << 13;
    QTest::newRow("snapshot") << "m_screenshotBtn" << 3;
    QTest::newRow("record") << "m_saveBtn" << 1;
    QTest::newRow("clip") << "m_clipBtn" << 26;
    QTest::newRow("slow") << "m_slowBtn" << 16;
    QTest::newRow("play") << "m_playBtn" << 14;
    QTest::newRow("stop") << "m_stopBtn" << 0;
    QTest::newRow("fast") << "m_quickBtn" << 15;
    QTest::newRow("sound") << "m_audioBtn" << 4;
    QTest::newRow("switch bar") << "m_typeBtn" << 18;
    QTest::newRow("one window") << "m_btn1" << 19;
    QTest::newRow("four") << "m_btn4" << 20;
    QTest::newRow("six") << "m_btn6" << 21;
    QTest::newRow("eight") << "m_btn8" << 22;
    QTest::newRow("nine") << "m_btn9" << 23;
}

void tst_GridToolBars::playbackButtonKinds()
{
    QFETCH(QString, button);
    QFETCH(int, kind);

    CPlaybackToolBar* bar = PlaybackBar();
    QSignalSpy kinds(bar, &CPlaybackToolBar::wndBtnClicked);
    auto* clicked = bar->findChild<QToolButton*>(button);
    clicked->click();
    QCOMPARE(kinds.count(), 1);
    QCOMPARE(int(kinds.at(0).at(0).value<Btn_type_EX>()), kind);
    // The stop button acts like a push button: after a click it must not stay down, or it would
    // look as if stopping were a lasting state.
    if (button == "m_stopBtn")
        QVERIFY(!clicked->isChecked());
}

// The bar starts with the time line, and exactly one of time line and progress bar is shown at a
// time.
void tst_GridToolBars::switchBarAndFullScreen()
{
    CPlaybackToolBar* bar = PlaybackBar();
    QCOMPARE(bar->height(), 90);
    QCOMPARE(bar->ViewType(), int(PLAYBACK_VIEW_TIMELINE));
    QVERIFY(bar->TimeLine()->isVisibleTo(bar));
    QVERIFY(!bar->ProgressBar()->isVisibleTo(bar));
    QVERIFY(!bar->findChild<QToolButton*>("m_typeBtn")->isVisibleTo(bar));

    // The button is hidden, but click() works on any enabled button, so the switch can still be
    // tried through it.
    bar->findChild<QToolButton*>("m_typeBtn")->click();
    QCOMPARE(bar->ViewType(), int(PLAYBACK_VIEW_PROGRESS));
    QVERIFY(bar->ProgressBar()->isVisibleTo(bar));
    QVERIFY(!bar->TimeLine()->isVisibleTo(bar));
    bar->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
    QVERIFY(bar->TimeLine()->isVisibleTo(bar));

    QSignalSpy kinds(bar, &CPlaybackToolBar::wndBtnClicked);
    QSignalSpy fullScreen(bar, &CPlaybackToolBar::wndfullScreen);
    bar->findChild<QToolButton*>("btnPVplayer")->click();
    QCOMPARE(fullScreen.count(), 1);
    QCOMPARE(kinds.count(), 0);
}

// The kinds are 1 for record, 14 for play, 4 for sound and 3 for snapshot. Record treats -1 as
// disabled, 0 as off and other values such as 7 as on, while play ignores a state of 2. Each row
// lists all four flags, so a call that touches a button it should not is caught too.
void tst_GridToolBars::buttonStates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    // record checked, record enabled, play checked, sound checked
    QTest::addColumn<QList<bool>>("expected");

    QTest::newRow("record on") << 1 << 1 << QList<bool>{true, true, false, false};
    QTest::newRow("record any other state on") << 1 << 7 << QList<bool>{true, true, false, false};
    QTest::newRow("record off") << 1 << 0 << QList<bool>{false, true, false, false};
    QTest::newRow("record disabled") << 1 << -1 << QList<bool>{false, false, false, false};
    QTest::newRow("playing") << 14 << 1 << QList<bool>{false, true, true, false};
    QTest::newRow("play state 2 changes nothing") << 14 << 2 << QList<bool>{false, true, false, false};
    QTest::newRow("sound on") << 4 << 1 << QList<bool>{false, true, false, true};
    QTest::newRow("snapshot has no state") << 3 << 1 << QList<bool>{false, true, false, false};
}

void tst_GridToolBars::buttonStates()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QList<bool>, expected);

    CPlaybackToolBar* bar = PlaybackBar();
    bar->SetBtnState(kind, state);
    auto* record = bar->findChild<QToolButton*>("m_saveBtn");
    // The parentheses around the list keep its commas from being read as separate arguments of the
    // macro.
    QCOMPARE(
        (QList<bool>{record->isChecked(), record->isEnabled(), bar->findChild<QToolButton*>("m_playBtn")->isChecked(),
                     bar->findChild<QToolButton*>("m_audioBtn")->isChecked()}),
        expected);
}

// Disabling record with -1 lasts: a later state of 1 does not bring the button back, only
// SetToolBtnEnable does. A state report arriving late therefore cannot make recording available
// again.
void tst_GridToolBars::recordDisabledUntilEnabledAgain()
{
    CPlaybackToolBar* bar = PlaybackBar();
    auto* record = bar->findChild<QToolButton*>("m_saveBtn");
    bar->SetBtnState(BTN_LOCAL_RECORD, -1);
    bar->SetBtnState(BTN_LOCAL_RECORD, 1);
    QVERIFY(!record->isEnabled());
    bar->SetToolBtnEnable(true, true);
    QVERIFY(record->isEnabled());
}

// Gives the colours, time selection, checks and progress a value other than their default first,
// as the clearing would not be visible on a fresh bar.
void tst_GridToolBars::disablingPlayClearsTheTimeLine()
{
    CPlaybackToolBar* bar = PlaybackBar();
    // The time line takes one colour for each second of the day.
    QVERIFY(bar->SetTimerPeriod(QList<QRgb>(CPlaybackSliderWidget::kSecondsPerDay, qRgb(0, 200, 0))));
    bar->SetTimerSliderPose(10, 30, 0);
    bar->SetBtnState(BTN_PLAY_PAUSE, 1);
    bar->SetBtnState(BTN_LOCAL_RECORD, 1);
    bar->SetProgressValue(640);

    bar->SetToolBtnEnable(false, true);
    // The start values differ from the expected ones in every place, so a GetSelectedTime that
    // left a variable untouched would be noticed.
    short h1 = -1, m1 = -1, s1 = -1, h2 = 0, m2 = 0, s2 = 0;
    bar->GetSelectedTime(h1, m1, s1, h2, m2, s2);
    // Clearing does not empty the selection but widens it to the whole day, from 0:00:00 to
    // 23:59:59.
    QCOMPARE((QList<short>{h1, m1, s1, h2, m2, s2}), (QList<short>{0, 0, 0, 23, 59, 59}));
    const QList<QRgb>& colours = bar->TimeLine()->DayWidget()->Bar()->Colors();
    QVERIFY(std::all_of(colours.begin(), colours.end(), [](QRgb colour) { return colour == 0x80808080u; }));
    QCOMPARE(bar->ProgressBar()->GetValue(), 0);
    QVERIFY(!bar->findChild<QToolButton*>("m_playBtn")->isChecked());
    QVERIFY(!bar->findChild<QToolButton*>("m_saveBtn")->isChecked());
    // These work on a running playback and go with the first argument.
    for (const char* name :
         {"m_playBtn", "m_stopBtn", "m_quickBtn", "m_slowBtn", "m_saveBtn", "m_clipBtn", "m_screenshotBtn"})
        QVERIFY2(!bar->findChild<QToolButton*>(name)->isEnabled(), name);
    QVERIFY(!bar->ProgressBar()->isEnabled());
    // Opening, downloading, splitting and switching need no playback and stay usable. Sound is on
    // the list because its enabling hangs on the second argument, which is true here.
    for (const char* name :
         {"m_openBtn", "m_downloadBtn", "m_btn1", "m_btn4", "m_typeBtn", "btnPVplayer", "m_audioBtn"})
        QVERIFY2(bar->findChild<QToolButton*>(name)->isEnabled(), name);
}

// The counterpart to disabling play: a false second argument unchecks and disables the sound
// button and its slider, and the play button stays enabled.
void tst_GridToolBars::disablingSound()
{
    CPlaybackToolBar* bar = PlaybackBar();
    bar->SetBtnState(BTN_AUDIO, 1);
    bar->SetToolBtnEnable(true, false);
    auto* sound = bar->findChild<QToolButton*>("m_audioBtn");
    QVERIFY(!sound->isChecked());
    QVERIFY(!sound->isEnabled());
    QVERIFY(!bar->findChild<QSlider*>("m_audioSlider")->isEnabled());
    QVERIFY(bar->findChild<QToolButton*>("m_playBtn")->isEnabled());
}

// Follows the same rule as the strip: reports are dropped while the handle is down, the release
// sends one position, and the next report is followed again. The range is 0 to 1000, so 450 stands
// for 45 percent.
void tst_GridToolBars::progressHeldWhileHandleIsPressed()
{
    CPlaybackToolBar* bar = PlaybackBar();
    QSignalSpy positions(bar, &CPlaybackToolBar::playposeChanged);
    QSlider* handle = bar->ProgressBar()->Slider();
    QCOMPARE(handle->maximum(), 1000);
    bar->SetProgressValue(300);
    QCOMPARE(bar->ProgressBar()->GetValue(), 300);

    handle->setSliderDown(true);
    handle->setValue(450);
    bar->SetProgressValue(600);
    QCOMPARE(bar->ProgressBar()->GetValue(), 450);
    handle->setSliderDown(false);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.at(0).at(0).toInt(), 450);

    bar->SetProgressValue(700);
    QCOMPARE(bar->ProgressBar()->GetValue(), 700);
}

void tst_GridToolBars::progressReleaseSeeksUnderTheMouse_data()
{
    QTest::addColumn<bool>("fromHandle"); // the press on the handle, else on the groove
    QTest::addColumn<int>("percent");     // where the mouse is let go
    QTest::newRow("handle dragged to three quarters") << true << 75;
    QTest::newRow("handle dragged to the end") << true << 100;
    QTest::newRow("groove pressed at a third") << false << 33;
}

// Uses real mouse events, not setSliderDown, because the translation from pixels to a position is
// what is tested. The slider has to be laid out and on the screen first, as the rectangles below
// are asked from its style.
void tst_GridToolBars::progressReleaseSeeksUnderTheMouse()
{
    QFETCH(bool, fromHandle);
    QFETCH(int, percent);
    CPlaybackToolBar* bar = PlaybackBar();
    bar->ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    m_grid->resize(850, CPlaybackToolBar::kHeight);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    bar->ProgressBar()->grab();
    QSignalSpy positions(bar, &CPlaybackToolBar::playposeChanged);
    QSlider* slider = bar->ProgressBar()->Slider();
    // Starts the handle at 10 percent, away from every target, so that a gesture without effect
    // would not pass.
    bar->SetProgressValue(100);

    // Filled in by hand because QSlider's own initStyleOption is protected. Range and position
    // have to match the slider, or the style would place the handle elsewhere than it is drawn.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    // The handle's centre can travel the groove's width less one handle. With a groove of 360 and
    // a handle of 20 that is 340 pixels, so 75 percent lies at 10 + 255 = 265 from the groove's
    // left end.
    const int span = groove.width() - handle.width();
    const QPoint target(groove.left() + handle.width() / 2 + span * percent / 100, handle.center().y());
    // For a press on the groove start and target are the same point, so the moves below go nowhere
    // and the press alone has to bring the handle there.
    const QPoint start = fromHandle ? handle.center() : target;

    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(slider, start + (target - start) * step / 4);
    // A position report arriving meanwhile does not move the handle away from the mouse.
    bar->SetProgressValue(120);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, target);

    // The whole gesture gives a single seek, on release; the moves in between report nothing.
    QCOMPARE(positions.count(), 1);
    const int reported = positions.at(0).at(0).toInt();
    // Allows 15 of 1000 for rounding to whole pixels: a target of 33 percent may report 315 to
    // 345. The report of 120 sent during the gesture lies far outside each row's range.
    QVERIFY2(qAbs(reported - percent * 10) <= 15, qPrintable(QString::number(reported)));
    QCOMPARE(bar->ProgressBar()->GetValue(), reported);
}

// The lowest volume is 1, not 0. Without tracking, a drag changes the value only on release, so
// voiceChanged is not sent for every step on the way. SetVoiceValue does send it, unlike
// SetShowWndNo on the live bar, which stays silent.
void tst_GridToolBars::volume()
{
    CPlaybackToolBar* bar = PlaybackBar();
    QSignalSpy volumes(bar, &CPlaybackToolBar::voiceChanged);
    auto* slider = bar->findChild<QSlider*>("m_audioSlider");
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 10);
    QVERIFY(!slider->hasTracking());
    bar->SetVoiceValue(7);
    QCOMPARE(volumes.count(), 1);
    QCOMPARE(volumes.at(0).at(0).toInt(), 7);
    QCOMPARE(slider->toolTip(), QStringLiteral("7"));
}

void tst_GridToolBars::hoverTips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("tip");

    // The speed is put straight behind the word without a space; an empty speed leaves the word
    // alone.
    QTest::newRow("slow with the active window's speed") << "m_slowBtn"
                                                         << "1/2X" << false << "Slow1/2X";
    QTest::newRow("fast without an active window") << "m_quickBtn"
                                                   << "" << false << "Fast";
    QTest::newRow("play") << "m_playBtn"
                          << "" << false << "Play";
    QTest::newRow("pause while playing") << "m_playBtn"
                                         << "" << true << "Pause";
    QTest::newRow("stop") << "m_stopBtn"
                          << "" << false << "Stop";
    QTest::newRow("clip") << "m_clipBtn"
                          << "" << false << "Clip";
}

void tst_GridToolBars::hoverTips()
{
    QFETCH(QString, button);
    QFETCH(QString, speed);
    QFETCH(bool, playing);
    QFETCH(QString, tip);

    // Set before the hover, since the tip gets its speed through the host's GetSpeedInfo.
    m_grid->speedText = speed;
    CPlaybackToolBar* bar = PlaybackBar();
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    bar->SetBtnState(BTN_PLAY_PAUSE, playing ? 1 : 0);
    auto* hovered = bar->findChild<QToolButton*>(button);
    QCursor::setPos(hovered->mapToGlobal(QPoint(4, 4)));
    // The enter event is sent by hand for the same point as the pointer, so the test does not
    // depend on the window system delivering one after setPos.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), hovered->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(hovered, &enter);
    QTRY_COMPARE(QToolTip::text(), tip);
    // The pointer goes off the grid first: a tip closing under the pointer would enter the button again.
    QCursor::setPos(m_grid->mapToGlobal(QPoint(m_grid->width() + 50, m_grid->height() + 50)));
    GridEvents::Plain(hovered, QEvent::Leave);
    // The tip is shared by the whole application, so it has to be gone before the next row, which
    // could otherwise read this row's text.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_GridToolBars::progressScale()
{
    CLinSliderWidget progress;
    progress.SetRange(0, 1000);
    progress.resize(400, 50);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    progress.grab();
    // Twenty steps of (400 - 32) / 20 = 18 pixels from x 16; the row at 50 / 2 - 10.
    QCOMPARE(progress.Slider()->geometry().topLeft(), QPoint(16, 15));
    // The step is cut to whole pixels: 368 / 20 is 18.4, so the slider gets 20 * 18 = 360 and the
    // 8 pixels left over stay free at its right.
    QCOMPARE(progress.Slider()->width(), 360);
}

QTEST_MAIN(tst_GridToolBars)
#include "tst_gridtoolbars.moc"
