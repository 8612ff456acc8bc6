// The alarm pop-up destroyed while sixteen of its cells play, against the device simulator,
// NySDK, the hub's login and live-view modules and the renderer: the decoders let go of every
// cell before it is gone and the streams stop. Built with AddressSanitizer, the rounds also show
// that no decoder touches a dead cell. Cells opened while the device is away play once it is
// logged in again, and so do cells whose device's link drops while they open or play, also when
// the open on the lost link fails only after the cell was opened again.

#include "AlarmWndLock.h"
#include "AttachGate.h"
#include "CAlarmVideoDlg.h"
#include "CMosaiq.h"
#include "ClosingCellsRig.h"
#include "ClosingRounds.h"
#include "DeviceRef.h"

#include <QTest>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_alarmvideoclosing {

namespace {

constexpr int kWait_ms = ClosingCellsRig::kWait_ms;
constexpr int kCells = ClosingCellsRig::kChannels;
constexpr int kRounds = 20;
constexpr int kLinkRounds = 5;
// Long enough that no cell closes by itself during a round.
constexpr int kStay_s = 600;
constexpr int kMainStream = 1;
constexpr int kCaptureKind = 11;

CAlarmVideoDlg* ShownDialog()
{
    auto* const dialog = new CAlarmVideoDlg(nullptr);
    dialog->Grid()->SetShowWndNo(kCells);
    dialog->resize(900, 600);
    dialog->show();
    return dialog;
}

} // namespace

class tst_AlarmVideoClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogDestroyedWhileItsCellsPlay();
    void cellsOpenedWhileTheDeviceIsAwayComeBack();
    void cellsComeBackAfterADroppedLink_data();
    void cellsComeBackAfterADroppedLink();
    void cellOpenedAgainOutlivesTheFailureOfItsFirstOpen();

private:
    // Opens sixteen cells of a shown dialog on the device's first sixteen channels.
    std::array<QWidget*, kCells> OpenCells(CAlarmVideoDlg* dialog) const;
    // Destroys the dialog while its cells play: nothing draws into them afterwards.
    void DestroyWhilePlaying(CAlarmVideoDlg* dialog, const std::array<QWidget*, kCells>& cells, int round);
    // The device's login handle, 0 without one.
    int LoginHandle() const;
    // Whether the simulator's device serves one login and a stream for every cell.
    bool StreamsForAllCells();
    // Whether the cell's record shows the channel of its number, and waits for the device.
    bool CellShowsItsChannel(int wnd, bool waiting) const;

    AttachGate m_gate;
    ClosingCellsRig m_rig;
};

void tst_AlarmVideoClosing::initTestCase()
{
    QVERIFY(m_rig.Start([this] { m_gate.Pass(); }));
}

void tst_AlarmVideoClosing::cleanupTestCase()
{
    m_rig.Stop();
}

std::array<QWidget*, kCells> tst_AlarmVideoClosing::OpenCells(CAlarmVideoDlg* dialog) const
{
    std::array<QWidget*, kCells> cells{};
    for (int wnd = 0; wnd < kCells; ++wnd) {
        cells[size_t(wnd)] = static_cast<QWidget*>(dialog->Grid()->GetHWND(wnd));
        dialog->OpenAlarmWnd(m_rig.DeviceId(), wnd, kStay_s, wnd, false, QString(), kCaptureKind, kMainStream);
    }
    return cells;
}

void tst_AlarmVideoClosing::dialogDestroyedWhileItsCellsPlay()
{
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        CAlarmVideoDlg* const dialog = ShownDialog();
        const std::array<QWidget*, kCells> cells = OpenCells(dialog);
        QTRY_VERIFY2_WITH_TIMEOUT(m_rig.Sim().DrawsAll(cells), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
        DestroyWhilePlaying(dialog, cells, round);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_AlarmVideoClosing::DestroyWhilePlaying(CAlarmVideoDlg* dialog, const std::array<QWidget*, kCells>& cells,
                                                int round)
{
    const QByteArray where = QByteArray("round ") + QByteArray::number(round);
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

void tst_AlarmVideoClosing::cellsOpenedWhileTheDeviceIsAwayComeBack()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    for (int round = 0; round < kLinkRounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()), int(DEVICE_LOGGED_IN), kWait_ms);
        CAlarmVideoDlg* const dialog = ShownDialog();
        QCOMPARE(m_rig.Sim().Control(QStringLiteral("offline 1")), QStringLiteral("OK"));
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()), int(DEVICE_RECONNECTING), kWait_ms);
        const std::array<QWidget*, kCells> cells = OpenCells(dialog);
        QCOMPARE(m_rig.Sim().Control(QStringLiteral("online 1")), QStringLiteral("OK"));
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()), int(DEVICE_LOGGED_IN), kWait_ms);
        QTRY_VERIFY2_WITH_TIMEOUT(m_rig.Sim().DrawsAll(cells), where.constData(), kWait_ms);
        DestroyWhilePlaying(dialog, cells, round);
        if (QTest::currentTestFailed())
            return;
    }
}

int tst_AlarmVideoClosing::LoginHandle() const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_rig.DeviceId()));
    return device ? device->LoginHandle : 0;
}

bool tst_AlarmVideoClosing::StreamsForAllCells()
{
    const QString sessions = m_rig.Sim().Control(QStringLiteral("sessions 1"));
    return sessions.startsWith(QStringLiteral("OK logins=1 streams=%1 ").arg(kCells));
}

void tst_AlarmVideoClosing::cellsComeBackAfterADroppedLink_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("cells opening when the link drops") << false;
    QTest::newRow("cells playing when the link drops") << true;
}

void tst_AlarmVideoClosing::cellsComeBackAfterADroppedLink()
{
    QFETCH(bool, playing);
    CDataCenter* const store = CDataCenter::GetInstance();
    for (int round = 0; round < kLinkRounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()), int(DEVICE_LOGGED_IN), kWait_ms);
        const int lostLogin = LoginHandle();
        CAlarmVideoDlg* const dialog = ShownDialog();
        const std::array<QWidget*, kCells> cells = OpenCells(dialog);
        if (playing)
            QTRY_VERIFY2_WITH_TIMEOUT(m_rig.Sim().DrawsAll(cells) && StreamsForAllCells(), where.constData(), kWait_ms);
        QCOMPARE(m_rig.Sim().Control(QStringLiteral("drop 1")), QStringLiteral("OK"));
        // The dropped connections carried every stream: what streams afterwards is of a new login.
        QTRY_VERIFY2_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()) == DEVICE_LOGGED_IN &&
                                      LoginHandle() != lostLogin,
                                  where.constData(), kWait_ms);
        QTRY_VERIFY2_WITH_TIMEOUT(m_rig.Sim().DrawsAll(cells) && StreamsForAllCells(), where.constData(), kWait_ms);
        DestroyWhilePlaying(dialog, cells, round);
        if (QTest::currentTestFailed())
            return;
    }
}

bool tst_AlarmVideoClosing::CellShowsItsChannel(int wnd, bool waiting) const
{
    const std::unique_lock<std::mutex> lock = LockAlarmWnds();
    const CPlayWndInfo* record = CGlobalContext::GetInstance()->GetAlarmWndInfo(wnd);
    return record->m_nPlayState == PLAY_LIVE && record->IsChannel(m_rig.DeviceId(), wnd) &&
           (record->m_bReconnecting != 0) == waiting;
}

void tst_AlarmVideoClosing::cellOpenedAgainOutlivesTheFailureOfItsFirstOpen()
{
    constexpr int wnd = 0;
    CDataCenter* const store = CDataCenter::GetInstance();
    QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()), int(DEVICE_LOGGED_IN), kWait_ms);
    const int lostLogin = LoginHandle();
    CAlarmVideoDlg* const dialog = ShownDialog();
    auto* const cell = static_cast<QWidget*>(dialog->Grid()->GetHWND(wnd));
    m_gate.Arm();
    dialog->OpenAlarmWnd(m_rig.DeviceId(), wnd, kStay_s, wnd, false, QString(), kCaptureKind, kMainStream);
    // The module holds the open, with the login it took for it.
    QTRY_COMPARE_WITH_TIMEOUT(m_gate.Reached(), 1, kWait_ms);
    QCOMPARE(m_rig.Sim().Control(QStringLiteral("drop 1")), QStringLiteral("OK"));
    // The device's loss marks the cell waiting before the lost login is logged out and the
    // device logged in again; once it is, the pop-up opens the cell once more (the cell waits no
    // longer) while the first open still waits.
    QTRY_VERIFY_WITH_TIMEOUT(store->GetDeviceStatus(m_rig.DeviceId()) == DEVICE_LOGGED_IN &&
                                 LoginHandle() != lostLogin && CellShowsItsChannel(wnd, false),
                             kWait_ms);
    // The first open goes on, on the lost login, and fails; then the second is let through.
    m_gate.LetOnePass();
    QTRY_COMPARE_WITH_TIMEOUT(m_gate.Reached(), 2, kWait_ms);
    m_gate.Disarm();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.Sim().Draws(cell) && CellShowsItsChannel(wnd, false), kWait_ms);
    delete dialog;
    QVERIFY(m_rig.NoneDrawn(std::array<QWidget*, 1>{cell}));
    QVERIFY(m_rig.WaitStreamsClosed(1));
}

QTEST_MAIN(tst_AlarmVideoClosing)
}  // namespace tst_alarmvideoclosing

#include "tst_alarmvideoclosing.moc"
