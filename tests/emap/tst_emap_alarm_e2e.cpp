// An e-map alarm from the device simulator to the viewer: motion on the simulated device's
// channel 0 reaches the client through NySDK, the hub's login module, the main window's pump and
// the device handler, which hands it to the viewer because its linkage carries the e-map action;
// the viewer brings the camera's map into view with the label blinking. A click on the label
// opens its live video in the map view's pop-up through the play SDK and the image renderer, and
// the pop-up paints picture after picture.

#include "CAlarmLinkManager.h"
#include "CAlarmVideoDlg.h"
#include "CDataCenter.h"
#include "CEMapDlg.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CViewDialog.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "MapFile.h"
#include "PopupPictureCounter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dvr", "port": 0, "user": "admin", "password": "good", "analog_channels": 4, "alarm_inputs": 1}
  ]
})";

constexpr int kWait_ms = 20000;
constexpr int kMotion = 1;
constexpr int kVideoChannel = 0;
constexpr int kGroundMap = 10002;
constexpr int kFirstMap = 10003;
constexpr int kCameraType = 1;

} // namespace

class tst_EmapAlarmE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void motionShowsTheCamerasMapAndBlinksItsLabel();
    void clickOnTheLabelShowsItsVideo();

private:
    // Map 10002 holds the device's camera 3, map 10003 its camera 0 and alarm input 0.
    void WriteMaps();
    void LinkMotionToEmap();
    CMapView* View() const { return m_viewer->view(); }
    int ShownId() const { return View()->currentScene() ? View()->currentScene()->mapId() : 0; }
    CMapLabelItem* Camera(int mapId) const
    {
        return static_cast<CMapLabelItem*>(
            View()->scenes().value(mapId)->labels().value(MapLabelKey(m_devId, kCameraType, kVideoChannel)));
    }
    static bool Blinks(const CMapLabelItem* label) { return label && label->timerId() != 0; }

    LivePageSimRig m_sim;
    CEMapDlg* m_viewer = nullptr;
    int m_devId = 0;
};

void tst_EmapAlarmE2e::initTestCase()
{
    MainWindowParts parts;
    // The device handler passes e-map alarms only while the alarm pop-up exists.
    parts.alarmVideoDialog = [](QWidget* window) -> IAlarmVideoDialog* { return new CAlarmVideoDlg(window); };
    parts.emapDialog = [this](QWidget* window) -> IEMapDialog* {
        m_viewer = new CEMapDlg(window);
        return m_viewer;
    };
    QVERIFY(m_sim.Start(kSimConfig, parts));
    QVERIFY(m_viewer);
    m_sim.Context()->m_bPopEmap = true;
    m_devId = m_sim.AddDevice("dvr", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    WriteMaps();
    QVERIFY(!QTest::currentTestFailed());
    m_viewer->onUpdateMap();
    QVERIFY(View());
    View()->showScene(kGroundMap);
    QCOMPARE(ShownId(), kGroundMap);
    QVERIFY(Camera(kFirstMap));
    LinkMotionToEmap();
}

void tst_EmapAlarmE2e::cleanupTestCase()
{
    m_sim.Stop();
}

void tst_EmapAlarmE2e::WriteMaps()
{
    QVERIFY(QDir().mkpath(MapsFolder()));
    for (int id : {kGroundMap, kFirstMap}) {
        QImage plan(400, 300, QImage::Format_RGB32);
        plan.fill(QColor(230, 230, 220));
        QVERIFY(plan.save(MapsFolder() + QStringLiteral("map%1.png").arg(id)));
    }
    const QString device = QString::number(m_devId);
    const QString mapInfo = QStringLiteral(R"(<EMAPDATA>
  <GlobalID id="10003"/>
  <IMGINFO>
    <IMG id="10002" name="Ground" image="map10002.png" desc="" parentid="0"/>
    <IMG id="10003" name="First" image="map10003.png" desc="" parentid="0"/>
  </IMGINFO>
  <MAPINFO>
    <SCENE id="10002"><IDEV id="%1" channel="3" channelType="1" posx="50" posy="50"/></SCENE>
    <SCENE id="10003">
      <IDEV id="%1" channel="0" channelType="1" posx="300" posy="200"/>
      <IDEV id="%1" channel="0" channelType="0" posx="100" posy="100"/>
    </SCENE>
  </MAPINFO>
</EMAPDATA>
)")
                                .arg(device);
    QFile file(MapsFolder() + QStringLiteral("map.info"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(mapInfo.toUtf8()) > 0);
}

// Motion on channel 0: the e-map action, no pop-up windows.
void tst_EmapAlarmE2e::LinkMotionToEmap()
{
    CDataCenter* store = CDataCenter::GetInstance();
    store->LockAlarmLinks();
    CAlarmLinkManager* links = store->GetAlarmLinkManager();
    CAlarmLinkDevice* source = links->AddAlarmDevice(m_devId, 0, kVideoChannel);
    CAlarmLinkChannel* linkage = source->AddAlarm(kMotion);
    linkage->ResetSchedule();
    linkage->Open = 1;
    linkage->Emap = 1;
    store->UnlockAlarmLinks();
}

void tst_EmapAlarmE2e::motionShowsTheCamerasMapAndBlinksItsLabel()
{
    QElapsedTimer sinceAlarm;
    sinceAlarm.start();
    QVERIFY(m_sim.Control("alarm 1 0 motion on").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(ShownId() == kFirstMap && Blinks(Camera(kFirstMap)), kWait_ms);
    qInfo("label blinking %lld ms after the simulator's alarm", static_cast<long long>(sinceAlarm.elapsed()));
    QVERIFY(m_viewer->isVisible());
    QCOMPARE(View()->center(), QPoint(300, 200));
    QCOMPARE(View()->scenes().value(kFirstMap)->alarmCount(), 1);
    QCOMPARE(View()->scenes().value(kGroundMap)->alarmCount(), 0);

    QVERIFY(m_sim.Control("alarm 1 0 motion off").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(!Blinks(Camera(kFirstMap)), kWait_ms);
    QCOMPARE(View()->scenes().value(kFirstMap)->alarmCount(), 0);
    QCOMPARE(ShownId(), kFirstMap);
}

void tst_EmapAlarmE2e::clickOnTheLabelShowsItsVideo()
{
    View()->showScene(kFirstMap);
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
    CViewDialog* popup = View()->popup();
    PopupPictureCounter pictures(popup);
    const QPoint at = View()->mapFromScene(Camera(kFirstMap)->sceneBoundingRect().center());
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(popup->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(pictures.Count() >= 1, kWait_ms);
    qInfo("first picture painted %lld ms after the click", static_cast<long long>(sinceClick.elapsed()));
    // The pop-up keeps painting the pictures as they come.
    QTRY_VERIFY_WITH_TIMEOUT(pictures.Count() >= 3, kWait_ms);
    const CPlayWndInfo* record = m_sim.Context()->GetEmapWndInfo(1);
    QCOMPARE(record->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(record->m_nDevId, m_devId);
    QCOMPARE(record->m_nChannel, kVideoChannel);

    // A second click stops the video.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!popup->isVisible());
    QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim.Draws(popup), kWait_ms);
}

QTEST_MAIN(tst_EmapAlarmE2e)
#include "tst_emap_alarm_e2e.moc"
