// Alarm starts and ends from the devices' alarm reports: NySDK relays the simulator's alarms to
// the login module through the hub; hold times run on the test clock.
#include "CLoginDeviceMdl.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devicealarms {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "port": 0, "password": "good", "analog_channels": 4, "alarm_inputs": 4},
    {"id": 2, "port": 0, "password": "good", "analog_channels": 1}
  ]})";

constexpr uint32_t T0 = TestLoginClock::kStartTime;
// The network SDK's callback kinds: alarm reports and lost links.
constexpr int kMessageCallbackKind = 0;
constexpr int kDisconnectCallbackKind = 3;

struct Edge
{
    int type = 0;
    int channel = 0;
    int start = 0;
    uint32_t time = 0;
};

bool operator==(const Edge& a, const Edge& b)
{
    return a.type == b.type && a.channel == b.channel && a.start == b.start && a.time == b.time;
}

QString EdgeText(const Edge& edge)
{
    return QStringLiteral("type %1 channel %2 %3 at %4")
        .arg(edge.type)
        .arg(edge.channel)
        .arg(edge.start ? "start" : "end")
        .arg(edge.time - T0);
}

} // namespace
}  // namespace tst_devicealarms

// QCOMPARE's text of the edges it finds different.
namespace QTest {
template <>
char* toString(const std::vector<tst_devicealarms::Edge>& edges)
{
    QStringList texts;
    for (const tst_devicealarms::Edge& edge : edges)
        texts << tst_devicealarms::EdgeText(edge);
    return QTest::toString(texts.join(QStringLiteral("; ")));
}
} // namespace QTest

namespace tst_devicealarms {

namespace {

} // namespace

class tst_DeviceAlarms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startAndEndPerChannelAndType_data();
    void startAndEndPerChannelAndType();
    void motionEndsAtFirstSweepAfterHold();
    void inputKeptOnEndsOnceBySweep();
    void reportShapes_data();
    void reportShapes();
    void loginAgainClearsStates();
    void alarmsComeWhenTheSdkWasLoadedAfterTheModule();
    void reportEndsTheAlarmWorkersIdlePause();

private:
    // Alarm on the simulator's device 1: "<channel> <kind> on|off".
    void SimAlarm(const QString& arguments);
    // Returns once the module has handled every report of device 1 sent before: a PTZ command's
    // answer travels behind them, then a report of the fence device (simulator device 2) is
    // queued behind them and its start is waited for.
    void Fence();
    int LoginSimDevice(int simDevice, int* handle);
    // The alarm edges of device 1 so far, the disconnection's left out.
    std::vector<Edge> Edges() const;
    // Returns once the sweep has run twice more, so at least once wholly after this call, and
    // what it sent has come through the hub.
    void WaitForSweeps();
    void Report(int handle, int msgType, const QByteArray& states);

    LoginSdkEnvironment m_sdks;
    std::unique_ptr<LoginHubFixture> m_hub;
    int m_deviceId = 0;
    int m_handle = 0;
    int m_fenceDeviceId = 0;
    int m_fenceHandle = 0;
    int m_fences = 0;
};

void tst_DeviceAlarms::initTestCase()
{
    QVERIFY2(m_sdks.Start(kSimConfig), qPrintable(m_sdks.Sim().Output()));
}

void tst_DeviceAlarms::init()
{
    m_hub = std::make_unique<LoginHubFixture>(m_sdks.Manager(), std::vector<LoginWorker>{LoginWorker::Relogin});
    m_deviceId = LoginSimDevice(1, &m_handle);
    m_fenceDeviceId = LoginSimDevice(2, &m_fenceHandle);
    m_fences = 0;
}

int tst_DeviceAlarms::LoginSimDevice(int simDevice, int* handle)
{
    const int deviceId = m_hub->AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(simDevice)));
    if (m_hub->Request(MSG_LOGIN_DEVICE, deviceId) != 0)
        return 0;
    const DeviceRef device(m_hub->Store()->GetDevice(deviceId));
    *handle = device->LoginHandle;
    return deviceId;
}

void tst_DeviceAlarms::cleanup()
{
    m_hub.reset();
}

void tst_DeviceAlarms::SimAlarm(const QString& arguments)
{
    QCOMPARE(m_sdks.Control(QStringLiteral("alarm 1 ") + arguments), QStringLiteral("OK"));
}

void tst_DeviceAlarms::Report(int handle, int msgType, const QByteArray& states)
{
    CLoginDeviceMdl::OnMessage(handle, msgType, reinterpret_cast<const unsigned char*>(states.constData()),
                               static_cast<int>(states.size()), m_hub->Module());
}

void tst_DeviceAlarms::Fence()
{
    int32_t ptzParam[6] = {};
    QVERIFY(m_sdks.Manager()->GetNetSdk(0)->Brav_SendPtzCtrl(m_handle, 0, 0, ptzParam, nullptr, 0, false));
    // Each fence value differs from the last, so each report is one start.
    QByteArray states(1, static_cast<char>(++m_fences));
    Report(m_fenceHandle, 12, states);
    QVERIFY(m_hub->WaitForNotifications(MSG_NOTIFY_DEVICE_ALARM, m_fenceDeviceId, m_fences));
}

std::vector<Edge> tst_DeviceAlarms::Edges() const
{
    std::vector<Edge> edges;
    for (const Inner_Msg_t& alarm : m_hub->Notifications(MSG_NOTIFY_DEVICE_ALARM, m_deviceId)) {
        if (alarm.nParam[1] != CLoginDeviceMdl::kAlarmDisconnection)
            edges.push_back(
                {alarm.nParam[1], alarm.nParam[0], alarm.nParam[2], static_cast<uint32_t>(alarm.nParam[7])});
    }
    return edges;
}

void tst_DeviceAlarms::WaitForSweeps()
{
    TestLoginClock& clock = m_hub->Clock();
    QVERIFY(clock.WaitForPauses(LoginWorker::Sweep, clock.PauseCount(LoginWorker::Sweep) + 2));
    QVERIFY(m_hub->Settle());
}

void tst_DeviceAlarms::startAndEndPerChannelAndType_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reportedChannel");
    QTest::newRow("alarm input") << "input" << 2 << 0 << 2;
    QTest::newRow("video loss") << "videoloss" << 3 << 3 << 3;
    QTest::newRow("video blind") << "tamper" << 1 << 2 << 1;
    QTest::newRow("disk error") << "diskerror" << 0 << 5 << 0;
    QTest::newRow("video analysis") << "analysis" << 2 << 8 << 2;
    QTest::newRow("face") << "face" << 1 << 11 << 1;
    QTest::newRow("human") << "human" << 3 << 12 << 3;
    QTest::newRow("disk full: the device-wide byte") << "diskfull" << 0 << 4 << 0;
    QTest::newRow("motion, off after its hold") << "motion" << 1 << 1 << 1;
}

void tst_DeviceAlarms::startAndEndPerChannelAndType()
{
    QFETCH(QString, kind);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(int, reportedChannel);

    SimAlarm(QStringLiteral("%1 %2 on").arg(channel).arg(kind));
    Fence();
    m_hub->Clock().SetNow(T0 + 10);
    SimAlarm(QStringLiteral("%1 %2 off").arg(channel).arg(kind));
    Fence();
    const std::vector<Edge> expected = {{type, reportedChannel, 1, T0}, {type, reportedChannel, 0, T0 + 10}};
    QCOMPARE(Edges(), expected);
}

void tst_DeviceAlarms::motionEndsAtFirstSweepAfterHold()
{
    SimAlarm(QStringLiteral("1 motion on"));
    Fence();
    m_hub->Clock().SetNow(T0 + 3);
    SimAlarm(QStringLiteral("1 motion off"));
    Fence();
    m_hub->Clock().SetNow(T0 + 9);
    WaitForSweeps();
    QCOMPARE(Edges(), std::vector<Edge>({{1, 1, 1, T0}}));

    m_hub->Clock().SetNow(T0 + 10);
    WaitForSweeps();
    WaitForSweeps();
    QCOMPARE(Edges(), std::vector<Edge>({{1, 1, 1, T0}, {1, 1, 0, T0 + 10}}));
}

void tst_DeviceAlarms::inputKeptOnEndsOnceBySweep()
{
    SimAlarm(QStringLiteral("2 input on"));
    Fence();
    m_hub->Clock().SetNow(T0 + 10);
    WaitForSweeps();
    WaitForSweeps();
    const std::vector<Edge> swept = {{0, 2, 1, T0}, {0, 2, 0, T0 + 10}};
    QCOMPARE(Edges(), swept);

    // The device's own end after the sweep changes nothing; a new start is sent.
    m_hub->Clock().SetNow(T0 + 12);
    SimAlarm(QStringLiteral("2 input off"));
    Fence();
    QCOMPARE(Edges(), swept);
    SimAlarm(QStringLiteral("2 input on"));
    Fence();
    std::vector<Edge> expected = swept;
    expected.push_back({0, 2, 1, T0 + 12});
    QCOMPARE(Edges(), expected);
}

void tst_DeviceAlarms::reportShapes_data()
{
    QTest::addColumn<int>("handleOffset");
    QTest::addColumn<int>("msgType");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("starts");
    QTest::newRow("32 channels of alarm inputs") << 0 << 0 << 32 << 32;
    QTest::newRow("length 40: channels 0-31 only") << 0 << 0 << 40 << 32;
    QTest::newRow("length 3") << 0 << 3 << 3 << 3;
    QTest::newRow("disk full: first byte only") << 0 << 4 << 32 << 1;
    QTest::newRow("handle of no device") << 1000 << 0 << 32 << 0;
    for (int type : {6, 7, 9, 10, 13, 40})
        QTest::newRow(qPrintable(QStringLiteral("type %1 changes nothing").arg(type))) << 0 << type << 32 << 0;
}

void tst_DeviceAlarms::reportShapes()
{
    QFETCH(int, handleOffset);
    QFETCH(int, msgType);
    QFETCH(int, length);
    QFETCH(int, starts);
    const QByteArray states(length, '\1');
    Report(m_handle + handleOffset, msgType, states);
    Fence();
    const std::vector<Edge> edges = Edges();
    QCOMPARE(static_cast<int>(edges.size()), starts);
    for (int channel = 0; channel < starts; ++channel)
        QCOMPARE(edges[channel], (Edge{msgType, channel, 1, T0}));
}

void tst_DeviceAlarms::loginAgainClearsStates()
{
    QByteArray states(32, '\0');
    states[0] = 1;
    Report(m_handle, 0, states);
    Report(m_handle, 0, states);
    Fence();
    QCOMPARE(Edges().size(), size_t(1));

    m_hub->Notify(MSG_LOGOUT_DEVICE, m_deviceId);
    QCOMPARE(m_hub->Request(MSG_LOGIN_DEVICE, m_deviceId), 0);
    const DeviceRef device(m_hub->Store()->GetDevice(m_deviceId));
    m_handle = device->LoginHandle;
    Report(m_handle, 0, states);
    Fence();
    QCOMPARE(Edges(), std::vector<Edge>({{0, 0, 1, T0}, {0, 0, 1, T0}}));
}

// The program loads the network SDK after the hub made the module, so the SDK has none of the
// module's callbacks from its constructor: a login hands them over, and the device's alarms come.
void tst_DeviceAlarms::alarmsComeWhenTheSdkWasLoadedAfterTheModule()
{
    CNetSdkApi* sdk = m_sdks.Manager()->GetNetSdk(0);
    sdk->Brav_SetMessageCallback(kMessageCallbackKind, nullptr, nullptr);
    sdk->Brav_SetMessageCallback(kDisconnectCallbackKind, nullptr, nullptr);
    m_hub->Notify(MSG_LOGOUT_DEVICE, m_deviceId);
    QCOMPARE(m_hub->Request(MSG_LOGIN_DEVICE, m_deviceId), 0);
    m_handle = DeviceRef(m_hub->Store()->GetDevice(m_deviceId))->LoginHandle;

    SimAlarm(QStringLiteral("2 input on"));
    Fence();
    QCOMPARE(Edges(), std::vector<Edge>({{0, 2, 1, T0}}));
}

// The alarm worker's idle pause here lasts until the module stops: a report must end it.
void tst_DeviceAlarms::reportEndsTheAlarmWorkersIdlePause()
{
    m_hub.reset(); // one store at a time
    m_hub = std::make_unique<LoginHubFixture>(m_sdks.Manager(),
                                              std::vector<LoginWorker>{LoginWorker::Relogin, LoginWorker::Alarm});
    m_deviceId = LoginSimDevice(1, &m_handle);
    QVERIFY(m_deviceId > 0);
    QByteArray states(32, '\0');
    states[1] = 1;
    Report(m_handle, 0, states);
    QVERIFY(m_hub->WaitForNotifications(MSG_NOTIFY_DEVICE_ALARM, m_deviceId, 1));
    QCOMPARE(Edges(), std::vector<Edge>({{0, 1, 1, T0}}));
}

QTEST_GUILESS_MAIN(tst_DeviceAlarms)
}  // namespace tst_devicealarms

#include "tst_devicealarms.moc"
