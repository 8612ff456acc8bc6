// Every live open of a page's window is answered and holds its channel until then, against the
// device simulator, NySDK, the hub's login and live-view modules and a live-view page: a reopen
// whose old stream is stopped first keeps the channel held while the new open is on its way, and
// a window waiting for its device to come back, whose channel another window shows meanwhile,
// shares that stream or is refused, and waits no longer either way.

#include "AttachGate.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "ChannelKey.h"
#include "ClosingCellsRig.h"
#include "WndKind.h"

#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_liveopenanswers {

namespace {

constexpr int kWait_ms = ClosingCellsRig::kWait_ms;
constexpr int kPage = 1;
constexpr int kMainStream = 1;

} // namespace

class tst_LiveOpenAnswers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void reopenHoldsItsChannelUntilAnswered();
    void openAfterAClosedWindowsOpenPlaysOnceAnswered();
    void waitingWindowOfAChannelShownElsewhereIsAnswered_data();
    void waitingWindowOfAChannelShownElsewhereIsAnswered();

private:
    CPlayWndInfo* Wnd(int index) { return m_rig.Sim().Context()->GetLiveWndInfo(kPage, index); }
    bool Draws(int index) { return m_rig.Sim().Draws(Wnd(index)->m_pWnd); }
    CHANNELSTATEINFO State(int channel) const;
    bool Answered(int channel) const { return State(channel).nOpenResult == 1; }
    void Open(int index, int channel, int kind = WND_KIND_LIVE);
    // Opens the channel in the window and waits until it plays, answered.
    bool Play(int index, int channel, int kind = WND_KIND_LIVE);
    QByteArray WindowState(int index, int channel);

    AttachGate m_gate;
    ClosingCellsRig m_rig;
    std::unique_ptr<CLiveViewWidget> m_page;
};

void tst_LiveOpenAnswers::initTestCase()
{
    QVERIFY(m_rig.Start([this] { m_gate.Pass(); }));
    m_page = std::make_unique<CLiveViewWidget>(kPage);
    m_page->resize(900, 600);
    m_page->show();
    m_page->SetReconnectInterval(100);
}

void tst_LiveOpenAnswers::cleanupTestCase()
{
    m_gate.Disarm();
    m_page->slot_closeAllWnd();
    QVERIFY(m_rig.WaitStreamsClosed(ClosingCellsRig::kChannels));
    m_page.reset();
    m_rig.Stop();
}

void tst_LiveOpenAnswers::cleanup()
{
    // A failed case leaves no module held.
    m_gate.Disarm();
}

CHANNELSTATEINFO tst_LiveOpenAnswers::State(int channel) const
{
    CHANNELSTATEINFO state;
    CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(m_rig.DeviceId(), channel), &state);
    return state;
}

void tst_LiveOpenAnswers::Open(int index, int channel, int kind)
{
    CDeviceHandle::GetInstance()->OpenRealPlay(m_rig.DeviceId(), channel, kMainStream, kPage * 1000 + index, kind);
}

bool tst_LiveOpenAnswers::Play(int index, int channel, int kind)
{
    Open(index, channel, kind);
    return QTest::qWaitFor([&] { return Draws(index) && Answered(channel) && State(channel).nStreamOpen == 1; },
                           kWait_ms) &&
           Wnd(index)->m_nPlayState == PLAY_LIVE;
}

QByteArray tst_LiveOpenAnswers::WindowState(int index, int channel)
{
    const CHANNELSTATEINFO state = State(channel);
    return QByteArray("state ") + QByteArray::number(Wnd(index)->m_nPlayState) + " waiting " +
           QByteArray::number(Wnd(index)->m_bReconnecting) + " stream open " + QByteArray::number(state.nStreamOpen) +
           " answered " + QByteArray::number(state.nOpenResult);
}

void tst_LiveOpenAnswers::reopenHoldsItsChannelUntilAnswered()
{
    constexpr int channel = 0;
    QVERIFY(Play(0, channel));
    // The window's old stream is stopped before the new open; the module is held once it has
    // done that stop and is about to show the new stream.
    m_gate.Arm();
    Open(0, channel);
    QTRY_COMPARE_WITH_TIMEOUT(m_gate.Reached(), 1, kWait_ms);
    QVERIFY2(!Answered(channel), WindowState(0, channel).constData());
    // A second window of the page waits for that answer: nothing goes out for it yet.
    Open(1, channel);
    QCOMPARE(Wnd(1)->m_bReconnecting, 1);
    QVERIFY(!Answered(channel));
    m_gate.Disarm();
    QTRY_VERIFY2_WITH_TIMEOUT(Draws(0) && Answered(channel) && State(channel).nStreamOpen == 1,
                              WindowState(0, channel).constData(), kWait_ms);
    QCOMPARE(Wnd(0)->m_nPlayState, int(PLAY_LIVE));
    // Its open then goes out and is refused, the channel being shown in the first window.
    QTRY_VERIFY2_WITH_TIMEOUT(Wnd(1)->m_bReconnecting == 0 && Wnd(1)->m_nPlayState == PLAY_IDLE,
                              WindowState(1, channel).constData(), kWait_ms);
    QVERIFY(!Draws(1));
    QVERIFY(Draws(0));
}

// A page closed while its opens are on their way, and a new page opening the same channels at
// once: each new window waits for the old open's answer and then plays.
void tst_LiveOpenAnswers::openAfterAClosedWindowsOpenPlaysOnceAnswered()
{
    constexpr int channel = 6;
    m_gate.Arm();
    Open(6, channel);
    QTRY_COMPARE_WITH_TIMEOUT(m_gate.Reached(), 1, kWait_ms);
    CDeviceHandle::GetInstance()->CloseWindow(kPage * 1000 + 6, WND_KIND_LIVE);
    Open(7, channel);
    QVERIFY(!Answered(channel));
    m_gate.Disarm();
    QTRY_VERIFY2_WITH_TIMEOUT(Draws(7) && Wnd(7)->m_nPlayState == PLAY_LIVE, WindowState(7, channel).constData(),
                              kWait_ms);
    QVERIFY(!Draws(6));
}

void tst_LiveOpenAnswers::waitingWindowOfAChannelShownElsewhereIsAnswered_data()
{
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("shownKind");
    QTest::addColumn<int>("waitingIndex");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("shares");
    QTest::newRow("shown by a window of the page: refused") << 2 << int(WND_KIND_LIVE) << 3 << 2 << false;
    QTest::newRow("shown by a tour's window: shared") << 4 << int(WND_KIND_TOUR) << 5 << 4 << true;
}

void tst_LiveOpenAnswers::waitingWindowOfAChannelShownElsewhereIsAnswered()
{
    QFETCH(int, shownIndex);
    QFETCH(int, shownKind);
    QFETCH(int, waitingIndex);
    QFETCH(int, channel);
    QFETCH(bool, shares);
    QVERIFY(Play(shownIndex, channel, shownKind));
    // As a window whose open failed on a login found lost is made to wait for its device.
    CDeviceHandle::GetInstance()->WaitForReopen(kPage * 1000 + waitingIndex,
                                                {m_rig.DeviceId(), channel, kMainStream, WND_KIND_LIVE, 0});
    QTRY_VERIFY2_WITH_TIMEOUT(Wnd(waitingIndex)->m_bReconnecting == 0 && Answered(channel),
                              WindowState(waitingIndex, channel).constData(), kWait_ms);
    if (shares) {
        QTRY_VERIFY_WITH_TIMEOUT(Draws(waitingIndex), kWait_ms);
        QCOMPARE(Wnd(waitingIndex)->m_nPlayState, int(PLAY_LIVE));
    } else {
        QCOMPARE(Wnd(waitingIndex)->m_nPlayState, int(PLAY_IDLE));
        QVERIFY(!Draws(waitingIndex));
    }
    QVERIFY(Draws(shownIndex));
    QCOMPARE(Wnd(shownIndex)->m_nPlayState, int(PLAY_LIVE));
}

QTEST_MAIN(tst_LiveOpenAnswers)
}  // namespace tst_liveopenanswers

#include "tst_liveopenanswers.moc"
