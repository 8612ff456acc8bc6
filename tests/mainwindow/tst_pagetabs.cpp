// Pages in tabs: opening or selecting them by kind in the main window or a tear-off window,
// the live-view numbers, closing, the tab limit, and the drags between windows.
#include "CGuiCenter.h"
#include "CNewtab.h"
#include "CPageTabBar.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "MainWindowRig.h"
#include "PageKinds.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QtTest>

#include <memory>

namespace {

// Sets all the low 16 bits, so that rights do not stand in the way of a test unless it narrows
// them itself.
constexpr int kAllRights = 0xFFFF;

// A small page for every kind, named after it.
void RegisterTestPages()
{
    // Kind 0, the start page, gets no factory here, and the tests expect a real CNewtab for it.
    // The factories are set through a static function and outlast a rig, so one call in
    // initTestCase serves all tests.
    for (int kind : {2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        CGuiCenter::SetPageFactory(static_cast<tab_type>(kind), [kind](int slot) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("page %1/%2").arg(kind).arg(slot));
            return page;
        });
    }
}

// Gives the titles from the front tab to the last, so one comparison checks both which tabs a
// window holds and their order.
QStringList Names(const CPageTabWindow* window)
{
    QStringList names;
    for (int i = 0; i < window->count(); ++i)
        names << window->TabName(i);
    return names;
}

// The kind whose tab carries that title.
tab_type KindOf(const QString& title)
{
    // Not every number in the range is a page kind, 3 for example, so FindPageKind is asked before
    // PageTitle. The first kind with the title wins, and an unknown title gives TAB_NONE.
    for (int kind = 0; kind <= TAB_RECORDPLAN; ++kind) {
        if (FindPageKind(kind) && PageTitle(kind) == title)
            return static_cast<tab_type>(kind);
    }
    return TAB_NONE;
}

// The text a style draws for a text with mnemonics: "&&" as "&", the "&" before a letter dropped.
QString Drawn(const QString& text)
{
    QString drawn;
    for (int i = 0; i < text.size(); ++i) {
        // At an "&" with a character after it, the loop skips to that character and keeps it:
        // "Tour && Task" becomes "Tour & Task" and "&Log" becomes "Log". A lone "&" at the very
        // end stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        drawn += text.at(i);
    }
    return drawn;
}

// A left click on a button of the painted tab row, where it is painted now.
void ClickTabRow(CPageTabWindow* window, int button)
{
    // The rectangle is asked for at each click, because the add-tab button shifts whenever a tab
    // is added or closed.
    QTest::mouseClick(window, Qt::LeftButton, {}, window->Frame()->PaintRect(button).center());
}

} // namespace

class TestPageTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void liveViewTakesLowestFreeNumber();
    void fourLiveViewsSelectTheFirst();
    void pageHeldByMinimisedTearOffIsSelectedThere();
    void overflowTabMovesToFront();
    void typeDecidesWhetherCurrentTabStays_data();
    void typeDecidesWhetherCurrentTabStays();
    void tearOffWindowKeepsItsStartTab();
    void closingLastTab();
    void dropPlacesTab();
    void onlyTabDraggedHomeHidesWindow();
    void addTabStopsAtLimit();
    void addTabButtonFollowsTheLastTab();
    void censusGoesPastHiddenWindow();
    void whiteSkinFindsTabsByData();
    void kindOutsideRightsOpensNothing();
    void kindWithoutPageOpensNothing();
    void appendTab_data();
    void appendTab();
    void appendLiveViewWithAllSlotsTaken();
    void tabListSelectsOverflowTab();
    void ampersandTitleReadsAsWritten();

private:
    // Opens a page beside the current tab.
    void Open(tab_type kind) { m_rig->Window()->slot_TabOpen(kind, 1); }
    // A point in no window's tab band.
    static QPoint Elsewhere() { return QPoint(3000, 2500); }

    // Made anew for each test by init and dropped by cleanup, so no tabs, rights or tear-off
    // windows carry over from one test to the next.
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestPageTabs::initTestCase()
{
    RegisterTestPages();
}

void TestPageTabs::init()
{
    // The last argument is the skin style, 1 here and 2 in whiteSkinFindsTabsByData. Every test
    // then starts with one tab, the start page, in a window wide enough for several; tests that
    // need overflow narrow it to 900.
    m_rig = std::make_unique<MainWindowRig>(MainWindowParts{}, MainWindowRig::Modules{}, 1);
    m_rig->Context()->m_nUserRights = kAllRights;
    FatherTabWidget* window = m_rig->Window();
    window->setGeometry(0, 0, 1800, 700);
    window->show();
    window->AddNewTab();
}

void TestPageTabs::cleanup()
{
    m_rig.reset();
}

void TestPageTabs::liveViewTakesLowestFreeNumber()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_LIVEVIEW);
    Open(TAB_LIVEVIEW);
    Open(TAB_LIVEVIEW);
    // Each page opened this way goes to the front, so the names read in reverse order of opening.
    QCOMPARE(Names(window), QStringList({"Live View 3", "Live View 2", "Live View 1", "New Tab"}));
    QCOMPARE(window->currentIndex(), 0);

    // The signal stands in for a click on the close button. With 1 and 3 still open, the next live
    // view takes 2 and not 4.
    emit window->tabCloseRequested(window->FindTab("Live View 2"));
    Open(TAB_LIVEVIEW);
    QCOMPARE(window->TabName(window->currentIndex()), QString("Live View 2"));
    QCOMPARE(window->count(), 4);
    // Slots count from 0 while titles count from 1, so "Live View 2" shows the widget of slot 1.
    QCOMPARE(window->widget(window->currentIndex()), CGuiCenter::GetInstance()->GetLiveViewWidget(1));
}

void TestPageTabs::fourLiveViewsSelectTheFirst()
{
    FatherTabWidget* window = m_rig->Window();
    for (int i = 0; i < 4; ++i)
        Open(TAB_LIVEVIEW);
    // Opening the log moves the selection away from the live views, so the fifth request visibly
    // selects "Live View 1". The count stays at 6: four live views, the log and the start page.
    Open(TAB_LOG);
    QCOMPARE(window->count(), 6);
    Open(TAB_LIVEVIEW);
    QCOMPARE(window->count(), 6);
    QCOMPARE(window->TabName(window->currentIndex()), QString("Live View 1"));
}

void TestPageTabs::pageHeldByMinimisedTearOffIsSelectedThere()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_EVENT);
    Open(TAB_LOG);
    window->sloself_tabDrag(window->FindTab("Event"), Elsewhere());
    ChildTabWidget* holder = window->TearOffWindow(0);
    QVERIFY(holder->isVisible());
    QCOMPARE(Names(holder), QStringList({"Event"}));
    // A second tab in the tear-off window makes the later check mean something: Event has to be
    // selected there, not merely be the only tab. The request must also bring the window back from
    // its minimised state.
    holder->AddNewTab();
    holder->setWindowState(Qt::WindowMinimized);
    const int mainTabs = window->count();

    Open(TAB_EVENT);
    QCOMPARE(window->count(), mainTabs);
    QCOMPARE(holder->TabName(holder->currentIndex()), QString("Event"));
    QVERIFY(!(holder->windowState() & Qt::WindowMinimized));
}

void TestPageTabs::overflowTabMovesToFront()
{
    FatherTabWidget* window = m_rig->Window();
    for (tab_type kind : {TAB_EVENT, TAB_PLAYBACK, TAB_LOG, TAB_USER, TAB_DEVICES, TAB_TOURTASK, TAB_EVENTCFG,
                          TAB_RECORDPLAN, TAB_EMAP})
        Open(kind);
    // Ten tabs, nine pages and the start page, do not fit into this width. The visible ones come
    // first, so the tab at index VisibleTabCount() is the first hidden one.
    window->resize(900, 700);
    QVERIFY(window->VisibleTabCount() < window->count());
    const QString last = window->TabName(window->count() - 1);
    QCOMPARE(last, QString("New Tab"));
    const QString overflow = window->TabName(window->VisibleTabCount());
    // The current tab is put at 1, so that ending at index 0 can only come from the request.
    // Asking for a hidden page moves its tab to the front instead of opening a second one.
    window->setCurrentIndex(1);
    const int before = window->count();
    window->slot_TabOpen(KindOf(overflow), 1);
    QCOMPARE(window->count(), before);
    QCOMPARE(window->currentIndex(), 0);
    QCOMPARE(window->TabName(0), overflow);
}

void TestPageTabs::typeDecidesWhetherCurrentTabStays_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("tabs");
    // Type 0 puts the new page in place of the current tab, type 1 adds it in front and leaves the
    // current tab alone.
    QTest::newRow("type 0 replaces the start tab") << 0 << QStringList({"Log"});
    QTest::newRow("type 1 keeps it") << 1 << QStringList({"Log", "New Tab"});
}

void TestPageTabs::typeDecidesWhetherCurrentTabStays()
{
    QFETCH(int, type);
    QFETCH(QStringList, tabs);
    FatherTabWidget* window = m_rig->Window();
    window->slot_TabOpen(TAB_LOG, type);
    QCOMPARE(Names(window), tabs);
    QCOMPARE(window->currentIndex(), 0);
}

void TestPageTabs::tearOffWindowKeepsItsStartTab()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_LOG);
    window->sloself_tabDrag(0, Elsewhere());
    ChildTabWidget* child = window->TearOffWindow(0);
    child->AddNewTab();
    // The start page's tile asks its own window.
    CNewtab* start = qobject_cast<CNewtab*>(child->widget(0));
    QVERIFY(start);
    // A page chosen on the start page of a tear-off window opens in that window, in front, and the
    // start tab stays. Compare type 0 in the main window, where the start tab is replaced.
    emit start->sig_TabOpen(TAB_USER);
    QCOMPARE(Names(child), QStringList({"User", "New Tab", "Log"}));
    QCOMPARE(child->currentIndex(), 0);
}

void TestPageTabs::closingLastTab()
{
    FatherTabWidget* window = m_rig->Window();
    const int openBefore = m_rig->Context()->m_nOpenPages;
    QPointer<QWidget> firstStart = window->widget(0);
    // The main window never stays empty: closing its last tab brings a new start page, so the
    // count of open pages ends where it began. A tear-off window, checked below, hides with no
    // tabs instead.
    emit window->tabCloseRequested(0);
    QCOMPARE(window->count(), 1);
    QVERIFY(qobject_cast<CNewtab*>(window->widget(0)));
    QCOMPARE(m_rig->Context()->m_nOpenPages, openBefore);
    // The closed start page went with its tab.
    QTRY_VERIFY(firstStart.isNull());

    Open(TAB_LOG);
    window->sloself_tabDrag(0, Elsewhere());
    ChildTabWidget* child = window->TearOffWindow(0);
    QVERIFY(child->isVisible());
    emit child->tabCloseRequested(0);
    QVERIFY(!child->isVisible());
    QCOMPARE(child->count(), 0);
}

void TestPageTabs::dropPlacesTab()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_LOG);
    Open(TAB_USER);
    Open(TAB_EVENT);
    const QPoint first(400, 300);
    window->sloself_tabDrag(window->FindTab("Log"), first);
    ChildTabWidget* zero = window->TearOffWindow(0);
    QCOMPARE(zero->pos(), first);
    QCOMPARE(zero->size(), QSize(1024, 768));

    // On window 0's band: in front there.
    const int band = window->Bar()->height();
    // Guards the drop points that follow: band / 2 must lie inside the band and differ from its
    // edges.
    QVERIFY(band > 2);
    const QPoint top = zero->geometry().topLeft();
    window->sloself_tabDrag(window->FindTab("User"), top + QPoint(50, band / 2));
    QCOMPARE(Names(zero), QStringList({"User", "Log"}));
    QCOMPARE(zero->currentIndex(), 0);
    QVERIFY(!window->TearOffWindow(1)->isVisible());

    // Just below the band: the next free window, at the drop point.
    const QPoint below = top + QPoint(50, band);
    window->sloself_tabDrag(window->FindTab("Event"), below);
    ChildTabWidget* one = window->TearOffWindow(1);
    QVERIFY(one->isVisible());
    QCOMPARE(Names(one), QStringList({"Event"}));
    QCOMPARE(one->pos(), below);
    QCOMPARE(one->size(), QSize(1024, 768));
    QCOMPARE(Names(window), QStringList({"New Tab"}));
}

void TestPageTabs::onlyTabDraggedHomeHidesWindow()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_LOG);
    window->sloself_tabDrag(0, QPoint(500, 400));
    ChildTabWidget* child = window->TearOffWindow(0);
    QCOMPARE(Names(child), QStringList({"Log"}));

    // Released above the tear-off window's bar, over the main window's band.
    CPageTabBar* bar = child->Bar();
    const QPoint home = window->geometry().topLeft() + QPoint(300, window->Bar()->height() / 2);
    // The two positions are set independently: the local y of -1 lies above the tear-off bar and
    // makes the release a tear-off, while the global point lies in the main window's band and
    // decides where the tab lands.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, -1), QPointF(home), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    QVERIFY(!child->isVisible());
    QCOMPARE(Names(window), QStringList({"Log", "New Tab"}));
    QCOMPARE(window->currentIndex(), 0);
}

void TestPageTabs::addTabStopsAtLimit()
{
    FatherTabWidget* window = m_rig->Window();
    QCOMPARE(m_rig->Context()->m_nOpenPages, 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // One page is open at the start and the limit is 18, so 17 of the 25 clicks add a tab and the
    // other 8 change nothing.
    for (int click = 0; click < 25; ++click)
        ClickTabRow(window, CTitleFrame::ADDTAB);
    QCOMPARE(m_rig->Context()->m_nOpenPages, 18);
    QCOMPARE(window->count(), 18);
}

// The add-tab button moves with the row's end as tabs come and go.
void TestPageTabs::addTabButtonFollowsTheLastTab()
{
    FatherTabWidget* window = m_rig->Window();
    window->show();
    auto rowEnd = [window] {
        const CPageTabBar* bar = window->Bar();
        // QRect's right edge is its last pixel inside, so 1 is added to get the first pixel after
        // the tab: a tab at 0 with width 100 ends at 99 and the button starts at 100. The mapping
        // is needed because the button's rectangle is in window coordinates.
        return bar->mapTo(window, bar->tabRect(window->count() - 1).topRight()).x() + 1;
    };
    const CTitleFrame* frame = window->Frame();
    // The retrying comparison lets the event loop run, as the button may move only after pending
    // layout events.
    QTRY_COMPARE(frame->PaintRect(CTitleFrame::ADDTAB).x(), rowEnd());
    const int oneTab = rowEnd();
    Open(TAB_LOG);
    Open(TAB_USER);
    QTRY_COMPARE(frame->PaintRect(CTitleFrame::ADDTAB).x(), rowEnd());
    QVERIFY(rowEnd() > oneTab);
    emit window->tabCloseRequested(2);
    QTRY_COMPARE(frame->PaintRect(CTitleFrame::ADDTAB).x(), rowEnd());
}

void TestPageTabs::censusGoesPastHiddenWindow()
{
    FatherTabWidget* window = m_rig->Window();
    Open(TAB_LOG);
    Open(TAB_USER);
    Open(TAB_LIVEVIEW);
    // Windows 0, 1 and 2 take a tab each; live view 1 ends in window 2.
    window->sloself_tabDrag(window->FindTab("Log"), QPoint(100, 100));
    window->sloself_tabDrag(window->FindTab("User"), QPoint(2000, 100));
    window->sloself_tabDrag(window->FindTab("Live View 1"), QPoint(100, 1500));
    ChildTabWidget* holder = window->TearOffWindow(2);
    QCOMPARE(Names(holder), QStringList({"Live View 1"}));
    // Closing its only tab hides window 0 while windows 1 and 2 are still in use. The search for
    // taken live-view numbers must not stop at the hidden window, or it would miss "Live View 1"
    // in window 2 and hand out 1 again.
    emit window->TearOffWindow(0)->tabCloseRequested(0);
    QVERIFY(!window->TearOffWindow(0)->isVisible());

    Open(TAB_LIVEVIEW);
    QCOMPARE(window->TabName(window->currentIndex()), QString("Live View 2"));
    QCOMPARE(Names(holder), QStringList({"Live View 1"}));
}

void TestPageTabs::whiteSkinFindsTabsByData()
{
    // The old rig is dropped first, because a plain assignment would build the second one while
    // the first still exists.
    m_rig.reset();
    m_rig = std::make_unique<MainWindowRig>(MainWindowParts{}, MainWindowRig::Modules{}, 2);
    m_rig->Context()->m_nUserRights = kAllRights;
    FatherTabWidget* window = m_rig->Window();
    window->resize(1800, 700);
    window->show();
    window->AddNewTab();
    Open(TAB_LOG);
    Open(TAB_USER);
    // Painting turns the log's tab into a picture tab: its text becomes empty and its title is
    // found in the tab data. Opening the log again must still find it at index 1 and leave the
    // count at 3.
    window->Bar()->grab();
    QCOMPARE(window->Bar()->tabText(1), QString());
    QCOMPARE(window->Bar()->tabData(1).toString(), QString("Log"));
    Open(TAB_LOG);
    QCOMPARE(window->count(), 3);
    QCOMPARE(window->currentIndex(), 1);
}

void TestPageTabs::kindOutsideRightsOpensNothing()
{
    FatherTabWidget* window = m_rig->Window();
    // Playback and log only.
    m_rig->Context()->m_nUserRights = 0x4100;
    // Type 0 would replace the start tab, so a page opened against the rights would show up in the
    // names below. AppendTab reports its refusal with 0.
    window->slot_TabOpen(TAB_USER, 0);
    window->slot_TabOpen(TAB_LIVEVIEW, 0);
    QCOMPARE(window->AppendTab(TAB_EVENT), 0);
    QCOMPARE(Names(window), QStringList({"New Tab"}));
    window->slot_TabOpen(TAB_LOG, 1);
    QCOMPARE(Names(window), QStringList({"Log", "New Tab"}));
}

void TestPageTabs::kindWithoutPageOpensNothing()
{
    FatherTabWidget* window = m_rig->Window();
    CGuiCenter::SetPageFactory(TAB_RECORDPLAN, {});
    window->slot_TabOpen(TAB_RECORDPLAN, 0);
    QCOMPARE(window->AppendTab(TAB_RECORDPLAN), 0);
    // The empty factory would stay in force for the tests that follow, so the full set is
    // registered again.
    RegisterTestPages();
    QCOMPARE(Names(window), QStringList({"New Tab"}));
    QCOMPARE(window->currentIndex(), 0);
}

// A result of 1 does not prove that a tab was added: kinds 3 and 16 are no pages, yet give 1 and
// leave the window as it was. Kind 10 has a factory here and is still refused with 0. The open
// pages count from 1, the start page.
void TestPageTabs::appendTab_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("openPages");
    QTest::newRow("event") << 5 << 1 << QStringList({"New Tab", "Event"}) << 2;
    QTest::newRow("live view") << 2 << 1 << QStringList({"New Tab", "Live View 1"}) << 2;
    QTest::newRow("start page") << 0 << 1 << QStringList({"New Tab", "New Tab"}) << 2;
    QTest::newRow("device configuration") << 10 << 0 << QStringList({"New Tab"}) << 1;
    QTest::newRow("no page kind 3") << 3 << 1 << QStringList({"New Tab"}) << 1;
    QTest::newRow("no page kind 16") << 16 << 1 << QStringList({"New Tab"}) << 1;
}

void TestPageTabs::appendTab()
{
    QFETCH(int, kind);
    QFETCH(int, result);
    QFETCH(QStringList, tabs);
    QFETCH(int, openPages);
    FatherTabWidget* window = m_rig->Window();
    QCOMPARE(window->AppendTab(static_cast<tab_type>(kind)), result);
    QCOMPARE(Names(window), tabs);
    // AppendTab puts the tab at the end and leaves the selection alone, unlike slot_TabOpen, which
    // adds in front and selects.
    QCOMPARE(window->currentIndex(), 0);
    QCOMPARE(m_rig->Context()->m_nOpenPages, openPages);
}

void TestPageTabs::appendLiveViewWithAllSlotsTaken()
{
    FatherTabWidget* window = m_rig->Window();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(window->AppendTab(TAB_LIVEVIEW), 1);
    // With all four slots taken AppendTab refuses and returns 0, where slot_TabOpen would select
    // "Live View 1".
    QCOMPARE(window->AppendTab(TAB_LIVEVIEW), 0);
    QCOMPARE(Names(window), QStringList({"New Tab", "Live View 1", "Live View 2", "Live View 3", "Live View 4"}));
}

void TestPageTabs::tabListSelectsOverflowTab()
{
    FatherTabWidget* window = m_rig->Window();
    for (tab_type kind : {TAB_EVENT, TAB_PLAYBACK, TAB_LOG, TAB_USER, TAB_DEVICES, TAB_TOURTASK, TAB_EVENTCFG})
        Open(kind);
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int visible = window->VisibleTabCount();
    QVERIFY(visible < window->count());
    QVERIFY(window->Frame()->TabListShown());
    ClickTabRow(window, CTitleFrame::TABLIST);
    // The tab list button lies on the title frame, so its click must not leave the frame in a
    // window drag.
    QVERIFY(!window->Frame()->IsDragging());
    QMenu* menu = window->TabListMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), window->count() - visible);
    // The menu holds just the hidden tabs, in tab order, so action i belongs to tab visible + i.
    // With 8 tabs and 5 visible it has 3 actions, and action 1 is the tab at index 6.
    const QString chosen = window->TabName(visible + 1);
    menu->actions().at(1)->trigger();
    QCOMPARE(window->TabName(0), chosen);
    QCOMPARE(window->currentIndex(), 0);
}

// A title holding "&" reads as written on its tab and in the tab list, and is still found by it.
void TestPageTabs::ampersandTitleReadsAsWritten()
{
    FatherTabWidget* window = m_rig->Window();
    const QString title = PageTitle(TAB_TOURTASK);
    QCOMPARE(title, QString("Tour & Task"));
    for (tab_type kind : {TAB_TOURTASK, TAB_EVENT, TAB_PLAYBACK, TAB_LOG, TAB_USER, TAB_DEVICES, TAB_EVENTCFG})
        Open(kind);
    window->resize(900, 700);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int opened = window->count();
    int index = window->FindTab(title);
    QVERIFY(index >= 0);
    QStyleOptionTab option;
    // Takes the text the bar hands to the style. Drawn then undoes the mnemonic marking, so the
    // comparison is with what the user sees, however the "&" is stored.
    window->Bar()->initStyleOption(&option, index);
    QCOMPARE(Drawn(option.text), title);

    // Opened again, it is found by its title and selected, not opened twice.
    window->setCurrentIndex(window->FindTab("Log"));
    Open(TAB_TOURTASK);
    QCOMPARE(window->count(), opened);
    QCOMPARE(window->TabName(window->currentIndex()), title);

    // Past the visible tabs, the tab list shows it as written and brings it to the front.
    index = window->FindTab(title);
    // Moved to the end, the tab is hidden for certain once fewer tabs are visible than open, and
    // it is the last entry of the menu.
    window->Bar()->moveTab(index, window->count() - 1);
    QVERIFY(window->VisibleTabCount() < window->count());
    ClickTabRow(window, CTitleFrame::TABLIST);
    QMenu* menu = window->TabListMenu();
    QVERIFY(menu);
    QAction* last = menu->actions().constLast();
    QCOMPARE(Drawn(last->text()), title);
    last->trigger();
    QCOMPARE(window->TabName(0), title);
    QCOMPARE(window->FindTab(title), 0);
}

QTEST_MAIN(TestPageTabs)
#include "tst_pagetabs.moc"
