// An e-map alarm from the device simulator to the viewer: motion on the simulated device's
// channel 0 reaches the client through NySDK, the hub's login module, the main window's pump and
// the device handler, which hands it to the viewer because its linkage carries the e-map action;
// the viewer brings the camera's map into view with the label blinking. A click on the label
// opens its live video in the map view's pop-up through the play SDK and the image renderer, and
// the pop-up paints picture after picture.

#include "CViewDialog.h"
#include "EmapSimRig.h"
#include "PopupPictureCounter.h"
#include "SimAlarmLink.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace SimAlarmLink;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kVideoChannel = 0;
// The alarm travels as soon as each stage has it (the login module's alarm worker wakes when a
// report is queued rather than after its idle pause), so the label blinks well within this.
constexpr int kAlarmToBlink_ms = 2000;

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
    CMapView* View() const { return m_rig.View(); }
    CMapLabelItem* Camera() const { return m_rig.Camera(EmapSimRig::kFirstMap, kVideoChannel); }
    int Count(int mapId) const { return View()->scenes().value(mapId)->alarmCount(); }
    static bool Blinks(const CMapLabelItem* label) { return label && label->timerId() != 0; }

    EmapSimRig m_rig;
};

void tst_EmapAlarmE2e::initTestCase()
{
    QVERIFY(m_rig.Start(kSimConfig, kWait_ms));
    m_rig.Sim().Context()->m_bPopEmap = true;
    View()->showScene(EmapSimRig::kGroundMap);
    QCOMPARE(m_rig.ShownId(), EmapSimRig::kGroundMap);
    // Motion on channel 0 with the e-map action and no pop-up windows.
    LinkVideoAlarm(m_rig.DeviceId(), kVideoChannel, kMotion, [](CAlarmLinkChannel& linkage) { linkage.Emap = 1; });
}

void tst_EmapAlarmE2e::cleanupTestCase()
{
    m_rig.Stop();
}

void tst_EmapAlarmE2e::motionShowsTheCamerasMapAndBlinksItsLabel()
{
    QElapsedTimer sinceAlarm;
    sinceAlarm.start();
    QVERIFY(m_rig.Sim().Control("alarm 1 0 motion on").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.ShownId() == EmapSimRig::kFirstMap && Blinks(Camera()), kWait_ms);
    const qint64 alarmToBlink_ms = sinceAlarm.elapsed();
    qInfo("label blinking %lld ms after the simulator's alarm", static_cast<long long>(alarmToBlink_ms));
    QVERIFY2(alarmToBlink_ms < kAlarmToBlink_ms, qPrintable(QString::number(alarmToBlink_ms)));
    QVERIFY(m_rig.Viewer()->isVisible());
    // The alarmed label is the middle of the view.
    QCOMPARE(View()->center(), Camera()->sceneBoundingRect().center().toPoint());
    QCOMPARE(Count(EmapSimRig::kFirstMap), 1);
    QCOMPARE(Count(EmapSimRig::kGroundMap), 0);

    QVERIFY(m_rig.Sim().Control("alarm 1 0 motion off").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(!Blinks(Camera()), kWait_ms);
    QCOMPARE(Count(EmapSimRig::kFirstMap), 0);
    QCOMPARE(m_rig.ShownId(), EmapSimRig::kFirstMap);
}

void tst_EmapAlarmE2e::clickOnTheLabelShowsItsVideo()
{
    View()->showScene(EmapSimRig::kFirstMap);
    QVERIFY(QTest::qWaitForWindowExposed(m_rig.Viewer()));
    CViewDialog* popup = View()->popup();
    PopupPictureCounter pictures(popup);
    const QPoint at = m_rig.LabelPoint(Camera());
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(popup->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(pictures.Count() >= 1, kWait_ms);
    qInfo("first picture painted %lld ms after the click", static_cast<long long>(sinceClick.elapsed()));
    // The pop-up keeps painting the pictures as they come.
    QTRY_VERIFY_WITH_TIMEOUT(pictures.Count() >= 3, kWait_ms);
    const CPlayWndInfo* record = m_rig.Sim().Context()->GetEmapWndInfo(1);
    QCOMPARE(record->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(record->m_nDevId, m_rig.DeviceId());
    QCOMPARE(record->m_nChannel, kVideoChannel);

    // A second click stops the video.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!popup->isVisible());
    QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig.Sim().Draws(popup), kWait_ms);
}

QTEST_MAIN(tst_EmapAlarmE2e)
#include "tst_emap_alarm_e2e.moc"
