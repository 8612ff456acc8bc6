// map.info: the empty structure of a new file, kept declarations, broken files set aside and
// never written over, hand-made files completed, and picture names that cannot leave the
// maps folder.
#include "CMapDocument.h"
#include "CMapView.h"
#include "EmapFixture.h"

#include <QDir>
#include <QtTest>

// Loads, saves and reloads map.info in a temporary folder and checks the result both through
// CMapDocument and in the bytes on disk. Each test first puts the folder into a state, such as no
// file, a cut-off file or a folder of the same name, and then calls Load(), whose result tells
// which case was met. Save() comes after Load(), because it writes the structure that Load() read
// or built. The last test passes the document's two sections to a map view to see which picture
// names yield a scene.
class tst_MapFile : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<EmapFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void noFileSavesTheEmptyStructure();
    void loadedDeclarationStays();
    void brokenFileIsSetAside();
    void handMadeFileIsCompleted();
    void failedSaveReportsIt();
    void onlyBareImageNamesBuildMaps_data();
    void onlyBareImageNamesBuildMaps();

private:
    // MapsFolder() must end with a separator, since the file name is appended directly.
    // WriteMapInfo() and ReadMapInfo() reach the same file by its path from the fixture's root.
    QString MapInfoPath() const { return m_fixture->MapsFolder() + QStringLiteral("map.info"); }
    void WriteMapInfo(const QByteArray& text) const
    {
        m_fixture->Tree().WriteFile(QStringLiteral("Organization/maps/map.info"), text);
    }
    QByteArray ReadMapInfo() const { return m_fixture->Tree().ReadFile(QStringLiteral("Organization/maps/map.info")); }

    std::unique_ptr<EmapFixture> m_fixture;
};

void tst_MapFile::noFileSavesTheEmptyStructure()
{
    QDir().mkpath(m_fixture->MapsFolder());
    CMapDocument document(m_fixture->MapsFolder());
    QCOMPARE(document.Load(), XmlLoadResult::Missing);
    // The value reported when no file gives one. A broken file and a file without GlobalID lead to
    // the same 10000.
    QCOMPARE(document.LastPictureId(), 10000);
    // Load() alone writes nothing; the file first appears with Save().
    QVERIFY(!QFile::exists(MapInfoPath()));
    QVERIFY(document.Save());

    const QByteArray saved = ReadMapInfo();
    QVERIFY2(saved.startsWith("<EMAPDATA>"), saved.constData());
    tinyxml2::XMLDocument reread;
    QCOMPARE(reread.Parse(saved.constData(), saved.size()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = reread.RootElement();
    QCOMPARE(QByteArray(root->Name()), QByteArray("EMAPDATA"));
    const tinyxml2::XMLElement* first = root->FirstChildElement();
    // The three sections are checked by position as well as name, so their order in a new file is
    // fixed: GlobalID, IMGINFO, MAPINFO, and nothing after them.
    QCOMPARE(QByteArray(first->Name()), QByteArray("GlobalID"));
    QCOMPARE(QByteArray(first->Attribute("id")), QByteArray("10000"));
    const tinyxml2::XMLElement* second = first->NextSiblingElement();
    QCOMPARE(QByteArray(second->Name()), QByteArray("IMGINFO"));
    QVERIFY(!second->FirstChild());
    const tinyxml2::XMLElement* third = second->NextSiblingElement();
    QCOMPARE(QByteArray(third->Name()), QByteArray("MAPINFO"));
    QVERIFY(!third->FirstChild());
    QVERIFY(!third->NextSiblingElement());
}

void tst_MapFile::loadedDeclarationStays()
{
    WriteMapInfo("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EMAPDATA>\n<GlobalID id=\"10003\"/>\n<IMGINFO>"
                 "<IMG id=\"10003\" name=\"Hall\" image=\"hall.png\" desc=\"\" "
                 "parentid=\"0\"/></IMGINFO>\n<MAPINFO/>\n</EMAPDATA>\n");
    CMapDocument document(m_fixture->MapsFolder());
    QCOMPARE(document.Load(), XmlLoadResult::Loaded);
    QCOMPARE(document.LastPictureId(), 10003);
    QVERIFY(document.Save());
    const QByteArray saved = ReadMapInfo();
    QVERIFY2(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), saved.constData());
    // The entry has to come back character for character, with its attributes in the same order
    // and the empty desc still there.
    QVERIFY(saved.contains("<IMG id=\"10003\" name=\"Hall\" image=\"hall.png\" desc=\"\" parentid=\"0\"/>"));
}

void tst_MapFile::brokenFileIsSetAside()
{
    // Ends in the middle of an attribute, so parsing fails. The id 10004 can still be read by eye,
    // but nothing is taken from it: the last id below is 10000.
    const QByteArray broken = "<EMAPDATA><GlobalID id=\"10004\"/><IMGINFO><IMG id=";
    WriteMapInfo(broken);
    CMapDocument document(m_fixture->MapsFolder());
    QCOMPARE(document.Load(), XmlLoadResult::SetAside);
    QVERIFY(!QFile::exists(MapInfoPath()));
    QVERIFY(document.KeptAs().startsWith(MapInfoPath() + QStringLiteral(".corrupt-")));
    QFile kept(document.KeptAs());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), broken);
    QCOMPARE(document.LastPictureId(), 10000);
    // After the broken file is moved away, the document holds a usable empty structure and not
    // null sections.
    QVERIFY(document.MapInfo());

    // The next save writes a new file beside the kept one.
    QVERIFY(document.Save());
    QVERIFY(ReadMapInfo().startsWith("<EMAPDATA>"));
    // Reads the kept file again through the handle opened before the save, to show that the save
    // did not touch its content.
    kept.seek(0);
    QCOMPARE(kept.readAll(), broken);
}

void tst_MapFile::handMadeFileIsCompleted()
{
    // The root has another name, and GlobalID and IMGINFO are absent. The file still counts as
    // loaded: the root keeps its name, the lacking sections are added and the scene stays.
    WriteMapInfo("<PLANS>\n<MAPINFO><SCENE id=\"10001\"/></MAPINFO>\n</PLANS>\n");
    CMapDocument document(m_fixture->MapsFolder());
    QCOMPARE(document.Load(), XmlLoadResult::Loaded);
    QCOMPARE(QByteArray(document.Root()->Name()), QByteArray("PLANS"));
    // The id is not worked out from the scenes: it is 10000 although a scene 10001 is present.
    QCOMPARE(document.LastPictureId(), 10000);
    QVERIFY(document.ImgInfo());
    QCOMPARE(MapXml::Count(document.MapInfo(), "SCENE"), 1);
}

void tst_MapFile::failedSaveReportsIt()
{
    // A folder in the file's place: the save cannot replace it and says so.
    QDir().mkpath(MapInfoPath());
    CMapDocument document(m_fixture->MapsFolder());
    // A folder of that name counts as no file, so it is not set aside as a broken one.
    QCOMPARE(document.Load(), XmlLoadResult::Missing);
    QVERIFY(!document.Save());
    QVERIFY(QFileInfo(MapInfoPath()).isDir());
}

void tst_MapFile::onlyBareImageNamesBuildMaps_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("built");
    QTest::newRow("bare name") << QStringLiteral("plan.png") << true;
    QTest::newRow("parent folder") << QStringLiteral("../plan.png") << false;
    // The test puts the real folder in place of <org>. It cannot be done here, because Qt Test
    // runs the data function before init() has made the fixture.
    QTest::newRow("absolute path") << QStringLiteral("<org>/plan.png") << false;
    QTest::newRow("sub folder") << QStringLiteral("sub/plan.png") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\plan.png") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_MapFile::onlyBareImageNamesBuildMaps()
{
    QFETCH(QString, image);
    QFETCH(bool, built);
    // The same picture lies inside the maps folder and beside it.
    m_fixture->WritePicture(QStringLiteral("plan.png"), QSize(40, 30));
    m_fixture->WritePicture(QStringLiteral("sub/plan.png"), QSize(40, 30));
    // With these copies the parent, absolute and sub folder rows point at a picture that exists,
    // so they are refused for the form of the name and not for a lacking file.
    m_fixture->Tree().WriteFile(QStringLiteral("Organization/plan.png"),
                                m_fixture->Tree().ReadFile(QStringLiteral("Organization/maps/plan.png")));
    image.replace(QStringLiteral("<org>"), m_fixture->Tree().OrgFolder());

    CMapDocument document(m_fixture->MapsFolder());
    document.Load();
    MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10001"}, {"name", "Plan"}, {"image", image.toUtf8().constData()}});
    MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10001"}});
    CMapView view(false);
    // Builds the scenes at once, so the view need not be shown. The IMG and SCENE entries share
    // the id 10001, which is also the scene's key.
    view.setMapInfo(document.MapInfo(), document.ImgInfo());
    QCOMPARE(view.scenes().contains(10001), built);
}

// The moc output is included after this line because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(tst_MapFile)
#include "tst_mapfile.moc"
