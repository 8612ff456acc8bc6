// What a refused login leaves in the device's connection state, with a network SDK that answers
// as the test scripts it (loaded through SDKInfo.xml like any network SDK).
#include "CLoginDeviceMdl.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "FakeNetSdkControl.h"
#include "LoginConnState.h"
#include "LoginHubFixture.h"
#include "SdkFolderFixture.h"

#include <QtTest>

namespace {

// One name serves three places that must agree: the installed file, the path in the SDK
// description and the path the control attaches to.
const QString kFakeName = QStringLiteral("libScriptedNetSdk.so");
// Non-zero, because a login result of 0 is how the script refuses; the value shows up again as the
// first argument of the configuration reads.
constexpr int kHandle = 77;

// A device the store does not know gives -1, a value the expected states 2 to 10 cannot match, so
// a lost record fails the comparison instead of crashing it.
int ConnStateOf(CDataCenter* store, int deviceId)
{
    const DeviceRef device(store->GetDevice(deviceId));
    return device ? device->ConnState : -1;
}

} // namespace

class tst_LoginErrors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void refusalGivesConnState_data();
    void refusalGivesConnState();
    void loginAfterRefusals();

private:
    SdkFolderFixture m_sdkFolder;
    std::unique_ptr<CSdkManager> m_manager;
    FakeNetSdkControl m_control;
};

void tst_LoginErrors::initTestCase()
{
    QVERIFY(m_sdkFolder.InstallFakeNetSdk(QStringLiteral("full"), kFakeName));
    // The Total numbers agree with the entries listed: one network SDK and no playback SDK.
    m_sdkFolder.WriteSdkInfo("<NetSDK><Total Number=\"1\"><NetSDKName path=\"" + kFakeName.toUtf8() +
                             "\" fac=\"0\" Dirpath=\".\" Info=\"Scripted\" decode=\"0\"/></Total></NetSDK>"
                             "<PlaySDK><Total Number=\"0\"/></PlaySDK>");
    const QString programFolder = m_sdkFolder.ProgramFolder();
    // The lambda holds its own copy of the folder, so the manager may still call it after this
    // method has returned.
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_manager->Init();
    QVERIFY(m_manager->GetNetSdk(0));
    QVERIFY(m_control.Attach(m_sdkFolder.SdkFolder() + QLatin1Char('/') + kFakeName));
}

void tst_LoginErrors::init()
{
    // The manager and the library live through all rows, so scripted results and the call log must
    // be emptied here. Without it the count of two logins per row would grow from row to row.
    m_control.Reset();
}

void tst_LoginErrors::cleanupTestCase()
{
    m_manager.reset();
}

void tst_LoginErrors::refusalGivesConnState_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("connState");
    // The one row in which the state does not move: the login fails but no error was set, so the
    // device stays logged out and no update is announced.
    QTest::newRow("no error reported (32 left)") << kLoginErrorUnset << int(kConnLoggedOut);
    QTest::newRow("0") << 0 << int(kConnRefused);
    QTest::newRow("-11307") << -11307 << 2;
    QTest::newRow("-11301") << -11301 << 3;
    QTest::newRow("-11302") << -11302 << 4;
    QTest::newRow("-10005") << -10005 << 5;
    QTest::newRow("-11305") << -11305 << 6;
    QTest::newRow("-11303") << -11303 << 7;
    QTest::newRow("-11304") << -11304 << 8;
    // A positive code among the negative ones; together with the -1 row it shows that 9 is a
    // mapping of its own and 10 the fallback.
    QTest::newRow("7") << 7 << 9;
    QTest::newRow("any other") << -1 << 10;
}

void tst_LoginErrors::refusalGivesConnState()
{
    QFETCH(int, error);
    QFETCH(int, connState);
    LoginHubFixture hub(m_manager.get(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(9000));
    // The handle and the error are scripted apart: handle 0 makes the login fail, the error only
    // chooses the state that is stored.
    m_control.SetResult("Brav_LoginDevice", 0);
    m_control.SetResult("Brav_LoginDevice.error", error);

    // The second refusal finds the device on the relogin list; an unchanged state is not
    // announced again.
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), -2);
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), -2);
    QVERIFY(hub.Settle());
    QCOMPARE(ConnStateOf(hub.Store(), deviceId), connState);
    // With -11305 the first refusal moves the state to 6 and announces it, the second finds 6
    // already there, so one update remains. With the unset error there is none.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(connState == kConnLoggedOut ? 0 : 1));
    QVERIFY(hub.Notifications(MSG_NOTIFY_DEVICE_DISCONNECT, deviceId).empty());
    // Both requests must reach the SDK: being on the relogin list does not let the second one be
    // answered without a new attempt.
    QCOMPARE(m_control.Log().filter(QStringLiteral("Brav_LoginDevice(127.0.0.1,9000,admin,good,0)")).size(), 2);
}

void tst_LoginErrors::loginAfterRefusals()
{
    LoginHubFixture hub(m_manager.get(), {LoginWorker::Relogin});
    const int deviceId = hub.AddDevice(LoginHubFixture::DirectDevice(9000));
    m_control.SetResult("Brav_LoginDevice", 0);
    m_control.SetResult("Brav_LoginDevice.error", -11305);
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), -2);

    m_control.SetResult("Brav_LoginDevice", kHandle);
    // An error value is left beside a good handle on purpose of the check: the request must still
    // answer 0, so a non-zero handle decides.
    m_control.SetResult("Brav_LoginDevice.error", 1);
    m_control.SetResult("Brav_LoginDevice.channels", 8);
    QCOMPARE(hub.Request(MSG_LOGIN_DEVICE, deviceId), 0);
    QVERIFY(hub.Settle());
    const DeviceRef device(hub.Store()->GetDevice(deviceId));
    QCOMPARE(device->ConnState, int(kConnLoggedIn));
    QCOMPARE(device->LoginHandle, kHandle);
    QCOMPARE(device->TotalChannel, 8);
    // One update for the refusal that set state 6 and one for the login that replaced it.
    QCOMPARE(hub.Notifications(MSG_NOTIFY_UPDATE_DEVICE, deviceId).size(), size_t(2));
    QCOMPARE(hub.Notifications(MSG_NOTIFY_SAVE_DEVICE, deviceId).size(), size_t(1));
    // The configuration read right after the login: channel names, talk audio, resolutions.
    const QStringList reads = m_control.Log().filter(QStringLiteral("Brav_GetDevConfig("));
    // The whole list is compared, so an additional read, a missing one or another order fails as
    // well.
    QCOMPARE(reads, QStringList({"full:Brav_GetDevConfig(77,1,-1,null,-1,0,0)",
                                 "full:Brav_GetDevConfig(77,2,-1,null,1000,0,0)",
                                 "full:Brav_GetDevConfig(77,7,-1,null,1000,0,0)"}));
}

QTEST_GUILESS_MAIN(tst_LoginErrors)
#include "tst_loginerrors.moc"
