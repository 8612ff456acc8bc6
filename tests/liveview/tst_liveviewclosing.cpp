// Live-view pages destroyed while their sixteen windows play, as a page goes with the tear-off
// window that holds it, against the device simulator, NySDK, the hub's login and live-view
// modules and the renderer: the decoders let go of every cell before it is gone and the streams
// stop. Built with AddressSanitizer, the rounds also show that no decoder touches a dead cell.
// A page destroyed while the module still works on an open of one of its cells: the decoder
// refuses the dead cell.

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTest>
#include <QWaitCondition>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_liveviewclosing {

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
constexpr int kOpenRounds = 3;

// Once armed, holds the live-view module each time it is about to attach a stream's first
// window, until the test lets it pass (or a minute has gone, so a broken run cannot hang).
class AttachGate
{
public:
    // Module thread.
    void Pass()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_armed)
            return;
        ++m_reached;
        const QDeadlineTimer deadline(60000);
        while (m_armed && m_passes < m_reached && m_changed.wait(&m_mutex, deadline)) {
        }
    }
    // GUI thread from here on.
    void Arm()
    {
        QMutexLocker locker(&m_mutex);
        m_armed = true;
        m_reached = 0;
        m_passes = 0;
    }
    int Reached()
    {
        QMutexLocker locker(&m_mutex);
        return m_reached;
    }
    void LetOnePass()
    {
        QMutexLocker locker(&m_mutex);
        ++m_passes;
        m_changed.wakeAll();
    }
    void Disarm()
    {
        QMutexLocker locker(&m_mutex);
        m_armed = false;
        m_changed.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_armed = false;
    int m_reached = 0;
    int m_passes = 0;
};

} // namespace

class tst_LiveViewClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageDestroyedWhileItsWindowsPlay();
    void pageDestroyedWhileAnOpenWaits();

private:
    AttachGate m_gate;
    LivePageSimRig m_sim;
    int m_devId = 0;
};

void tst_LiveViewClosing::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig, {}, [this] { m_gate.Pass(); }));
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

void tst_LiveViewClosing::pageDestroyedWhileAnOpenWaits()
{
    for (int round = 0; round < kOpenRounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        m_gate.Arm();
        auto* const tearOff = new QWidget;
        auto* const page = new CLiveViewWidget(0, tearOff);
        tearOff->resize(900, 600);
        tearOff->show();
        auto* const first = static_cast<QWidget*>(page->Grid()->GetHWND(0));
        CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, 0, kMainStream, 0, kOperatorKind);
        CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, 1, kMainStream, 1, kOperatorKind);
        // The module has taken the first open, the page goes, then the module goes on with it.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 1, where.constData(), kWait_ms);
        delete tearOff;
        m_gate.LetOnePass();
        // Held again at the second open, before it gets to the stops the page sent.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 2, where.constData(), kWait_ms);
        // Only the address is compared.
        QVERIFY2(!m_sim.Draws(first), where.constData());
        m_gate.Disarm();
        QTRY_VERIFY2_WITH_TIMEOUT(!LivePageSimRig::AnyStreamOpen(m_devId, 2), where.constData(), kWait_ms);
    }
}

QTEST_MAIN(tst_LiveViewClosing)
}  // namespace tst_liveviewclosing

#include "tst_liveviewclosing.moc"
