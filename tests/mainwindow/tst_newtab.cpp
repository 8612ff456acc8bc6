// The start page: tiles by the user's rights in three groups, descriptions while hovered, and
// the kind of page each tile asks for.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CNewtab.h"
#include "CPictureToolButton.h"
#include "SkinStaging.h"

#include <QImageReader>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds the start page alone, on a temporary fixture tree with staged skins and English texts,
// and examines it from outside through object names, signals and label texts. Before each test,
// and each data row, init makes the tree and a context holding all sixteen low rights bits;
// cleanup takes both down again, so no state passes between tests. A test that needs other rights
// sets them before it creates its page. Object names are spelled as in the widgets, and these
// lists also fix the left-to-right order in which a user with all rights sees the tiles.
const QStringList kOperation = {"LiveView", "Event"};
const QStringList kSearch = {"Playback", "E_Map", "Log"};
const QStringList kConfiguration = {"DevideCFG", "User", "Device", "TourTask", "EventConfig", "RecordPlan"};

// The tiles of a group frame that the page shows, left to right.
QStringList ShownTiles(const CNewtab& page, const QString& frame)
{
    QList<CPictureToolButton*> tiles = page.findChild<QFrame*>(frame)->findChildren<CPictureToolButton*>();
    // findChildren follows the object tree and not the screen, so the tiles are put in order by
    // position. Positions mean something only once the page has been laid out.
    std::sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList names;
    for (const CPictureToolButton* tile : tiles) {
        // Judged relative to the page, so a tile counts as shown when neither it nor its frame is
        // hidden.
        if (tile->isVisibleTo(&page))
            names << tile->objectName();
    }
    return names;
}

QString Text(const CNewtab& page, const QString& label)
{
    // The label must exist under exactly this name, as the result of the lookup is used directly.
    return page.findChild<QLabel*>(label)->text();
}

} // namespace

class TestNewtab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tilesFollowRights_data();
    void tilesFollowRights();
    void hoverShowsOneDescription();
    void tileAsksForItsPage_data();
    void tileAsksForItsPage();
    void tilePicturesLoadWithoutExtension_data();
    void tilePicturesLoadWithoutExtension();

private:
    std::unique_ptr<FixtureTree> m_tree;
};

// The order matters: the skins and texts are staged in the tree, and the context is then created
// on the tree's program folder.
void TestNewtab::init()
{
    m_tree = std::make_unique<FixtureTree>();
    StageSkins(*m_tree, 1);
    LoadEnglish(*m_tree);
    CGlobalContext::CreateInstance(m_tree->ProgramFolder())->m_nUserRights = 0xFFFF;
}

void TestNewtab::cleanup()
{
    // Both singletons are released before the tree they were set up from, and the next init starts
    // with new ones.
    CGlobalContext::ReleaseInstance();
    CInitLanguage::ReleaseInstance();
    m_tree.reset();
}

void TestNewtab::tilesFollowRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<QStringList>("search");
    QTest::addColumn<QStringList>("configuration");
    QTest::newRow("administrator") << 0xFFFF << kOperation << kSearch << kConfiguration;
    // Two bits, 0x4000 and 0x0100, and so two tiles, both in the search group. The map's tile lies
    // between them in the full row, which makes this the case that shows whether gaps are closed.
    QTest::newRow("playback and log") << 0x4100 << QStringList() << QStringList({"Playback", "Log"}) << QStringList();
    QTest::newRow("nothing") << 0 << QStringList() << QStringList() << QStringList();
    // 0x8000 and 0x0004 give one tile in each of two groups and leave the third empty.
    QTest::newRow("live view and users") << 0x8004 << QStringList({"LiveView"}) << QStringList()
                                         << QStringList({"User"});
}

void TestNewtab::tilesFollowRights()
{
    QFETCH(int, rights);
    QFETCH(QStringList, operation);
    QFETCH(QStringList, search);
    QFETCH(QStringList, configuration);
    // Replaces the full rights from init before the page is built.
    CGlobalContext::GetInstance()->m_nUserRights = rights;
    CNewtab page;
    page.resize(955, 722);
    page.show();
    // The tiles' x positions are compared below, so the window has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(ShownTiles(page, "frame_Operation"), operation);
    QCOMPARE(ShownTiles(page, "frame_Seach"), search);
    QCOMPARE(ShownTiles(page, "frame_Configration"), configuration);
    // Shown tiles sit at the left of their row, a tile and a gap apart.
    const QStringList shown = ShownTiles(page, "frame_Seach");
    // A step is 121 + 20 = 141. With all rights the three tiles stand at 0, 141 and 282; with only
    // playback and log, Log moves up from 282 to 141.
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(page.findChild<CPictureToolButton*>(shown.at(i))->x(), i * (121 + 20));
    // The frames keep their titles whatever the rights.
    for (const char* frame : {"frame_Operation", "frame_Seach", "frame_Configration"})
        QVERIFY(page.findChild<QFrame*>(frame)->isVisible());
    QCOMPARE(Text(page, "lable_Operation_title"), QString("Operation"));
    QCOMPARE(Text(page, "label_Seach_title"), QString("Search"));
    QCOMPARE(Text(page, "label_Configration_title"), QString("Configuration"));
}

void TestNewtab::hoverShowsOneDescription()
{
    CNewtab page;
    auto* log = page.findChild<CPictureToolButton*>("Log");
    auto* tour = page.findChild<CPictureToolButton*>("TourTask");
    // The tile's signals are emitted directly, so the test needs neither a real pointer nor a wait
    // for the hover to register.
    emit log->sig_mousestay();
    QCOMPARE(Text(page, "label_Seach_hover"), QString("Search the client's and the devices' logs."));
    emit log->sig_mouseleave();
    emit tour->sig_mousestay();
    QCOMPARE(Text(page, "lable_Operation_hover"), QString());
    // The log's description must be gone once the pointer has left, although the next tile writes
    // to a different group's label.
    QCOMPARE(Text(page, "label_Seach_hover"), QString());
    QCOMPARE(Text(page, "label_Configration_hover"), QString("Set up tours and tasks."));
}

void TestNewtab::tileAsksForItsPage_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<int>("kind");
    // Plain numbers instead of enum names, so a renumbered tab_type fails here.
    QTest::newRow("E_Map") << "E_Map" << 8;
    QTest::newRow("User") << "User" << 11;
    QTest::newRow("Device") << "Device" << 12;
    QTest::newRow("LiveView") << "LiveView" << 2;
    QTest::newRow("RecordPlan") << "RecordPlan" << 15;
}

void TestNewtab::tileAsksForItsPage()
{
    QFETCH(QString, tile);
    QFETCH(int, kind);
    CNewtab page;
    // Attached before the click, since a spy records only what is emitted after it exists.
    QSignalSpy spy(&page, &CNewtab::sig_TabOpen);
    page.findChild<CPictureToolButton*>(tile)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<tab_type>(), static_cast<tab_type>(kind));
}

void TestNewtab::tilePicturesLoadWithoutExtension_data()
{
    QTest::addColumn<QString>("picture");
    // Two skins with eleven pictures each give 22 rows. The picture names are not the tiles'
    // object names: E_Map uses Map, for example, and User uses User2.
    for (const char* skin : {"ResourcesBlank", "ResourcesWhite"}) {
        for (const char* name : {"LiveView", "Event", "Playback", "Map", "Log", "DeviceCFG", "User2", "Devices",
                                 "TourTask", "EventConfig", "RecordPlan"}) {
            const QString path = QStringLiteral("%1/Newtab/%2").arg(QLatin1String(skin), QLatin1String(name));
            QTest::newRow(qPrintable(path)) << path;
        }
    }
}

void TestNewtab::tilePicturesLoadWithoutExtension()
{
    QFETCH(QString, picture);
    // Given a path without an extension, QImageReader tries those of the formats it supports. A
    // null image means that no file was found or that it could not be decoded.
    QVERIFY(!QImageReader(m_tree->Root() + "/" + picture).read().isNull());
}

QTEST_MAIN(TestNewtab)
#include "tst_newtab.moc"
