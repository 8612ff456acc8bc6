// Map labels: their texts from the store, geometry, clicks, the remove button, the position
// written back on release, and blinking.
#include "CInitLanguage.h"
#include "CMapImageItem.h"
#include "CMapLabelItem.h"
#include "EmapFixture.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

// Creates single labels from hand-made XML nodes and checks what they show, where their parts lie
// and what they signal. The text and geometry tests use a label on its own, while the mouse tests
// put one into a Stage, whose shown view turns simulated events into item events. A label keeps
// the pointer to its node, and in the editor it writes its position back there, so the nodes come
// from a document that outlives the labels. Signals carry the key given with setKey(), which is
// therefore set before events are sent.
class tst_MapLabels : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<EmapFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void textComesFromTheStore_data();
    void textComesFromTheStore();
    void hotPointShowsThePictureName();
    void geometryFollowsTheText_data();
    void geometryFollowsTheText();
    void removeButtonEmitsOnlyRemoval();
    void releaseWritesThePosition_data();
    void releaseWritesThePosition();
    void rightAndDoubleClicksAreReported();
    void blinkingUsesOneTimer();

private:
    // A shown view over a scene at scale 1, for mouse events on labels.
    struct Stage
    {
        Stage()
        {
            // The 600 x 400 scene fits into the 640 x 440 view, so nothing has to scroll and each
            // point of a label can be reached.
            scene.setSceneRect(-200, -200, 600, 400);
            view.setScene(&scene);
            view.resize(640, 440);
            view.show();
            // Kept as a flag because a QVERIFY in the constructor would only leave the
            // constructor; the test checks it and can stop itself.
            exposed = QTest::qWaitForWindowExposed(&view);
        }
        // Goes from item to scene to viewport. This is right only at scale 1, because labels keep
        // their size on screen while mapToScene() follows the scene.
        QPoint ViewPoint(const CMapLabelItem& label, QPointF itemPoint) const
        {
            return view.mapFromScene(label.mapToScene(itemPoint));
        }
        // Deletes the items added to it, so tests create those labels with new and do not delete
        // them. Declared before the view, it is destroyed after it.
        QGraphicsScene scene;
        QGraphicsView view;
        bool exposed = false;
    };

    std::unique_ptr<EmapFixture> m_fixture;
    // Owns the nodes made by MapXml::New(). It is not cleared between tests, so they stay valid
    // until the test object itself goes.
    tinyxml2::XMLDocument m_document;
};

void tst_MapLabels::textComesFromTheStore_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("channelType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const QString alarm = TranslateKey(QStringLiteral("Emap.Alarm Channel"));
    // The channel in the XML counts from 0 and the label from 1, so channel 0 of the device named
    // Gate reads Gate:1.
    QTest::newRow("camera") << QByteArray("1") << QByteArray("1") << QStringLiteral("Gate:1") << 1;
    QTest::newRow("alarm input") << QByteArray("1") << QByteArray("0") << QStringLiteral("Gate:") + alarm + "1" << 0;
    QTest::newRow("empty name shows the address")
        << QByteArray("2") << QByteArray("1") << QStringLiteral("10.0.0.2:1") << 1;
    QTest::newRow("deleted device shows its id") << QByteArray("99") << QByteArray("1") << QStringLiteral("99:1") << 1;
    // A null byte array, as opposed to an empty one, makes the test leave the attribute out
    // altogether.
    QTest::newRow("no channel type is an alarm input")
        << QByteArray("5") << QByteArray() << QStringLiteral("Yard:") + alarm + "1" << 0;
}

void tst_MapLabels::textComesFromTheStore()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, channelType);
    QFETCH(QString, text);
    QFETCH(int, kind);
    tinyxml2::XMLElement* node = MapXml::New(m_document, "IDEV", {{"id", id.constData()}, {"channel", "0"}});
    if (!channelType.isNull())
        node->SetAttribute("channelType", channelType.constData());
    const CMapLabelItem label(node, false);
    QCOMPARE(label.text(), text);
    QCOMPARE(label.kind(), kind);
    QCOMPARE(label.getNode(), node);
}

void tst_MapLabels::hotPointShowsThePictureName()
{
    const CMapImageItem named(MapXml::New(m_document, "IIMG", {{"id", "10002"}, {"name", "Floor 1"}}), true);
    QCOMPARE(named.text(), TranslateKey(QStringLiteral("Emap.Map")) + QStringLiteral(":Floor 1"));
    QCOMPARE(named.kind(), int(CMapLabelItem::KindHotPoint));
    const CMapImageItem unnamed(MapXml::New(m_document, "IIMG", {{"id", "10003"}}), true);
    // Without a name the text ends at the colon; the picture's id is not shown in its place.
    QCOMPARE(unnamed.text(), TranslateKey(QStringLiteral("Emap.Map")) + QStringLiteral(":"));
}

void tst_MapLabels::geometryFollowsTheText_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editor's map") << true;
    QTest::newRow("viewer's map") << false;
}

void tst_MapLabels::geometryFollowsTheText()
{
    QFETCH(bool, editable);
    const CMapLabelItem label(MapXml::New(m_document, "IDEV", {{"id", "1"}, {"channel", "3"}, {"channelType", "1"}}),
                              editable);
    // Measured with the label's own font, so the expected numbers hold whatever font the platform
    // picks. Channel 3 reads as 4.
    const int tw = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("Gate:4"));
    // With a text 40 pixels wide the box runs from -10 to 70, the text from 12 to 52 and the
    // remove button from 50 to 66. The box is the same width on the viewer's map, where the
    // button's rectangle is empty.
    QCOMPARE(label.boundingRect(), QRectF(-10, -21, tw + 40, 26));
    QCOMPARE(label.textRect(), QRect(12, -20, tw, 21));
    QCOMPARE(label.iconPos(), QPoint(-8, -18));
    QCOMPARE(label.closeRect(), editable ? QRect(tw + 10, -18, 16, 16) : QRect(0, 0, 0, 0));
    QVERIFY(label.flags() & QGraphicsItem::ItemIgnoresTransformations);
}

void tst_MapLabels::removeButtonEmitsOnlyRemoval()
{
    Stage stage;
    QVERIFY(stage.exposed);
    auto* label =
        new CMapLabelItem(MapXml::New(m_document, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}}), true);
    label->setKey(MapLabelKey(1, 1, 0));
    label->setPosition(40, 30);
    stage.scene.addItem(label);
    QSignalSpy removed(label, &CMapLabelItem::itemRmoved);
    // Clicked exists in two forms, one with the key and one with the item, so the overload has to
    // be named.
    QSignalSpy clicked(label, qOverload<int>(&CMapLabelItem::Clicked));
    QSignalSpy moved(label, &CMapLabelItem::itemMoved);

    const QPoint button = stage.ViewPoint(*label, QRectF(label->closeRect()).center());
    QTest::mousePress(stage.view.viewport(), Qt::LeftButton, {}, button);
    // The release has not been sent yet: the press alone asks for removal, and it counts neither
    // as a click nor as the start of a move.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toInt(), MapLabelKey(1, 1, 0));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(moved.count(), 0);
    // Completes the press so that the view is not left with a button held down.
    QTest::mouseRelease(stage.view.viewport(), Qt::LeftButton, {}, button);
}

void tst_MapLabels::releaseWritesThePosition_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editor's map") << true;
    QTest::newRow("viewer's map") << false;
}

void tst_MapLabels::releaseWritesThePosition()
{
    QFETCH(bool, editable);
    Stage stage;
    QVERIFY(stage.exposed);
    tinyxml2::XMLElement* node = MapXml::New(m_document, "IDEV", {{"id", "5"}, {"channel", "1"}, {"channelType", "1"}});
    auto* label = new CMapLabelItem(node, editable);
    label->setKey(MapLabelKey(5, 1, 1));
    // Fractions on both sides of one half show that the position is rounded and not cut: 100.4
    // becomes 100 and 50.6 becomes 51.
    label->setPosition(100.4, 50.6);
    stage.scene.addItem(label);
    QSignalSpy moved(label, &CMapLabelItem::itemMoved);
    QSignalSpy clicked(label, qOverload<int>(&CMapLabelItem::Clicked));
    QSignalSpy clickedItem(label, qOverload<void*>(&CMapLabelItem::Clicked));

    // A click without moving: the editor still writes the (rounded) position back.
    QTest::mouseClick(stage.view.viewport(), Qt::LeftButton, {}, stage.ViewPoint(*label, QPointF(20, -10)));
    // The point (20, -10) lies on the text, clear of the remove button, so the event is an
    // ordinary click in both rows.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), MapLabelKey(5, 1, 1));
    QCOMPARE(clickedItem.first().first().value<void*>(), static_cast<void*>(label));
    QCOMPARE(moved.count(), editable ? 1 : 0);
    // The node starts without posx and posy. On the viewer's map they stay absent, and the null
    // attribute compares equal to an empty byte array.
    QCOMPARE(QByteArray(node->Attribute("posx")), editable ? QByteArray("100") : QByteArray());
    QCOMPARE(QByteArray(node->Attribute("posy")), editable ? QByteArray("51") : QByteArray());
}

void tst_MapLabels::rightAndDoubleClicksAreReported()
{
    Stage stage;
    QVERIFY(stage.exposed);
    auto* label = new CMapLabelItem(
        MapXml::New(m_document, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "0"}}), false);
    label->setKey(MapLabelKey(1, 0, 0));
    stage.scene.addItem(label);
    QSignalSpy clicked(label, qOverload<int>(&CMapLabelItem::Clicked));
    QSignalSpy rightClicked(label, qOverload<int>(&CMapLabelItem::RClicked));
    QSignalSpy doubleClicked(label, qOverload<int>(&CMapLabelItem::DoubleClicked));
    const QPoint point = stage.ViewPoint(*label, QPointF(20, -10));

    QTest::mouseClick(stage.view.viewport(), Qt::RightButton, {}, point);
    QCOMPARE(rightClicked.count(), 1);
    QCOMPARE(rightClicked.first().first().toInt(), MapLabelKey(1, 0, 0));
    QCOMPARE(clicked.count(), 0);

    // A double click is a click followed by the double-click event, which is not taken for a
    // second press.
    QTest::mouseClick(stage.view.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(stage.view.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(doubleClicked.count(), 1);
    // The one click comes from the left press and release. Neither the right click nor the
    // double-click event added to it.
    QCOMPARE(clicked.count(), 1);
}

void tst_MapLabels::blinkingUsesOneTimer()
{
    CMapLabelItem label(MapXml::New(m_document, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}}), false);
    QCOMPARE(label.textColor(), Qt::white);
    // Stopping a label that is at rest must be harmless, because an alarm's end can arrive for a
    // label that never started.
    label.stop();
    QCOMPARE(label.textColor(), Qt::white);
    QCOMPARE(label.timerId(), 0);

    label.start();
    const int timer = label.timerId();
    QVERIFY(timer != 0);
    label.start();
    // The same id proves that a second start neither replaces the timer nor adds another, which
    // one stop() could not end.
    QCOMPARE(label.timerId(), timer);
    // The first tick after rest turns the text yellow, the next green.
    QTRY_COMPARE(label.textColor(), Qt::yellow);
    QTRY_COMPARE(label.textColor(), Qt::green);

    label.stop();
    // The text returns to white at once, whichever colour the last tick left.
    QCOMPARE(label.textColor(), Qt::white);
    QCOMPARE(label.timerId(), 0);

    // The forms with a loop count are the same slots: the count changes nothing.
    QVERIFY(QMetaObject::invokeMethod(&label, "start", Q_ARG(int, 3)));
    const int counted = label.timerId();
    QVERIFY(counted != 0);
    QVERIFY(QMetaObject::invokeMethod(&label, "start", Q_ARG(int, 1)));
    QCOMPARE(label.timerId(), counted);
    // Yellow comes first again, so stop() also reset the colour sequence, which had reached green.
    QTRY_COMPARE(label.textColor(), Qt::yellow);
    QVERIFY(QMetaObject::invokeMethod(&label, "stop", Q_ARG(int, 5)));
    QCOMPARE(label.textColor(), Qt::white);
    QCOMPARE(label.timerId(), 0);
    // indexOfSlot() gives -1 for an unknown signature. The forms without an argument must stay
    // callable by name beside those with a count.
    QVERIFY(label.metaObject()->indexOfSlot("start()") >= 0);
    QVERIFY(label.metaObject()->indexOfSlot("stop()") >= 0);
}

QTEST_MAIN(tst_MapLabels)
#include "tst_maplabels.moc"
