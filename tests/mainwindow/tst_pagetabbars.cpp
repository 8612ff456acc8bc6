// The main window's and the tear-off windows' tab bars: picture tabs, close buttons, tear-off,
// drag preview and size, in both skins.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "ChildTabBar.h"
#include "FatherTabBar.h"
#include "PageKinds.h"
#include "SkinStaging.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// A tab widget wearing one of the two bars, with closable tabs as the windows have them.
class BarHost : public QTabWidget
{
public:
    explicit BarHost(bool tearOff)
    {
        if (tearOff)
            m_bar = new ChildTabBar(this);
        else
            m_bar = new FatherTabBar(this);
        // Qt wants the bar in place before the first tab is added, so this stays in the
        // constructor, ahead of any AddTab. The host is the bar's parent, so deleting the host
        // deletes the bar, which dragPreview relies on.
        setTabBar(m_bar);
        setTabsClosable(true);
        resize(900, 600);
    }
    CPageTabBar* Bar() const { return m_bar; }

    int AddTab(const QString& title)
    {
        auto* page = new QWidget;
        page->setObjectName(title);
        return addTab(page, title);
    }

private:
    CPageTabBar* m_bar = nullptr;
};

// A skin, the English texts and the context that reads them, for one test.
class SkinRig
{
public:
    explicit SkinRig(int style)
    {
        // The skin files and the English texts must lie in the tree before the context is created
        // from the same program folder.
        StageSkins(m_tree, style);
        LoadEnglish(m_tree);
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    ~SkinRig()
    {
        // The destructor body runs before m_tree is destroyed, so both singletons are gone while
        // the folder they were loaded from still exists.
        CGlobalContext::ReleaseInstance();
        CInitLanguage::ReleaseInstance();
    }
    FixtureTree& Tree() { return m_tree; }

private:
    FixtureTree m_tree;
};

// Sends the event straight to the widget, so its handler has finished when this returns. As Qt's
// own events do, a move names no causing button and reports the held ones in buttons only. The
// global position is worked out from pos, so the two agree.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Only y is chosen, since tear-off depends on leaving the bar upwards or downwards; x stays at 20.
// No button is held any more once a release arrives, hence Qt::NoButton.
void Release(CPageTabBar* bar, int y)
{
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(20, y), Qt::NoButton);
}

// Tabs keep the order of titles, so the first title is index 0. The caller owns the host and can
// destroy it early with reset().
std::unique_ptr<BarHost> ShownHost(bool tearOff, const QStringList& titles)
{
    auto host = std::make_unique<BarHost>(tearOff);
    for (const QString& title : titles)
        host->AddTab(title);
    // As the owner window does: every tab fits.
    host->Bar()->SetVisibleTabCount(static_cast<int>(titles.size()));
    host->show();
    return host;
}

} // namespace

// Each test creates its context before its hosts and so destroys it after them; a new test has to
// keep that order, because the bars use the skin.
class TestPageTabBars : public QObject
{
    Q_OBJECT

private slots:
    void pictureTabs_data();
    void pictureTabs();
    void releaseTearsOff_data();
    void releaseTearsOff();
    void startTabNeverTornOff_data();
    void startTabNeverTornOff();
    void currentAfterTearOff_data();
    void currentAfterTearOff();
    void dragPreview_data();
    void dragPreview();
    void lastTabGone();
    void sizeHintFromSkin();
};

// An empty picture means the tab must stay a plain text tab. That holds for the style 1 rows and,
// in style 2, for titles without a picture: "Live View 2" has one, "Live View 5" has none.
void TestPageTabBars::pictureTabs_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("picture");

    QTest::newRow("white, live view 2") << 2 << "Live View 2"
                                        << "/TabImages/Monitor_normal.png";
    QTest::newRow("white, start page") << 2 << "New Tab"
                                       << "/TabImages/Home.png";
    QTest::newRow("white, device cfg") << 2 << "Device CFG"
                                       << "/TabImages/DeviceConfig_normal.png";
    QTest::newRow("white, live view 5") << 2 << "Live View 5" << QString();
    QTest::newRow("white, unknown title") << 2 << "Somewhere" << QString();
    QTest::newRow("dark, live view 2") << 1 << "Live View 2" << QString();
    QTest::newRow("dark, start page") << 1 << "New Tab" << QString();
}

void TestPageTabBars::pictureTabs()
{
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(QString, picture);
    SkinRig rig(style);
    for (bool tearOff : {false, true}) {
        BarHost host(tearOff);
        host.AddTab(QStringLiteral("Log"));
        const int index = host.AddTab(title);
        // Grabbing paints the bar once without showing the window, so the tab's text, icon and
        // data are read after a painting.
        host.Bar()->grab();
        CPageTabBar* bar = host.Bar();
        if (picture.isEmpty()) {
            QCOMPARE(bar->tabText(index), title);
            QVERIFY(bar->tabIcon(index).isNull());
            QVERIFY(!bar->tabData(index).isValid());
        } else {
            // A picture tab has no text; its title moves to the tab data, so code that looks for a
            // tab by title must look there too.
            QCOMPARE(bar->tabText(index), QString());
            QCOMPARE(bar->tabData(index).toString(), title);
            const QImage expected =
                CGlobalContext::MakeTabPixmap(CGlobalContext::GetInstance()->m_strSkinPath + picture, title).toImage();
            // Two null images compare equal, so without this check a picture that failed to load
            // would pass the comparison below.
            QVERIFY(!expected.isNull());
            // QImage takes images of different formats as unequal, so the icon's image is first
            // brought to the expected format.
            QCOMPARE(bar->tabIcon(index).pixmap(QSize(100, 64)).toImage().convertToFormat(expected.format()),
                     expected);
        }
        for (int i = 0; i < bar->count(); ++i) {
            QWidget* close = bar->tabButton(i, QTabBar::RightSide);
            QVERIFY(close);
            QCOMPARE(close->y(), 5);
            QCOMPARE(close->toolTip(), QString());
        }
    }
}

void TestPageTabBars::releaseTearsOff_data()
{
    QTest::addColumn<bool>("tearOff");
    QTest::addColumn<int>("below");
    QTest::addColumn<bool>("tornOff");

    // The column below is not always an offset: -1 and -5 are markers that the test turns into y =
    // -1 and the middle of the bar. The rows pin the edges: y from 0 up to and including the
    // height keeps the tab, one pixel further on either side tears it off.
    for (bool tearOff : {false, true}) {
        const QByteArray bar = tearOff ? "tear-off bar" : "main bar";
        QTest::newRow(bar + ", y = height") << tearOff << 0 << false;
        QTest::newRow(bar + ", y = height + 1") << tearOff << 1 << true;
        QTest::newRow(bar + ", y = -1") << tearOff << -1 << true;
        QTest::newRow(bar + ", inside") << tearOff << -5 << false;
    }
}

void TestPageTabBars::releaseTearsOff()
{
    QFETCH(bool, tearOff);
    QFETCH(int, below);
    QFETCH(bool, tornOff);
    SkinRig rig(1);
    auto host = ShownHost(tearOff, {"Log", "Event", "Playback"});
    CPageTabBar* bar = host->Bar();
    bar->setCurrentIndex(1);
    // The two bars announce a tear-off through differently named signals, and the test holds only
    // the base pointer, so the spies connect by signature text. Only the spy that belongs to this
    // bar has to be valid.
    QSignalSpy fatherSpy(bar, SIGNAL(sig_tabDrag(int, QPoint)));
    QSignalSpy childSpy(bar, SIGNAL(sigl_tabDrag(int, QPoint)));
    QSignalSpy& spy = tearOff ? childSpy : fatherSpy;
    QVERIFY(spy.isValid());

    // With a bar 40 high, below = 0 gives y = 40, below = 1 gives 41, -1 gives -1 and -5 gives 20.
    const int y = below == -1 ? -1 : (below == -5 ? bar->height() / 2 : bar->height() + below);
    // No press came first: the pressed flag does not matter for the release.
    Release(bar, y);
    QCOMPARE(spy.count(), tornOff ? 1 : 0);
    if (tornOff) {
        // The reported index is that of the current tab, set to 1 above, and the point is the
        // release position in screen coordinates.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toPoint(), bar->mapToGlobal(QPoint(20, y)));
    }
}

void TestPageTabBars::startTabNeverTornOff_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("tearOff");
    QTest::addColumn<int>("side");
    for (int style : {1, 2}) {
        for (bool tearOff : {false, true}) {
            for (int side : {-1, 1}) {
                QTest::addRow("style %d, %s, %s", style, tearOff ? "tear-off" : "main", side < 0 ? "above" : "below")
                    << style << tearOff << side;
            }
        }
    }
}

void TestPageTabBars::startTabNeverTornOff()
{
    QFETCH(int, style);
    QFETCH(bool, tearOff);
    QFETCH(int, side);
    SkinRig rig(style);
    auto host = ShownHost(tearOff, {"New Tab", "Log"});
    CPageTabBar* bar = host->Bar();
    // After a painting in style 2 the start tab carries its title in the tab data instead of its
    // text, so the bar has to know the start tab in both forms.
    bar->grab();
    bar->setCurrentIndex(0);
    QSignalSpy spy(bar, tearOff ? SIGNAL(sigl_tabDrag(int, QPoint)) : SIGNAL(sig_tabDrag(int, QPoint)));
    // A whole drag is played here, not just a release, so that the preview is shown to stay hidden
    // for the start tab as well.
    SendMouse(bar, QEvent::MouseButtonPress, bar->tabRect(0).center());
    SendMouse(bar, QEvent::MouseMove, QPoint(20, side < 0 ? -30 : bar->height() + 30));
    Release(bar, side < 0 ? -30 : bar->height() + 30);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!bar->DragPreview()->isVisible());
    // The same release takes any other tab.
    bar->setCurrentIndex(1);
    Release(bar, side < 0 ? -30 : bar->height() + 30);
    QCOMPARE(spy.count(), 1);
}

void TestPageTabBars::currentAfterTearOff_data()
{
    QTest::addColumn<int>("torn");
    QTest::addColumn<int>("current");
    QTest::newRow("tab 3") << 3 << 2;
    QTest::newRow("tab 0") << 0 << 0;
}

void TestPageTabBars::currentAfterTearOff()
{
    QFETCH(int, torn);
    QFETCH(int, current);
    SkinRig rig(1);
    auto host = ShownHost(false, {"Log", "Event", "Playback", "User", "Devices"});
    CPageTabBar* bar = host->Bar();
    // Nothing is connected to the drag signal, so the change of current tab comes from the bar
    // alone: it goes to the left neighbour, 3 to 2, and stays at 0 when there is none.
    bar->setCurrentIndex(torn);
    Release(bar, bar->height() + 10);
    QCOMPARE(bar->currentIndex(), current);
}

// The preview fits into 300 by 300, keeps the page's proportions and is never enlarged. For
// 800x600 the factor is 300/800, giving 300x225; for 200x500 it is 300/500, giving 120x300;
// 250x100 fits already. The invalid QSize() stands for no preview, which a page without width or
// height gets.
void TestPageTabBars::dragPreview_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("800x600") << QSize(800, 600) << QSize(300, 225);
    QTest::newRow("200x500") << QSize(200, 500) << QSize(120, 300);
    QTest::newRow("250x100") << QSize(250, 100) << QSize(250, 100);
    QTest::newRow("300x300") << QSize(300, 300) << QSize(300, 300);
    QTest::newRow("no width") << QSize(0, 400) << QSize();
    QTest::newRow("no height") << QSize(400, 0) << QSize();
}

void TestPageTabBars::dragPreview()
{
    QFETCH(QSize, page);
    QFETCH(QSize, preview);
    SkinRig rig(1);
    auto host = ShownHost(false, {"Log", "Event"});
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    CPageTabBar* bar = host->Bar();
    bar->setCurrentIndex(1);
    // The page is resized after the host is shown and laid out, since the layout would otherwise
    // set its own size over this one.
    host->currentWidget()->resize(page);

    SendMouse(bar, QEvent::MouseButtonPress, bar->tabRect(1).center());
    SendMouse(bar, QEvent::MouseMove, QPoint(40, bar->height() + 50));
    QWidget* window = bar->DragPreview();
    QCOMPARE(window->isVisible(), preview.isValid());
    // The dragged tab's colour is checked outside the condition: it changes even when the page has
    // no area and no preview appears.
    QCOMPARE(bar->tabTextColor(1), QColor(58, 78, 173));
    if (preview.isValid()) {
        QVERIFY(!window->parent());
        QCOMPARE(window->pos(), bar->mapToGlobal(QPoint(40, bar->height() + 50)));
        const QLabel* label = window->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->pixmap().size(), preview);
        QCOMPARE(bar->cursor().shape(), Qt::SizeAllCursor);
    }
    // Letting go inside the bar ends the drag without a tear-off, and preview and cursor must be
    // put back on this path too.
    Release(bar, bar->height() / 2);
    QVERIFY(!window->isVisible());
    QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);

    // The preview window goes with its bar.
    QPointer<QWidget> alive(window);
    host.reset();
    QVERIFY(alive.isNull());
}

void TestPageTabBars::lastTabGone()
{
    SkinRig rig(1);
    auto father = ShownHost(false, {"Log"});
    auto* fatherBar = static_cast<FatherTabBar*>(father->Bar());
    // The owner takes the torn tab away while the release runs.
    QObject::connect(fatherBar, &FatherTabBar::sig_tabDrag, father.get(),
                     [&](int index, QPoint) { delete father->widget(index); });
    QSignalSpy empty(fatherBar, &FatherTabBar::sig_tabcount0);
    Release(fatherBar, fatherBar->height() + 10);
    QCOMPARE(fatherBar->count(), 0);
    QCOMPARE(empty.count(), 1);

    auto child = ShownHost(true, {"Log"});
    auto* childBar = static_cast<ChildTabBar*>(child->Bar());
    QObject::connect(childBar, &ChildTabBar::sigl_tabDrag, child.get(),
                     [&](int index, QPoint) { delete child->widget(index); });
    QVERIFY(child->isVisible());
    Release(childBar, -1);
    QVERIFY(!child->isVisible());
}

void TestPageTabBars::sizeHintFromSkin()
{
    FixtureTree tree;
    tree.WriteConfig("[style]\nstyle=1\n");
    tree.WriteFile("ResourcesBlank/Qss/QPainterColor.ini", "TabHight=40\n");
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    {
        // The inner block destroys the host before the context is released. Seven visible tabs
        // give a hint 700 wide, so 100 for each tab, and the height of 40 comes from TabHight in
        // the skin's file.
        BarHost host(false);
        QCOMPARE(host.Bar()->SetVisibleTabCount(7), 7);
        QCOMPARE(host.Bar()->sizeHint(), QSize(700, 40));
    }
    CGlobalContext::ReleaseInstance();
}

QTEST_MAIN(TestPageTabBars)
#include "tst_pagetabbars.moc"
