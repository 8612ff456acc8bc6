// Lost connections and the relogin worker, through the hub with NySDK and the simulator.
#include "CLoginDeviceMdl.h"
#include "DeviceRef.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"
#include "NotifyMessages.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_relogin {

namespace {

// The devices are given port 0 here, so the tests ask the environment for the real one with
// DevicePort(id).
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "port": 0, "password": "good", "analog_channels": 4},
    {"id": 2, "port": 0, "password": "good", "analog_channels": 2}
  ]})";

// A port at which no device answers, so each login to it fails without the simulator taking part.
constexpr int kNothingListens = 1;
constexpr int kStatusLoggedOut = 0;
constexpr int kStatusLoggedIn = 2;
constexpr int kStatusReconnecting = 3;

// The test clock records the length of each pause, which makes the worker's behaviour visible:
// this length follows a login attempt, the next one a pass without an attempt. The checks below
// work only while the two differ.
constexpr unsigned long A = CLoginDeviceMdl::kReloginAttemptPause_ms;
constexpr unsigned long S = CLoginDeviceMdl::kReloginIdlePause_ms;

// Tells three cases apart: -1 for a device the store does not have, 0 for one without a login,
// otherwise the login's handle.
int HandleOf(CDataCenter* store, int deviceId)
{
    const DeviceRef device(store->GetDevice(deviceId));
    return device ? device->LoginHandle : -1;
}

// The worker's pauses from its first attempt on.
std::vector<unsigned long> FromFirstAttempt(const std::vector<unsigned long>& pauses)
{
    // Idle pauses from before the device was listed vary in number and are cut off: S, S, A, A, S
    // becomes A, A, S. If no attempt was made yet, find gives the end and the result is empty.
    const auto first = std::find(pauses.begin(), pauses.end(), A);
    return std::vector<unsigned long>(first, pauses.end());
}

} // namespace

class tst_Relogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lostConnectionLogsInAgain_data();
    void lostConnectionLogsInAgain();
    void failingDeviceCadence();
    void reconnectNoticeForLoggedInDevice();
    void reconnectLogoutOfLoggedOutDeviceDoesNothing();
    void reconnectLogoutAfterANewLoginKeepsIt();

private:
    QString Control(const QString& command) const { return m_sdks.Control(command); }

    LoginSdkEnvironment m_sdks;
};

void tst_Relogin::initTestCase()
{
    QVERIFY2(m_sdks.Start(kSimConfig), qPrintable(m_sdks.Sim().Output()));
}

void tst_Relogin::lostConnectionLogsInAgain_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("recovery");
    // An empty recovery means the simulator accepts logins again at once; the second row keeps the
    // device away until the test sends "online 1".
    QTest::newRow("connection dropped") << QStringLiteral("drop 1") << QString();
    QTest::newRow("device offline, then back") << QStringLiteral("offline 1") << QStringLiteral("online 1");
}

void tst_Relogin::lostConnectionLogsInAgain()
{
    QFETCH(QString, fault);
    QFETCH(QString, recovery);
    LoginHubFixture hub(m_sdks.Manager());
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(1)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    const int handle = HandleOf(hub.Store(), deviceId);
    // Set after the login and before the fault, so the alarm's time stamp proves that the clock
    // was read when the connection was lost.
    hub.Clock().SetNow(TestLoginClock::kStartTime + 42);

    QCOMPARE(Control(fault), QStringLiteral("OK"));
    QVERIFY(hub.WaitForNotifications(MSG_NOTIFY_DEVICE_ALARM, deviceId, 1));
    const Inner_Msg_t alarm = hub.Notifications(MSG_NOTIFY_DEVICE_ALARM, deviceId).front();
    QCOMPARE(alarm.nParam[1], CLoginDeviceMdl::kAlarmDisconnection);
    QCOMPARE(alarm.nParam[0], 0);
    QCOMPARE(alarm.nParam[2], 1);
    QCOMPARE(alarm.nParam[7], int(TestLoginClock::kStartTime + 42));
    // The counts given to this wait are totals since the hub was made, not new arrivals, which is
    // why the same test later waits for 3.
    QVERIFY(hub.WaitForNotifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId, 2));
    QCOMPARE(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).back().nParam[7], handle);
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusReconnecting);
    // The handle stays until the user interface asks for the reconnection.
    QCOMPARE(HandleOf(hub.Store(), deviceId), handle);

    // The logout names the lost handle and carries the reconnect word, which makes it a request to
    // log in again instead of a plain logout.
    hub.Notify(MSG_LOGOUT_DEVICE, deviceId, handle, CLoginDeviceMdl::kReconnectFactoryWord);
    if (!recovery.isEmpty()) {
        // The logout must be dealt with before the pause count is taken. Ten further passes with
        // the device still offline then show that failed attempts leave it reconnecting, with
        // handle 0.
        QVERIFY(hub.Settle());
        QVERIFY(hub.Clock().WaitForPauses(LoginWorker::Relogin, hub.Clock().PauseCount(LoginWorker::Relogin) + 10));
        QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusReconnecting);
        QCOMPARE(HandleOf(hub.Store(), deviceId), 0);
        QCOMPARE(Control(recovery), QStringLiteral("OK"));
    }
    QVERIFY(hub.WaitForNotifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId, 3));
    // Word 7 tells the two kinds of this notice apart: the loss carried the old handle, the
    // successful new login carries 0.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).back().nParam[7], 0);
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusLoggedIn);
    const int newHandle = HandleOf(hub.Store(), deviceId);
    QVERIFY(newHandle != 0 && newHandle != handle);
}

void tst_Relogin::failingDeviceCadence()
{
    LoginHubFixture hub(m_sdks.Manager());
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(kNothingListens));
    hub.Notify(MSG_LOGIN_ADD_DEVICE, deviceId);

    // Three attempts back to back, then one on every fifth pass of its entry.
    const std::vector<unsigned long> cadence = {A, A, A, S, S, A, S, S, S, S, A, S, S, S, S, A};
    // Counting passes from 0, the attempts fall on 0, 1, 2, 5, 10 and 15. That is why two idle
    // pauses follow the third attempt but four follow each of the next ones.
    QVERIFY(hub.WaitUntil(
        [&] { return FromFirstAttempt(hub.Clock().Pauses(LoginWorker::Relogin)).size() >= cadence.size(); }));
    std::vector<unsigned long> seen = FromFirstAttempt(hub.Clock().Pauses(LoginWorker::Relogin));
    // The worker goes on while the test reads, so there may be more pauses than needed. The wait
    // above guarantees at least as many as the cadence has, so this only shortens the list.
    seen.resize(cadence.size());
    QCOMPARE(seen, cadence);

    // Taken off the list, it is not tried again: at most an attempt in flight ends.
    hub.Notify(MSG_LOGIN_DEL_DEVICE, deviceId);
    QVERIFY(hub.Settle());
    const int before = hub.Clock().PauseCount(LoginWorker::Relogin);
    QVERIFY(hub.Clock().WaitForPauses(LoginWorker::Relogin, before + 12));
    const std::vector<unsigned long> after = hub.Clock().Pauses(LoginWorker::Relogin);
    // The pause at index before may still belong to the attempt in flight and is skipped. At least
    // 11 pauses remain, and with one attempt in five passes a device still listed would show among
    // them.
    QVERIFY(std::all_of(after.begin() + before + 1, after.end(), [](unsigned long pause) { return pause == S; }));
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusLoggedOut);
}

void tst_Relogin::reconnectNoticeForLoggedInDevice()
{
    LoginHubFixture hub(m_sdks.Manager(), {LoginWorker::Relogin});
    const int listed = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(1)));
    const int unlisted = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(2)));
    const int loggedOut = hub.AddDevice(LoginHubFixture::DirectDevice(kNothingListens));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, listed), 0);
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, unlisted), 0);
    // Puts a device that is already logged in on the list, so that both ways into the notice are
    // covered: listed and never listed.
    hub.Notify(MSG_LOGIN_ADD_DEVICE, listed);
    hub.Notify(MSG_LOGIN_RELOGIN_DEVICE, listed);
    hub.Notify(MSG_LOGIN_RELOGIN_DEVICE, unlisted);
    hub.Notify(MSG_LOGIN_RELOGIN_DEVICE, loggedOut);
    QVERIFY(hub.Settle());

    // A logged-in device is not on the list once its login succeeded; a changed record must
    // reconnect it all the same.
    for (int deviceId : {listed, unlisted}) {
        QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusReconnecting);
        const Inner_Msg_t notice = hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).back();
        // The notice carries the handle still in the store: the login is announced as lost but not
        // closed yet, since closing waits for the reconnect logout.
        QCOMPARE(ReadMsg<DeviceDisconnectMsg>(notice).loginHandle, HandleOf(hub.Store(), deviceId));
    }
    QCOMPARE(hub.Store()->GetDeviceStatus(loggedOut), kStatusLoggedOut);
    QVERIFY(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, loggedOut).empty());
}

void tst_Relogin::reconnectLogoutOfLoggedOutDeviceDoesNothing()
{
    LoginHubFixture hub(m_sdks.Manager());
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(2)));
    // A made-up handle for a device that never logged in. The reconnect word alone must not start
    // a login.
    hub.Notify(MSG_LOGOUT_DEVICE, deviceId, 1234, CLoginDeviceMdl::kReconnectFactoryWord);
    QVERIFY(hub.Settle());
    const int before = hub.Clock().PauseCount(LoginWorker::Relogin);
    // Five more passes are enough to notice a wrong entry, because a newly listed device is tried
    // on its first passes.
    QVERIFY(hub.Clock().WaitForPauses(LoginWorker::Relogin, before + 5));
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusLoggedOut);
    QVERIFY(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).empty());
}

// The user interface asks for the reconnection of a lost login after the device has logged in
// again: only the lost login closes.
void tst_Relogin::reconnectLogoutAfterANewLoginKeepsIt()
{
    LoginHubFixture hub(m_sdks.Manager());
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(m_sdks.DevicePort(2)));
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    const int lost = HandleOf(hub.Store(), deviceId);
    QCOMPARE(Control(QStringLiteral("drop 2")), QStringLiteral("OK"));
    QVERIFY(hub.WaitForNotifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId, 2));
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusReconnecting);
    // Logs in directly while the device is still reconnecting, before the old login was closed, so
    // a lost and a renewed handle exist side by side.
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    const int renewed = HandleOf(hub.Store(), deviceId);
    QVERIFY(renewed != 0 && renewed != lost);

    // Names the lost handle although the store now holds the renewed one; the request must be
    // matched by handle, not by device alone.
    hub.Notify(MSG_LOGOUT_DEVICE, deviceId, lost, CLoginDeviceMdl::kReconnectFactoryWord);
    QVERIFY(hub.Settle());
    const int before = hub.Clock().PauseCount(LoginWorker::Relogin);
    QVERIFY(hub.Clock().WaitForPauses(LoginWorker::Relogin, before + 5));
    QCOMPARE(hub.Store()->GetDeviceStatus(deviceId), kStatusLoggedIn);
    QCOMPARE(HandleOf(hub.Store(), deviceId), renewed);
    // The answer is split at blanks and its second field taken. One login at the simulator shows
    // that the renewed session is still open there, not just noted in the store.
    QCOMPARE(Control(QStringLiteral("sessions 2")).section(QLatin1Char(' '), 1, 1), QStringLiteral("logins=1"));
}

QTEST_GUILESS_MAIN(tst_Relogin)
}  // namespace tst_relogin

#include "tst_relogin.moc"
