// The alarm pop-up destroyed while sixteen of its cells play, against the device simulator,
// NySDK, the hub's login and live-view modules and the renderer: the decoders let go of every
// cell before it is gone and the streams stop. Built with AddressSanitizer, the rounds also show
// that no decoder touches a dead cell.

#include "CAlarmVideoDlg.h"
#include "CMosaiq.h"
#include "ClosingCellsRig.h"
#include "ClosingRounds.h"

#include <QTest>

#include <array>

namespace {

constexpr int kCells = ClosingCellsRig::kChannels;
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
    ClosingCellsRig m_rig;
};

void tst_AlarmVideoClosing::initTestCase()
{
    QVERIFY(m_rig.Start());
}

void tst_AlarmVideoClosing::cleanupTestCase()
{
    m_rig.Stop();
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
            dialog->OpenAlarmWnd(m_rig.DeviceId(), wnd, kStay_s, wnd, false, QString(), kCaptureKind, kMainStream);
        }
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        QVERIFY2(m_rig.WaitAllDrawn(cells), where.constData());

        delete dialog;
        // No decoder may hold a cell once the dialog is gone.
        QVERIFY2(m_rig.NoneDrawn(cells), where.constData());
        for (int wnd = 0; wnd < kCells; ++wnd) {
            const CPlayWndInfo* record = m_rig.Sim().Context()->GetAlarmWndInfo(wnd);
            QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
            QCOMPARE(record->m_pWnd, nullptr);
        }
        QVERIFY2(m_rig.WaitStreamsClosed(kCells), where.constData());
        // Nothing that was on its way draws into the dead cells afterwards either.
        QVERIFY2(m_rig.NoneDrawn(cells), where.constData());
    }
}

QTEST_MAIN(tst_AlarmVideoClosing)
#include "tst_alarmvideoclosing.moc"
