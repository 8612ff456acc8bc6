// A device that claims more channels or alarms than the client can hold, or a negative count, is
// refused at login through the simulator and NySDK: nothing of its claim is stored, its login is
// closed again and its row can say why.
#include "CLoginDeviceMdl.h"
#include "LoginConnState.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_logincounts {

namespace {

// Each device answers a login with its own device-information record (item 17): analog channels
// at 288, alarm inputs at 296, alarm outputs at 300, digital channels at 324.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 2147483647}}]},
    {"id": 2, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 100000}}]},
    {"id": 3, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 4, "324": -5}}]},
    {"id": 4, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "fill": 255}]},
    {"id": 5, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 4, "296": 65}}]},
    {"id": 6, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 32, "324": 32, "296": 64, "300": 64}}]}
  ]})";

// What the store held of the device before the login.
constexpr int kStoredChannels = 4;
constexpr int kStoredAlarmInputs = 2;

} // namespace

class tst_LoginCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsBeyondTheClientRefuseTheLogin_data();
    void countsBeyondTheClientRefuseTheLogin();

private:
    LoginSdkEnvironment m_sdks;
};

void tst_LoginCounts::initTestCase()
{
    QVERIFY2(m_sdks.Start(kSimConfig), qPrintable(m_sdks.Sim().Output()));
}

void tst_LoginCounts::countsBeyondTheClientRefuseTheLogin_data()
{
    QTest::addColumn<int>("simDevice");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("channels");    // stored after the login
    QTest::addColumn<int>("alarmInputs"); // stored after the login
    QTest::newRow("2147483647 channels") << 1 << true << kStoredChannels << kStoredAlarmInputs;
    QTest::newRow("100000 analog channels") << 2 << true << kStoredChannels << kStoredAlarmInputs;
    QTest::newRow("-5 digital channels") << 3 << true << kStoredChannels << kStoredAlarmInputs;
    QTest::newRow("a record of 0xFF bytes") << 4 << true << kStoredChannels << kStoredAlarmInputs;
    QTest::newRow("65 alarm inputs") << 5 << true << kStoredChannels << kStoredAlarmInputs;
    QTest::newRow("64 channels and 64 alarm inputs log in") << 6 << false << 64 << 64;
}

void tst_LoginCounts::countsBeyondTheClientRefuseTheLogin()
{
    QFETCH(int, simDevice);
    QFETCH(bool, refused);
    QFETCH(int, channels);
    QFETCH(int, alarmInputs);

    LoginHubFixture hub(m_sdks.Manager(), {LoginWorker::Relogin});
    DEVICEINFO device = LoginHubFixture::DirectDevice(m_sdks.DevicePort(simDevice));
    device.TotalChannel = kStoredChannels;
    device.AlarmChannel = kStoredAlarmInputs;
    const int deviceId = hub.AddDevice(device);
    QVERIFY(deviceId != 0);

    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), refused ? -2 : 0);
    QVERIFY(hub.Settle());
    const DEVICEINFO after = hub.Record(deviceId);
    QCOMPARE(after.ConnState, int(refused ? kConnCountsOutOfRange : kConnLoggedIn));
    QCOMPARE(after.TotalChannel, channels);
    QCOMPARE(after.AlarmChannel, alarmInputs);
    for (int count : {after.AlarmOutChannel, after.AnalogChannel, after.DigitChannel, after.TalkChannel,
                      after.ExtraChannel})
        QVERIFY(count >= 0 && count <= 64);
    QCOMPARE(after.LoginHandle != 0, !refused);
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId) != 0, !refused);
    // The state change is announced; refused counts ask for no save.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(1));
    QCOMPARE(hub.Notifications(MSG_NOTIFY_SAVE_DEVICE, deviceId).size(), size_t(refused ? 0 : 1));
    // A refused login does not stay open on the device.
    const QString sessions = refused ? QStringLiteral("logins=0") : QStringLiteral("logins=1");
    QTRY_COMPARE(m_sdks.Control(QStringLiteral("sessions %1").arg(simDevice)).section(QLatin1Char(' '), 1, 1),
                 sessions);
}

QTEST_GUILESS_MAIN(tst_LoginCounts)
} // namespace tst_logincounts

#include "tst_logincounts.moc"
