// The last run's pages: lastPage.xml read at start as Basic/Init asks and written at quit, the
// live windows preview.xml keeps, and who may view a channel.

#include "CGuiCenter.h"
#include "CPUandRAM.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "FixedLoadSampler.h"
#include "MainWindowRig.h"
#include "PageKinds.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_lastpages {

namespace {

constexpr int kAllRights = 0xFFFF;
// A single bit of kAllRights. The start-page rows use it for a user who may open playback but
// neither the live view nor the device list.
constexpr int kPlaybackRight = 0x4000;

// A small page for every kind.
void RegisterTestPages()
{
    // Plain widgets stand in for the real pages, so the tests exercise tabs and files without
    // devices. The slot argument is ignored, because the tabs are compared by title and not by
    // widget.
    for (int kind : {2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        CGuiCenter::SetPageFactory(static_cast<tab_type>(kind), [](int) { return new QWidget; });
}

QStringList Titles(const CPageTabWindow* window)
{
    QStringList titles;
    for (int i = 0; i < window->count(); ++i)
        titles << window->TabName(i);
    return titles;
}

// The live view has one page per slot and is titled by slot, so it can't go through PageTitle;
// these tests only ever expect slot 0.
QString Title(int kind)
{
    return kind == TAB_LIVEVIEW ? LiveViewTitle(0) : PageTitle(kind);
}

QStringList TitlesOf(const QList<int>& kinds)
{
    QStringList titles;
    for (int kind : kinds)
        titles << Title(kind);
    return titles;
}

// A missing file and an empty one both give an empty array, which is how the tests below ask
// whether a file was written.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test starts on a new rig from init(). A test that plays a second start replaces the rig
// itself, after copying the saved files into memory, and hands them to the new organisation
// folder.
class tst_LastPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startPages_data();
    void startPages();
    void tearOffWindows();
    void savedPagesAsTheSettingSays_data();
    void savedPagesAsTheSettingSays();
    void maximisedWindowComesBack();
    void geometryComesBackWhateverTheStartPage_data();
    void geometryComesBackWhateverTheStartPage();
    void placePartlyOffTheScreenComesBackWhole_data();
    void placePartlyOffTheScreenComesBackWhole();
    void savedLiveWindows();
    void overloadedMachineKeepsTheLastLiveWindows_data();
    void overloadedMachineKeepsTheLastLiveWindows();
    void channelViewRight_data();
    void channelViewRight();

private:
    // The folder is taken from the current rig, so the same name leads to another path once m_rig
    // is replaced.
    QString OrgFile(const char* name) const { return m_rig->Context()->m_strOrgPath + QLatin1Char('/') + name; }
    // Where the title bar's maximise puts the window.
    QRect MaximisedGeometry() const
    {
        // With m_bMaxtype set the window covers the whole screen, otherwise only the part the
        // desktop leaves free of task bars.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return m_rig->Context()->m_bMaxtype ? screen->geometry() : screen->availableGeometry();
    }

    // A failed QVERIFY marks the test as failed but returns only from this helper, not from the
    // test that called it.
    void WriteOrgFile(const char* name, const QByteArray& content) const
    {
        QFile file(OrgFile(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The next start, on an organisation folder holding the saved window file and, when not
    // empty, the page file, with start page `init` and the window at `start`; its window, shown
    // as the start-up shows it.
    FatherTabWidget* Restart(int init, const QByteArray& saved, const QByteArray& pages, const QRect& start)
    {
        // The old rig is destroyed before the new one is built. The assignment alone would build
        // the new one first, and two would exist side by side for a moment.
        m_rig.reset();
        m_rig = std::make_unique<MainWindowRig>();
        m_rig->Context()->m_nUserRights = kAllRights;
        m_rig->Context()->m_bRecoverPreview = false;
        // The settings have to be in place before LoadPreview(), which chooses the pages by them.
        m_rig->Context()->m_nInitPage = init;
        WriteOrgFile("mainWindow.xml", saved);
        if (!pages.isEmpty())
            WriteOrgFile("lastPage.xml", pages);
        FatherTabWidget* const window = m_rig->Window();
        // Set before LoadPreview(), so that `start` is what remains when the saved files give no
        // usable place.
        window->setGeometry(start);
        window->LoadPreview();
        return window;
    }

    std::unique_ptr<MainWindowRig> m_rig;
};

void tst_LastPages::initTestCase()
{
    RegisterTestPages();
}

void tst_LastPages::init()
{
    m_rig = std::make_unique<MainWindowRig>();
    CGlobalContext* const context = m_rig->Context();
    context->m_nUserRights = kAllRights;
    context->m_bRecoverPreview = false;
}

void tst_LastPages::cleanup()
{
    // Runs after a failed test as well, so no window is left over for the next one.
    m_rig.reset();
}

void tst_LastPages::startPages_data()
{
    QTest::addColumn<int>("init");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("current");
    // Current="2" counts the saved tabs 12, 10, 7, 5 and so means 7, the playback. With 10 left
    // out the list is 12, 7, 5, and the same page is at index 1, which the "Init 2" row expects.
    const QByteArray pages = R"(<?xml version="1.0" encoding="UTF-8"?>
<LastPage><Page No="-1" Current="2" X="40" Y="30"><Tab tabType="12"/><Tab tabType="10"/><Tab tabType="7"/><Tab tabType="5"/></Page></LastPage>)";
    QTest::newRow("Init 0") << 0 << kAllRights << pages << QList<int>{TAB_NONE} << 0;
    // The setting's page is the one shown.
    QTest::newRow("Init 1") << 1 << kAllRights << pages << QList<int>{TAB_NONE, TAB_LIVEVIEW} << 1;
    // The right decides over the setting: without it the start falls back to the one empty tab.
    QTest::newRow("Init 1, no live-view right") << 1 << kPlaybackRight << pages << QList<int>{TAB_NONE} << 0;
    // An empty array in the file column means that no file is written at all, unlike the next row,
    // whose file exists but can't be parsed.
    QTest::newRow("Init 2, no file") << 2 << kAllRights << QByteArray() << QList<int>{TAB_NONE} << 0;
    QTest::newRow("Init 2, not XML") << 2 << kAllRights << QByteArray("<LastPage><Page") << QList<int>{TAB_NONE} << 0;
    // Nothing could be opened without a tab.
    QTest::newRow("Init 2, no pages") << 2 << kAllRights << QByteArray("<LastPage/>") << QList<int>{TAB_NONE} << 0;
    // The device configuration before the current tab is not reopened: the same page stays current.
    QTest::newRow("Init 2") << 2 << kAllRights << pages << QList<int>{TAB_DEVICES, TAB_PLAYBACK, TAB_EVENT} << 1;
    // Another user's file opens only what this user may open.
    QTest::newRow("Init 2, fewer rights") << 2 << kPlaybackRight << pages << QList<int>{TAB_PLAYBACK} << 0;
}

void tst_LastPages::startPages()
{
    QFETCH(int, init);
    QFETCH(int, rights);
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, kinds);
    QFETCH(int, current);
    CGlobalContext* const context = m_rig->Context();
    context->m_nInitPage = init;
    context->m_nUserRights = rights;
    // Written before the window loads its pages; m_nInitPage and the rights are set for the same
    // reason.
    if (!file.isEmpty())
        WriteOrgFile("lastPage.xml", file);
    FatherTabWidget* const window = m_rig->Window();
    window->LoadPreview();
    QCOMPARE(Titles(window), TitlesOf(kinds));
    QCOMPARE(window->currentIndex(), current);
    // Only a start that opened the saved pages takes the window's place from the file. The test on
    // `init` is needed because "Init 1" also opens two tabs; the "fewer rights" row opens one, so
    // its place is not compared.
    if (init == 2 && kinds.size() > 1)
        QCOMPARE(window->pos(), QPoint(40, 30));
}

void tst_LastPages::tearOffWindows()
{
    m_rig->Context()->m_nInitPage = 2;
    // Page No="-1" is the main window, the other numbers are tear-off windows. Window 3 holds only
    // a device configuration (10), window 4 has the log (9) and the playback (7) with the second
    // one current, and 17 is a number that no window has.
    WriteOrgFile("lastPage.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<LastPage>
<Page No="-1" Current="0" X="0" Y="0"><Tab tabType="12"/></Page>
<Page No="3" Current="0" X="10" Y="20"><Tab tabType="10"/></Page>
<Page No="4" Current="1" X="50" Y="60"><Tab tabType="9"/><Tab tabType="7"/></Page>
<Page No="17" Current="0" X="0" Y="0"><Tab tabType="11"/></Page>
</LastPage>)");
    FatherTabWidget* const window = m_rig->Window();
    window->LoadPreview();
    QCOMPARE(Titles(window), TitlesOf({TAB_DEVICES}));
    // Only device-configuration tabs: the window stays hidden.
    QCOMPARE(window->TearOffWindow(3)->count(), 0);
    QVERIFY(!window->TearOffWindow(3)->isVisible());
    // Both tabs of this window can be reopened, so the saved index 1 needs no shift.
    ChildTabWidget* const shown = window->TearOffWindow(4);
    QCOMPARE(Titles(shown), TitlesOf({TAB_LOG, TAB_PLAYBACK}));
    QCOMPARE(shown->currentIndex(), 1);
    QVERIFY(shown->isVisible());
    // The saved place, raised where the screen is too low for the whole window below it.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // bottom() is the last row inside the rectangle, hence the + 1. On a work area of rows 0 to
    // 1079 the lowest top is 1079 + 1 - 768 = 312, so 60 stands; on rows 0 to 767 it is 0 and the
    // window is raised to the top edge.
    QCOMPARE(shown->geometry(), QRect(50, qMin(60, work.bottom() + 1 - 768), 1024, 768));
    // A window number past the last is skipped: the user page opened nowhere.
    for (int number = 0; number < FatherTabWidget::TEAR_OFF_WINDOWS; ++number)
        QVERIFY(!Titles(window->TearOffWindow(number)).contains(Title(TAB_USER)));
}

void tst_LastPages::savedPagesAsTheSettingSays_data()
{
    QTest::addColumn<int>("init");
    QTest::addColumn<bool>("written");
    QTest::newRow("Init 0") << 0 << false;
    QTest::newRow("Init 1") << 1 << false;
    QTest::newRow("Init 2") << 2 << true;
}

void tst_LastPages::savedPagesAsTheSettingSays()
{
    QFETCH(int, init);
    QFETCH(bool, written);
    // Start mode 1 is used only to open the live view, which gives the tabs 0 and 2; appending the
    // devices adds 12.
    m_rig->Context()->m_nInitPage = 1;
    FatherTabWidget* const window = m_rig->Window();
    window->LoadPreview();
    window->AppendTab(TAB_DEVICES);
    window->setCurrentIndex(1);
    window->TearOffWindow(2)->AppendTab(TAB_LOG);
    // Changed after the pages are open, so all three rows save the same windows and only the
    // setting at the quit makes the difference.
    m_rig->Context()->m_nInitPage = init;
    window->SavePreview();
    const QByteArray saved = ReadFile(OrgFile("lastPage.xml"));
    // Modes 0 and 1 must leave no page file behind; the rest of the test applies to mode 2 alone.
    QCOMPARE(!saved.isEmpty(), written);
    if (!written)
        return;
    // The place is read from the window and not fixed, as the test never set it. The replacement
    // works on bytes, so the result can be searched for in the raw file.
    const QByteArray expected = QByteArrayLiteral("<Page No=\"-1\" Current=\"1\" X=\"%1\" Y=\"%2\" Max=\"0\">")
                                    .replace("%1", QByteArray::number(window->x()))
                                    .replace("%2", QByteArray::number(window->y()));
    QVERIFY2(saved.contains(expected), saved.constData());
    // Pins the order of the tabs together with the line breaks and indentation, so a change in how
    // the file is laid out fails here as well.
    QVERIFY2(saved.contains("<Tab tabType=\"0\"/>\n        <Tab tabType=\"2\"/>\n        <Tab tabType=\"12\"/>"),
             saved.constData());
    QVERIFY2(saved.contains("<Page No=\"2\" Current=\"0\""), saved.constData());
    QVERIFY2(saved.contains("<Tab tabType=\"9\"/>"), saved.constData());
    // Empty tear-off windows are not listed.
    QCOMPARE(saved.count("<Page "), 2);
}

// A window maximised at the quit comes back maximised, and a restore puts it where it stood.
void tst_LastPages::maximisedWindowComesBack()
{
    m_rig->Context()->m_nInitPage = 2;
    FatherTabWidget* window = m_rig->Window();
    window->LoadPreview();
    window->AppendTab(TAB_LOG);
    window->AppendTab(TAB_RECORDPLAN);
    // Has to come before the maximise: this is the normal place that the file must remember.
    window->setGeometry(60, 50, 1024, 768);
    window->Frame()->ToggleMaximised();
    QVERIFY(window->Frame()->IsMaximised());
    window->SavePreview();
    const QByteArray saved = ReadFile(OrgFile("lastPage.xml"));
    // X and Y are the normal place, 60 and 50, and not the corner of the maximised window. Current
    // is 0 because appending tabs does not switch to them.
    QVERIFY2(saved.contains("<Page No=\"-1\" Current=\"0\" X=\"60\" Y=\"50\" Max=\"1\">"), saved.constData());
    m_rig.reset();

    // The next start, on the same organisation folder's file.
    m_rig = std::make_unique<MainWindowRig>();
    m_rig->Context()->m_nUserRights = kAllRights;
    m_rig->Context()->m_bRecoverPreview = false;
    m_rig->Context()->m_nInitPage = 2;
    // Only the page file is handed over here, not mainWindow.xml, so both the maximised state and
    // the normal place must come from lastPage.xml.
    WriteOrgFile("lastPage.xml", saved);
    window = m_rig->Window();
    // Differs from the saved place on purpose; ending up at 60, 50 can then only be the work of
    // the file.
    window->setGeometry(300, 200, 1024, 768);
    window->LoadPreview();
    QCOMPARE(Titles(window), TitlesOf({TAB_NONE, TAB_LOG, TAB_RECORDPLAN}));
    QVERIFY(window->Frame()->IsMaximised());
    QCOMPARE(window->geometry(), MaximisedGeometry());
    window->Frame()->ToggleMaximised();
    // The saved place, raised where the screen is too low for the whole window below it.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window->geometry(), QRect(60, qMin(50, work.bottom() + 1 - 768), 1024, 768));
}

void tst_LastPages::geometryComesBackWhateverTheStartPage_data()
{
    QTest::addColumn<int>("init");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QByteArray>("damage");
    // Gives six rows, each start mode with a normal and a maximised window, since the place must
    // come back regardless of which pages are opened.
    for (int init : {0, 1, 2}) {
        const QByteArray mode = "Init " + QByteArray::number(init);
        QTest::newRow(mode + ", normal") << init << false << QByteArray();
        QTest::newRow(mode + ", maximised") << init << true << QByteArray();
    }
    // A broken file, or a place on no screen, leaves the start place.
    QTest::newRow("not XML") << 0 << false << QByteArray("<MainWindow X=");
    // The XML is well formed here and the size is usable, but no part of the rectangle touches a
    // screen.
    QTest::newRow("off every screen") << 1 << false << QByteArray(R"(<MainWindow X="-9000" Y="-9000" Width="700" Height="500" Max="0"/>)");
}

void tst_LastPages::geometryComesBackWhateverTheStartPage()
{
    QFETCH(int, init);
    QFETCH(bool, maximised);
    QFETCH(QByteArray, damage);
    m_rig->Context()->m_nInitPage = init;
    FatherTabWidget* window = m_rig->Window();
    window->LoadPreview();
    const QRect placed(70, 40, 700, 500);
    // Placed after LoadPreview(), so that loading can't move the window away from the place to be
    // saved.
    window->setGeometry(placed);
    if (maximised)
        window->Frame()->ToggleMaximised();
    window->SavePreview();
    // The damaged rows still save normally, then pass the broken text to the next start in place
    // of the file just written.
    const QByteArray saved = damage.isEmpty() ? ReadFile(OrgFile("mainWindow.xml")) : damage;
    QVERIFY(!saved.isEmpty());
    // With the last pages the page file names the window's place too.
    const QByteArray pages = init == 2 ? ReadFile(OrgFile("lastPage.xml")) : QByteArray();
    // Doubles as a check on the save: lastPage.xml exists in mode 2 and in no other.
    QCOMPARE(pages.isEmpty(), init != 2);

    // The next start, with the window at its start place.
    const QRect start(20, 10, 640, 480);
    window = Restart(init, saved, pages, start);
    QCOMPARE(window->Frame()->IsMaximised(), maximised);
    // Maximised, the window covers its screen, wherever it goes back to.
    if (maximised)
        QCOMPARE(window->geometry(), MaximisedGeometry());
    // The normal place can't be seen while maximised, so the window is restored first and then
    // compared like the others.
    if (maximised)
        window->Frame()->ToggleMaximised();
    QCOMPARE(window->geometry(), damage.isEmpty() ? placed : start);
}

void tst_LastPages::placePartlyOffTheScreenComesBackWhole_data()
{
    QTest::addColumn<int>("init");
    for (int init : {0, 1, 2})
        QTest::newRow(("Init " + QByteArray::number(init)).constData()) << init;
}

// A place saved on a larger screen comes back whole on this one, at the same size, so that the
// window's title buttons can be reached.
void tst_LastPages::placePartlyOffTheScreenComesBackWhole()
{
    QFETCH(int, init);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    m_rig->Context()->m_nInitPage = init;
    FatherTabWidget* window = m_rig->Window();
    window->LoadPreview();
    // Starts inside the work area and runs out at the right and the bottom. On a 1920 x 1080 work
    // area at 0, 0 it begins at 1719, 979, which leaves 201 of its 600 columns and 101 of its 400
    // rows on the screen.
    const QRect placed(work.right() - 200, work.bottom() - 100, 600, 400);
    window->setGeometry(placed);
    window->SavePreview();
    const QByteArray saved = ReadFile(OrgFile("mainWindow.xml"));
    // In mode 2 the place is stored in both files, so both have to lead to a window that is wholly
    // on the screen.
    const QByteArray pages = init == 2 ? ReadFile(OrgFile("lastPage.xml")) : QByteArray();
    window = Restart(init, saved, pages, QRect(20, 10, 640, 480));
    // Equal size rules out a window that was shrunk to fit; it must have been moved.
    QCOMPARE(window->size(), placed.size());
    QVERIFY2(work.contains(window->geometry()), qPrintable(QStringLiteral("%1,%2 in %3x%4")
                                                               .arg(window->x())
                                                               .arg(window->y())
                                                               .arg(work.width())
                                                               .arg(work.height())));
}

void tst_LastPages::savedLiveWindows()
{
    CGlobalContext* const context = m_rig->Context();
    FatherTabWidget* const window = m_rig->Window();
    window->LoadPreview();
    // Four windows on a page, so the indexes 0 to 3 are within the split.
    context->m_nLiveSplit = 4;
    context->m_nTourRunning = 1;
    context->m_nTourPlanId = 3;
    struct Open
    {
        int page;
        int index;
        int kind;
    };
    // Only the first and third entries may be saved. {0, 1, 0} has kind 0, {0, 4, 1} lies past a
    // split of four, and {1, 2, 1} is on the second page. Index 3 is the last one the split
    // allows.
    for (const Open& open : {Open{0, 0, 1}, Open{0, 1, 0}, Open{0, 3, 1}, Open{0, 4, 1}, Open{1, 2, 1}}) {
        CPlayWndInfo* const wnd = context->GetLiveWndInfo(open.page, open.index);
        wnd->m_nWndKind = open.kind;
        wnd->m_nDevId = 7;
        wnd->m_nChannel = open.index;
        wnd->m_nStreamType = 2;
        wnd->m_nPlayState = PLAY_LIVE;
        wnd->m_nOpenArg = 5;
    }
    // The first save runs with recovery off and must write nothing; the windows stay as they are,
    // so the second save differs by the setting alone.
    context->m_bRecoverPreview = false;
    window->SavePreview();
    QVERIFY(!QFile::exists(OrgFile("preview.xml")));
    context->m_bRecoverPreview = true;
    window->SavePreview();
    const QByteArray saved = ReadFile(OrgFile("preview.xml"));
    QVERIFY2(saved.contains("<monitor ScreenNumber=\"0\" bProj=\"1\" ProjName=\"3\">"), saved.constData());
    // Windows the operator opened, of the first page, within the split.
    QCOMPARE(saved.count("<Wnd "), 2);
    // Ties the attributes to the fields set above: RealPlayType is m_nStreamType (2), DevID is
    // m_nDevId (7), ChannelNo is the channel (0) and NerverFocus is m_nOpenArg (5). The spelling
    // of the last name is part of the file format.
    QVERIFY2(saved.contains("<Wnd WndNo=\"0\" RealPlayType=\"2\" DevID=\"7\" ChannelNo=\"0\" PlayStatus=\"1\" "
                            "ShowType=\"0\" NerverFocus=\"5\"/>"),
             saved.constData());
    QVERIFY2(saved.contains("<Wnd WndNo=\"3\""), saved.constData());
}

void tst_LastPages::overloadedMachineKeepsTheLastLiveWindows_data()
{
    // Each busy row passes just one limit, so either alone must keep the old file. The memory text
    // is in K with thousands separators: 800,000 K is about 781 MB and above 700, while 120,000 K
    // is about 117 MB.
    QTest::addColumn<int>("cpuPercent");
    QTest::addColumn<QString>("ownMemoryReport");
    QTest::addColumn<bool>("kept");
    QTest::newRow("calm machine") << 20 << QStringLiteral("120,000 K") << false;
    QTest::newRow("CPU above 90 %") << 95 << QStringLiteral("120,000 K") << true;
    QTest::newRow("program above 700 MB") << 20 << QStringLiteral("800,000 K") << true;
}

// A machine too busy at the quit may have dropped windows; the next start gets the last good run.
void tst_LastPages::overloadedMachineKeepsTheLastLiveWindows()
{
    QFETCH(int, cpuPercent);
    QFETCH(QString, ownMemoryReport);
    QFETCH(bool, kept);
    MainWindowParts parts;
    // Captured by value, because the rig calls this later to build its sampler.
    parts.loadSampler = [cpuPercent, ownMemoryReport] {
        return std::make_unique<FixedLoadSampler>(cpuPercent, ownMemoryReport);
    };
    // The rig from init() already has its sampler, and the parts can only be given at
    // construction, so it is replaced.
    m_rig.reset();
    m_rig = std::make_unique<MainWindowRig>(parts);
    CGlobalContext* const context = m_rig->Context();
    context->m_nUserRights = kAllRights;
    context->m_bRecoverPreview = true;
    FatherTabWidget* const window = m_rig->Window();
    window->LoadPreview();
    context->m_nLiveSplit = 4;
    CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, 0);
    wnd->m_nWndKind = 1;
    wnd->m_nDevId = 7;
    wnd->m_nPlayState = PLAY_LIVE;
    // Names screen 1 and holds no window, so it can't be mistaken for what this run would save,
    // which has a window 0.
    const QByteArray lastGoodRun = "<preview><monitor ScreenNumber=\"1\" bProj=\"0\" ProjName=\"-1\"/></preview>";
    // Written after LoadPreview(), so this run does not start from it; it only waits to be
    // replaced or kept.
    WriteOrgFile("preview.xml", lastGoodRun);

    auto* const gauge = window->findChild<CPUandRAM*>();
    QVERIFY(gauge);
    // The program's memory comes from the gauge's worker.
    QTRY_VERIFY_WITH_TIMEOUT(gauge->OwnMemoryMB() > 0, 20000);
    gauge->TimerUpdate();
    window->SavePreview();

    const QByteArray saved = ReadFile(OrgFile("preview.xml"));
    if (kept)
        QCOMPARE(saved, lastGoodRun);
    else
        QVERIFY2(saved.contains("<Wnd WndNo=\"0\""), saved.constData());
}

void tst_LastPages::channelViewRight_data()
{
    // The values are numbers used as bits, with viewing in the lowest: 1 and 9 (8 + 1) have it, 2
    // does not. Text that is no number grants nothing, and the "admin" entry counts only when its
    // value is "admin" too.
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << "admin" << QString() << true;
    QTest::newRow("view") << QString() << "1" << true;
    QTest::newRow("view and PTZ") << QString() << "9" << true;
    QTest::newRow("playback only") << QString() << "2" << false;
    QTest::newRow("not a number") << QString() << "view" << false;
    QTest::newRow("no entry") << QString() << QString() << false;
    QTest::newRow("admin not the administrator") << "root" << QString() << false;
}

void tst_LastPages::channelViewRight()
{
    QFETCH(QString, admin);
    QFETCH(QString, rights);
    QFETCH(bool, allowed);
    // A reference to the context's own map, so the entries made here are what
    // HasChannelViewRight() looks up; it is passed nothing but the channel's key.
    QMap<QString, QString>& map = m_rig->Context()->userChannelRights;
    map.clear();
    // An empty column means no entry at all, not an entry with an empty value.
    if (!admin.isEmpty())
        map.insert(QStringLiteral("admin"), admin);
    if (!rights.isEmpty())
        map.insert(QStringLiteral("4:1"), rights);
    QCOMPARE(FatherTabWidget::HasChannelViewRight(QStringLiteral("4:1")), allowed);
}

QTEST_MAIN(tst_LastPages)
}  // namespace tst_lastpages

#include "tst_lastpages.moc"
