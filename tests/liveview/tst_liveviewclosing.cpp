// Live-view pages destroyed while their sixteen windows play, as a page goes with the tear-off
// window that holds it, against the device simulator, NySDK, the hub's login and live-view
// modules and the renderer: the decoders let go of every cell before it is gone and the streams
// stop. Built with AddressSanitizer, the rounds also show that no decoder touches a dead cell.
// A page destroyed while the module still works on an open of one of its cells: the decoder
// refuses the dead cell.

#include "AttachGate.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ClosingCellsRig.h"
#include "ClosingRounds.h"

#include <QTest>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_liveviewclosing {

namespace {

constexpr int kWait_ms = ClosingCellsRig::kWait_ms;
constexpr int kWindows = ClosingCellsRig::kChannels;
constexpr int kRounds = 50;
constexpr int kOperatorKind = 1;
constexpr int kMainStream = 1;
constexpr int kOpenRounds = 3;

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
    ClosingCellsRig m_rig;
};

void tst_LiveViewClosing::initTestCase()
{
    QVERIFY(m_rig.Start([this] { m_gate.Pass(); }));
}

void tst_LiveViewClosing::cleanupTestCase()
{
    m_rig.Stop();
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
            CDeviceHandle::GetInstance()->OpenRealPlay(m_rig.DeviceId(), index, kMainStream, index, kOperatorKind);
        }
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        QVERIFY2(m_rig.WaitAllDrawn(cells), where.constData());

        delete tearOff;
        // No decoder may hold a cell once the page is gone.
        QVERIFY2(m_rig.NoneDrawn(cells), where.constData());
        QVERIFY2(m_rig.WaitStreamsClosed(kWindows), where.constData());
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
        CDeviceHandle::GetInstance()->OpenRealPlay(m_rig.DeviceId(), 0, kMainStream, 0, kOperatorKind);
        CDeviceHandle::GetInstance()->OpenRealPlay(m_rig.DeviceId(), 1, kMainStream, 1, kOperatorKind);
        // The module has taken the first open, the page goes, then the module goes on with it.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 1, where.constData(), kWait_ms);
        delete tearOff;
        m_gate.LetOnePass();
        // Held again at the second open, before it gets to the stops the page sent.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 2, where.constData(), kWait_ms);
        // Only the address is compared.
        QVERIFY2(!m_rig.Sim().Draws(first), where.constData());
        m_gate.Disarm();
        QVERIFY2(m_rig.WaitStreamsClosed(2), where.constData());
    }
}

QTEST_MAIN(tst_LiveViewClosing)
}  // namespace tst_liveviewclosing

#include "tst_liveviewclosing.moc"
