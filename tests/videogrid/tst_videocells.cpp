// The grid's cells and its title bar: button kinds by grid type, the cells' states and reports,
// the instant-playback strip, drops by cell type, speed texts and the title bar following the
// mouse.
#include "CAlarmWidget.h"
#include "CMonitorWidget.h"
#include "CPlaybackWidget.h"
#include "CTimePlayBackWidget.h"
#include "CTourWidget.h"
#include "CVideoTitleWidget.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "TestGridHost.h"
#include "TranslateText.h"
#include "TreeItemRoles.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

// Expected log texts spell this number out as 5, so changing it means changing those strings too.
// It also has to differ from -1 and 2, which titleBarFollowsTheMouse uses for a bar that is over
// no window or over another one.
constexpr int WND = 5;

// The class follows the type, and a type without a case of its own, live view included, becomes a
// CMonitorWidget. The type is then set separately, because the constructors are given just the
// window number and the grid. No test deletes the returned cell.
CVideoWidget* MakeCell(int type, QWidget* grid)
{
    CVideoWidget* cell = nullptr;
    switch (type) {
    case WND_TYPE_ALARM:
        cell = new CAlarmWidget(WND, grid);
        break;
    case WND_TYPE_PLAYBACK:
        cell = new CPlaybackWidget(WND, grid);
        break;
    case WND_TYPE_TOUR:
        cell = new CTourWidget(WND, grid);
        break;
    default:
        cell = new CMonitorWidget(WND, grid);
        break;
    }
    cell->SetWndType(static_cast<_WND_TYPE>(type));
    return cell;
}

// Uses isVisibleTo() because the bar itself is not shown in these tests, and isVisible() would
// then be false for each button. The names come in the order of the bar's children, so comparing
// with a list checks the order of the buttons as well as the set.
QStringList VisibleButtons(const CVideoTitleWidget& bar)
{
    QStringList names;
    for (const QPushButton* button : bar.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&bar))
            names << button->objectName();
    }
    return names;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so each row starts with a new grid and
// an empty log. Most checks read that log, where the grid writes the calls it gets from bars and
// cells as text; calls that the grid passes on as signals are caught with QSignalSpy instead.
class tst_VideoCells : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleBarButtonsByGridType_data();
    void titleBarButtonsByGridType();
    void titleBarClicks_data();
    void titleBarClicks();
    void titleBarChecksTextAndLeave();
    void cellButtons_data();
    void cellButtons();
    void alarmStop();
    void surfaceReportsCarryTheWindow();
    void channelPickerDropsOnTourCellsOnly_data();
    void channelPickerDropsOnTourCellsOnly();
    void playbackSpeedTexts_data();
    void playbackSpeedTexts();
    void instantPlaybackStrip();
    void resetClearsTheWindow();
    void recordMarkShowsWhileRecording_data();
    void recordMarkShowsWhileRecording();
    void titleBarFollowsTheMouse_data();
    void titleBarFollowsTheMouse();

private:
    // Declared before the grid, so that even without cleanup() the grid would be destroyed first.
    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<TestGridHost> m_grid;
};

void tst_VideoCells::initTestCase()
{
    // Chosen once, before a bar or cell is built, since titleBarChecksTextAndLeave compares an
    // English tooltip. WELO_SOURCE_DIR has to be set for the run: without it the path shrinks to
    // /resources/Language/English.ini.
    SetGridLanguageFile(qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/Language/English.ini"));
}

void tst_VideoCells::init()
{
    // The fixture comes first so that it is in place while the grid is built.
    m_fixture = std::make_unique<GridFixture>();
    m_grid = std::make_unique<TestGridHost>();
}

void tst_VideoCells::cleanup()
{
    // Reverse order of init(): the grid goes while the fixture still stands.
    m_grid.reset();
    m_fixture.reset();
}

void tst_VideoCells::titleBarButtonsByGridType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("buttons");

    // The restore button is missing from this list on purpose: it counts as hidden until
    // ShowRemoteControl(true).
    const QStringList live{"btnLocalRecord", "btnsnapshot", "btnAudio", "btninstant", "btnZoomIn", "btnclose"};
    QTest::newRow("live") << int(WND_TYPE_LIVEVIEW) << live;
    // Neither live nor tour calls a mode setter in the test, so both rows check the set the bar
    // has straight from its constructor.
    QTest::newRow("tour") << int(WND_TYPE_TOUR) << live;
    QTest::newRow("playback") << int(WND_TYPE_PLAYBACK) << QStringList{"btnsnapshot", "btnZoomIn", "btnclose"};
    QTest::newRow("alarm") << int(WND_TYPE_ALARM) << QStringList{"btnclose"};
}

void tst_VideoCells::titleBarButtonsByGridType()
{
    QFETCH(int, type);
    QFETCH(QStringList, buttons);

    // The bar is a local with the grid as parent. It is destroyed at the end of the test, before
    // cleanup() deletes the grid, so the grid has no stale child left to delete.
    CVideoTitleWidget bar(m_grid.get());
    if (type == WND_TYPE_ALARM)
        bar.SetAlarmMode();
    else if (type == WND_TYPE_PLAYBACK)
        bar.SetPlaybackMode();
    QCOMPARE(bar.height(), 20);
    QCOMPARE(VisibleButtons(bar), buttons);
    // Restore joins them while the cell under the bar is enlarged for remote control.
    bar.ShowRemoteControl(true);
    // Restore has to come first and the mode's own buttons must stay as they were. For an alarm
    // bar the list is btnRemoteControl, btnclose, and after the switch back it is btnclose alone.
    QCOMPARE(VisibleButtons(bar), QStringList{"btnRemoteControl"} + buttons);
    bar.ShowRemoteControl(false);
    QCOMPARE(VisibleButtons(bar), buttons);
}

void tst_VideoCells::titleBarClicks_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("reported");

    // The number in each report is the button's Btn_type_EX value, the same number the cells
    // receive in cellButtons: 1 for record, 3 for snapshot, 4 for sound and so on.
    QTest::newRow("record") << false << "btnLocalRecord" << QStringList{"wndBtnClick 1"};
    QTest::newRow("snapshot") << false << "btnsnapshot" << QStringList{"wndBtnClick 3"};
    QTest::newRow("sound") << false << "btnAudio" << QStringList{"wndBtnClick 4"};
    QTest::newRow("instant playback") << false << "btninstant" << QStringList{"wndBtnClick 5"};
    QTest::newRow("zoom") << false << "btnZoomIn" << QStringList{"wndBtnClick 6"};
    QTest::newRow("close") << false << "btnclose" << QStringList{"wndBtnClick 9"};
    // This button is still hidden when the test clicks it. That works because click() asks just
    // that a button is enabled, not that it is visible.
    QTest::newRow("restore") << false << "btnRemoteControl" << QStringList{"wndBtnClick 12"};
    // One click gives two reports, and the list comparison fixes their order: 9 must reach the
    // grid before 25.
    QTest::newRow("alarm close: close, then stop alarm video")
        << true << "btnclose" << QStringList{"wndBtnClick 9", "wndBtnClick 25"};
}

void tst_VideoCells::titleBarClicks()
{
    QFETCH(bool, alarm);
    QFETCH(QString, button);
    QFETCH(QStringList, reported);

    CVideoTitleWidget bar(m_grid.get());
    if (alarm)
        bar.SetAlarmMode();
    // Buttons are looked up by object name, so these names are part of what the widget has to
    // keep. An unknown name gives a null pointer here, not a failed comparison.
    bar.findChild<QPushButton*>(button)->click();
    QCOMPARE(m_grid->log, reported);
}

void tst_VideoCells::titleBarChecksTextAndLeave()
{
    CVideoTitleWidget bar(m_grid.get());
    // Pairs each kind that has an on/off state with the object name of its button, so the loop can
    // set by kind and read the result from the real button.
    const struct
    {
        Btn_type_EX kind;
        const char* button;
    } checkable[] = {{BTN_LOCAL_RECORD, "btnLocalRecord"},
                     {BTN_AUDIO, "btnAudio"},
                     {BTN_INSTANT_PLAYBACK, "btninstant"},
                     {BTN_DIGITAL_ZOOM, "btnZoomIn"}};
    for (const auto& entry : checkable) {
        bar.SetBtnChecked(entry.kind, true);
        // The button name is the failure message, as the line number alone would not tell which
        // turn of the loop failed.
        QVERIFY2(bar.findChild<QPushButton*>(entry.button)->isChecked(), entry.button);
    }
    // Snapshot has no state to show.
    bar.SetBtnChecked(BTN_SNAPSHOT, true);
    QVERIFY(!bar.findChild<QPushButton*>("btnsnapshot")->isChecked());
    QCOMPARE(bar.findChild<QPushButton*>("btnZoomIn")->toolTip(), QStringLiteral("Digital zoom"));

    bar.SetTitleText(QStringLiteral("Gate 2"));
    QCOMPARE(bar.findChild<QLabel*>()->text(), QStringLiteral("Gate 2"));

    GridEvents::Plain(&bar, QEvent::Leave);
    // Comparing the whole log also shows that setting checks and the title text reported nothing
    // to the grid. The bar's own request is the text "hideTit" without a window number, unlike the
    // "hideTitle 5" that comes with a cell's window.
    QCOMPARE(m_grid->log, QStringList{"hideTit"});
}

void tst_VideoCells::cellButtons_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<bool>>("recordSoundZoom");

    // In a setChecked entry the order is button, state, window; in btnClicked it is window,
    // button. The first 6 turns zoom on ("setChecked 6 1 5"), the second turns it off ("setChecked
    // 6 0 5"), so the final state is false. Each time the new state goes to the bar before the
    // click is reported.
    QTest::newRow("zoom twice") << QList<int>{6, 6}
                                << QStringList{"setChecked 6 1 5", "btnClicked 5 6", "setChecked 6 0 5",
                                               "btnClicked 5 6"}
                                << QList<bool>{false, false, false};
    QTest::newRow("record") << QList<int>{1} << QStringList{"setChecked 1 1 5", "btnClicked 5 1"}
                            << QList<bool>{true, false, false};
    QTest::newRow("sound") << QList<int>{4} << QStringList{"setChecked 4 1 5", "btnClicked 5 4"}
                           << QList<bool>{false, true, false};
    // Button 3 is passed on without a setChecked entry, because there is no state to flip.
    QTest::newRow("snapshot keeps no state")
        << QList<int>{3} << QStringList{"btnClicked 5 3"} << QList<bool>{false, false, false};
    // The only trace is setMousMsg with 0 for window 5. A btnClicked entry here would be a
    // failure, since restoring is settled within the cell.
    QTest::newRow("restore ends the enlargement silently")
        << QList<int>{12} << QStringList{"setMousMsg 5 0"} << QList<bool>{false, false, false};
    // Same first step as restore, but the click is reported as well, and only after the
    // enlargement has been ended.
    QTest::newRow("close ends the enlargement and reports")
        << QList<int>{9} << QStringList{"setMousMsg 5 0", "btnClicked 5 9"} << QList<bool>{false, false, false};
}

void tst_VideoCells::cellButtons()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, log);
    QFETCH(QList<bool>, recordSoundZoom);

    CVideoWidget* cell = MakeCell(WND_TYPE_LIVEVIEW, m_grid.get());
    // Calls the slot directly, without a title bar, so the cell's own handling is tested alone.
    // The kinds run one after another on the same cell, which is what lets a second click undo the
    // first.
    for (int kind : kinds)
        cell->slot_wndBtnClick(static_cast<Btn_type_EX>(kind));
    QCOMPARE(m_grid->log, log);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split the macro's arguments.
    QCOMPARE((QList<bool>{cell->GetBtnCheck(BTN_LOCAL_RECORD), cell->GetBtnCheck(BTN_AUDIO),
                          cell->GetBtnCheck(BTN_DIGITAL_ZOOM)}),
             recordSoundZoom);
}

void tst_VideoCells::alarmStop()
{
    // The cast is valid because MakeCell creates a CAlarmWidget for this type. If that case ever
    // builds another class, this line has to change with it.
    auto* cell = static_cast<CAlarmWidget*>(MakeCell(WND_TYPE_ALARM, m_grid.get()));
    cell->slot_onStopClick();
    // The window has to become active before its button is reported. Button 0 is the same value
    // that a close request on the video label leads to in surfaceReportsCarryTheWindow.
    QCOMPARE(m_grid->log, (QStringList{"setActiveWnd 5", "btnClicked 5 0"}));
}

void tst_VideoCells::surfaceReportsCarryTheWindow()
{
    CVideoWidget* cell = MakeCell(WND_TYPE_LIVEVIEW, m_grid.get());
    QSubWidget* surface = cell->SubWidget();
    // PTZ commands, drops and regions leave the grid as signals and do not appear in its log, so
    // each needs a spy.
    QSignalSpy ptz(m_grid.get(), &TestGridHost::sig_SendPtzCommand);
    QSignalSpy dropped(m_grid.get(), &TestGridHost::sig_DragEvent);
    QSignalSpy region(m_grid.get(), &TestGridHost::sig_SelectRegion);

    emit surface->action(surface);
    emit surface->sig_rightBtnClick();
    emit surface->DoubleClickVideoWidget(WND, 1);
    emit surface->sig_sendPtzCommand(4, 0);
    emit surface->sig_selectRegion(WND, QPoint(1, 2), QPoint(3, 4));
    // Just the address of this item is compared later, so a local without a tree is enough.
    QTreeWidgetItem item;
    emit surface->Label()->sig_DragEvent(&item);
    // A close request posted to the video label stops the window's video.
    QCoreApplication::postEvent(surface->Label(), new QEvent(QMyLabel::CloseRequestEvent));
    // A posted event waits in the queue until the event loop runs. Without this call the last log
    // entry, "btnClicked 5 0", would be missing.
    QCoreApplication::processEvents();

    // Both setActiveWnd entries stand before rightClick, so the window is already active when its
    // right click is reported.
    QCOMPARE(m_grid->log,
             (QStringList{"setActiveWnd 5", "setActiveWnd 5", "rightClick 5", "dbClick 5 1", "btnClicked 5 0"}));
    QCOMPARE(ptz.count(), 1);
    // The surface sent (4, 0) without a window. The cell puts its own number in front, which gives
    // (5, 4, 0) at the grid.
    QCOMPARE(ptz.at(0), QVariantList({WND, 4, 0}));
    QCOMPARE(region.count(), 1);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.at(0).at(0).value<QTreeWidgetItem*>(), &item);
    QCOMPARE(dropped.at(0).at(1).toInt(), WND);
}

void tst_VideoCells::channelPickerDropsOnTourCellsOnly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("live, channel") << int(WND_TYPE_LIVEVIEW) << int(TREE_NODE_CHANNEL) << false;
    QTest::newRow("alarm, channel") << int(WND_TYPE_ALARM) << int(TREE_NODE_CHANNEL) << false;
    QTest::newRow("playback, channel") << int(WND_TYPE_PLAYBACK) << int(TREE_NODE_CHANNEL) << false;
    // The one accepted pair. The rows above change the cell and keep the channel, the rows below
    // keep the tour cell and change the kind, so both conditions are tested separately.
    QTest::newRow("tour, channel") << int(WND_TYPE_TOUR) << int(TREE_NODE_CHANNEL) << true;
    QTest::newRow("tour, device") << int(WND_TYPE_TOUR) << int(TREE_NODE_DEVICE) << false;
    QTest::newRow("tour, alarm input") << int(WND_TYPE_TOUR) << int(TREE_NODE_ALARM) << false;
}

void tst_VideoCells::channelPickerDropsOnTourCellsOnly()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(bool, accepted);

    CVideoWidget* cell = MakeCell(type, m_grid.get());
    QTreeWidgetItem item;
    item.setData(0, TREE_KIND_ROLE, kind);
    QWidget picker;
    MyMimeData payload;
    // The text is the tag that names the tree a drag started in; "2" is the tag of the channel
    // picker.
    payload.setText(QStringLiteral("2"));
    payload.SetItem(&item);
    payload.SetSourceWidget(&picker);
    QSignalSpy dropped(m_grid.get(), &TestGridHost::sig_DragEvent);
    // Qt hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell->SubWidget()->Label(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell->SubWidget()->Label(), &drop);
    // The drop is sent in the refused rows too, and there no drop signal may reach the grid.
    QCOMPARE(dropped.count(), accepted ? 1 : 0);
}

void tst_VideoCells::playbackSpeedTexts_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("text");

    // Speeds are counted in units of 1024 for normal: 2048 / 1024 gives "2X" and 128 / 1024 gives
    // "1/8X". Zero is a case of its own and must not come out as an empty text.
    QTest::newRow("paused reads as normal") << 0 << "1X";
    QTest::newRow("1/8") << 128 << "1/8X";
    QTest::newRow("1/4") << 256 << "1/4X";
    QTest::newRow("1/2") << 512 << "1/2X";
    QTest::newRow("normal") << 1024 << "1X";
    QTest::newRow("2") << 2048 << "2X";
    QTest::newRow("4") << 4096 << "4X";
    QTest::newRow("8") << 8192 << "8X";
    // 768 / 1024 would be 3/4. The text stays empty instead of being rounded to a neighbouring
    // speed.
    QTest::newRow("a speed without a text") << 768 << "";
}

void tst_VideoCells::playbackSpeedTexts()
{
    QFETCH(int, speed);
    QFETCH(QString, text);

    CVideoWidget* cell = MakeCell(WND_TYPE_PLAYBACK, m_grid.get());
    // A new playback cell reads "1X" before a speed has arrived, while after sig_resetWnd the text
    // is empty. Code that shows the speed has to cope with both.
    QCOMPARE(cell->GetSpeedText(), QStringLiteral("1X"));
    emit cell->sig_wndMesInfo(WND_MESSAGE_SPEED, speed, QString());
    QCOMPARE(cell->GetSpeedText(), text);
    emit cell->sig_resetWnd();
    QCOMPARE(cell->GetSpeedText(), QString());

    // Other cells keep no speed.
    CVideoWidget* live = MakeCell(WND_TYPE_LIVEVIEW, m_grid.get());
    emit live->sig_wndMesInfo(WND_MESSAGE_SPEED, speed, QString());
    QCOMPARE(live->GetSpeedText(), QString());
}

void tst_VideoCells::instantPlaybackStrip()
{
    CVideoWidget* cell = MakeCell(WND_TYPE_LIVEVIEW, m_grid.get());
    QSignalSpy checks(cell, &CVideoWidget::sig_setBtnCheck);
    // A position that arrives before the strip is open must be ignored, without opening the strip
    // or touching the button.
    cell->SetPlayBackSliderPos(100, 0);
    QCOMPARE(checks.count(), 0);

    cell->OpenPlayBackSlider();
    // Opening again has to be harmless: there is still one strip, one sig_setBtnCheck and one
    // entry in the log.
    cell->OpenPlayBackSlider();
    QCOMPARE(cell->findChildren<CTimePlayBackWidget*>().count(), 1);
    QVERIFY(cell->IsInstantPlaybackOpen());
    QCOMPARE(checks.count(), 1);
    // The first 5 is the instant-playback button, the last 5 is the window; they are equal by
    // chance.
    QCOMPARE(m_grid->log, QStringList{"setChecked 5 1 5"});

    cell->SetPlayBackSliderPos(250, 0);
    QCOMPARE(cell->PlayBackSlider()->findChild<QSlider*>("SdrTime")->value(), 250);
    // One signal came from opening and one from this position, so setting a position on an open
    // strip announces the button's state again.
    QCOMPARE(checks.count(), 2);

    QSignalSpy pauses(m_grid.get(), &TestGridHost::sig_btnStopClick);
    QSignalSpy closes(m_grid.get(), &TestGridHost::sig_btnCloseClick);
    QSignalSpy seeks(m_grid.get(), &TestGridHost::sig_ReplaySeek);
    // PlayBackSlider() answers null once the strip has been closed, so this pointer is used just
    // for the clicks before that.
    CTimePlayBackWidget* strip = cell->PlayBackSlider();
    strip->findChild<QPushButton*>("btnStop")->click();
    // The click merely reports that closing is wanted. The strip is still used on the next line,
    // and it goes when ClosePlayBackSlider() is called.
    strip->findChild<QPushButton*>("btnclose")->click();
    // Emitted by hand, without a drag. The slider still stands at the 250 set above, and that is
    // the position the seek reports.
    emit strip->findChild<QSlider*>("SdrTime")->sliderReleased();
    QCOMPARE(pauses.at(0), QVariantList({WND, true}));
    QCOMPARE(closes.at(0), QVariantList({WND}));
    QCOMPARE(seeks.at(0), QVariantList({WND, 250}));

    cell->ClosePlayBackSlider();
    QVERIFY(!cell->PlayBackSlider());
    QVERIFY(!cell->IsInstantPlaybackOpen());
    QCOMPARE(checks.last().at(0).value<Btn_type_EX>(), BTN_INSTANT_PLAYBACK);
    QCOMPARE(checks.last().at(1).toBool(), false);
    // Closing a strip that is already closed must not emit again, so the count is kept and
    // compared after the second call.
    const int reported = checks.count();
    cell->ClosePlayBackSlider();
    QCOMPARE(checks.count(), reported);
}

void tst_VideoCells::recordMarkShowsWhileRecording_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("live") << int(WND_TYPE_LIVEVIEW);
    QTest::newRow("playback") << int(WND_TYPE_PLAYBACK);
}

void tst_VideoCells::recordMarkShowsWhileRecording()
{
    QFETCH(int, type);
    CVideoWidget* cell = MakeCell(static_cast<_WND_TYPE>(type), m_grid.get());
    // The label needs an area, because the mark's rectangle is later checked to lie inside the
    // label's.
    cell->resize(320, 240);
    const auto* mark = cell->findChild<QLabel*>(QStringLiteral("recordMark"));
    QVERIFY(mark);
    QVERIFY(!mark->isVisibleTo(cell));

    // Without the mouse over the cell, so without the title bar.
    emit cell->sig_setBtnCheck(BTN_LOCAL_RECORD, true);
    QVERIFY(mark->isVisibleTo(cell));
    QVERIFY(cell->SubWidget()->Label()->geometry().contains(mark->geometry()));
    // Another button going off must leave the mark alone; a handler that looked just at the state
    // and not at the kind would hide it here.
    emit cell->sig_setBtnCheck(BTN_AUDIO, false);
    QVERIFY(mark->isVisibleTo(cell));
    // The state can change in two ways, by sig_setBtnCheck and by ToggleBtnCheck, and the mark has
    // to follow both.
    cell->ToggleBtnCheck(BTN_LOCAL_RECORD);
    QVERIFY(!mark->isVisibleTo(cell));
    cell->ToggleBtnCheck(BTN_LOCAL_RECORD);
    QVERIFY(mark->isVisibleTo(cell));
    emit cell->sig_resetWnd();
    QVERIFY(!mark->isVisibleTo(cell));
}

void tst_VideoCells::resetClearsTheWindow()
{
    CVideoWidget* cell = MakeCell(WND_TYPE_LIVEVIEW, m_grid.get());
    // Every state checked after the reset is first moved away from its resting value; otherwise a
    // reset that did nothing would pass.
    emit cell->sig_wndMesInfo(WND_MESSAGE_TITLE, 0, QStringLiteral("Gate 2"));
    emit cell->sig_wndMesInfo(WND_MESSAGE_TEXT, 0, QStringLiteral("Connecting"));
    emit cell->sig_setBtnCheck(BTN_LOCAL_RECORD, true);
    emit cell->sig_setBtnCheck(BTN_AUDIO, true);
    cell->ToggleBtnCheck(BTN_DIGITAL_ZOOM);
    cell->OpenPlayBackSlider();
    cell->SubWidget()->SetFunctionMode(1);
    cell->SubWidget()->SetRefreshEnabled(false);
    QCOMPARE(cell->TitleText(), QStringLiteral("Gate 2"));
    QCOMPARE(cell->SubWidget()->Label()->Message(), QStringLiteral("Connecting"));
    QVERIFY(m_grid->log.contains("setText Gate 2 5"));
    // The setup wrote entries of its own, so the log is emptied to leave just what the reset
    // writes.
    m_grid->log.clear();

    emit cell->sig_resetWnd();
    QVERIFY(cell->TitleText().isEmpty());
    QVERIFY(cell->SubWidget()->Label()->Message().isEmpty());
    QVERIFY(!cell->GetBtnCheck(BTN_LOCAL_RECORD) && !cell->GetBtnCheck(BTN_AUDIO) &&
            !cell->GetBtnCheck(BTN_DIGITAL_ZOOM));
    QVERIFY(!cell->IsInstantPlaybackOpen());
    QVERIFY(!cell->SubWidget()->IsPtzMode());
    QVERIFY(cell->SubWidget()->IsRefreshEnabled());
    // Only the instant-playback button (5) is reported as unchecked. Record, sound and zoom are
    // cleared too, but without entries for 1, 4 or 6. The title bar is told to go last.
    QCOMPARE(m_grid->log, (QStringList{"setChecked 5 0 5", "hideTitle 5"}));
}

void tst_VideoCells::titleBarFollowsTheMouse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("showingVideo");
    // The window the bar is over before the mouse comes in: -1 for none, WND for this cell, 2 for
    // a different cell.
    QTest::addColumn<int>("barOver");
    QTest::addColumn<bool>("shown");

    QTest::newRow("live, nothing playing") << int(WND_TYPE_LIVEVIEW) << false << -1 << false;
    QTest::newRow("live, playing") << int(WND_TYPE_LIVEVIEW) << true << -1 << true;
    // The bar is already in place, so the cell must not ask for it a second time.
    QTest::newRow("live, bar already over it") << int(WND_TYPE_LIVEVIEW) << true << WND << false;
    QTest::newRow("alarm, nothing playing") << int(WND_TYPE_ALARM) << false << -1 << true;
    // The bar is over window 2 at first, and that must not stop window 5 from asking for it.
    QTest::newRow("playback, playing") << int(WND_TYPE_PLAYBACK) << true << 2 << true;
    QTest::newRow("tour, playing") << int(WND_TYPE_TOUR) << true << -1 << false;
}

void tst_VideoCells::titleBarFollowsTheMouse()
{
    QFETCH(int, type);
    QFETCH(bool, showingVideo);
    QFETCH(int, barOver);
    QFETCH(bool, shown);

    CVideoWidget* cell = MakeCell(type, m_grid.get());
    // The cell covers x 100 to 299 and y 100 to 249 of the grid. So (150, 150) lies inside it, at
    // (50, 50) in its own coordinates, and (20, 20) lies outside.
    cell->setGeometry(100, 100, 200, 150);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // Refresh switched off is how a surface is marked as showing video, hence the negation.
    cell->SubWidget()->SetRefreshEnabled(!showingVideo);
    m_grid->titleWnd = barOver;
    m_grid->log.clear();

    // The real pointer is moved along with the event, because a Leave event carries no position
    // and the cell can tell inside from outside only by where the pointer is.
    QCursor::setPos(m_grid->mapToGlobal(QPoint(150, 150)));
    QEnterEvent enter(QPointF(50, 50), QPointF(150, 150), m_grid->mapToGlobal(QPointF(150, 150)));
    QApplication::sendEvent(cell, &enter);
    QCOMPARE(m_grid->log, shown ? QStringList{"showTitle 5"} : QStringList{});

    // Leaving for a place still inside the cell (the title bar) keeps the bar.
    m_grid->log.clear();
    GridEvents::Plain(cell, QEvent::Leave);
    QCOMPARE(m_grid->log, QStringList{});
    // Asked of the host, since the column "shown" would not do: in the row where the bar is
    // already over the cell, shown is false and yet leaving must hide the bar.
    const bool barOverCell = m_grid->titleWnd == WND;
    QCursor::setPos(m_grid->mapToGlobal(QPoint(20, 20)));
    GridEvents::Plain(cell, QEvent::Leave);
    // Where the bar is not over this cell, leaving it must report nothing, or it could take the
    // bar away from another window.
    QCOMPARE(m_grid->log, barOverCell ? QStringList{"hideTitle 5"} : QStringList{});
}

QTEST_MAIN(tst_VideoCells)
#include "tst_videocells.moc"
