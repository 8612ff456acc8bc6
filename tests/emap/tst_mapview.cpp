// The map view: maps built from the document, shown, replaced and removed; the panel's zoom
// and moves, the wheel; drops of device-tree channels and of pictures with their refusals.
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CThumbnail.h"
#include "EmapFixture.h"
#include "MapPictureDrag.h"
#include "MyMimeData.h"
#include "TreeItemRoles.h"

#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cmath>

// Tests CMapView over a CMapDocument, from building the maps to the edits made with mouse and
// buttons. init() writes the picture files and fills the document; most tests then call
// ShowView(), and whatever the view should find at the start has to be added before that. Input
// goes through slots and child widgets or as Qt events sent to the viewport. Results are read back
// from the view, its thumbnail and the XML elements. View and document share one tree: a drop or a
// label move in the view changes the document's elements, so the view has to be torn down first.
class tst_MapView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buildsEveryBuildableMap();
    void showSceneRefreshesAndCentres();
    void switchToBuiltMapDeletesTheElement();
    void switchBuildsAndLinksANewMap();
    void unbuildableMapIsNotLinked();
    void removeSceneTakesItsElement();
    void largerThreeTimes();
    void zoomingOutBelow48Recentres_data();
    void zoomingOutBelow48Recentres();
    void wheelNotchZoomsOut();
    void upTwiceMovesTheCentre();
    void handDragMovesTheCentreInScenePixels();
    void labelDragLeavesTheCentre();
    void resizeShapesTheThumbnail();
    void dropOfACamera();
    void foreignDragIsIgnored();
    void dropOfAPicture_data();
    void dropOfAPicture();

private:
    // Ground 10001 (800 x 600), Upstairs 10002 (400 x 300), a SCENE of each, and one of a
    // picture whose file is missing (10003).
    void BuildDocument()
    {
        // The sizes give the centres the tests expect: half of 800 x 600 is 400, 300, and half of
        // 400 x 300 is 200, 150.
        m_fixture->WritePicture(QStringLiteral("ground.png"), QSize(800, 600));
        m_fixture->WritePicture(QStringLiteral("up.png"), QSize(400, 300));
        // Comes before the first use of ImgInfo() and MapInfo(), which serve as parents for
        // everything added below.
        m_document->Load();
        MapXml::Add(m_document->ImgInfo(), "IMG", {{"id", "10001"}, {"name", "Ground"}, {"image", "ground.png"}});
        MapXml::Add(m_document->ImgInfo(), "IMG", {{"id", "10002"}, {"name", "Upstairs"}, {"image", "up.png"}});
        MapXml::Add(m_document->ImgInfo(), "IMG", {{"id", "10003"}, {"name", "Gone"}, {"image", "gone.png"}});
        MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10001"}});
        MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10002"}});
        MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10003"}});
    }
    // A shown view of 640 x 480 over the document, showing map 10001.
    void ShowView()
    {
        m_view = std::make_unique<CMapView>(true);
        // The thumbnail test depends on this 640 x 480 shape for its first expected height.
        m_view->resize(640, 480);
        m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
        m_view->show();
        // Waits for the window so that the viewport has its real geometry before tests map points
        // between it and the scene.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->showScene(10001);
        QCOMPARE(m_view->currentScene(), m_view->scenes().value(10001));
    }
    // Found by object name, as are the buttons in Click(), so these names are part of what the
    // tests rely on.
    QSlider* Slider() const { return m_view->findChild<QSlider*>(QStringLiteral("slider")); }
    void Click(const char* button) const
    {
        auto* tool = m_view->findChild<QToolButton*>(QLatin1String(button));
        QVERIFY(tool);
        tool->click();
    }
    // Drops the payload at a point of the viewport.
    void Drop(QMimeData* data, QPoint at) const
    {
        // Qt delivers an enter before a drop, so the view gets its chance to judge the payload
        // first. sendEvent() runs the handlers before it returns and takes no ownership, which
        // lets events and payload live on the stack.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &enter);
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &drop);
    }
    // A left-button drag in the viewport from one point to another.
    void Drag(QPoint from, QPoint to) const
    {
        QWidget* viewport = m_view->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          {});
        QApplication::sendEvent(viewport, &press);
        // Two moves instead of one, so that a drag has to add up its steps. From 400, 300 to 300,
        // 250 the stop lies at 350, 275.
        const QPoint middle = (from + to) / 2;
        // Qt's rule for moves: the changed button is NoButton and the held one is in the button
        // set. In the release below it is the other way round.
        QMouseEvent step(QEvent::MouseMove, middle, viewport->mapToGlobal(middle), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &step);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            {});
        QApplication::sendEvent(viewport, &release);
    }
    // The item has no tree and no parent, so the caller owns it and must keep it alive as long as
    // a payload points to it.
    static QTreeWidgetItem* ChannelItem(int kind, int deviceId, int channel)
    {
        auto* item = new QTreeWidgetItem;
        item->setData(0, TREE_KIND_ROLE, kind);
        item->setData(0, TREE_DEVICE_ROLE, deviceId);
        item->setData(0, TREE_ID_ROLE, channel);
        return item;
    }

    // Declared in order of dependence; members are destroyed in reverse, so the view would go
    // first even without cleanup().
    std::unique_ptr<EmapFixture> m_fixture;
    std::unique_ptr<CMapDocument> m_document;
    std::unique_ptr<CMapView> m_view;
};

void tst_MapView::init()
{
    m_fixture = std::make_unique<EmapFixture>();
    m_document = std::make_unique<CMapDocument>(m_fixture->MapsFolder());
    BuildDocument();
}

void tst_MapView::cleanup()
{
    // The view's maps refer to elements of the document, so it goes before the document. Where
    // ShowView() was not called the pointer is null and reset() does nothing.
    m_view.reset();
    m_document.reset();
    m_fixture.reset();
}

// Five SCENE elements give two maps: 10003 has no picture file, one element has no id, and the two
// of 10002 share a place. A map is built for neither of the failures, yet their elements stay in
// the document.
void tst_MapView::buildsEveryBuildableMap()
{
    // A second SCENE of one id replaces the first map.
    MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10002"}});
    MapXml::Add(m_document->MapInfo(), "SCENE", {});
    CMapView view(false);
    view.setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
    QCOMPARE(view.scenes().keys(), (QList<int>{10001, 10002}));
    QVERIFY(!view.currentScene());
    // The last SCENE is the one without id, so the one before it is the second 10002, whose map
    // must have won.
    QCOMPARE(view.scenes().value(10002)->sceneNode(),
             m_document->MapInfo()->LastChildElement("SCENE")->PreviousSiblingElement());
    // Counts the view's child objects, so a replaced or half-built map that was dropped from the
    // table but not deleted would show here.
    QCOMPARE(view.findChildren<CMapScene*>().size(), 2);
    QCOMPARE(MapXml::Count(m_document->MapInfo(), "SCENE"), 5);

    // Building again drops the maps, not their elements.
    view.setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
    QCOMPARE(view.findChildren<CMapScene*>().size(), 2);
    QCOMPARE(MapXml::Count(m_document->MapInfo(), "SCENE"), 5);
}

// Moves the first map off its centre and deletes device 1 before the switch. The second map must
// start at its own middle, 200, 150, and lose the label of device 1 together with its element,
// while device 5 keeps label and dot.
void tst_MapView::showSceneRefreshesAndCentres()
{
    tinyxml2::XMLElement* upstairs = m_document->MapInfo()->FirstChildElement("SCENE")->NextSiblingElement("SCENE");
    MapXml::Add(upstairs, "IDEV",
                {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "10"}, {"posy", "10"}});
    MapXml::Add(upstairs, "IDEV",
                {{"id", "5"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "20"}, {"posy", "20"}});
    ShowView();
    m_view->on_moveCenterLeft();
    CDataCenter::GetInstance()->DeleteDevice(1);
    m_view->showScene(10002);
    QCOMPARE(m_view->currentScene()->mapId(), 10002);
    QCOMPARE(m_view->center(), QPoint(200, 150));
    QCOMPARE(m_view->currentScene()->labels().keys(), QList<int>{MapLabelKey(5, 1, 0)});
    QCOMPARE(MapXml::Count(upstairs, "IDEV"), 1);
    QCOMPARE(m_view->thumbnail()->dots().size(), 1);
}

// Map 10001 is built already, so the view shows the existing map and keeps its element; the count
// stays at 3. The passed element is given away by the call and must not be used afterwards.
void tst_MapView::switchToBuiltMapDeletesTheElement()
{
    ShowView();
    m_view->showScene(10002);
    tinyxml2::XMLElement* again = MapXml::New(m_document->Document(), "SCENE", {{"id", "10001"}});
    QVERIFY(m_view->switchMapScene(again));
    QCOMPARE(m_view->currentScene()->mapId(), 10001);
    QCOMPARE(m_view->currentScene()->sceneNode(), m_document->MapInfo()->FirstChildElement("SCENE"));
    QCOMPARE(MapXml::Count(m_document->MapInfo(), "SCENE"), 3);
    QCOMPARE(m_view->center(), QPoint(400, 300));
}

// No map 10004 exists yet, so here the passed element itself is kept and becomes the last SCENE of
// the document. Its picture of 200 x 100 puts the centre at 100, 50.
void tst_MapView::switchBuildsAndLinksANewMap()
{
    m_fixture->WritePicture(QStringLiteral("yard.png"), QSize(200, 100));
    MapXml::Add(m_document->ImgInfo(), "IMG", {{"id", "10004"}, {"name", "Yard"}, {"image", "yard.png"}});
    ShowView();
    QSignalSpy changed(m_view.get(), &CMapView::mapChanged);
    tinyxml2::XMLElement* yard = MapXml::New(m_document->Document(), "SCENE", {{"id", "10004"}});
    QVERIFY(m_view->switchMapScene(yard));
    QCOMPARE(m_view->currentScene()->mapId(), 10004);
    QCOMPARE(m_document->MapInfo()->LastChildElement("SCENE"), yard);
    QCOMPARE(m_view->center(), QPoint(100, 50));
}

// 10003 has a picture entry without a file, 10009 has no entry at all. In both cases
// switchMapScene() returns true although the old map stays, so its result doesn't tell whether the
// new map is shown.
void tst_MapView::unbuildableMapIsNotLinked()
{
    ShowView();
    CMapScene* shown = m_view->currentScene();
    const int scenes = m_view->findChildren<CMapScene*>().size();
    for (const char* id : {"10003", "10009"}) {
        QVERIFY(m_view->switchMapScene(MapXml::New(m_document->Document(), "SCENE", {{"id", id}})));
        QCOMPARE(m_view->currentScene(), shown);
        QCOMPARE(MapXml::Count(m_document->MapInfo(), "SCENE"), 3);
        QCOMPARE(m_view->findChildren<CMapScene*>().size(), scenes);
    }
    // An element without id is reported by -1, even when it is linked in the document.
    QCOMPARE(m_view->setMapScene(MapXml::Add(m_document->MapInfo(), "SCENE", {}), false, false), -1);
}

// Removing the shown map leaves the view with no scene at all rather than moving on to 10002, and
// the thumbnail shrinks to 15 x 15.
void tst_MapView::removeSceneTakesItsElement()
{
    ShowView();
    m_view->removeScene(10001);
    QVERIFY(!m_view->currentScene());
    QVERIFY(!m_view->scene());
    QCOMPARE(m_view->scenes().keys(), QList<int>{10002});
    QCOMPARE(QByteArray(m_document->MapInfo()->FirstChildElement("SCENE")->Attribute("id")), QByteArray("10002"));
    QCOMPARE(m_view->thumbnail()->size(), QSize(15, 15));

    // With true the elements of the built maps go as well, unlike the rebuild in setMapInfo(),
    // which keeps them.
    m_view->clearScenes(true);
    QVERIFY(m_view->scenes().isEmpty());
    QCOMPARE(MapXml::Count(m_document->MapInfo(), "SCENE"), 1); // the unbuilt 10003 stays
}

// The slider starts at 50, which is scale 1, and each step multiplies the scale by 1.125. Three
// steps give 53 and 1.125 * 1.125 * 1.125 = 1.423828125, the same in both directions.
void tst_MapView::largerThreeTimes()
{
    ShowView();
    QSignalSpy zoomed(m_view.get(), &CMapView::zoomChanged);
    for (int i = 0; i < 3; ++i)
        Click("larger");
    QCOMPARE(Slider()->value(), 53);
    QCOMPARE(m_view->zoom(), 53.0);
    QVERIFY(std::abs(m_view->transform().m11() - std::pow(1.125, 3)) < 1e-9);
    QVERIFY(std::abs(m_view->transform().m22() - 1.423828125) < 1e-9);
    QCOMPARE(zoomed.count(), 3);
    QCOMPARE(zoomed.last().first().toInt(), 53);
    Click("smaller");
    QCOMPARE(Slider()->value(), 52);
}

// The rows lie on both sides of the limit: from 47 a step out brings the map back to its middle,
// from 50 it leaves the centre alone.
void tst_MapView::zoomingOutBelow48Recentres_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("recentred");
    QTest::newRow("47 to 46") << 47 << true;
    QTest::newRow("50 to 49") << 50 << false;
}

void tst_MapView::zoomingOutBelow48Recentres()
{
    QFETCH(int, from);
    QFETCH(bool, recentred);
    ShowView();
    // Set before the two moves, since a zoom change after them could already bring the centre
    // back.
    Slider()->setValue(from);
    m_view->on_moveCenterUp();
    m_view->on_moveCenterLeft();
    Click("smaller");
    QCOMPARE(m_view->zoom(), double(from - 1));
    // Up and left take 50 each from 400, 300, which gives 350, 250 where nothing recentres.
    QCOMPARE(m_view->center(), recentred ? QPoint(400, 300) : QPoint(350, 250));
}

void tst_MapView::wheelNotchZoomsOut()
{
    ShowView();
    const QPointF at(320, 240);
    // An angle delta of 120 is one wheel notch. Positive zooms out, 50 to 49; the -240 below is
    // two notches the other way, 49 to 51.
    QWheelEvent away(at, m_view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &away);
    QCOMPARE(m_view->zoom(), 49.0);
    QWheelEvent towards(at, m_view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &towards);
    QCOMPARE(m_view->zoom(), 51.0);
}

void tst_MapView::upTwiceMovesTheCentre()
{
    ShowView();
    // At zoom 60 a click still moves the centre by 50 scene pixels, so the step doesn't depend on
    // the scale.
    Slider()->setValue(60);
    const QPoint before = m_view->center();
    Click("up");
    Click("up");
    QCOMPARE(m_view->center(), before - QPoint(0, 100));
    Click("right");
    QCOMPARE(m_view->center(), before + QPoint(50, -100));
}

// At 56 the scale is 1.125 to the power 6, about 2.027, so a hand move of -100, -50 shifts the
// centre by 49, 25 the opposite way. Drag() sends it as two moves of -50, -25; rounding each of
// them alone would give 25 + 25 = 50 and 12 + 12 = 24, so the fraction has to be carried over.
void tst_MapView::handDragMovesTheCentreInScenePixels()
{
    ShowView();
    Slider()->setValue(56);
    const QPoint before = m_view->center();
    const QPointF sceneBefore = m_view->mapToScene(m_view->viewport()->rect().center());
    Drag(QPoint(400, 300), QPoint(300, 250));
    const double scale = m_view->transform().m11();
    QCOMPARE(m_view->center(), before + (QPointF(100, 50) / scale).toPoint());
    // The map scrolled by the same amount.
    const QPointF sceneAfter = m_view->mapToScene(m_view->viewport()->rect().center());
    // Scroll bars hold whole view pixels, so the scene position can't match exactly; one scene
    // pixel of tolerance covers that.
    QVERIFY(std::abs((sceneAfter - sceneBefore).x() - 100 / scale) <= 1);
    QVERIFY(std::abs((sceneAfter - sceneBefore).y() - 50 / scale) <= 1);
}

void tst_MapView::labelDragLeavesTheCentre()
{
    tinyxml2::XMLElement* label =
        MapXml::Add(m_document->MapInfo()->FirstChildElement("SCENE"), "IDEV",
                    {{"id", "5"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "400"}, {"posy", "300"}});
    ShowView();
    const QPoint before = m_view->center();
    // This point has to lie on the label placed at 400, 300; beside it the same drag would move
    // the map. At scale 1 the 60, 40 of the drag are scene pixels too, which gives 460, 340.
    const QPoint at = m_view->mapFromScene(QPointF(420, 290));
    Drag(at, at + QPoint(60, 40));
    QCOMPARE(m_view->center(), before);
    QCOMPARE(QByteArray(label->Attribute("posx")), QByteArray("460"));
    QCOMPARE(QByteArray(label->Attribute("posy")), QByteArray("340"));
}

// The height follows the view's shape at a width of 200: 200 * 480 / 640 = 150 and 200 * 500 /
// 1000 = 100. A view of width 0 has no such ratio, so the last height is kept.
void tst_MapView::resizeShapesTheThumbnail()
{
    ShowView();
    QCOMPARE(m_view->thumbnail()->contentHeight(), 150);
    m_view->resize(1000, 500);
    QTRY_COMPARE(m_view->thumbnail()->contentHeight(), 100);
    m_view->resize(0, 500);
    QTRY_COMPARE(m_view->width(), 0);
    QCOMPARE(m_view->thumbnail()->contentHeight(), 100);
}

void tst_MapView::dropOfACamera()
{
    ShowView();
    QSignalSpy changed(m_view.get(), &CMapView::mapChanged);
    std::unique_ptr<QTreeWidgetItem> camera(ChannelItem(TREE_NODE_CHANNEL, 5, 2));
    std::unique_ptr<QTreeWidgetItem> bigChannel(ChannelItem(TREE_NODE_CHANNEL, 5, 512));
    std::unique_ptr<QTreeWidgetItem> missingDevice(ChannelItem(TREE_NODE_CHANNEL, 77, 0));
    std::unique_ptr<QTreeWidgetItem> device(ChannelItem(TREE_NODE_DEVICE, 5, 0));
    const QPoint at(300, 200);
    // Taken before the drops, as the label must be stored at the scene point under the mouse,
    // rounded to whole pixels.
    const QPoint scenePoint = m_view->mapToScene(at).toPoint();
    // Of the five drops one counts. The others fail for a taken key, a channel above 511, a device
    // that isn't known, and a tree item that is a device and no channel.
    for (QTreeWidgetItem* item : {camera.get(), camera.get(), bigChannel.get(), missingDevice.get(), device.get()}) {
        MyMimeData payload;
        payload.setText(QStringLiteral("2"));
        payload.SetItem(item);
        Drop(&payload, at);
    }
    const tinyxml2::XMLElement* ground = m_document->MapInfo()->FirstChildElement("SCENE");
    QCOMPARE(MapXml::Count(ground, "IDEV"), 1);
    const tinyxml2::XMLElement* label = ground->FirstChildElement("IDEV");
    QCOMPARE(QByteArray(label->Attribute("id")), QByteArray("5"));
    QCOMPARE(QByteArray(label->Attribute("channel")), QByteArray("2"));
    QCOMPARE(QByteArray(label->Attribute("channelType")), QByteArray("1"));
    QCOMPARE(QByteArray(label->Attribute("posx")), QByteArray::number(scenePoint.x()));
    QCOMPARE(QByteArray(label->Attribute("posy")), QByteArray::number(scenePoint.y()));
    // Refused drops must not report a change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_view->thumbnail()->dots().size(), 1);

    // An alarm input of the same number is another label.
    std::unique_ptr<QTreeWidgetItem> alarm(ChannelItem(TREE_NODE_ALARM, 5, 2));
    MyMimeData payload;
    payload.setText(QStringLiteral("2"));
    payload.SetItem(alarm.get());
    Drop(&payload, at);
    QCOMPARE(MapXml::Count(ground, "IDEV"), 2);
    QCOMPARE(QByteArray(ground->LastChildElement("IDEV")->Attribute("channelType")), QByteArray("0"));
}

// Carries the same text as a device-tree drag but is a plain QMimeData, so the text alone must not
// be enough for a drop to be taken.
void tst_MapView::foreignDragIsIgnored()
{
    ShowView();
    QMimeData foreign;
    foreign.setText(QStringLiteral("2"));
    Drop(&foreign, QPoint(300, 200));
    QCOMPARE(MapXml::Count(m_document->MapInfo()->FirstChildElement("SCENE"), "IDEV"), 0);
}

// A picture is refused if its map already leads back to the shown one, if it is the shown map's
// own, or if the document has no entry for it.
void tst_MapView::dropOfAPicture_data()
{
    QTest::addColumn<bool>("backLink");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("added");
    QTest::newRow("picture B on map A") << false << 10002 << true;
    QTest::newRow("B leads to A") << true << 10002 << false;
    QTest::newRow("own picture") << false << 10001 << false;
    QTest::newRow("unknown picture") << false << 10009 << false;
}

void tst_MapView::dropOfAPicture()
{
    QFETCH(bool, backLink);
    QFETCH(int, picture);
    QFETCH(bool, added);
    // Gives map 10002 a hot point to 10001. It has to be in the document before ShowView() builds
    // the maps.
    if (backLink)
        MapXml::Add(m_document->MapInfo()->FirstChildElement("SCENE")->NextSiblingElement("SCENE"), "IIMG",
                    {{"id", "10001"}});
    ShowView();
    MyMimeData payload;
    payload.setText(QStringLiteral("3"));
    SetMapPictureId(payload, picture);
    Drop(&payload, QPoint(100, 100));
    const tinyxml2::XMLElement* ground = m_document->MapInfo()->FirstChildElement("SCENE");
    QCOMPARE(MapXml::Count(ground, "IIMG"), added ? 1 : 0);
    // Element and label have to agree: a refused drop leaves neither.
    QCOMPARE(m_view->currentScene()->labels().contains(MapLabelKey(picture, 0, 0)), added);
}

QTEST_MAIN(tst_MapView)
#include "tst_mapview.moc"
