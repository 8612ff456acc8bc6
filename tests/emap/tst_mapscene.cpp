// The map scene: its picture and rectangle, labels built from the file, drops with their keys
// and refusals, removal with the elements, and the labels of deleted devices.
#include "CMapImageItem.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "EmapFixture.h"

#include <QGraphicsView>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Tests CMapScene directly on a small tinyxml2 tree, with no map view around it in most cases.
// init() makes a fresh tree with one SCENE element; a test adds IDEV and IIMG elements, lets
// loadScene() build the labels, then drops or removes some. The checks compare three records: the
// items in the scene, the table of labels by key, and the elements under SCENE. Signal spies are
// attached after loading, so they count just what the tested call emits. The scenes are locals of
// the tests and are gone before cleanup() frees the tree they refer to.
class tst_MapScene : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pictureSpansTheScene();
    void missingPictureLeavesNoScene();
    void fileLabelsAreBuiltAndKeyed();
    void sameKeyTwiceShowsTwoLabels();
    void dropsAreKeyed_data();
    void dropsAreKeyed();
    void ownPictureIsRefused();
    void hotPointCopiesThePicture();
    void removeItemDropsTheElement();
    void unknownKeyStillSignals();
    void removeAllEmptiesTheTable();
    void refreshDropsDeletedDevices();
    void removedLabelLivesUntilTheLoopRuns();
    void removeButtonRemovesAtOnce();

private:
    // Counts by type, so the background and other items are left out. Labels without a key are
    // counted too, which scene.labels() can't show; comparing both numbers tells a shown label
    // from a registered one.
    int LabelCount(const CMapScene& scene) const
    {
        int count = 0;
        for (QGraphicsItem* item : scene.items())
            count += dynamic_cast<CMapLabelItem*>(item) ? 1 : 0;
        return count;
    }

    std::unique_ptr<EmapFixture> m_fixture;
    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    // Owned by m_document; usable from init() to cleanup() and replaced for the next test.
    tinyxml2::XMLElement* m_sceneNode = nullptr;
};

// Qt Test calls this before every test function and every data row, so labels and elements of one
// row can't reach the next. The map id 10001 set here is the one ownPictureIsRefused() relies on.
void tst_MapScene::init()
{
    m_fixture = std::make_unique<EmapFixture>();
    m_fixture->WritePicture(QStringLiteral("plan.png"), QSize(800, 600));
    m_document = std::make_unique<tinyxml2::XMLDocument>();
    tinyxml2::XMLElement* root = m_document->NewElement("EMAPDATA");
    m_document->InsertEndChild(root);
    m_sceneNode = MapXml::Add(MapXml::Add(root, "MAPINFO", {}), "SCENE", {{"id", "10001"}});
}

void tst_MapScene::cleanup()
{
    // Frees all nodes of the document, linked or not, so m_sceneNode must not be used again until
    // init() has set it.
    m_document.reset();
    m_fixture.reset();
}

void tst_MapScene::pictureSpansTheScene()
{
    CMapScene scene(nullptr, false);
    const QPixmap* picture = scene.loadBackground(QStringLiteral("plan.png"));
    QVERIFY(picture);
    QCOMPARE(picture, scene.background());
    QCOMPARE(picture->size(), QSize(800, 600));
    // The scene reaches 500 beyond the picture on every side: 500 + 800 + 500 = 1800 wide and 500
    // + 600 + 500 = 1600 high.
    QCOMPARE(scene.sceneRect(), QRectF(-500, -500, 1800, 1600));
}

void tst_MapScene::missingPictureLeavesNoScene()
{
    CMapScene scene(nullptr, false);
    // A null result is the sign of failure, and no item may be left behind by the attempt.
    QVERIFY(!scene.loadBackground(QStringLiteral("nothing.png")));
    QVERIFY(scene.items().isEmpty());
}

void tst_MapScene::fileLabelsAreBuiltAndKeyed()
{
    MapXml::Add(m_sceneNode, "IDEV",
                {{"id", "1"}, {"channel", "2"}, {"channelType", "1"}, {"posx", "120"}, {"posy", "-40"}});
    MapXml::Add(m_sceneNode, "IIMG", {{"id", "10002"}, {"posx", "5"}, {"posy", "6"}, {"name", "Upstairs"}});
    MapXml::Add(m_sceneNode, "NOTE", {{"id", "3"}});
    MapXml::Add(m_sceneNode, "IDEV", {{"channel", "1"}});
    CMapScene scene(nullptr, false);
    scene.loadScene(m_sceneNode);

    QCOMPARE(scene.sceneNode(), m_sceneNode);
    // The one without id is shown but not registered; the unknown element adds nothing.
    QCOMPARE(LabelCount(scene), 3);
    QCOMPARE(scene.labels().keys(), (QList<int>{MapLabelKey(1, 1, 2), MapLabelKey(10002, 0, 0)}));
    auto* camera = static_cast<CMapLabelItem*>(scene.labels().value(MapLabelKey(1, 1, 2)));
    QCOMPARE(camera->pos(), QPointF(120, -40));
    QCOMPARE(camera->key(), MapLabelKey(1, 1, 2));
    QVERIFY(dynamic_cast<CMapImageItem*>(scene.labels().value(MapLabelKey(10002, 0, 0))));

    // Labels from the file relay the keyed and pointer signals only.
    QSignalSpy clicked(&scene, qOverload<int>(&CMapScene::itemClicked));
    // itemClicked has three overloads, so qOverload has to name the one to watch. This spy stays
    // at 0 although the label emits the bare Clicked() below.
    QSignalSpy clickedBare(&scene, qOverload<>(&CMapScene::itemClicked));
    QSignalSpy clickedItem(&scene, qOverload<void*>(&CMapScene::itemClicked));
    emit camera->Clicked();
    emit camera->Clicked(camera->key());
    // The pointer signal of the label arrives as itemClicked(void*), under another name than it
    // was sent with.
    emit camera->RClicked(static_cast<void*>(camera));
    QCOMPARE(clickedBare.count(), 0);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clickedItem.count(), 1);
}

// Both labels are drawn, but the table has one entry per key, and the label of the later element
// takes it.
void tst_MapScene::sameKeyTwiceShowsTwoLabels()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    tinyxml2::XMLElement* later =
        MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    CMapScene scene(nullptr, false);
    scene.loadScene(m_sceneNode);
    QCOMPARE(LabelCount(scene), 2);
    QCOMPARE(scene.labels().size(), 1);
    QCOMPARE(static_cast<CMapLabelItem*>(scene.labels().value(MapLabelKey(1, 1, 0)))->getNode(), later);
}

// The expected keys fit device * 1024 + channelType * 512 + channel, with type 1 for a camera and
// 0 for an alarm input. Alarm input 511 of device 7 gives 7168 + 511 = 7679, the last one that
// fits; 512 would give 7680, which is 7168 + 512 + 0. Camera -1 of device 6 would fall the other
// way, to 6655, the key of alarm input 511.
void tst_MapScene::dropsAreKeyed_data()
{
    QTest::addColumn<QList<QByteArray>>("drops"); // "device:channel:type" each
    QTest::addColumn<QList<bool>>("added");
    QTest::addColumn<QList<int>>("keys");
    // Camera 3 gives 7168 + 512 + 3 = 7683, its alarm input 7168 + 3 = 7171. The alarm input is
    // dropped last but listed first, because the keys are compared in ascending order.
    QTest::newRow("camera then its alarm input")
        << QList<QByteArray>{"7:3:1", "7:3:1", "7:3:0"} << QList<bool>{true, false, true} << QList<int>{7171, 7683};
    // Channel 512 would take the key of the device's camera 0.
    QTest::newRow("channel 511 and 512") << QList<QByteArray>{"7:511:0", "7:512:0", "6:-1:1"}
                                         << QList<bool>{true, false, false} << QList<int>{7679};
    // Type 2 would add 1024 and reach into the next device: 7168 + 1024 = 8192 = 8 * 1024.
    QTest::newRow("channel type 2") << QList<QByteArray>{"7:0:2"} << QList<bool>{false} << QList<int>{};
}

void tst_MapScene::dropsAreKeyed()
{
    QFETCH(QList<QByteArray>, drops);
    QFETCH(QList<bool>, added);
    QFETCH(QList<int>, keys);
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    QSignalSpy updated(&scene, &CMapScene::updateItems);
    int expectedChildren = 0;
    for (int i = 0; i < drops.size(); ++i) {
        const QList<QByteArray> parts = drops.at(i).split(':');
        // New() leaves the element without a parent; addMapItem() decides whether it gets into the
        // tree.
        tinyxml2::XMLElement* node =
            MapXml::New(*m_document, "IDEV", {{"id", parts[0]}, {"channel", parts[1]}, {"channelType", parts[2]}});
        QCOMPARE(scene.addMapItem(node, 30 + i, 40), added.at(i));
        if (!added.at(i)) {
            // A refused element stays with the caller, who has to delete it. An accepted one is
            // linked under SCENE and must not be deleted here.
            m_document->DeleteNode(node);
            continue;
        }
        ++expectedChildren;
        QCOMPARE(QByteArray(node->Attribute("posx")), QByteArray::number(30 + i));
        QCOMPARE(QByteArray(node->Attribute("posy")), QByteArray("40"));
        QCOMPARE(node->Parent(), static_cast<tinyxml2::XMLNode*>(m_sceneNode));
    }
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), expectedChildren);
    QCOMPARE(scene.labels().keys(), keys);
    QCOMPARE(updated.count(), expectedChildren);
}

// The picture has the id of the shown map, so its hot point would lead from the map to itself.
void tst_MapScene::ownPictureIsRefused()
{
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    tinyxml2::XMLElement* own =
        MapXml::New(*m_document, "IMG", {{"id", "10001"}, {"name", "Ground"}, {"image", "plan.png"}});
    QVERIFY(!scene.addMapItem(own, 10, 10));
    QVERIFY(scene.labels().isEmpty());
    QCOMPARE(MapXml::Count(m_sceneNode, "IIMG"), 0);
    m_document->DeleteNode(own);
}

// Unlike a device element, the dropped IMG is not linked itself: the scene adds a new IIMG with
// its id, name and the drop position. The IMG still belongs to the caller after success.
void tst_MapScene::hotPointCopiesThePicture()
{
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    tinyxml2::XMLElement* picture =
        MapXml::New(*m_document, "IMG", {{"id", "10002"}, {"name", "Upstairs"}, {"image", "up.png"}});
    QVERIFY(scene.addMapItem(picture, -12, 34));
    QVERIFY(!picture->Parent());
    const tinyxml2::XMLElement* hotPoint = m_sceneNode->FirstChildElement("IIMG");
    QVERIFY(hotPoint);
    QCOMPARE(QByteArray(hotPoint->Attribute("id")), QByteArray("10002"));
    QCOMPARE(QByteArray(hotPoint->Attribute("posx")), QByteArray("-12"));
    QCOMPARE(QByteArray(hotPoint->Attribute("posy")), QByteArray("34"));
    QCOMPARE(QByteArray(hotPoint->Attribute("name")), QByteArray("Upstairs"));
    QVERIFY(dynamic_cast<CMapImageItem*>(scene.labels().value(MapLabelKey(10002, 0, 0))));
    // The key made from the picture's id is taken, so a second hot point is refused wherever it
    // lands.
    QVERIFY(!scene.addMapItem(picture, 0, 0));
    m_document->DeleteNode(picture);
}

void tst_MapScene::removeItemDropsTheElement()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    MapXml::Add(m_sceneNode, "IIMG", {{"id", "10002"}});
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    QSignalSpy changed(&scene, &CMapScene::itemChanged);
    QSignalSpy updated(&scene, &CMapScene::updateItems);

    // Removes by item pointer, where other tests pass a key; the cast selects that overload.
    scene.removeItem(static_cast<QGraphicsItem*>(scene.labels().value(MapLabelKey(10002, 0, 0))));
    QCOMPARE(MapXml::Count(m_sceneNode, "IIMG"), 0);
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 1);
    QCOMPARE(scene.labels().keys(), QList<int>{MapLabelKey(1, 1, 0)});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updated.count(), 1);
}

// Both signals come although nothing is removed, so a listener can't take them as proof of a
// change. The table must not grow either: operator[] on a Qt map would insert an empty entry for
// 12345.
void tst_MapScene::unknownKeyStillSignals()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    QSignalSpy changed(&scene, &CMapScene::itemChanged);
    QSignalSpy updated(&scene, &CMapScene::updateItems);
    scene.removeItem(12345);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.labels().size(), 1);
    QVERIFY(!scene.labels().contains(12345));
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 1);
}

void tst_MapScene::removeAllEmptiesTheTable()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "2"}, {"channel", "1"}, {"channelType", "0"}});
    MapXml::Add(m_sceneNode, "IDEV", {{"channel", "1"}});
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    QSignalSpy changed(&scene, &CMapScene::itemChanged);
    scene.removeAll();
    QVERIFY(scene.labels().isEmpty());
    // One itemChanged for each label in the table, not one for the whole call.
    QCOMPARE(changed.count(), 2);
    // The label without id has no table entry and stays.
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 1);
    QCOMPARE(LabelCount(scene), 1);
}

// Device 1 has a camera and an alarm input, keys 1536 and 1024, and both must go. The hot point's
// 10002 is a picture id, so the search for deleted devices has to pass over it.
void tst_MapScene::refreshDropsDeletedDevices()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "0"}});
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "5"}, {"channel", "0"}, {"channelType", "1"}});
    MapXml::Add(m_sceneNode, "IIMG", {{"id", "10002"}});
    CMapScene scene(nullptr, false);
    scene.loadScene(m_sceneNode);
    CDataCenter::GetInstance()->DeleteDevice(1);
    scene.refreshItems();
    QCOMPARE(scene.labels().keys(), (QList<int>{MapLabelKey(5, 1, 0), MapLabelKey(10002, 0, 0)}));
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 1);
    QCOMPARE(MapXml::Count(m_sceneNode, "IIMG"), 1);
}

void tst_MapScene::removedLabelLivesUntilTheLoopRuns()
{
    MapXml::Add(m_sceneNode, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}});
    CMapScene scene(nullptr, true);
    scene.loadScene(m_sceneNode);
    // QPointer turns null when the label is destroyed, which lets the test see the moment of
    // deletion without touching freed memory.
    QPointer<CMapLabelItem> label = static_cast<CMapLabelItem*>(scene.labels().value(MapLabelKey(1, 1, 0)));
    scene.removeItem(MapLabelKey(1, 1, 0));
    QVERIFY(label);
    QVERIFY(!label->scene());
    QVERIFY(!label->getNode());
    QVERIFY(scene.labels().isEmpty());
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 0);
    // Runs the event loop while it waits, which is what finally destroys the label.
    QTRY_VERIFY(!label);
}

void tst_MapScene::removeButtonRemovesAtOnce()
{
    MapXml::Add(m_sceneNode, "IDEV",
                {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "100"}, {"posy", "100"}});
    CMapScene scene(nullptr, true);
    QVERIFY(scene.loadBackground(QStringLiteral("plan.png")));
    scene.loadScene(m_sceneNode);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    // Brings the label at 100, 100 into the 400 x 300 view, since the click below needs a visible
    // point.
    view.centerOn(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPointer<CMapLabelItem> label = static_cast<CMapLabelItem*>(scene.labels().value(MapLabelKey(1, 1, 0)));
    QSignalSpy clicked(&scene, qOverload<int>(&CMapScene::itemClicked));
    // The button's rectangle is in label coordinates, so its middle goes through the scene to the
    // viewport, where the mouse event is sent.
    const QPoint button = view.mapFromScene(label->mapToScene(QRectF(label->closeRect()).center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
    QVERIFY(scene.labels().isEmpty());
    QCOMPARE(MapXml::Count(m_sceneNode, "IDEV"), 0);
    // A click on the button must not count as a click on the label as well.
    QCOMPARE(clicked.count(), 0);
    QTRY_VERIFY(!label);
}

QTEST_MAIN(tst_MapScene)
#include "tst_mapscene.moc"
