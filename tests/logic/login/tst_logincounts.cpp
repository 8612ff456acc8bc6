// The counts a device reports at login, through the simulator and NySDK: one that claims more
// video channels than the client can show, or a negative count, is refused (nothing of its claim
// is stored, its login is closed again and its row can say why); more alarm inputs, alarm
// outputs or talk channels than the client follows are held to those, and the device logs in
// with its video.
#include "CLoginDeviceMdl.h"
#include "LoginConnState.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"
#include "MessageView.h"
#include "NotifyMessages.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_logincounts {

namespace {

// Each device answers a login with its own device-information record (item 17): analog channels
// at 288, alarm inputs at 296, alarm outputs at 300, talk channels at 304, device class at 312 (1
// an NVR), digital channels at 324. Device 7 is a recorder with many alarm inputs as the simulator makes it.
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
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 32, "324": 32, "296": 64, "300": 64}}]},
    {"id": 7, "port": 0, "password": "good", "analog_channels": 16, "alarm_inputs": 128, "alarm_outputs": 16},
    {"id": 8, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 8, "296": 2147483647, "300": 1000, "304": 1000}}]},
    {"id": 9, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 4, "296": -3}}]},
    {"id": 10, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 65}}]},
    {"id": 11, "port": 0, "password": "good",
     "config_items": [{"item": 17, "size": 408, "ints": {"288": 0, "312": 1, "324": 2147483647}}]}
  ]})";

// What the store held of the device before the login.
constexpr int kStoredChannels = 4;
constexpr int kStoredAlarmInputs = 2;
constexpr int kRecorder = 7;
constexpr int kAttempts = 3;
constexpr int kAttempt_ms = 5000;

} // namespace

class tst_LoginCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsAtLogin_data();
    void countsAtLogin();
    void alarmsOfHeldInputsStayWithinTheirRows();

private:
    LoginSdkEnvironment m_sdks;
};

void tst_LoginCounts::initTestCase()
{
    QVERIFY2(m_sdks.Start(kSimConfig), qPrintable(m_sdks.Sim().Output()));
}

void tst_LoginCounts::countsAtLogin_data()
{
    QTest::addColumn<int>("simDevice");
    QTest::addColumn<bool>("refused");
    // Stored after the login: video channels, alarm inputs, alarm outputs, talk channels.
    QTest::addColumn<QList<int>>("counts");
    // The start of the warning logged, when the row names one.
    QTest::addColumn<QString>("logged");
    const QList<int> unchanged{kStoredChannels, kStoredAlarmInputs, 0, 0};
    QTest::newRow("2147483647 channels")
        << 1 << true << unchanged
        << QStringLiteral("Login to 127.0.0.1 refused: the device reports 2147483647 channels (2147483647 analog, 0 "
                          "digital, 0 extra)");
    QTest::newRow("100000 analog channels") << 2 << true << unchanged << QString();
    QTest::newRow("-5 digital channels") << 3 << true << unchanged << QString();
    QTest::newRow("a record of 0xFF bytes") << 4 << true << unchanged << QString();
    QTest::newRow("-3 alarm inputs") << 9 << true << unchanged << QString();
    QTest::newRow("65 channels") << 10 << true << unchanged << QString();
    // The log says what the device sent, not what the record's words hold for an NVR.
    QTest::newRow("an NVR with 2147483647 digital channels")
        << 11 << true << unchanged
        << QStringLiteral("Login to 127.0.0.1 refused: the device reports 2147483647 channels (0 analog, 2147483647 "
                          "digital, 0 extra)");
    QTest::newRow("65 alarm inputs log in with 32") << 5 << false << QList<int>{4, 32, 0, 0} << QString();
    QTest::newRow("64 channels, 64 alarm inputs and outputs log in")
        << 6 << false << QList<int>{64, 32, 64, 0} << QString();
    QTest::newRow("a recorder with 128 alarm inputs logs in")
        << kRecorder << false << QList<int>{16, 32, 16, 1} << QString();
    QTest::newRow("2147483647 alarm inputs, 1000 outputs and talk channels log in")
        << 8 << false << QList<int>{8, 32, 256, 256} << QString();
}

void tst_LoginCounts::countsAtLogin()
{
    QFETCH(int, simDevice);
    QFETCH(bool, refused);
    QFETCH(QList<int>, counts);
    QFETCH(QString, logged);

    LoginHubFixture hub(m_sdks.Manager(), {LoginWorker::Relogin});
    DEVICEINFO device = LoginHubFixture::DirectDevice(m_sdks.DevicePort(simDevice));
    device.TotalChannel = kStoredChannels;
    device.AlarmChannel = kStoredAlarmInputs;
    const int deviceId = hub.AddDevice(device);
    QVERIFY(deviceId != 0);

    // The log says what was held or why the login was refused.
    if (logged.isEmpty())
        logged = refused ? QStringLiteral("Login to 127.0.0.1 refused") : QStringLiteral("Device 127.0.0.1 reports ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(logged)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), refused ? -2 : 0);
    QVERIFY(hub.Settle());
    const DEVICEINFO after = hub.Record(deviceId);
    QCOMPARE(after.ConnState, int(refused ? kConnCountsOutOfRange : kConnLoggedIn));
    QCOMPARE((QList<int>{after.TotalChannel, after.AlarmChannel, after.AlarmOutChannel, after.TalkChannel}), counts);
    for (int count : {after.AnalogChannel, after.DigitChannel, after.ExtraChannel})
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

// The recorder's alarm inputs beyond the held ones raise nothing, and no state of them is kept
// past the rows; those within are heard.
void tst_LoginCounts::alarmsOfHeldInputsStayWithinTheirRows()
{
    LoginHubFixture hub(m_sdks.Manager(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(kRecorder)));
    QVERIFY(deviceId != 0);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Device 127.0.0.1 reports 128 alarm inputs")));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QCOMPARE(hub.Record(deviceId).AlarmChannel, ALARM_STATE_CHANNELS);

    const int last = ALARM_STATE_CHANNELS - 1;
    const auto started = [&hub, deviceId](int channel) {
        int count = 0;
        for (const Inner_Msg_t& message : hub.Notifications(MSG_NOTIFY_DEVICE_ALARM, deviceId)) {
            const DeviceAlarmMsg alarm = ReadMsg<DeviceAlarmMsg>(message);
            count += alarm.channel == channel && alarm.alarmState == 1 ? 1 : 0;
        }
        return count;
    };
    // The device takes the alarm subscription just after the login: an alarm raised in between
    // is not heard, so they are raised again. Input 100 goes first, so once input 31 is heard
    // input 100 has been handled.
    bool heard = false;
    for (int attempt = 0; attempt < kAttempts && !heard; ++attempt) {
        for (int channel : {100, last})
            QVERIFY(
                m_sdks.Control(QStringLiteral("alarm %1 %2 input on").arg(kRecorder).arg(channel)).startsWith("OK"));
        heard = hub.WaitUntil([&] { return started(last) > 0; }, kAttempt_ms);
        for (int channel : {100, last})
            QVERIFY(
                m_sdks.Control(QStringLiteral("alarm %1 %2 input off").arg(kRecorder).arg(channel)).startsWith("OK"));
    }
    QVERIFY2(heard, "the last held alarm input is heard");
    QCOMPARE(started(100), 0);
    for (const Inner_Msg_t& message : hub.Notifications(MSG_NOTIFY_DEVICE_ALARM, deviceId))
        QVERIFY(ReadMsg<DeviceAlarmMsg>(message).channel < ALARM_STATE_CHANNELS);
}

QTEST_GUILESS_MAIN(tst_LoginCounts)
} // namespace tst_logincounts

#include "tst_logincounts.moc"
