// The alarm pop-up destroyed while sixteen of its cells play, against the device simulator,
// NySDK, the hub's login and live-view modules and the renderer: the decoders let go of every
// cell before it is gone and the streams stop. Built with AddressSanitizer, the rounds also show
// that no decoder touches a dead cell.

#include "CAlarmVideoDlg.h"
#include "CDataCenter.h"
#include "CMosaiq.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QTest>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_alarmvideoclosing {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "hall", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 16}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kCells = 16;
constexpr int kRounds = 20;
// Long enough that no cell closes by itself during a round.
constexpr int kStay_s = 600;
constexpr int kMainStream = 1;
constexpr int kCaptureKind = 11;

} // namespace

class tst_AlarmVideoClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogDestroyedWhileItsCellsPlay();

private:
    LivePageSimRig m_sim;
    int m_devId = 0;
};

void tst_AlarmVideoClosing::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    m_devId = m_sim.AddDevice("hall", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_AlarmVideoClosing::cleanupTestCase()
{
    m_sim.Stop();
}

void tst_AlarmVideoClosing::dialogDestroyedWhileItsCellsPlay()
{
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        auto* const dialog = new CAlarmVideoDlg(nullptr);
        dialog->Grid()->SetShowWndNo(kCells);
        dialog->resize(900, 600);
        dialog->show();
        std::array<QWidget*, kCells> cells{};
        for (int wnd = 0; wnd < kCells; ++wnd) {
            cells[size_t(wnd)] = static_cast<QWidget*>(dialog->Grid()->GetHWND(wnd));
            dialog->OpenAlarmWnd(m_devId, wnd, kStay_s, wnd, false, QString(), kCaptureKind, kMainStream);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(m_sim.DrawsAll(cells), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);

        delete dialog;
        // Only the addresses are compared: no decoder may hold a cell once the dialog is gone.
        for (QWidget* cell : cells)
            QVERIFY2(!m_sim.Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
        for (int wnd = 0; wnd < kCells; ++wnd) {
            const CPlayWndInfo* record = m_sim.Context()->GetAlarmWndInfo(wnd);
            QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
            QCOMPARE(record->m_pWnd, nullptr);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(!LivePageSimRig::AnyStreamOpen(m_devId, kCells),
                                  qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
        // Nothing that was on its way draws into the dead cells afterwards either.
        for (QWidget* cell : cells)
            QVERIFY2(!m_sim.Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

QTEST_MAIN(tst_AlarmVideoClosing)
}  // namespace tst_alarmvideoclosing

#include "tst_alarmvideoclosing.moc"
