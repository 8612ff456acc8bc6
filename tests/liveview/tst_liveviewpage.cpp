// The live-view page on a throw-away store: its sections, split, picture scale, tour controls,
// window numbers of other pages, and the window menu with its actions.

#include "CDeviceHandle.h"
#include "CInformation.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "COrganizationswnd.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CProjectCommandHandler.h"
#include "ModalAnswer.h"
#include "MonitorSchemeLock.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"
#include "UserRights.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using Values = QList<int>;

// Data values of a menu's entries, with the scale submenu's after a 0 for its entry.
Values ValuesOf(const QMenu* menu)
{
    // A null menu gives an empty list, so a test that expected a menu fails on the comparison
    // instead of crashing.
    Values values;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->isSeparator())
            continue;
        // A submenu's entry adds a single 0 whatever data it carries, and the actions inside it
        // are not listed; ScaleEntry looks at those.
        if (action->menu()) {
            values << 0;
            continue;
        }
        // An entry without data gives -1, which tells it from a real value of 0. The title line at
        // the top of a window's menu is such an entry.
        values << (action->data().isValid() ? action->data().toInt() : -1);
    }
    return values;
}

// Looks one level down, in the submenus only, so a top-level entry with the same value is not
// mistaken for a scale. Returns null when no submenu holds the value.
QAction* ScaleEntry(const QMenu* menu, int value)
{
    for (QAction* action : menu->actions()) {
        if (!action->menu())
            continue;
        for (QAction* scale : action->menu()->actions()) {
            if (scale->data().toInt() == value)
                return scale;
        }
    }
    return nullptr;
}

} // namespace

// Each test builds its own page on the stack, so the page is gone before cleanup() takes the store
// away. Nothing carries over between tests, because the fixtures are made anew each time.
class tst_LiveViewPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void form();
    void sections();
    void split_data();
    void split();
    void otherPagesWindowNumbers();
    void scaleOfAllWindows();
    void emptyTourCombo();
    void tourFreezesTheCombo();
    void planWithoutTasksIsNotStarted();
    void emptyWindowMenu();
    void liveWindowMenu_data();
    void liveWindowMenu();
    void scaleSubmenu();
    void closeAllAsksNothing();
    void cancelledCloseKeepsTheWindow();
    void remoteControlMode();
    void commandsReachOnlyAWindowInView_data();
    void commandsReachOnlyAWindowInView();

private:
    // A window of page 0 playing the channel of a fresh device.
    int PlayInWindow(int window, int devFac, int channel, int total);

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

// Qt Test runs this before each test function, and again for each row of a data-driven one, so
// every row starts with a fresh store and an empty message record.
void tst_LiveViewPage::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    // An operator with every menu right, tours included.
    m_store->Context()->m_nUserRights = ALL_MENU_RIGHTS;
}

void tst_LiveViewPage::cleanup()
{
    // The two singletons go first, while the recorder and the store they worked with still exist.
    // The members then go in the reverse order of init().
    CProjectCommandHandler::ReleaseInstance();
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

// Works on the handler and the context, not through the page's widgets. On page 0 the window
// number equals the index in the page, as page and index combine to page * 1000 + index. The
// window counts as playing as soon as this returns, with no device answering. Returns the new
// device's id, by which tests pick its messages out of the record.
int tst_LiveViewPage::PlayInWindow(int window, int devFac, int channel, int total)
{
    const int devId = m_store->AddDevice("dvr", 0, {1, total, 1, 0, devFac, 0, 0, true});
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, channel, 1, window, 1, 1, 0, 0, 0, 0);
    // This sets the context's active window but does not tell the grid; a test that needs the grid
    // to follow calls SetActiveWnd() as well.
    m_store->Context()->m_nActiveLiveWnd[0] = window;
    return devId;
}

void tst_LiveViewPage::form()
{
    CLiveViewWidget page(0);
    QCOMPARE(page.windowTitle(), QStringLiteral("CLiveViewWidget"));
    QVERIFY(page.OrganisationTree());
    QCOMPARE(page.OrganisationTree()->Page(), 0);
    QCOMPARE(page.ScaleCombo()->count(), 10);
    // An entry's data is not its index: entry 6 carries 7. Code that reads the combo has to use
    // the data.
    QCOMPARE(page.ScaleCombo()->itemData(6).toInt(), 7);
    QCOMPARE(m_store->Context()->m_nLiveSplit, 4);
    // isHidden() is used because the page is never shown: isVisible() would be false for every
    // child, while isHidden() tells what the page itself has hidden.
    QVERIFY(!page.TourButton()->isHidden());
    CLiveViewWidget second(1);
    QVERIFY(second.TourButton()->isHidden());
    QVERIFY(second.TourCombo()->isHidden());
}

void tst_LiveViewPage::sections()
{
    CLiveViewWidget page(0);
    auto* organisations = page.findChild<QFrame*>(QStringLiteral("frameOrganizations"));
    auto* views = page.findChild<QFrame*>(QStringLiteral("frameView"));
    auto* ptz = page.findChild<QFrame*>(QStringLiteral("framePTZ"));
    QVERIFY(!organisations->isHidden());
    QVERIFY(views->isHidden());
    QVERIFY(ptz->isHidden());
    // Either button toggles between the two trees.
    page.findChild<QPushButton*>(QStringLiteral("btnOrganizations"))->click();
    QVERIFY(organisations->isHidden());
    QVERIFY(!views->isHidden());
    // Pressed while the views are showing, this button brings the organisations back, although it
    // is the views' own button.
    page.findChild<QPushButton*>(QStringLiteral("btnView"))->click();
    QVERIFY(!organisations->isHidden());
    // The PTZ section opens beside the tree and does not replace it, so the organisations must
    // still be there afterwards.
    page.findChild<QPushButton*>(QStringLiteral("btnPTZ"))->click();
    QVERIFY(!ptz->isHidden());
    QVERIFY(!organisations->isHidden());
}

void tst_LiveViewPage::split_data()
{
    // A number the grid has no split for goes up to the next one it has: 5 gives 6, and both 20
    // and 25 give 36. Past the largest split the result stays at 64, and 0 gives the smallest, 1.
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("split");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("5") << 5 << 6;
    QTest::newRow("20") << 20 << 36;
    QTest::newRow("25") << 25 << 36;
    QTest::newRow("49") << 49 << 64;
    QTest::newRow("100") << 100 << 64;
}

void tst_LiveViewPage::split()
{
    QFETCH(int, asked);
    QFETCH(int, split);
    CLiveViewWidget page(0);
    page.setPageNum(asked);
    // The split is held twice, in the context and in the grid, and the two must agree after the
    // change.
    QCOMPARE(m_store->Context()->m_nLiveSplit, split);
    QCOMPARE(page.Grid()->PageWndCount(), split);
}

void tst_LiveViewPage::otherPagesWindowNumbers()
{
    std::vector<std::unique_ptr<CLiveViewWidget>> pages;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(std::make_unique<CLiveViewWidget>(i));
        // All pages start from window 0, so a page that wrongly took the number meant for another
        // would show it.
        pages.back()->Grid()->SetActiveWnd(0);
    }
    for (auto& page : pages) {
        page->setPageNum(16);
        // 1005 is page 1, window 5 (1 * 1000 + 5). Each page is handed the number and has to work
        // out whether it is its own.
        page->slo_setActiceWnd(1005);
    }
    QCOMPARE(pages[1]->Grid()->activeWndNo(), 5);
    QCOMPARE(m_store->Context()->m_nActiveLiveWnd[1], 5);
    for (int i : {0, 2, 3})
        QCOMPARE(pages[i]->Grid()->activeWndNo(), 0);
}

void tst_LiveViewPage::scaleOfAllWindows()
{
    CLiveViewWidget page(0);
    page.ScaleCombo()->setCurrentIndex(page.ScaleCombo()->findText(QStringLiteral("16:9")));
    for (int w = 0; w < CLiveViewWidget::WINDOWS; ++w)
        QCOMPARE(int(page.Grid()->getScaseType(w)), int(SCASE_16_9));
    // The window menu changes one window only.
    page.Grid()->SetActiveWnd(3);
    // Value 12 is the scale submenu's entry for the video's own size. It acts on the active
    // window, 3, so window 4 must keep the scale the combo gave it.
    page.RunWindowMenu(12);
    QCOMPARE(int(page.Grid()->getScaseType(3)), int(SCASE_VIDEO_SIZE));
    QCOMPARE(int(page.Grid()->getScaseType(4)), int(SCASE_16_9));
}

void tst_LiveViewPage::emptyTourCombo()
{
    CLiveViewWidget page(0);
    QCOMPARE(page.TourCombo()->count(), 0);
    page.TourButton()->click();
    // With no plan to run, the button must not stay pressed, or it would show a tour that does not
    // exist.
    QVERIFY(!page.TourButton()->isChecked());
    QCOMPARE(m_store->Context()->m_nTourRunning, 0);
    QVERIFY(!CProjectCommandHandler::GetInstance()->GetMonitorProject().isRunning());
}

void tst_LiveViewPage::tourFreezesTheCombo()
{
    CDataCenter* const store = m_store->Store();
    {
        // The lock lasts for this block only and is released before the page is built and reads
        // the plans.
        const MonitorSchemeLock lock(store);
        store->GetMonitorScheme()->AddPlan("morning")->AddTask(std::make_unique<XMLTask>(-1, "gate", 4, 10));
    }
    CLiveViewWidget page(0);
    QCOMPARE(page.TourCombo()->count(), 1);
    page.TourButton()->click();
    QVERIFY(page.TourButton()->isChecked());
    QVERIFY(!page.TourCombo()->isEnabled());
    QCOMPARE(m_store->Context()->m_nTourRunning, 1);
    QCOMPARE(m_store->Context()->m_strTourPlanName, QByteArray("morning"));
    QVERIFY(CProjectCommandHandler::GetInstance()->GetMonitorProject().isRunning());
    {
        const MonitorSchemeLock lock(store);
        store->GetMonitorScheme()->AddPlan("evening");
    }
    // A refresh asked for during a tour is held back: the combo keeps its one entry although the
    // scheme now has two plans.
    page.slot_updateCmbTourPlan();
    QCOMPARE(page.TourCombo()->count(), 1);
    page.TourButton()->click();
    QVERIFY(page.TourCombo()->isEnabled());
    QCOMPARE(m_store->Context()->m_nTourRunning, 0);
    QCOMPARE(m_store->Context()->m_nTourPlanId, -1);
    QVERIFY(!CProjectCommandHandler::GetInstance()->GetMonitorProject().isRunning());
    // No further refresh was asked for here: stopping the tour is what brings the plan added
    // meanwhile into the combo.
    QCOMPARE(page.TourCombo()->count(), 2);
}

// A plan without tasks would run showing nothing: it is not started, and the operator is told why.
void tst_LiveViewPage::planWithoutTasksIsNotStarted()
{
    CDataCenter* const store = m_store->Store();
    {
        const MonitorSchemeLock lock(store);
        store->GetMonitorScheme()->AddPlan("night");
    }
    CLiveViewWidget page(0);
    QStringList told;
    // The answer has to be in place before the click, since a modal box holds up the click until
    // it is closed. The texts are gathered first, then the box is accepted.
    ModalAnswer<CInformation> answer([&told](CInformation* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            told << label->text();
        box->accept();
    });
    page.TourButton()->click();
    QCOMPARE(answer.Count(), 1);
    QVERIFY2(told.contains(TranslateKey(QStringLiteral("LiveView.The tour plan %1 has no tasks")).arg("night")),
             qPrintable(told.join(" | ")));
    QVERIFY(!page.TourButton()->isChecked());
    QVERIFY(page.TourCombo()->isEnabled());
    QCOMPARE(m_store->Context()->m_nTourRunning, 0);
    QVERIFY(!CProjectCommandHandler::GetInstance()->GetMonitorProject().isRunning());
    // Given a task, the same plan starts.
    {
        const MonitorSchemeLock lock(store);
        store->GetMonitorScheme()->GetFirstPlan()->AddTask(std::make_unique<XMLTask>(-1, "gate", 4, 10));
    }
    page.TourButton()->click();
    QVERIFY(page.TourButton()->isChecked());
    QCOMPARE(m_store->Context()->m_nTourRunning, 1);
    // Still the one box from the first attempt: a start that succeeds tells the operator nothing.
    QCOMPARE(answer.Count(), 1);
    page.TourButton()->click();
    QCOMPARE(m_store->Context()->m_nTourRunning, 0);
}

void tst_LiveViewPage::emptyWindowMenu()
{
    CLiveViewWidget page(0);
    // The caller owns the menu that BuildWindowMenu() returns.
    std::unique_ptr<QMenu> menu(page.BuildWindowMenu(2));
    // A window that plays nothing gets its title, the scale submenu and the entries 5 and 10.
    // Entry 4, which closes a single window, is left out.
    QCOMPARE(ValuesOf(menu.get()), (Values{-1, 0, 5, 10}));
    // Windows are counted from 0 in the code and from 1 on the screen, so window 2 reads 3.
    QCOMPARE(menu->actions().at(0)->text(), TranslateKey(QStringLiteral("LiveView.Window")) + ":3");
}

void tst_LiveViewPage::liveWindowMenu_data()
{
    QTest::addColumn<int>("devFac");
    QTest::addColumn<int>("channel");
    QTest::addColumn<Values>("values");
    // The full list for an ordinary channel; the other rows differ from it by one entry. Factory
    // 12 lacks 2 (PTZ), factories 4 and 9 lack 3 (region), and the remote-control channel gains 7.
    QTest::newRow("factory 0") << 0 << 0 << Values{-1, 2, 3, 6, 413, 9, 0, 4, 5, 10};
    QTest::newRow("factory 12: no PTZ") << 12 << 0 << Values{-1, 3, 6, 413, 9, 0, 4, 5, 10};
    QTest::newRow("factory 4: no region") << 4 << 0 << Values{-1, 2, 6, 413, 9, 0, 4, 5, 10};
    QTest::newRow("factory 9: no region") << 9 << 0 << Values{-1, 2, 6, 413, 9, 0, 4, 5, 10};
    // The device is added with two channels, 0 and 1, so channel 2 is the first number past them.
    QTest::newRow("remote-control channel") << 0 << 2 << Values{-1, 2, 3, 6, 7, 413, 9, 0, 4, 5, 10};
}

void tst_LiveViewPage::liveWindowMenu()
{
    QFETCH(int, devFac);
    QFETCH(int, channel);
    QFETCH(Values, values);
    CLiveViewWidget page(0);
    PlayInWindow(1, devFac, channel, 2);
    std::unique_ptr<QMenu> menu(page.BuildWindowMenu(1));
    QCOMPARE(ValuesOf(menu.get()), values);
}

void tst_LiveViewPage::scaleSubmenu()
{
    CLiveViewWidget page(0);
    // The scale comes first and the window second.
    page.Grid()->setScaseType(SCASE_16_9, 2);
    std::unique_ptr<QMenu> menu(page.BuildWindowMenu(2));
    QVERIFY(ScaleEntry(menu.get(), 19)->isChecked());
    QVERIFY(!ScaleEntry(menu.get(), 12)->isChecked());
    QCOMPARE(ScaleEntry(menu.get(), 19)->text(), QStringLiteral("16:9"));
}

void tst_LiveViewPage::closeAllAsksNothing()
{
    CLiveViewWidget page(0);
    const int devId = PlayInWindow(0, 0, 0, 1);
    // The flag is set by hand, as nothing records here. In cancelledCloseKeepsTheWindow() the same
    // flag makes closing a single window ask first; closing all must not ask.
    m_store->Context()->GetLiveWndInfo(0, 0)->m_bRecording = 1;
    ModalAnswer<CInformation> boxes([](CInformation* box) { box->btnCancel_click(); });
    // Drops what opening the channel posted, so that only messages caused by the menu are counted.
    m_calls->Clear();
    page.RunWindowMenu(5);
    QCOMPARE(boxes.Count(), 0);
    int stops = 0;
    // The id is tested before the message is read, so a message of another kind is never read as a
    // stop. Each match adds one.
    for (const Inner_Msg_t& message : m_calls->Posted())
        stops += message.nMsgId == MSG_REALPLAY_STOP && ReadMsg<RealPlayStopMsg>(message).deviceId == devId;
    QCOMPARE(stops, 1);
    QCOMPARE(m_store->Context()->GetLiveWndInfo(0, 0)->m_nFunctionMode, -1);
}

void tst_LiveViewPage::cancelledCloseKeepsTheWindow()
{
    CLiveViewWidget page(0);
    PlayInWindow(0, 0, 0, 1);
    CPlayWndInfo* const wnd = m_store->Context()->GetLiveWndInfo(0, 0);
    wnd->m_bRecording = 1;
    // A mode other than the -1 that closing leaves behind, so a close that went ahead in spite of
    // the cancel would show.
    wnd->m_nFunctionMode = 2;
    ModalAnswer<CInformation> boxes([](CInformation* box) { box->btnCancel_click(); });
    m_calls->Clear();
    page.RunWindowMenu(4);
    QCOMPARE(boxes.Count(), 1);
    QVERIFY(m_calls->Posted().empty());
    QCOMPARE(wnd->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(wnd->m_nFunctionMode, 2);
}

void tst_LiveViewPage::remoteControlMode()
{
    CLiveViewWidget page(0);
    page.setPageNum(4);
    PlayInWindow(1, 0, 2, 2);
    page.RunWindowMenu(7);
    QVERIFY(page.Grid()->mousMsg(1));
    // In this mode no menu is built at all: the result is null, not an empty menu.
    QVERIFY(!page.BuildWindowMenu(1));
    m_calls->Clear();
    page.slot_DbClickWnd(1);
    QVERIFY(m_calls->Posted().empty());
    // The active window must lie below the windows per page.
    m_store->Context()->m_nActiveLiveWnd[0] = 4;
    // With four windows a page the valid indexes are 0 to 3, so 4 is the first one outside.
    page.slot_MouseMsg(0, 0, QPoint(5, 5));
    QVERIFY(m_calls->Posted().empty());
}

// The ways an operator commands "the active window".
enum ActiveWindowCommand { PTZ_PAD, MOUSE_PTZ, WINDOW_MENU, IMAGE_COLOURS };

void tst_LiveViewPage::commandsReachOnlyAWindowInView_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("msgId");
    QTest::newRow("PTZ pad") << int(PTZ_PAD) << int(MSG_PTZ_MOVE);
    QTest::newRow("PTZ by mouse") << int(MOUSE_PTZ) << int(MSG_PTZ_MOVE);
    QTest::newRow("window menu") << int(WINDOW_MENU) << int(MSG_REALPLAY_REPLAY_QUERY);
    QTest::newRow("image colours") << int(IMAGE_COLOURS) << int(MSG_REALPLAY_SET_COLOR);
}

void tst_LiveViewPage::commandsReachOnlyAWindowInView()
{
    QFETCH(int, command);
    QFETCH(int, msgId);
    CLiveViewWidget page(0);
    // Four windows a grid page: window 4 plays on the second page while the first is in view,
    // and becomes active as after a channel was dropped on window 3.
    const int devId = PlayInWindow(4, 0, 0, 1);
    // PlayInWindow() told only the context; the grid has to know the active window too.
    page.Grid()->SetActiveWnd(4);
    CPTZwnd* const panel = page.findChild<CPTZwnd*>();
    CPushButton* const up = panel->findChild<CPTZButtons*>(QStringLiteral("btnptz"))->m_btnUp;
    // Gives one command and returns how many messages of the expected kind it posted for this
    // device. The record is cleared first, so neither the opening nor an earlier run is counted.
    const auto run = [&] {
        m_calls->Clear();
        switch (command) {
        case PTZ_PAD:
            QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
            QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
            break;
        case MOUSE_PTZ:
            // The grid's code 1: up.
            emit page.Grid()->sig_SendPtzCommand(4, 1, 0);
            break;
        case WINDOW_MENU:
            page.RunWindowMenu(413);
            break;
        case IMAGE_COLOURS:
            // The call names no window: the handler itself has to find the active one and see
            // whether it is in view.
            CDeviceHandle::GetInstance()->SetColor(10, 20, 30, 40);
            break;
        }
        int found = 0;
        for (const Inner_Msg_t& message : m_calls->Posted()) {
            if (message.nMsgId == msgId && ReadMsg<ChannelMsg>(message).deviceId == devId)
                ++found;
        }
        return found;
    };
    // With four windows a page, window 4 is the first of the second page, so it is active but out
    // of sight.
    QCOMPARE(run(), 0);
    QVERIFY(!up->isEnabled());
    // The operator turns to the window's page: it is in view, and the commands reach it.
    page.Grid()->OnNextPage();
    QVERIFY(up->isEnabled());
    // The number of messages depends on the command, so the test asks for at least one and not for
    // an exact count.
    QVERIFY(run() > 0);
}

QTEST_MAIN(tst_LiveViewPage)
#include "tst_liveviewpage.moc"
