// Request 202 and logout 206 through the hub: NySDK logs devices of the simulator in and out.
#include "CDdnsClient.h"
#include "CLoginDeviceMdl.h"
#include "DdnsServerProcess.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginConnState.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"

#include <QtTest>

namespace {

// Device 1 reports 4 channels and 4 alarm inputs; device 2 is an NVR with 16 channels.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "port": 0, "password": "good", "analog_channels": 4, "alarm_inputs": 4},
    {"id": 2, "port": 0, "password": "good", "class": 1, "analog_channels": 0, "digital_channels": 16}
  ]})";

// Used as a TCP port: the rows with simDevice 0 connect here, and they hold as long as no service
// of the machine listens on port 1.
constexpr int kNothingListens = 1;
// What GetDeviceStatus gives for a device with an open login; after a logout the tests expect 0.
constexpr int kStatusLoggedIn = 2;

} // namespace

// One simulator serves the whole run, while the tests build a hub of their own. Store, module and
// recorded notifications therefore start fresh in a test, but the simulator's session counts carry
// over, so a login left open by one test would show in the next one's count.
class tst_LoginDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginAnswers_data();
    void loginAnswers();
    void alreadyLoggedInAnswersOneWithoutSdkCall();
    void sameCountsAskForNoSave();
    void logoutClosesTheLogin();
    void ddnsDevice_data();
    void ddnsDevice();
    void stoppedDeviceAnswerLogsTheParkedDeviceOut();
    void cloudStatusChange_data();
    void cloudStatusChange();
    void plainPasswordFromFileIsEncipheredAndStillLogsIn();

private:
    CSdkManager* Manager() { return m_sdks.Manager(); }
    int SimPort(int simDevice) const { return m_sdks.DevicePort(simDevice); }
    // Asks the simulator instead of the store, so a test sees whether the device itself still has
    // a session. The second word of the answer is taken, for example "logins=1". The simulator's
    // count can lag behind the module's answer, so a change in it is awaited with QTRY_COMPARE.
    QString SimLogins(int simDevice) const
    {
        return m_sdks.Control(QStringLiteral("sessions %1").arg(simDevice)).section(QLatin1Char(' '), 1, 1);
    }

    LoginSdkEnvironment m_sdks;
};

void tst_LoginDevice::initTestCase()
{
    // When this check fails, QtTest runs none of the test functions; the simulator's own output is
    // then the failure text.
    QVERIFY2(m_sdks.Start(kSimConfig), qPrintable(m_sdks.Sim().Output()));
}

void tst_LoginDevice::loginAnswers_data()
{
    QTest::addColumn<int>("simDevice"); // whose port; 0: a port where nothing listens
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("factory");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("connState");
    QTest::addColumn<int>("totalChannels");

    QTest::newRow("DVR logs in") << 1 << QByteArray("good") << 0 << true << 0 << int(kConnLoggedIn) << 4;
    QTest::newRow("NVR logs in") << 2 << QByteArray("good") << 0 << true << 0 << int(kConnLoggedIn) << 16;
    QTest::newRow("wrong password: SDK error -11301") << 1 << QByteArray("bad") << 0 << true << -2 << 3 << 0;
    QTest::newRow("nothing listening: error 0") << 0 << QByteArray("good") << 0 << true << -2 << int(kConnRefused) << 0;
    // In this table -1 goes with an untouched state: no login was tried, so nothing is announced.
    // The two -2 rows did try one and leave a failure state behind, which is announced once.
    QTest::newRow("no network SDK for its factory")
        << 1 << QByteArray("good") << 7 << true << -1 << int(kConnLoggedOut) << 0;
    QTest::newRow("unknown device") << 1 << QByteArray("good") << 0 << false << -1 << int(kConnLoggedOut) << 0;
}

// Runs one login request per row and checks the same outcome in three places: the answer, the
// stored record with its status, and the notifications that reached the hub.
void tst_LoginDevice::loginAnswers()
{
    QFETCH(int, simDevice);
    QFETCH(QByteArray, password);
    QFETCH(int, factory);
    QFETCH(bool, stored);
    QFETCH(int, result);
    QFETCH(int, connState);
    QFETCH(int, totalChannels);

    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    DEVICEINFO device =
        LoginHubFixture::DirectDevice(simDevice ? SimPort(simDevice) : kNothingListens, password.constData());
    device.DevFac = factory;
    // 4242 is an id the fresh store has not handed out. The checks below still read its record and
    // expect the values of an empty one: logged out, no channels, no handle.
    const int deviceId = stored ? hub.AddDevice(device) : 4242;
    QVERIFY(deviceId != 0);

    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), result);
    // The answer to the request can arrive before the notifications sent along with it, so the hub
    // has to settle before they are counted.
    QVERIFY(hub.Settle());

    const DEVICEINFO after = hub.Record(deviceId);
    QCOMPARE(after.ConnState, connState);
    QCOMPARE(after.TotalChannel, totalChannels);
    // Handle and status must both agree with the answer: a handle without the logged-in status, or
    // the reverse, fails the row.
    QCOMPARE(after.LoginHandle != 0, result == 0);
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId) == kStatusLoggedIn, result == 0);
    // A change of the connection state is announced once; new channel counts ask for a save;
    // only a login announces the device's state.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(connState != kConnLoggedOut ? 1 : 0));
    QCOMPARE(hub.Notifications(MSG_NOTIFY_SAVE_DEVICE, deviceId).size(), size_t(result == 0 ? 1 : 0));
    // Despite the message's name a successful login sends it too, so one is expected with answer 0
    // and none in the failing rows.
    const std::vector<Inner_Msg_t> states = hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId);
    QCOMPARE(states.size(), size_t(result == 0 ? 1 : 0));
    // The failing rows leave the vector empty, and front() on an empty vector is undefined.
    if (!states.empty())
        QCOMPARE(states.front().nParam[7], 0);
}

// The missing SDK call is shown indirectly: after the second request the device still counts one
// session and the record keeps the same handle, where another login would have changed them.
void tst_LoginDevice::alreadyLoggedInAnswersOneWithoutSdkCall()
{
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(SimPort(1)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QTRY_COMPARE(SimLogins(1), QStringLiteral("logins=1"));
    const int handle = hub.Record(deviceId).LoginHandle;

    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 1);
    QVERIFY(hub.Settle());
    QCOMPARE(SimLogins(1), QStringLiteral("logins=1"));
    QCOMPARE(hub.Record(deviceId).LoginHandle, handle);
    // Both requests send the device's state, the one answered with 1 included, but the connection
    // state changed just once, hence a single update notice below.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).size(), size_t(2));
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(1));
}

// The first login replaces the stored 0 channels with the device's 4 and asks for a save. The
// logout leaves the counts in the record, so the second login finds nothing new to save.
void tst_LoginDevice::sameCountsAskForNoSave()
{
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(SimPort(1)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    hub.Notify(MSG_LOGOUT_DEVICE, deviceId);
    // The 0 also proves that the logout was handled first: a device still logged in would answer
    // 1.
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QVERIFY(hub.Settle());
    QCOMPARE(hub.Notifications(MSG_NOTIFY_SAVE_DEVICE, deviceId).size(), size_t(1));
    // The logout clears the state without announcing it; the second login announces it again.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(2));
}

void tst_LoginDevice::logoutClosesTheLogin()
{
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(SimPort(2)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QTRY_COMPARE(SimLogins(2), QStringLiteral("logins=1"));

    hub.Notify(MSG_LOGOUT_DEVICE, deviceId);
    QVERIFY(hub.Settle());
    const DEVICEINFO after = hub.Record(deviceId);
    QCOMPARE(after.LoginHandle, 0);
    QCOMPARE(after.ConnState, int(kConnLoggedOut));
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), 0);
    QTRY_COMPARE(SimLogins(2), QStringLiteral("logins=0"));
    const std::vector<Inner_Msg_t> states = hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId);
    // The login sent the first and the logout the second, so back() below is the logout's.
    QCOMPARE(states.size(), size_t(2));
    QCOMPARE(states.back().nParam[7], 0);

    // A second logout of a logged-out device does nothing.
    hub.Notify(MSG_LOGOUT_DEVICE, deviceId);
    // Without settling, the unchanged count could be read before the module had got to the second
    // logout, and the check would prove nothing.
    QVERIFY(hub.Settle());
    QCOMPARE(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).size(), size_t(2));
}

void tst_LoginDevice::ddnsDevice_data()
{
    QTest::addColumn<QByteArray>("ddnsId");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("connState");
    QTest::newRow("known id logs in at its current address")
        << QByteArray("CAM-ONE") << 0 << QByteArray("127.0.0.1") << int(kConnLoggedIn);
    // Address and state must stay as the test stored them: "old.example" and 5, a value set
    // beforehand so that a rewritten state would show.
    QTest::newRow("unknown id: -2, state kept") << QByteArray("CAM-NONE") << -2 << QByteArray("old.example") << 5;
}

// The stored record has an outdated address and port 0, so the login can succeed only with what
// the DDNS server returns for the id.
void tst_LoginDevice::ddnsDevice()
{
    QFETCH(QByteArray, ddnsId);
    QFETCH(int, result);
    QFETCH(QByteArray, address);
    QFETCH(int, connState);

    DdnsServerProcess server;
    // The fourth field is the port; the login must bring it into the record, which the last check
    // of this test compares.
    const QString known = QStringLiteral("CAM-ONE=127.0.0.1,0,0,%1,0").arg(SimPort(1));
    QVERIFY2(server.Start({QStringLiteral("--device"), known}), qPrintable(server.ErrorText()));
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    // The order matters: the server must be running for its port to be known, and the hub must
    // exist because the file goes into its directory tree. The client reads the file afterwards.
    hub.Tree().WriteFile(QStringLiteral("User/Config.ini"),
                         "[DDNS]\nServerIP=127.0.0.1\nServerPort=" + QByteArray::number(server.Port()) + "\n");
    QVERIFY(CDdnsClient::GetInstance()->LoadConfig());

    DEVICEINFO device = LoginHubFixture::DirectDevice(0);
    device.bIp = kAddressDdns;
    CopyFixedText(device.Adress, "old.example");
    // For a DDNS device the MAC field holds the id that is looked up.
    CopyFixedText(device.MAC, ddnsId);
    device.ConnState = 5;
    const int deviceId = hub.AddDevice(device);
    QVERIFY(deviceId != 0);

    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), result);
    const DEVICEINFO after = hub.Record(deviceId);
    QCOMPARE(FixedText(after.Adress), address);
    QCOMPARE(after.ConnState, connState);
    if (result == 0)
        QCOMPARE(after.Port, SimPort(1));
}

// Plays the other side of a stop request by hand. A message is parked, a request carrying its key
// is registered as pending, and a successful answer is posted; the module must find the parked
// message through the key and log out the device it names.
void tst_LoginDevice::stoppedDeviceAnswerLogsTheParkedDeviceOut()
{
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(SimPort(1)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QTRY_COMPARE(SimLogins(1), QStringLiteral("logins=1"));
    const size_t statesBefore = hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).size();

    // The module parked a message naming the device and asked for its live views to stop.
    CLoginDeviceMdl* module = hub.Module();
    Inner_Msg_Envelope_t parked{};
    // The stop request below carries no device id, so the module can learn the device from this
    // parameter alone.
    parked.nParam[6] = deviceId;
    Inner_Msg_Envelope_t stop{};
    stop.nMsgId = MSG_REALPLAY_STOP_DEVICE;
    stop.nMsgType = INNER_MSG_REQUEST;
    stop.nSeq = module->NextSeq();
    stop.nOrigKey = module->SaveWaitingMsg(parked);
    // The request must be pending before its answer is posted, or the module would have nothing to
    // match the answer with.
    module->AddPendingRequest(stop);
    Inner_Msg_Envelope_t answer{};
    CProcessBase::MakeResponse(stop, answer, 0);
    CProcessBase::PostMsg(module, answer);

    QVERIFY(hub.WaitForNotifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId, statesBefore + 1));
    QVERIFY(hub.Settle());
    QCOMPARE(hub.Record(deviceId).LoginHandle, 0);
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), 0);
    QTRY_COMPARE(SimLogins(1), QStringLiteral("logins=0"));
    // The parked message is taken: the same answer again changes nothing.
    Inner_Msg_Envelope_t parkedAgain{};
    QCOMPARE(module->TakeWaitingMsg(stop.nOrigKey, parkedAgain), -1);
}

// The report's length decides: 8 stands for online and 0 for offline. A device with a login handle
// ends at kConnLoggedOut even when the report says online.
void tst_LoginDevice::cloudStatusChange_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("stateBefore");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<bool>("announced");
    QTest::newRow("online report of a device not logged in") << false << 8 << int(kConnLoggedOut)
                                                             << int(kConnCloudOnline) << true;
    QTest::newRow("empty report takes it offline") << false << 0 << int(kConnCloudOnline) << int(kConnLoggedOut)
                                                   << true;
    QTest::newRow("no change, no notice") << false << 8 << int(kConnCloudOnline) << int(kConnCloudOnline) << false;
    QTest::newRow("a logged-in device counts as 0") << true << 8 << int(kConnCloudOnline) << int(kConnLoggedOut)
                                                    << true;
}

// Calls the module's status callback directly; no cloud connection and no login take part.
void tst_LoginDevice::cloudStatusChange()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, length);
    QFETCH(int, stateBefore);
    QFETCH(int, stateAfter);
    QFETCH(bool, announced);
    LoginHubFixture hub(Manager(), {LoginWorker::Relogin});
    DEVICEINFO cloudDevice = LoginHubFixture::DirectDevice(0);
    CopyFixedText(cloudDevice.Adress, "NY0123456789");
    cloudDevice.bIp = kAddressNyCloud;
    const int deviceId = hub.AddDevice(cloudDevice);
    QVERIFY(deviceId > 0);
    {
        // The reference lives in this block only, so the test holds none while the module handles
        // the reports.
        const DeviceRef device(hub.Store()->GetDevice(deviceId));
        device->ConnState = stateBefore;
        // 77 is an invented handle with no SDK login behind it.
        device->LoginHandle = loggedIn ? 77 : 0;
    }

    hub.Module()->OnDevStatusChange("NY0123456789", length);
    // An address that no stored device has must neither disturb this device's state nor add a
    // notice for it.
    hub.Module()->OnDevStatusChange("NY-unknown", length);
    // Read without settling, since the callback sets the state before it returns; the notice
    // travels through the hub and is awaited below.
    QCOMPARE(hub.Record(deviceId).ConnState, stateAfter);
    QVERIFY(hub.Settle());
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(announced ? 1 : 0));
    const DeviceRef device(hub.Store()->GetDevice(deviceId));
    // Takes the invented handle back, so the hub's teardown finds no login to close.
    device->LoginHandle = 0;
}

void tst_LoginDevice::plainPasswordFromFileIsEncipheredAndStillLogsIn()
{
    // A data file as written by hand: the password in clear.
    const QByteArray plainFile =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"2\"/>\n<OrgInfo><Org ID=\"0\" OrgID=\"0\" "
        "OrgName=\"Root\" OrgType=\"0\"/></OrgInfo>\n<DeviceInfo><Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"dvr\" "
        "Adress=\"127.0.0.1\" Port=\"" +
        QByteArray::number(SimPort(1)) +
        "\" UserName=\"admin\" PassWord=\"good\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"4\" "
        "DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/></DeviceInfo>\n";
    // Declared outside the blocks because it carries the saved file from the first hub to the
    // second, which starts from those bytes alone.
    QByteArray saved;
    {
        LoginHubFixture hub(Manager(), {LoginWorker::Relogin}, LoginHubFixture::ModuleClock::Test, plainFile);
        QCOMPARE(hub.Store()->SaveDeviceFile(), 0);
        saved = hub.Tree().ReadFile(QStringLiteral("Organization/data.xml"));
    }
    // The search covers the whole file, which works because no other value in it contains "good".
    QVERIFY2(!saved.contains("good"), saved.constData());

    {
        LoginHubFixture hub(Manager(), {LoginWorker::Relogin}, LoginHubFixture::ModuleClock::Test, saved);
        // Id 1 comes from the Device element of the file. An answer of 0 means the enciphered
        // password was read back as the one the simulator accepts.
        QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, 1), 0);
        QTRY_COMPARE(SimLogins(1), QStringLiteral("logins=1"));
    }
    // The end of the second hub closes its login without an explicit logout.
    QTRY_COMPARE(SimLogins(1), QStringLiteral("logins=0"));
}

QTEST_GUILESS_MAIN(tst_LoginDevice)
#include "tst_logindevice.moc"
