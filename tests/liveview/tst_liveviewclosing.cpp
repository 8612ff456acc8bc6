// Live-view pages destroyed while their sixteen windows play, as a page goes with the tear-off
// window that holds it, against the device simulator, NySDK, the hub's login and live-view
// modules and the renderer: the decoders let go of every cell before it is gone and the streams
// stop. Built with AddressSanitizer, the rounds also show that no decoder touches a dead cell.

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QTest>

#include <array>

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "hall", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 16}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kWindows = 16;
constexpr int kRounds = 50;
constexpr int kOperatorKind = 1;
constexpr int kMainStream = 1;

} // namespace

class tst_LiveViewClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageDestroyedWhileItsWindowsPlay();

private:
    LivePageSimRig m_sim;
    int m_devId = 0;
};

void tst_LiveViewClosing::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    m_devId = m_sim.AddDevice("hall", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_LiveViewClosing::cleanupTestCase()
{
    m_sim.Stop();
}

void tst_LiveViewClosing::pageDestroyedWhileItsWindowsPlay()
{
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        auto* const tearOff = new QWidget;
        auto* const page = new CLiveViewWidget(0, tearOff);
        tearOff->resize(900, 600);
        tearOff->show();
        std::array<QWidget*, kWindows> cells{};
        for (int index = 0; index < kWindows; ++index) {
            cells[size_t(index)] = static_cast<QWidget*>(page->Grid()->GetHWND(index));
            CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, index, kMainStream, index, kOperatorKind);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(m_sim.DrawsAll(cells), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);

        delete tearOff;
        // Only the addresses are compared: no decoder may hold a cell once the page is gone.
        for (QWidget* cell : cells)
            QVERIFY2(!m_sim.Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
        QTRY_VERIFY2_WITH_TIMEOUT(!LivePageSimRig::AnyStreamOpen(m_devId, kWindows),
                                  qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
    }
}

QTEST_MAIN(tst_LiveViewClosing)
#include "tst_liveviewclosing.moc"
