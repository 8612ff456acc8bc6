// Device login and logout through NySDK, its stand-in libraries and the simulator.

#include "NySdkTestRig.h"

#include <QtTest>

namespace {

// A row that expects 32 states that the call failed without writing an error at all, which differs
// from the rows expecting 0, where the call did write one.
constexpr int kErrorPreset = 32; // what the client presets; left when no error is reported
// 9 differs from the 4 alarm inputs that the other successful rows expect, so a kept value can't
// be mistaken for a reported one.
constexpr int kInfoPreset = 9;   // a caller value the login must keep when the device does not report it

} // namespace

// The tests share one rig and run in the order declared, so each logs out what it logged in. A
// login left over would upset the session counts read from the simulator, and would make a later
// kind 3 login of the same device return 0. login() runs once per row of login_data(); the others
// go through sequences that a single row can't express.
class tst_NySdkLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void login_data();
    void login();
    void twoLoginsOfOneDeviceAreIndependent();
    void preLinkedKindAsksForPreLinkFirst();
    void zqP2PLoginOfLoggedInDeviceFails();
    void zqP2PLogoutRemovesTheMapping();
    void zqP2POfflineDeviceGivesItsError();

private:
    // Returns the SDK's login handle, 0 on failure. The kind stands before the outputs here but
    // goes to the SDK as the last argument.
    int LoginKind(const QByteArray& address, int port, const char* password, int kind, DEVLOGININFO* info, int* error);

    NySdkTestRig m_rig;
};

void tst_NySdkLogin::initTestCase()
{
    // The simulator's output becomes the failure text. When this check fails, Qt Test runs none of
    // the test functions.
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.sim.Output()));
}

void tst_NySdkLogin::cleanupTestCase()
{
    m_rig.sdk.Brav_UnInitSDK();
}

int tst_NySdkLogin::LoginKind(const QByteArray& address, int port, const char* password, int kind, DEVLOGININFO* info,
                              int* error)
{
    return m_rig.sdk.Brav_LoginDevice(address.constData(), port, "admin", password, info, error, kind);
}

void tst_NySdkLogin::login_data()
{
    // Each row must stream ten values in this column order and with exactly these types. The texts
    // are therefore wrapped in QByteArray: a bare literal would be stored as a QString and not
    // match its column.
    QTest::addColumn<int>("device"); // whose port a direct login uses; 0: port 1
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("word12");
    QTest::addColumn<int>("alarmIn");

    const QByteArray local("127.0.0.1");
    // Read as: device 1, kind 0, succeeds with error 1, then type 1, 4 channels in total, 4 in
    // nAnalogChannel and 4 alarm inputs. A successful login thus replaces the preset error by 1.
    QTest::newRow("direct DVR") << 1 << local << QByteArray("good") << 0 << true << 1 << 1 << 4 << 4 << 4;
    // 0x20 leaves the low five bits 0, and the row expects the same values as kind 0.
    QTest::newRow("direct, mode bits above the kind")
        << 1 << local << QByteArray("good") << 0x20 << true << 1 << 1 << 4 << 4 << 4;
    // The last four values of a failing row are fillers, since login() returns before it compares
    // them.
    QTest::newRow("wrong password") << 1 << local << QByteArray("bad") << 0 << false << -11301 << 0 << 0 << 0 << 0;
    QTest::newRow("nothing listening") << 0 << local << QByteArray("good") << 0 << false << 0 << 0 << 0 << 0 << 0;
    // The port is the one device 1 listens on, so only the address can make this login fail.
    QTest::newRow("address off this machine is refused")
        << 1 << QByteArray("192.0.2.10") << QByteArray("good") << 0 << false << 0 << 0 << 0 << 0 << 0;
    // 64 characters are one more than the limit. The error keeps its preset 32, unlike the
    // unreachable addresses above, which give 0.
    QTest::newRow("address over 63 characters")
        << 1 << QByteArray(64, '1') << QByteArray("good") << 0 << false << kErrorPreset << 0 << 0 << 0 << 0;
    QTest::newRow("NVR: type 4, digital count at word 3")
        << 2 << local << QByteArray("good") << 0 << true << 1 << 4 << 16 << 16 << 4;
    QTest::newRow("model with KQ: type 3") << 3 << local << QByteArray("good") << 0 << true << 1 << 3 << 1 << 1 << 4;
    QTest::newRow("unreported alarm inputs keep the caller's value")
        << 4 << local << QByteArray("good") << 0 << true << 1 << 1 << 4 << 4 << kInfoPreset;
    // Fails with the preset error left in place, although address, port and password are right.
    QTest::newRow("device without channels")
        << 6 << local << QByteArray("good") << 0 << false << kErrorPreset << 0 << 0 << 0 << 0;
    QTest::newRow("ZQ P2P through the port server")
        << 1 << QByteArray("ZQ-DVR-1") << QByteArray("good") << 3 << true << 1 << 1 << 4 << 4 << 4;
    QTest::newRow("ZQ P2P, unknown identifier")
        << 1 << QByteArray("ZQ-NONE") << QByteArray("good") << 3 << false << -11302 << 0 << 0 << 0 << 0;
    QTest::newRow("ZQ P2P, device refuses P2P")
        << 5 << QByteArray("ZQ-NOP2P-5") << QByteArray("good") << 3 << false << -11307 << 0 << 0 << 0 << 0;
    // The four rows from here on differ only in the kind, 5 to 8, and expect the same device
    // values as a direct login.
    QTest::newRow("TUTK P2P by identifier")
        << 1 << QByteArray("ZQ-DVR-1") << QByteArray("good") << 5 << true << 1 << 1 << 4 << 4 << 4;
    QTest::newRow("second TUTK kind") << 1 << QByteArray("ZQ-DVR-1") << QByteArray("good") << 6 << true << 1 << 1 << 4
                                      << 4 << 4;
    QTest::newRow("Danale cloud") << 1 << QByteArray("ZQ-DVR-1") << QByteArray("good") << 7 << true << 1 << 1 << 4 << 4
                                  << 4;
    QTest::newRow("Ali cloud") << 1 << QByteArray("ZQ-DVR-1") << QByteArray("good") << 8 << true << 1 << 1 << 4 << 4
                               << 4;
}

void tst_NySdkLogin::login()
{
    QFETCH(int, device);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, password);
    QFETCH(int, kind);
    QFETCH(bool, succeeds);
    QFETCH(int, error);
    QFETCH(int, type);
    QFETCH(int, total);
    QFETCH(int, word12);
    QFETCH(int, alarmIn);

    DEVLOGININFO info{};
    info.nAlarmChannel = kInfoPreset;
    int reported = kErrorPreset;
    // Device 0 is no simulated device; it selects port 1, where the row expects nobody to listen.
    const int port = device ? m_rig.sim.DevicePort(device) : 1;
    const int login = LoginKind(address, port, password.constData(), kind, &info, &reported);
    QCOMPARE(login != 0, succeeds);
    // Compared before the early return, so that failing rows check their error too.
    QCOMPARE(reported, error);
    if (!succeeds)
        return;
    QCOMPARE(info.nDevType, type);
    QCOMPARE(info.nTotalChannel, total);
    QCOMPARE(info.nAnalogChannel, word12);
    QCOMPARE(info.nAlarmChannel, alarmIn);
    // Only the low byte is checked; the higher bits may hold anything.
    QCOMPARE(info.nServiceFlag & 0xFF, 1);
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkLogin::twoLoginsOfOneDeviceAreIndependent()
{
    const int first = m_rig.Login(1);
    const int second = m_rig.Login(1);
    QVERIFY(first != 0 && second != 0);
    QVERIFY(first != second);
    // Takes the second word of the simulator's reply. It is polled because the simulator may
    // register a login or logout a little after the SDK call has returned.
    QTRY_COMPARE(m_rig.sim.Control(QStringLiteral("sessions 1")).section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("logins=2"));
    QVERIFY(m_rig.sdk.Brav_Logout(first));
    QTRY_COMPARE(m_rig.sim.Control(QStringLiteral("sessions 1")).section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("logins=1"));
    // The remaining login still works.
    BRAV_PTZ_PARAM param{};
    QVERIFY(m_rig.sdk.Brav_SendPtzCtrl(second, 0, 0, &param, nullptr, 0, false));
    QVERIFY(m_rig.sdk.Brav_Logout(second));
}

void tst_NySdkLogin::preLinkedKindAsksForPreLinkFirst()
{
    DEVLOGININFO info{};
    int error = kErrorPreset;
    // The first call returns 0 and leaves the error at 32, which tells a caller to ask again
    // rather than report a failure. The same call repeated then succeeds. This relies on no
    // earlier test having used this identifier.
    QCOMPARE(LoginKind("ZQ-DVR-4", 0, "good", 1, &info, &error), 0);
    QCOMPARE(error, kErrorPreset);
    const int login = LoginKind("ZQ-DVR-4", 0, "good", 1, &info, &error);
    QVERIFY(login != 0);
    QCOMPARE(error, 1);
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkLogin::zqP2PLoginOfLoggedInDeviceFails()
{
    DEVLOGININFO info{};
    int error = kErrorPreset;
    const int login = LoginKind("ZQ-DVR-4", 0, "good", 3, &info, &error);
    QVERIFY(login != 0);
    // The successful login wrote to the variable, so it is preset again; otherwise the last
    // comparison would see the old value.
    error = kErrorPreset;
    QCOMPARE(LoginKind("ZQ-DVR-4", 0, "good", 3, &info, &error), 0);
    QCOMPARE(error, kErrorPreset);
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkLogin::zqP2PLogoutRemovesTheMapping()
{
    DEVLOGININFO info{};
    int error = kErrorPreset;
    const int login = LoginKind("ZQ-DVR-1", 0, "good", 3, &info, &error);
    QVERIFY(login != 0);
    QVERIFY(m_rig.sdk.Brav_Logout(login));
    QTRY_COMPARE(m_rig.sim.Control(QStringLiteral("sessions 1")).section(QLatin1Char(' '), 1, 1),
                 QStringLiteral("logins=0"));
    // A second logout finds no record and only repeats the library calls.
    QVERIFY(!m_rig.sdk.Brav_Logout(login));
    // The device can be mapped and logged in again.
    const int again = LoginKind("ZQ-DVR-1", 0, "good", 3, &info, &error);
    // A mapping left over from the first login would make this one fail, as logging in a device
    // twice with kind 3 does.
    QVERIFY(again != 0);
    QVERIFY(m_rig.sdk.Brav_Logout(again));
}

void tst_NySdkLogin::zqP2POfflineDeviceGivesItsError()
{
    QCOMPARE(m_rig.sim.Control(QStringLiteral("offline 4")), QStringLiteral("OK"));
    DEVLOGININFO info{};
    int error = kErrorPreset;
    QCOMPARE(LoginKind("ZQ-DVR-4", 0, "good", 3, &info, &error), 0);
    // An offline device does write an error, unlike one that is already logged in, where the
    // preset stays.
    QCOMPARE(error, -11301);
    QCOMPARE(m_rig.sim.Control(QStringLiteral("online 4")), QStringLiteral("OK"));
    // The same login works once the device is back, so the failed attempt left nothing behind that
    // blocks it.
    const int login = LoginKind("ZQ-DVR-4", 0, "good", 3, &info, &error);
    QVERIFY(login != 0);
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

QTEST_GUILESS_MAIN(tst_NySdkLogin)
#include "tst_nysdklogin.moc"
