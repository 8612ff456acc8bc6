// The map view's alarm display (maps switched, labels blinking, per-map counts) and the camera
// video its labels open in the pop-up; posts are captured by the recording main window.
#include "CGlobalContext.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CViewDialog.h"
#include "DeviceRef.h"
#include "EmapFixture.h"
#include "RecordingMainWindowCalls.h"
#include "WndKind.h"

#include <QCursor>
#include <QStackedWidget>
#include <QtTest>

// Drives a real map view over three small maps and checks which map an alarm brings up, which
// label blinks, what a map counts, and what a click on a camera label opens. init() writes the
// pictures and builds the XML, ShowView() hands that XML to the view, and the tests then feed it
// alarms through on_emapAlarm() or clicks through ClickLabel(). Results are read from the view's
// scenes, from the window record in the global context and from the messages kept by the recording
// main window. These objects depend on each other, so they are released in the reverse of the
// order they are made in.
class tst_MapAlarms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startShowsTheLabelsMapAndItsEndStopsIt();
    void startFitsTheMapIntoASmallViewerWithLabelsApart();
    void startFramesTheLabelReadably_data();
    void startFramesTheLabelReadably();
    void typeChoosesTheLabel_data();
    void typeChoosesTheLabel();
    void startOnNoMapShowsNoMap();
    void allAlarmMissStopsTheDeviceEverywhere();
    void startElsewhereKeepsAMapWithRunningAlarms();
    void endOfALabelNotShownCountsWhereItIs();
    void cameraClickOpensAndSecondClickCloses();
    void secondCameraReplacesTheFirst();
    void clicksThatOpenNothing_data();
    void clicksThatOpenNothing();
    void farDeviceAndHighChannelOpen();
    void popupClosesWithItsMap_data();
    void popupClosesWithItsMap();

private:
    // Maps 10002, 10003 and 10004 (400 x 300 each):
    // 10002: Gate camera 1 at (50, 50);
    // 10003: Yard camera 2 at (300, 200), Yard alarm input 2 at (100, 100), Gate camera 3 at
    //        (200, 160), a hot point to 10002 at (80, 250), Far camera 301 at (250, 60);
    // 10004: Yard camera 2 at (150, 150).
    void BuildMaps();
    // The view alone in its window, or the first page of `holder` when one is given.
    void ShowView(int mapId, QStackedWidget* holder = nullptr);
    // The order here is device, type, channel, while on_emapAlarm() takes device, channel, type.
    // The map id must be one the view has built, since value() gives a null scene for an unknown
    // id.
    CMapLabelItem* Label(int mapId, int device, int type, int channel) const
    {
        return static_cast<CMapLabelItem*>(
            m_view->scenes().value(mapId)->labels().value(MapLabelKey(device, type, channel)));
    }
    // Where a label is drawn in the viewport: its box, or its whole rectangle.
    QRectF DrawnBox(const CMapLabelItem* label) const
    {
        // Labels ignore the view's scale, so their scene rectangle is not what is seen on screen.
        // deviceTransform() takes that flag into account and gives real viewport pixels at any
        // zoom.
        return label->deviceTransform(m_view->viewportTransform()).mapRect(label->boxRect());
    }
    QRectF DrawnWhole(const CMapLabelItem* label) const
    {
        return label->deviceTransform(m_view->viewportTransform()).mapRect(label->boundingRect());
    }
    // No two labels of the shown map drawn over each other.
    bool LabelsApart() const
    {
        const QList<QGraphicsWidget*> labels = m_view->currentScene()->labels().values();
        for (int i = 0; i < labels.size(); ++i) {
            // Starting at i + 1 tests each pair once: the five labels of map 10003 make ten pairs.
            // Boxes that only touch at an edge do not count as overlapping.
            for (int j = i + 1; j < labels.size(); ++j) {
                if (DrawnBox(static_cast<CMapLabelItem*>(labels.at(i)))
                        .intersects(DrawnBox(static_cast<CMapLabelItem*>(labels.at(j)))))
                    return false;
            }
        }
        return true;
    }
    bool InTheMiddle(const CMapLabelItem* label) const
    {
        // The whole rectangle is centred, not the label's anchor point. Two pixels of slack on
        // either axis absorb the rounding to whole pixels when the view scrolls.
        const QPointF offset = DrawnWhole(label).center() - QRectF(m_view->viewport()->rect()).center();
        return qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2;
    }
    // A label holds a timer id only while it blinks; stop() sets it back to 0.
    static bool Blinks(const CMapLabelItem* label) { return label->timerId() != 0; }
    int Count(int mapId) const { return m_view->scenes().value(mapId)->alarmCount(); }
    // 0 stands for no map shown, which cannot be confused with the ids 10002 to 10004 used here.
    int ShownId() const { return m_view->currentScene() ? m_view->currentScene()->mapId() : 0; }
    // A left click on a label of the shown map with the cursor at `cursor`.
    void ClickLabel(CMapLabelItem* label, QPoint cursor) const
    {
        // The pop-up is placed from the cursor and not from the clicked point, so the cursor has
        // to be set before the click is sent.
        QCursor::setPos(cursor);
        const QPoint at = m_view->mapFromScene(label->sceneBoundingRect().center());
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
    }
    std::vector<Inner_Msg_t> PostedOf(int msgId) const
    {
        std::vector<Inner_Msg_t> found;
        for (const Inner_Msg_t& message : m_mainWindow->Posted()) {
            if (message.nMsgId == msgId)
                found.push_back(message);
        }
        return found;
    }
    // The offset is in bytes from the start of the message struct, not in words. In an open
    // message, for example, offset 16 holds the channel and offset 40 the device.
    static int32_t Word(const Inner_Msg_t& message, int offset)
    {
        return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&message) + offset);
    }
    // Sets a non-zero login handle directly on the stored device, with no real connection. The
    // click tests call it first, so that a missing login cannot be what decides their result.
    static void LogIn(int deviceId)
    {
        DeviceRef(CDataCenter::GetInstance()->GetDevice(deviceId))->LoginHandle = 7;
    }

    std::unique_ptr<EmapFixture> m_fixture;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    std::unique_ptr<CMapDocument> m_document;
    std::unique_ptr<QStackedWidget> m_holder;
    std::unique_ptr<CMapView> m_view;
};

void tst_MapAlarms::init()
{
    m_fixture = std::make_unique<EmapFixture>();
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    // The context is a global instance and two tests replace this map, so it is set anew before
    // each test.
    CGlobalContext::GetInstance()->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    m_document = std::make_unique<CMapDocument>(m_fixture->MapsFolder());
    BuildMaps();
}

void tst_MapAlarms::cleanup()
{
    // The view goes first: it was given pointers into the document's XML, and when it is a page of
    // the holder, the holder would otherwise delete it as its child while m_view still owns it.
    m_view.reset();
    m_holder.reset();
    m_document.reset();
    m_mainWindow.reset();
    m_fixture.reset();
}

void tst_MapAlarms::BuildMaps()
{
    // With no map.info in the fixture's folder, Load() still leaves an empty IMGINFO and MAPINFO
    // to add to.
    m_document->Load();
    for (const char* id : {"10002", "10003", "10004"}) {
        const QString file = QStringLiteral("map%1.png").arg(QLatin1String(id));
        m_fixture->WritePicture(file, QSize(400, 300));
        // The temporary byte array behind constData() lives until the end of this whole statement,
        // so the pointer stays valid during the Add() call.
        MapXml::Add(m_document->ImgInfo(), "IMG",
                    {{"id", id}, {"name", id}, {"image", file.toUtf8().constData()}});
    }
    // Serves for alarm inputs too: type "1" makes a camera, type "0" an alarm input. Channels
    // count from 0 here and from 1 on the labels, so channel "1" of device 5 is Yard camera 2.
    const auto camera = [](tinyxml2::XMLElement* scene, const char* device, const char* type, const char* channel,
                           const char* x, const char* y) {
        MapXml::Add(scene, "IDEV",
                    {{"id", device}, {"channelType", type}, {"channel", channel}, {"posx", x}, {"posy", y}});
    };
    tinyxml2::XMLElement* ground = MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10002"}});
    camera(ground, "1", "1", "0", "50", "50");
    tinyxml2::XMLElement* first = MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10003"}});
    camera(first, "5", "1", "1", "300", "200");
    camera(first, "5", "0", "1", "100", "100");
    camera(first, "1", "1", "2", "200", "160");
    // A hot point's id is the picture it leads to, and its label key is made from that id with
    // type 0 and channel 0.
    MapXml::Add(first, "IIMG", {{"id", "10002"}, {"posx", "80"}, {"posy", "250"}});
    camera(first, "1001", "1", "300", "250", "60");
    tinyxml2::XMLElement* second = MapXml::Add(m_document->MapInfo(), "SCENE", {{"id", "10004"}});
    // The same camera as on map 10003. Tests rely on this double to see which of two maps takes an
    // alarm.
    camera(second, "5", "1", "1", "150", "150");
}

void tst_MapAlarms::ShowView(int mapId, QStackedWidget* holder)
{
    m_view = std::make_unique<CMapView>(false);
    m_view->resize(640, 480);
    m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
    // Selects the record that the tests later read with GetEmapWndInfo(1), so the two numbers must
    // stay equal.
    m_view->setWndIndex(1);
    QWidget* const window = holder ? static_cast<QWidget*>(holder) : m_view.get();
    if (holder) {
        holder->insertWidget(0, m_view.get());
        // The holder already has a page when the view is inserted before it, and a stacked widget
        // keeps showing its current page. Without this call the view would stay hidden at index 0.
        holder->setCurrentIndex(0);
        holder->resize(640, 480);
    }
    window->show();
    // The checks that follow measure drawn positions and send mouse events, so they need a window
    // that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_view->showScene(mapId);
    QCOMPARE(ShownId(), mapId);
}

void tst_MapAlarms::startShowsTheLabelsMapAndItsEndStopsIt()
{
    ShowView(10002);
    // The arguments are device, channel, type and state, where 1 starts an alarm and 0 ends it. No
    // alarm is running on map 10002, so the view is free to leave it.
    m_view->on_emapAlarm(5, 1, 1, 1);
    QCOMPARE(ShownId(), 10003);
    // Labels keep their size on screen: the label is centred as drawn, and the view's centre is
    // the scene point in the middle of the view.
    QVERIFY(InTheMiddle(Label(10003, 5, 1, 1)));
    const QPointF middle = m_view->mapToScene(m_view->viewport()->rect().center());
    // Turns two viewport pixels into scene units: at a scale of 0.5 they are 4 units.
    QVERIFY(QLineF(middle, m_view->center()).length() <= 2 / m_view->transform().m11());
    QVERIFY(Blinks(Label(10003, 5, 1, 1)));
    QVERIFY(!Blinks(Label(10004, 5, 1, 1)));
    QCOMPARE(Count(10003), 1);
    QCOMPARE(Count(10002), 0);

    m_view->on_emapAlarm(5, 1, 1, 0);
    QVERIFY(!Blinks(Label(10003, 5, 1, 1)));
    QCOMPARE(Count(10003), 0);
    // The end of the alarm stops the label but does not take the operator back to map 10002.
    QCOMPARE(ShownId(), 10003);
}

// A viewer too small for the whole plan at a scale where its labels stay apart: zoomed out only
// that far, the alarmed label in the middle.
void tst_MapAlarms::startFitsTheMapIntoASmallViewerWithLabelsApart()
{
    ShowView(10002);
    m_view->resize(300, 200);
    QCoreApplication::processEvents();

    m_view->on_emapAlarm(5, 1, 1, 1);
    QCOMPARE(ShownId(), 10003);
    // 50 is the zoom at which the plan has its own size, so anything below it is zoomed out.
    QVERIFY(m_view->zoom() < 50);
    QVERIFY(LabelsApart());
    QVERIFY(InTheMiddle(Label(10003, 5, 1, 1)));
    // One step further out, two labels would cover each other.
    m_view->on_zoomSmaller();
    QVERIFY(!LabelsApart());
    m_view->on_zoomLarger();

    // Laid out larger, the plan goes back to its own size, never beyond.
    m_view->on_emapAlarm(5, 1, 1, 0);
    // The manual zoom steps above handed the view to the operator. A fresh start takes the framing
    // back, which is why the following resize is fitted again.
    m_view->on_emapAlarm(5, 1, 1, 1);
    m_view->resize(1000, 800);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->zoom(), 50.0);
    QVERIFY(InTheMiddle(Label(10003, 5, 1, 1)));
    // Once the operator zooms, the view is his.
    m_view->on_zoomLarger();
    m_view->resize(300, 200);
    QCoreApplication::processEvents();
    // One step adds 1 to the zoom, from 50 to 51. The shrink to 300 x 200, which gave a zoom below
    // 50 earlier in this test, now leaves it alone.
    QCOMPARE(m_view->zoom(), 51.0);
}

void tst_MapAlarms::startFramesTheLabelReadably_data()
{
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("wholeMap");
    // With the 400 x 300 plan at its own size and the camera at (300, 200) near the middle of the
    // view, the picture runs from about (150, 125) to (550, 425) and fits.
    QTest::newRow("camera, room for the plan around it") << QSize(900, 650) << 1 << true;
    QTest::newRow("alarm input, room for the plan around it") << QSize(900, 650) << 0 << true;
    QTest::newRow("alarm input near the edge, viewer far larger than the plan") << QSize(1500, 1100) << 0 << true;
    QTest::newRow("camera, viewer smaller than the plan") << QSize(260, 180) << 1 << false;
    QTest::newRow("alarm input, viewer smaller than the plan") << QSize(260, 180) << 0 << false;
}

// Whatever the viewer's size, the alarmed label stands in the middle of the view and no label
// covers another; with room for the plan around it, every label shows whole in the view.
void tst_MapAlarms::startFramesTheLabelReadably()
{
    QFETCH(QSize, viewer);
    QFETCH(int, type);
    QFETCH(bool, wholeMap);
    ShowView(10002);
    m_view->resize(viewer);
    QCoreApplication::processEvents();
    m_view->on_emapAlarm(5, 1, type, 1);
    QCOMPARE(ShownId(), 10003);
    // Lets events queued by the alarm run before positions are measured.
    QCoreApplication::processEvents();
    QVERIFY(InTheMiddle(Label(10003, 5, type, 1)));
    QVERIFY(LabelsApart());
    const QRectF view = m_view->viewport()->rect();
    const QRectF picture = m_view->mapFromScene(QRectF(0, 0, 400, 300)).boundingRect();
    // Checked both ways. In the small viewer the plan must not be whole, because keeping the
    // labels apart and the alarmed one centred comes before showing everything.
    QCOMPARE(view.contains(picture), wholeMap);
    if (wholeMap) {
        for (QGraphicsWidget* label : m_view->currentScene()->labels())
            QVERIFY(view.contains(DrawnBox(static_cast<CMapLabelItem*>(label))));
    }
}

void tst_MapAlarms::typeChoosesTheLabel_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("alarm input") << 0;
    QTest::newRow("camera") << 1;
}

void tst_MapAlarms::typeChoosesTheLabel()
{
    QFETCH(int, type);
    ShowView(10003);
    m_view->on_emapAlarm(5, 1, type, 1);
    // Device 5 has both a camera and an alarm input on channel 1 of this map, so only the type can
    // tell which of them has to blink.
    QCOMPARE(Blinks(Label(10003, 5, 0, 1)), type == 0);
    QCOMPARE(Blinks(Label(10003, 5, 1, 1)), type == 1);
}

void tst_MapAlarms::startOnNoMapShowsNoMap()
{
    ShowView(10002);
    // Channel 3 of device 5 is on none of the maps. With no alarm running on map 10002, the view
    // drops its scene altogether instead of keeping an unrelated plan.
    m_view->on_emapAlarm(5, 3, 1, 1);
    QVERIFY(!m_view->currentScene());
    QVERIFY(!m_view->scene());
}

void tst_MapAlarms::allAlarmMissStopsTheDeviceEverywhere()
{
    ShowView(10004);
    // This camera is on maps 10003 and 10004. The shown map holds it, so 10004 takes the alarm
    // although 10003 has the lower id.
    m_view->on_emapAlarm(5, 1, 1, 1);
    m_view->showScene(10003);
    m_view->on_emapAlarm(5, 1, 0, 1);
    m_view->on_emapAlarm(1, 2, 1, 1);
    QVERIFY(Blinks(Label(10004, 5, 1, 1)));
    QVERIFY(Blinks(Label(10003, 5, 0, 1)));

    // Type -1 ends whatever runs for the device, on hidden maps too. The channel plays no part: 0
    // is passed, yet the labels on channel 1 stop.
    m_view->on_emapAlarm(5, 0, -1, 0);
    QVERIFY(!Blinks(Label(10004, 5, 1, 1)));
    QVERIFY(!Blinks(Label(10003, 5, 0, 1)));
    QVERIFY(Blinks(Label(10003, 1, 1, 2)));
    // This form of end only stops the blinking. The counts stay as the starts left them: one on
    // 10004, two on 10003.
    QCOMPARE(Count(10004), 1);
    QCOMPARE(Count(10003), 2);
}

void tst_MapAlarms::startElsewhereKeepsAMapWithRunningAlarms()
{
    ShowView(10002);
    // An alarm running on the shown map is what pins it. Without this start, the next one would
    // switch the view to 10003, as in the first test.
    m_view->on_emapAlarm(1, 0, 1, 1);
    QCOMPARE(Count(10002), 1);

    // The lowest-id map holding the label starts it and counts it; the operator's map stays.
    m_view->on_emapAlarm(5, 1, 1, 1);
    QCOMPARE(ShownId(), 10002);
    QVERIFY(Blinks(Label(10003, 5, 1, 1)));
    QVERIFY(!Blinks(Label(10004, 5, 1, 1)));
    QCOMPARE(Count(10003), 1);
    QCOMPARE(Count(10002), 1);

    // A channel on no map does not take the running alarm's map away either.
    m_view->on_emapAlarm(5, 3, 1, 1);
    QCOMPARE(ShownId(), 10002);
}

void tst_MapAlarms::endOfALabelNotShownCountsWhereItIs()
{
    ShowView(10002);
    m_view->on_emapAlarm(5, 1, 1, 1);
    QCOMPARE(ShownId(), 10003);
    // The operator turns away while the alarm runs, so its end has to find the label on a hidden
    // map.
    m_view->showScene(10002);

    m_view->on_emapAlarm(5, 1, 1, 0);
    QVERIFY(!Blinks(Label(10003, 5, 1, 1)));
    QCOMPARE(Count(10003), 0);
    QCOMPARE(ShownId(), 10002);

    // A second end never takes a count below 0, here or on the shown map.
    m_view->on_emapAlarm(5, 1, 1, 0);
    m_view->on_emapAlarm(1, 0, 1, 0);
    QCOMPARE(Count(10003), 0);
    QCOMPARE(Count(10002), 0);
}

void tst_MapAlarms::cameraClickOpensAndSecondClickCloses()
{
    LogIn(5);
    ShowView(10003);
    ClickLabel(Label(10003, 5, 1, 1), QPoint(400, 300));
    CViewDialog* popup = m_view->popup();
    QVERIFY(popup->isVisible());
    // The pop-up stands 150 pixels left of the cursor and 5 below it: 400 - 150 = 250 and 300 + 5
    // = 305.
    QCOMPARE(popup->pos(), QPoint(250, 305));
    const std::vector<Inner_Msg_t> opens = PostedOf(MSG_REALPLAY_OPEN);
    QCOMPARE(opens.size(), size_t(1));
    const Inner_Msg_t& open = opens.front();
    QCOMPARE(open.nMsgType, int(INNER_MSG_NOTIFY));
    QCOMPARE(Word(open, 16), 1);
    QCOMPARE(Word(open, 20), 2);
    QCOMPARE(Word(open, 24), 5);
    QCOMPARE(Word(open, 40), 5);
    QCOMPARE(Word(open, 48), 1);
    CPlayWndInfo* record = CGlobalContext::GetInstance()->GetEmapWndInfo(1);
    QCOMPARE(record->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(record->m_nWndKind, int(WND_KIND_EMAP));
    QCOMPARE(record->m_pWnd, static_cast<QWidget*>(popup));
    // The window key ties the posted request to the record, so both must carry the same value.
    QCOMPARE(Word(open, 32), record->m_nWndKey);

    ClickLabel(Label(10003, 5, 1, 1), QPoint(400, 300));
    QVERIFY(popup->isHidden());
    const std::vector<Inner_Msg_t> stops = PostedOf(MSG_REALPLAY_STOP);
    QCOMPARE(stops.size(), size_t(1));
    QCOMPARE(Word(stops.front(), 16), 1);
    QCOMPARE(Word(stops.front(), 28), 5);
    QCOMPARE(Word(stops.front(), 40), 5);
    // Still the one from the first click: the second click only stops.
    QCOMPARE(PostedOf(MSG_REALPLAY_OPEN).size(), size_t(1));
    QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
    // -1 means no camera is open, so the next click on any camera label opens instead of closing.
    QCOMPARE(m_view->lastKey(), -1);
}

void tst_MapAlarms::secondCameraReplacesTheFirst()
{
    LogIn(5);
    LogIn(1);
    ShowView(10003);
    ClickLabel(Label(10003, 5, 1, 1), QPoint(400, 300));
    ClickLabel(Label(10003, 1, 1, 2), QPoint(500, 350));
    QVERIFY(m_view->popup()->isVisible());
    QCOMPARE(m_view->popup()->pos(), QPoint(350, 355));
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    // All posts count here: open, stop, open. The stop for device 5 has to come before the open
    // for device 1, since both cameras use the same pop-up.
    QCOMPARE(posted.size(), size_t(3));
    QCOMPARE(posted[1].nMsgId, int(MSG_REALPLAY_STOP));
    QCOMPARE(Word(posted[1], 40), 5);
    QCOMPARE(posted[2].nMsgId, int(MSG_REALPLAY_OPEN));
    QCOMPARE(Word(posted[2], 16), 2);
    QCOMPARE(Word(posted[2], 40), 1);
    QCOMPARE(m_view->lastKey(), MapLabelKey(1, 1, 2));
}

void tst_MapAlarms::clicksThatOpenNothing_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("rights");
    // An empty rights text leaves the admin entry from init() in place, so these two rows are
    // refused for the kind of label alone.
    QTest::newRow("alarm input") << 5 << 0 << 1 << QString();
    QTest::newRow("hot point") << 10002 << 0 << 0 << QString();
    // Playback and PTZ, but no preview.
    QTest::newRow("no preview right") << 5 << 1 << 1 << QStringLiteral("10");
}

void tst_MapAlarms::clicksThatOpenNothing()
{
    QFETCH(int, device);
    QFETCH(int, type);
    QFETCH(int, channel);
    QFETCH(QString, rights);
    // Replaces the whole map, so the admin entry is gone and only this device:channel entry is
    // left to decide.
    if (!rights.isEmpty())
        CGlobalContext::GetInstance()->userChannelRights = {{QStringLiteral("5:1"), rights}};
    LogIn(5);
    ShowView(10003);
    ClickLabel(Label(10003, device, type, channel), QPoint(400, 300));
    QCOMPARE(m_view->lastKey(), -1);
    QVERIFY(m_view->popup()->isHidden());
    QVERIFY(m_mainWindow->Posted().empty());
}

void tst_MapAlarms::farDeviceAndHighChannelOpen()
{
    CGlobalContext::GetInstance()->userChannelRights = {{QStringLiteral("1001:300"), QStringLiteral("1")}};
    LogIn(1001);
    ShowView(10003);
    // Ids well above the others check that device 1001 and channel 300 survive the trip through
    // the label key into the message.
    ClickLabel(Label(10003, 1001, 1, 300), QPoint(400, 300));
    QVERIFY(m_view->popup()->isVisible());
    const std::vector<Inner_Msg_t> opens = PostedOf(MSG_REALPLAY_OPEN);
    QCOMPARE(opens.size(), size_t(1));
    QCOMPARE(Word(opens.front(), 16), 300);
    QCOMPARE(Word(opens.front(), 40), 1001);
}

void tst_MapAlarms::popupClosesWithItsMap_data()
{
    QTest::addColumn<bool>("windowCloses");
    QTest::newRow("its window closes") << true;
    // As the editor's page when the operator turns to another tab.
    QTest::newRow("another page is shown") << false;
}

void tst_MapAlarms::popupClosesWithItsMap()
{
    QFETCH(bool, windowCloses);
    LogIn(5);
    m_holder = std::make_unique<QStackedWidget>();
    // Becomes page 1 once ShowView() inserts the view at index 0. The holder owns it.
    m_holder->addWidget(new QWidget);
    ShowView(10003, m_holder.get());
    CMapLabelItem* const camera = Label(10003, 5, 1, 1);
    ClickLabel(camera, QPoint(400, 300));
    CViewDialog* const popup = m_view->popup();
    QVERIFY(popup->isVisible());
    const CPlayWndInfo* const record = CGlobalContext::GetInstance()->GetEmapWndInfo(1);
    QCOMPARE(record->m_nPlayState, int(PLAY_LIVE));

    if (windowCloses)
        m_holder->close();
    else
        m_holder->setCurrentIndex(1);
    // Checked without running the event loop: the pop-up closes and the stop is posted while the
    // map is being hidden.
    QVERIFY(popup->isHidden());
    const std::vector<Inner_Msg_t> stops = PostedOf(MSG_REALPLAY_STOP);
    QCOMPARE(stops.size(), size_t(1));
    QCOMPARE(Word(stops.front(), 40), 5);
    QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));

    // Back on the map, one click on the camera shows its video again.
    m_holder->setCurrentIndex(0);
    // Needed after the window was closed, where page 0 was still current. In the other row the
    // window is already visible and turning the page was enough.
    m_holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_holder.get()));
    ClickLabel(camera, QPoint(400, 300));
    QVERIFY(popup->isVisible());
    // The first open plus this one. A remembered key from before would have made this click a
    // closing one.
    QCOMPARE(PostedOf(MSG_REALPLAY_OPEN).size(), size_t(2));
    QCOMPARE(record->m_nPlayState, int(PLAY_LIVE));
}

QTEST_MAIN(tst_MapAlarms)
#include "tst_mapalarms.moc"
