// Sixteen live windows drawn by the graphics-hardware renderer on a private X server (Mesa), opened
// and closed together again and again as "Open all" and "Close all channels" do, turned to another
// page and back while they play, and pages torn off and closed while they play: every window's
// context is made and destroyed while the other windows' threads draw. The client must live
// through it, and every round's windows must draw again.

#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ClosingCellsRig.h"
#include "ClosingRounds.h"
#include "NewPlayer.h"
#include "VideoSurfaceProperty.h"
#include "XServerTestMain.h"

#include <QTest>

#include <array>
#include <memory>

namespace {

constexpr int kWait_ms = ClosingCellsRig::kWait_ms;
constexpr int kWindows = ClosingCellsRig::kChannels;
constexpr int kOperatorKind = 1;
constexpr int kSubStream = 0;
constexpr int kRounds = 12;

using Cells = std::array<QWidget*, kWindows>;

Cells CellsOf(const CLiveViewWidget& page)
{
    Cells cells{};
    for (int index = 0; index < kWindows; ++index)
        cells[size_t(index)] = static_cast<QWidget*>(page.Grid()->GetHWND(index));
    return cells;
}

template <typename Windows>
bool AllDrawnByTheHardware(const Windows& cells)
{
    for (QWidget* cell : cells) {
        if (!cell->property(kHardwareVideoProperty).toBool())
            return false;
    }
    return true;
}

void OpenAll(int devId)
{
    for (int index = 0; index < kWindows; ++index)
        CDeviceHandle::GetInstance()->OpenRealPlay(devId, index, kSubStream, index, kOperatorKind);
}

} // namespace

class tst_LiveGpuChurn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openAllAndCloseAllInTurn();
    void pageTornOffAndClosedWhileDrawing();
    void closedWindowsLetGoOfTheirVideoAtOnce();

private:
    ClosingCellsRig m_rig;
};

void tst_LiveGpuChurn::initTestCase()
{
    NewPlayer::GetInstance()->SetRendererChoice(RendererChoice::Gpu);
    QVERIFY(m_rig.Start());
}

void tst_LiveGpuChurn::cleanupTestCase()
{
    m_rig.Stop();
}

void tst_LiveGpuChurn::openAllAndCloseAllInTurn()
{
    CLiveViewWidget page(0);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const Cells cells = CellsOf(page);
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        OpenAll(m_rig.DeviceId());
        QVERIFY2(m_rig.WaitAllDrawn(cells), where.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(AllDrawnByTheHardware(cells), where.constData(), kWait_ms);
        // Other splits, the next page and back while they draw: the windows are laid out again,
        // hidden and shown.
        for (int split : {4, 9, 1, 16}) {
            page.Grid()->SetShowWndNo(split);
            QTest::qWait(20);
        }
        page.Grid()->SetShowWndNo(4);
        page.Grid()->OnNextPage();
        QTest::qWait(20);
        page.Grid()->OnPreviePage();
        page.Grid()->SetShowWndNo(16);
        page.Grid()->ChangeFull(true);
        QTest::qWait(20);
        page.Grid()->ChangeFull(false);
        page.slot_closeAllWnd();
        QVERIFY2(m_rig.WaitStreamsClosed(kWindows), where.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(m_rig.NoneDrawn(cells), where.constData(), kWait_ms);
    }
}

void tst_LiveGpuChurn::pageTornOffAndClosedWhileDrawing()
{
    for (int round = 0, rounds = ClosingRounds(kRounds / 2); round < rounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        auto tearOff = std::make_unique<QWidget>();
        auto* const page = new CLiveViewWidget(0, tearOff.get());
        tearOff->resize(900, 600);
        tearOff->show();
        QVERIFY(QTest::qWaitForWindowExposed(tearOff.get()));
        const Cells cells = CellsOf(*page);
        OpenAll(m_rig.DeviceId());
        QVERIFY2(m_rig.WaitAllDrawn(cells), where.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(AllDrawnByTheHardware(cells), where.constData(), kWait_ms);
        tearOff.reset();
        QVERIFY2(m_rig.NoneDrawn(cells), where.constData());
        QVERIFY2(m_rig.WaitStreamsClosed(kWindows), where.constData());
    }
}

// A window the program closes lets go of its video at once, before the decoder has the stop: a
// split changed meanwhile (a tour's next task) draws no old picture at the windows' new sizes and
// places.
void tst_LiveGpuChurn::closedWindowsLetGoOfTheirVideoAtOnce()
{
    CLiveViewWidget page(0);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.Grid()->SetShowWndNo(4);
    const Cells cells = CellsOf(page);
    const std::array<QWidget*, 4> closed{cells[0], cells[1], cells[2], cells[3]};
    for (int index = 0; index < int(closed.size()); ++index)
        CDeviceHandle::GetInstance()->OpenRealPlay(m_rig.DeviceId(), index, kSubStream, index, kOperatorKind);
    QVERIFY(m_rig.WaitAllDrawn(closed));
    QTRY_VERIFY_WITH_TIMEOUT(AllDrawnByTheHardware(closed), kWait_ms);
    for (int index = 0; index < int(closed.size()); ++index) {
        CDeviceHandle::GetInstance()->CloseWindow(index, kOperatorKind);
        QVERIFY2(!closed[size_t(index)]->property(kHardwareVideoProperty).toBool(),
                 qPrintable(QStringLiteral("window %1").arg(index)));
    }
    page.Grid()->SetShowWndNo(9);
    QVERIFY(m_rig.WaitStreamsClosed(int(closed.size())));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.NoneDrawn(closed), kWait_ms);
    for (QWidget* cell : closed)
        QVERIFY(!cell->property(kHardwareVideoProperty).toBool());
}

int main(int argc, char** argv)
{
    return RunOnPrivateXServer<tst_LiveGpuChurn>(argc, argv);
}

#include "tst_livegpuchurn.moc"
