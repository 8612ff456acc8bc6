// Alarm messages with the alarm-state rows, connection events and the frame's settings.

#include "NySdkTestRig.h"

#include <QScopeGuard>
#include <QtTest>

namespace tst_nysdkevents {

// One call of the alarm callback. The states are a deep copy, so they can be examined after the
// callback has returned and its buffer has been reused.
struct AlarmCall
{
    int login = 0;
    int type = 0;
    QByteArray states;
    int length = 0;
};

// Both callbacks receive its address as their user pointer, so it must outlive their registration;
// cleanupTestCase removes them while the test object still exists.
struct Recorder
{
    Collected<AlarmCall> alarms;
    Collected<int> disconnects;
};

// Registered through a cast to void*, so the compiler cannot check the signature. It has to match
// what the SDK calls, as does that of OnDisconnect.
void OnAlarm(int login, int alarm_type, const unsigned char* states, int length, void* user)
{
    static_cast<Recorder*>(user)->alarms.Add(
        AlarmCall{login, alarm_type, QByteArray(reinterpret_cast<const char*>(states), length), length});
}

void OnDisconnect(int login, int /*event*/, int /*detail*/, void* user)
{
    static_cast<Recorder*>(user)->disconnects.Add(login);
}

// Builds the expected row of 32 bytes, one per channel, with 1 for an active alarm. Channels must
// be within 0 to 31.
QByteArray RowWith(std::initializer_list<int> set_channels)
{
    QByteArray row(32, '\0');
    for (int channel : set_channels)
        row[channel] = 1;
    return row;
}

// An upper limit, not a delay: the QTRY macros return as soon as their condition holds.
constexpr int kEventWait_ms = 15000;


// The callbacks and the recorder are shared by the tests, while the tests of alarm rows log in and
// out themselves, since a row lives as long as its login.
class tst_NySdkEvents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void alarmInputsOfTwoChannelsShareOneRow();
    void unmappedTypeAndChannelBeyondTheRowAreIgnored();
    void logoutStartsTheRowAfresh();
    void callbackKindsAndNullCallback();
    void linkLossGivesTheDisconnectionEvent_data();
    void linkLossGivesTheDisconnectionEvent();
    void p2pServerSettings_data();
    void p2pServerSettings();
    void ioControlIsRefused();

private:
    void Alarm(const QString& arguments);
    // Returns once every message the device sent this login so far has been relayed: the
    // answer to a request travels behind them on the same connection.
    void Fence(int login);

    NySdkTestRig m_rig;
    Recorder m_recorder;
};

void tst_NySdkEvents::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.sim.Output()));
    // Kind 3 is the disconnection event and is registered once for the run. p2pServerSettings has
    // to repeat this after it releases the SDK.
    m_rig.sdk.Brav_SetMessageCallback(3, reinterpret_cast<void*>(&OnDisconnect), &m_recorder);
}

void tst_NySdkEvents::init()
{
    // Repeated before each test because callbackKindsAndNullCallback and p2pServerSettings can
    // leave no alarm callback registered.
    m_rig.sdk.Brav_SetMessageCallback(0, reinterpret_cast<void*>(&OnAlarm), &m_recorder);
    m_recorder.alarms.Clear();
    m_recorder.disconnects.Clear();
}

void tst_NySdkEvents::cleanupTestCase()
{
    // The callbacks go first, so that none can reach the recorder during the release.
    m_rig.sdk.Brav_SetMessageCallback(0, nullptr, nullptr);
    m_rig.sdk.Brav_SetMessageCallback(3, nullptr, nullptr);
    // A second release creates a fresh adapter and releases it again.
    m_rig.sdk.Brav_UnInitSDK();
    m_rig.sdk.Brav_UnInitSDK();
}

// The arguments are device, channel, alarm kind and on or off. A failed comparison returns from
// this helper only; the calling test runs on.
void tst_NySdkEvents::Alarm(const QString& arguments)
{
    QCOMPARE(m_rig.sim.Control(QStringLiteral("alarm ") + arguments), QStringLiteral("OK"));
}

// Lets a test show that a message was ignored without waiting out a timeout: once this returns,
// whatever was going to be reported has been.
void tst_NySdkEvents::Fence(int login)
{
    BRAV_PTZ_PARAM param{};
    QVERIFY(m_rig.sdk.Brav_SendPtzCtrl(login, 0, 0, &param, nullptr, 0, false));
}

void tst_NySdkEvents::alarmInputsOfTwoChannelsShareOneRow()
{
    const int login = m_rig.Login(7);
    QVERIFY(login != 0);
    Alarm(QStringLiteral("7 4 1 on"));
    Alarm(QStringLiteral("7 5 2 on"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 2, kEventWait_ms);
    const AlarmCall second = m_recorder.alarms.Items().at(1);
    QCOMPARE(second.login, login);
    // Alarm kinds 1 and 2 both arrive as type 0, which is why they share a row.
    QCOMPARE(second.type, 0);
    QCOMPARE(second.length, 32);
    // The second message carries channel 4 as well: the row holds the state of all channels and
    // not just the one that changed.
    QCOMPARE(second.states, RowWith({4, 5}));
    // The end of the alarm clears its byte.
    Alarm(QStringLiteral("7 4 input off"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 3, kEventWait_ms);
    QCOMPARE(m_recorder.alarms.Items().at(2).states, RowWith({5}));
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkEvents::unmappedTypeAndChannelBeyondTheRowAreIgnored()
{
    const int login = m_rig.Login(7);
    QVERIFY(login != 0);
    Alarm(QStringLiteral("7 0 3 on"));       // no such alarm kind in the table
    Alarm(QStringLiteral("7 35 motion on")); // beyond the 32 bytes of a row
    Alarm(QStringLiteral("7 1 motion on"));
    Fence(login);
    // Exactly one of the three alarms may be reported. The count can be compared at once because
    // Fence has already waited for them.
    QCOMPARE(m_recorder.alarms.Count(), 1);
    const AlarmCall only = m_recorder.alarms.Items().first();
    QCOMPARE(only.type, 1);
    QCOMPARE(only.states, RowWith({1}));
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkEvents::logoutStartsTheRowAfresh()
{
    const int first = m_rig.Login(1);
    QVERIFY(first != 0);
    Alarm(QStringLiteral("1 2 videoloss on"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 1, kEventWait_ms);
    QCOMPARE(m_recorder.alarms.Items().first().type, 3);
    // The alarm on channel 2 is still on at this point, so a row kept beyond the logout would show
    // it again below.
    QVERIFY(m_rig.sdk.Brav_Logout(first));

    const int second = m_rig.Login(1);
    QVERIFY(second != 0);
    Alarm(QStringLiteral("1 3 videoloss on"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 2, kEventWait_ms);
    QCOMPARE(m_recorder.alarms.Items().at(1).states, RowWith({3}));
    QVERIFY(m_rig.sdk.Brav_Logout(second));
}

void tst_NySdkEvents::callbackKindsAndNullCallback()
{
    const int login = m_rig.Login(1);
    QVERIFY(login != 0);
    // Kind 10 is what the live view registers; it changes nothing.
    m_rig.sdk.Brav_SetMessageCallback(10, nullptr, nullptr);
    Alarm(QStringLiteral("1 0 motion on"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 1, kEventWait_ms);

    // A null callback switches the relay off: the next message is neither reported nor kept.
    m_rig.sdk.Brav_SetMessageCallback(0, nullptr, nullptr);
    Alarm(QStringLiteral("1 1 motion on"));
    // Needed before the callback is set again, or the message for channel 1 could arrive late and
    // be reported after all.
    Fence(login);
    m_rig.sdk.Brav_SetMessageCallback(0, reinterpret_cast<void*>(&OnAlarm), &m_recorder);
    Alarm(QStringLiteral("1 2 motion on"));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.alarms.Count(), 2, kEventWait_ms);
    const QByteArray row = m_recorder.alarms.Items().at(1).states;
    QCOMPARE(row.at(2), char(1));
    // Channel 0 was raised before the relay was switched off, so its byte shows that the row
    // outlasts the null callback.
    QCOMPARE(row.at(0), char(1));
    QVERIFY(m_rig.sdk.Brav_Logout(login));
}

void tst_NySdkEvents::linkLossGivesTheDisconnectionEvent_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("connection dropped") << QStringLiteral("drop");
    QTest::newRow("device offline") << QStringLiteral("offline");
    // A stopped process keeps its connection open and simply falls silent, so the loss has to be
    // noticed from missing answers. A killed one has its sockets closed by the system.
    QTest::newRow("simulator stopped (SIGSTOP)") << QStringLiteral("sigstop");
    QTest::newRow("simulator killed") << QStringLiteral("kill");
}

void tst_NySdkEvents::linkLossGivesTheDisconnectionEvent()
{
    QFETCH(QString, fault);
    // A simulator of its own, so that stopping or killing it leaves the others' untouched.
    DeviceSimProcess sim;
    QVERIFY(sim.Start(R"({"devices": [{"id": 1, "port": 0, "password": "good"}]})"));
    DEVLOGININFO info{};
    int error = 32;
    const int login = m_rig.sdk.Brav_LoginDevice("127.0.0.1", sim.DevicePort(1), "admin", "good", &info, &error, 0);
    QVERIFY(login != 0);

    // The other two fault names double as simulator commands, so "drop" is sent as "drop 1" for
    // device 1.
    if (fault == QLatin1String("sigstop"))
        sim.Pause();
    else if (fault == QLatin1String("kill"))
        sim.Kill();
    else
        QCOMPARE(sim.Control(fault + QStringLiteral(" 1")), QStringLiteral("OK"));
    // Looks for this login among the events instead of counting them, so a repeated event does no
    // harm.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.disconnects.Items().contains(login), kEventWait_ms);
    // A process stopped by the sigstop row has to run again before the logout and the end of the
    // test.
    sim.Resume();
    m_rig.sdk.Brav_Logout(login);
}

void tst_NySdkEvents::p2pServerSettings_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("kind");
    // The expected return value. It is false in the rows of kind 3, even where the settings are
    // taken and the login then succeeds, so it does not signal failure there.
    QTest::addColumn<bool>("answer");
    // Whether a ZQ P2P login then reaches the device through the port server stored: at the
    // address and with the login given to kind 3, on the installation's port (NySDK.ini names
    // the simulator's directory), never on the port given.
    QTest::addColumn<bool>("zqLogin");
    QTest::newRow("kind 3: the port given is not taken") << QByteArray("127.0.0.1") << 6000
                                                         << QByteArray("p2p-secret") << 3 << false << true;
    QTest::newRow("kind 3 without a port") << QByteArray("127.0.0.1") << 0 << QByteArray("p2p-secret") << 3 << false
                                           << true;
    QTest::newRow("kind 3: its password is the one used") << QByteArray("127.0.0.1") << 0 << QByteArray("wrong") << 3
                                                          << false << false;
    QTest::newRow("kind 3: its address is the one used") << QByteArray("") << 0 << QByteArray("p2p-secret") << 3
                                                         << false << false;
    QTest::newRow("kind 2 is no port server") << QByteArray("127.0.0.1") << 7000 << QByteArray("p2p-secret") << 2
                                              << true << false;
    QTest::newRow("other kind stores nothing") << QByteArray("127.0.0.1") << 7000 << QByteArray("p2p-secret") << 0
                                               << true << false;
}

void tst_NySdkEvents::p2pServerSettings()
{
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QFETCH(QByteArray, password);
    QFETCH(int, kind);
    QFETCH(bool, answer);
    QFETCH(bool, zqLogin);
    // A fresh adapter, with no port server yet.
    m_rig.sdk.Brav_UnInitSDK();
    QVERIFY(m_rig.sdk.Brav_InitSDK(0));
    m_rig.sdk.Brav_SetMessageCallback(3, reinterpret_cast<void*>(&OnDisconnect), &m_recorder);
    // Runs on each way out, a failed comparison included, and leaves a new adapter with the
    // disconnection callback and working port server settings for whatever runs next.
    const auto restore = qScopeGuard([this] {
        m_rig.sdk.Brav_UnInitSDK();
        m_rig.sdk.Brav_InitSDK(0);
        m_rig.sdk.Brav_SetMessageCallback(3, reinterpret_cast<void*>(&OnDisconnect), &m_recorder);
        m_rig.sdk.BRAV_InitP2PServerAddress("127.0.0.1", 0, "p2p", "p2p-secret", 3);
    });

    QCOMPARE(m_rig.sdk.BRAV_InitP2PServerAddress(address.constData(), port, "p2p", password.constData(), kind),
             answer);
    DEVLOGININFO info{};
    int error = 32;
    // The device is named by its serial text with port 0 and login type 3, so the connection
    // depends on the port server set above.
    const int login = m_rig.sdk.Brav_LoginDevice("ZQ-DVR-4", 0, "admin", "good", &info, &error, 3);
    QCOMPARE(login != 0, zqLogin);
    if (login != 0)
        m_rig.sdk.Brav_Logout(login);
}

void tst_NySdkEvents::ioControlIsRefused()
{
    QVERIFY(!m_rig.sdk.Brav_IoControl(0, 0, 0, 4));
}

QTEST_GUILESS_MAIN(tst_NySdkEvents)
}  // namespace tst_nysdkevents
#include "tst_nysdkevents.moc"
