// A live-view page against the device simulator, NySDK through the real SDKInfo.xml, the hub
// with the login and live-view modules and the main window's pump: windows whose device went
// offline play again once it is back, whether their stream's end or the device's loss is told
// first, a recording restarts, and PTZ by mouse reaches the device.

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "NotifyMessages.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_livereconnectsim {


const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "nvr", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 8}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kPage = 2;
constexpr int kOperatorKind = 1;
// What the live-view module reports for a stream its device's link no longer carries.
constexpr int kStreamBroken = -1;


class tst_LiveReconnectSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsComeBackOnline();
    void mousePtzReachesTheDevice();
    void windowWhoseStreamEndedComesBack_data();
    void windowWhoseStreamEndedComesBack();
    void windowWhoseOpenFailedOnALostLoginComesBack_data();
    void windowWhoseOpenFailedOnALostLoginComesBack();
    void windowsOpeningWhenTheLinkDropsComeBack();

private:
    CPlayWndInfo* Wnd(int index) const { return m_sim.Context()->GetLiveWndInfo(kPage, index); }
    bool Draws(int index) const { return m_sim.Draws(Wnd(index)->m_pWnd); }
    // Opens a channel of the device in a window of the page and waits until it plays.
    bool Play(int index, int channel);
    // Tells the device handler, as the live-view module does, that the channel's stream ended by
    // itself, and waits until it has been handled.
    bool TellStreamEnded(int channel);
    // The device's login handle, 0 without one.
    int LoginHandle() const;
    // Whether the store has the answer to the channel's last open.
    bool Answered(int channel) const;
    // What the window's record and its channel's state hold, for a failure's message.
    QByteArray WindowState(int index, int channel) const;

    LivePageSimRig m_sim;
    std::unique_ptr<CLiveViewWidget> m_page;
    QTemporaryDir m_records;
    int m_devId = 0;
};

void tst_LiveReconnectSim::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    QVERIFY(m_records.isValid());
    m_sim.Context()->m_strHandleRecordPath = m_records.path();
    CDeviceHandle::GetInstance()->SetFreeSpaceCheck([](const QString&, int) { return 0; });
    m_page = std::make_unique<CLiveViewWidget>(kPage);
    m_page->resize(900, 600);
    m_page->show();
    m_page->SetReconnectInterval(100);
    m_devId = m_sim.AddDevice("nvr", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_LiveReconnectSim::cleanupTestCase()
{
    CDeviceHandle::GetInstance()->StopAllLocalRecords();
    m_page->slot_closeAllWnd();
    const auto drawsIntoPage = [this] {
        for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
            if (Draws(index))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!drawsIntoPage(), kWait_ms);
    m_page.reset();
    m_sim.Stop();
}

bool tst_LiveReconnectSim::Answered(int channel) const
{
    CHANNELSTATEINFO state;
    CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(m_devId, channel), &state);
    return state.nOpenResult == 1;
}

bool tst_LiveReconnectSim::Play(int index, int channel)
{
    CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, channel, 1, kPage * 1000 + index, kOperatorKind);
    // The open answered and its stream open and drawing: a device lost before then fails that
    // open instead of ending a stream that plays.
    const auto streamOpen = [&] {
        CHANNELSTATEINFO state;
        CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(m_devId, channel), &state);
        return state.nStreamOpen == 1;
    };
    return QTest::qWaitFor([&] { return Draws(index) && Answered(channel) && streamOpen(); }, kWait_ms) &&
           Wnd(index)->m_nPlayState == PLAY_LIVE;
}

int tst_LiveReconnectSim::LoginHandle() const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_devId));
    return device ? device->LoginHandle : 0;
}

QByteArray tst_LiveReconnectSim::WindowState(int index, int channel) const
{
    CHANNELSTATEINFO state;
    CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(m_devId, channel), &state);
    return QByteArray("state ") + QByteArray::number(Wnd(index)->m_nPlayState) + " waiting " +
           QByteArray::number(Wnd(index)->m_bReconnecting) + " stream open " + QByteArray::number(state.nStreamOpen) +
           " answered " + QByteArray::number(state.nOpenResult);
}

void tst_LiveReconnectSim::windowsComeBackOnline()
{
    QVERIFY(Play(3, 0));
    QVERIFY(Play(8, 1));
    const QString recordedKey = MakeChannelKey(m_devId, 1);
    QCOMPARE(CDeviceHandle::GetInstance()->ToggleLocalRecord(kPage * 1000 + 8), 0);
    QTRY_VERIFY_WITH_TIMEOUT(CDataCenter::GetInstance()->IsChannelRecording(recordedKey), kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(int(Wnd(8)->m_bRecording), 1, kWait_ms);

    QCOMPARE(m_sim.Control(QStringLiteral("offline 1")), QStringLiteral("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(Wnd(3)->m_bReconnecting != 0 && Wnd(8)->m_bReconnecting != 0, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->IsReconnectTimerActive(), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!CDataCenter::GetInstance()->IsChannelRecording(recordedKey), kWait_ms);
    QVERIFY(CDataCenter::GetInstance()->GetDeviceStatus(m_devId) != DEVICE_LOGGED_IN);
    m_sim.Rig()->ClearSignals();

    QCOMPARE(m_sim.Control(QStringLiteral("online 1")), QStringLiteral("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(Wnd(3)->m_bReconnecting == 0 && Wnd(8)->m_bReconnecting == 0, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(Draws(3) && Draws(8), kWait_ms);
    QCOMPARE(Wnd(3)->m_nChannel, 0);
    QCOMPARE(Wnd(8)->m_nChannel, 1);
    // The logic's results name the windows the re-opens were posted for: their cells stop
    // showing the idle picture.
    const auto reopened = [this] {
        QStringList numbers;
        for (const QString& args : m_sim.Rig()->Args(QStringLiteral("sig_EnableRefresWnd"))) {
            if (args.section(QLatin1Char(','), 1, 1) == QLatin1String("0"))
                numbers << args.section(QLatin1Char(','), 0, 0);
        }
        return numbers;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reopened().contains(QStringLiteral("2003")) && reopened().contains(QStringLiteral("2008")),
                             kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->IsReconnectTimerActive(), kWait_ms);
    // The recording window records again.
    QTRY_VERIFY_WITH_TIMEOUT(CDataCenter::GetInstance()->IsChannelRecording(recordedKey), kWait_ms);
}

void tst_LiveReconnectSim::mousePtzReachesTheDevice()
{
    QVERIFY(Wnd(3)->m_nPlayState == PLAY_LIVE || Play(3, 0));
    QCOMPARE(m_sim.Control(QStringLiteral("ptzclear 1")), QStringLiteral("OK"));
    m_sim.Context()->m_nActiveLiveWnd[kPage] = 3;
    m_page->slot_MousePtz();
    QCOMPARE(Wnd(3)->m_nFunctionMode, 1);

    // Up-left pressed and released, then right.
    emit m_page->Grid()->sig_SendPtzCommand(3, 5, 0);
    emit m_page->Grid()->sig_SendPtzCommand(3, 5, 1);
    emit m_page->Grid()->sig_SendPtzCommand(3, 4, 0);
    emit m_page->Grid()->sig_SendPtzCommand(3, 4, 1);
    // The wheel forward on the video.
    auto* const label = static_cast<QWidget*>(m_page->Grid()->GetHWND(3));
    const QPointF centre(label->width() / 2.0, label->height() / 2.0);
    QWheelEvent wheel(centre, label->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(label, &wheel);

    const auto ptzLog = [this] { return m_sim.Control(QStringLiteral("ptz 1")).split(QLatin1Char(' ')).mid(1); };
    QTRY_COMPARE_WITH_TIMEOUT(ptzLog().size(), 6, kWait_ms);
    QStringList commands;
    for (const QString& entry : ptzLog()) {
        const QStringList fields = entry.split(QLatin1Char(':'));
        QCOMPARE(fields.value(0), QStringLiteral("0"));
        commands << fields.value(1) + QLatin1Char('/') + fields.value(5);
    }
    // The device's own codes: up-left 4, right 3, zoom in 9.
    QCOMPARE(commands, (QStringList{QStringLiteral("4/0"), QStringLiteral("4/1"), QStringLiteral("3/0"),
                                    QStringLiteral("3/1"), QStringLiteral("9/0"), QStringLiteral("9/1")}));
}

bool tst_LiveReconnectSim::TellStreamEnded(int channel)
{
    Inner_Msg_t closed = MainWindowRig::Notify(MSG_NOTIFY_REALPLAY_CLOSED);
    WriteMsg(RealPlayClosedMsg{1, kStreamBroken, m_devId, channel}, closed);
    m_sim.Rig()->Push(closed);
    return m_sim.Rig()->WaitDispatched();
}

void tst_LiveReconnectSim::windowWhoseStreamEndedComesBack_data()
{
    QTest::addColumn<bool>("endedFirst");
    QTest::newRow("stream's end told before the device's loss") << true;
    QTest::newRow("stream's end told after the device's loss") << false;
}

void tst_LiveReconnectSim::windowWhoseStreamEndedComesBack()
{
    QFETCH(bool, endedFirst);
    constexpr int index = 5;
    constexpr int channel = 2;
    CDataCenter* const store = CDataCenter::GetInstance();
    QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    QVERIFY(Play(index, channel));
    if (endedFirst)
        QVERIFY(TellStreamEnded(channel));
    QCOMPARE(m_sim.Control(QStringLiteral("offline 1")), QStringLiteral("OK"));
    // The device handler has taken the loss in once it has the lost login logged out.
    QTRY_VERIFY_WITH_TIMEOUT(store->GetDeviceStatus(m_devId) == DEVICE_RECONNECTING &&
                                 DeviceRef(store->GetDevice(m_devId))->LoginHandle == 0,
                             kWait_ms);
    if (!endedFirst)
        QVERIFY(TellStreamEnded(channel));
    QTRY_VERIFY_WITH_TIMEOUT(!Draws(index), kWait_ms);
    QCOMPARE(m_sim.Control(QStringLiteral("online 1")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    QTRY_VERIFY2_WITH_TIMEOUT(Draws(index) && Wnd(index)->m_bReconnecting == 0, WindowState(index, channel).constData(),
                              kWait_ms);
    QCOMPARE(Wnd(index)->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(Wnd(index)->m_nChannel, channel);
}

void tst_LiveReconnectSim::windowWhoseOpenFailedOnALostLoginComesBack_data()
{
    QTest::addColumn<bool>("operatorLogsOut");
    QTest::newRow("link lost after the failure") << false;
    QTest::newRow("device logged out by the operator") << true;
}

void tst_LiveReconnectSim::windowWhoseOpenFailedOnALostLoginComesBack()
{
    QFETCH(bool, operatorLogsOut);
    constexpr int index = 6;
    constexpr int channel = 3;
    CDataCenter* const store = CDataCenter::GetInstance();
    QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    const int lostLogin = LoginHandle();
    // The device has already lost the login while its link still stands: the open is refused
    // before the client sees the link go.
    QCOMPARE(m_sim.Control(QStringLiteral("expire 1")), QStringLiteral("OK"));
    CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, channel, 1, kPage * 1000 + index, kOperatorKind);
    QTRY_VERIFY2_WITH_TIMEOUT(Answered(channel) && Wnd(index)->m_nPlayState == PLAY_IDLE,
                              WindowState(index, channel).constData(), kWait_ms);
    QCOMPARE(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN));
    QCOMPARE(LoginHandle(), lostLogin);
    if (operatorLogsOut) {
        CDeviceHandle::GetInstance()->LogoutDevice(m_devId);
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_OUT), kWait_ms);
        CDeviceHandle::GetInstance()->LoginDevice(m_devId);
    } else {
        QCOMPARE(m_sim.Control(QStringLiteral("drop 1")), QStringLiteral("OK"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(store->GetDeviceStatus(m_devId) == DEVICE_LOGGED_IN && LoginHandle() != lostLogin,
                             kWait_ms);
    if (operatorLogsOut) {
        // A window whose device the operator logged out stays closed once the device is back:
        // by the time another window plays, the page's reconnect timer has had its turns.
        QVERIFY(Play(index + 1, channel + 1));
        QCOMPARE(Wnd(index)->m_nPlayState, int(PLAY_IDLE));
        QCOMPARE(int(Wnd(index)->m_bReconnecting), 0);
        QVERIFY(!Draws(index));
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(Draws(index) && Wnd(index)->m_bReconnecting == 0, WindowState(index, channel).constData(),
                              kWait_ms);
    QCOMPARE(Wnd(index)->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(Wnd(index)->m_nChannel, channel);
}

void tst_LiveReconnectSim::windowsOpeningWhenTheLinkDropsComeBack()
{
    constexpr int kChannels = 8;
    constexpr int kFirstWindow = 10;
    constexpr int kRounds = 3;
    CDataCenter* const store = CDataCenter::GetInstance();
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        // Every channel free, so each opens in its window.
        m_page->slot_closeAllWnd();
        QTRY_VERIFY2_WITH_TIMEOUT(!LivePageSimRig::AnyStreamOpen(m_devId, kChannels), where.constData(), kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(store->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
        const int lostLogin = LoginHandle();
        for (int channel = 0; channel < kChannels; ++channel)
            CDeviceHandle::GetInstance()->OpenRealPlay(m_devId, channel, 1, kPage * 1000 + kFirstWindow + channel,
                                                       kOperatorKind);
        QCOMPARE(m_sim.Control(QStringLiteral("drop 1")), QStringLiteral("OK"));
        QTRY_VERIFY2_WITH_TIMEOUT(store->GetDeviceStatus(m_devId) == DEVICE_LOGGED_IN && LoginHandle() != lostLogin,
                                  where.constData(), kWait_ms);
        for (int channel = 0; channel < kChannels; ++channel) {
            const int index = kFirstWindow + channel;
            QTRY_VERIFY2_WITH_TIMEOUT(Draws(index) && Wnd(index)->m_bReconnecting == 0,
                                      (where + " channel " + QByteArray::number(channel) + ": " +
                                       WindowState(index, channel))
                                          .constData(),
                                      kWait_ms);
            QCOMPARE(Wnd(index)->m_nChannel, channel);
        }
        // The dropped connections carried every stream: what streams now is of the new login.
        QTRY_VERIFY2_WITH_TIMEOUT(m_sim.Control(QStringLiteral("sessions 1"))
                                      .startsWith(QStringLiteral("OK logins=1 streams=%1 ").arg(kChannels)),
                                  where.constData(), kWait_ms);
    }
}

QTEST_MAIN(tst_LiveReconnectSim)
}  // namespace tst_livereconnectsim

#include "tst_livereconnectsim.moc"
