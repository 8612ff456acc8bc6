// The maker's cloud account and the device-state query through NySDK, against the simulator's
// cloud and state server.

#include "NySdkTestRig.h"

#include <QScopeGuard>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tst_nysdkcloud {

// Account "owner" holds 130 devices; account "groups" a group with one device, a device known by
// its address and an offline cloud device. Devices 1 and 2 are reachable by P2P identifier.
QByteArray CloudConfig()
{
    // The raw string is broken off twice to insert the rig's client id and key, the same constants
    // that initTestCase gets written to the settings file. If the two sides differed, the cloud
    // logins would be refused.
    return QByteArray(R"({
      "directory": {"port": 0, "user": "p2p", "password": "p2p-secret"},
      "cloud": {"port": 0, "client_id": ")") +
           NySdkTestRig::kClientId + R"(", "client_key": ")" + NySdkTestRig::kClientKey + R"(",
        "accounts": [
          {"account": "owner", "password": "cloud-pass", "generated_devices": 130},
          {"account": "groups", "password": "other-pass",
           "devices": [{"name": "Door", "id": "ZQ-DVR-1", "group": "Floor 1"},
                       {"name": "Gate", "address": "127.0.0.1:37001", "user": "admin", "password": "gate"},
                       {"name": "Yard", "id": "CLOUD-OFF", "online": false}]}]},
      "devices": [
        {"id": 1, "password": "good", "p2p_id": "ZQ-DVR-1"},
        {"id": 2, "password": "good", "p2p_id": "ZQ-DVR-2"}
      ]})";
}

// Less than the 130 devices of "owner", so that its list needs a second, partly filled page.
constexpr int kPageSize = 100;

struct StateChange
{
    QByteArray device;
    int state = 0;
};

// The user pointer is the Collected passed at registration. The identifier is copied into a
// QByteArray, so the stored change does not depend on the record once the callback has returned.
void OnStateChange(const void* record, int new_state, void* user)
{
    const auto* state = static_cast<const DEVSTATEINFO*>(record);
    static_cast<Collected<StateChange>*>(user)->Add(StateChange{QByteArray(state->szDevId), new_state});
}

// Builds a query record holding the state the caller already knows; the query reports a device
// only where its answer differs. qstrncpy cuts an overlong identifier and still ends it with a
// zero.
DEVSTATEINFO StateOf(const char* device, int state)
{
    DEVSTATEINFO record{};
    qstrncpy(record.szDevId, device, sizeof(record.szDevId));
    record.nState = state;
    return record;
}


// The tests share one simulator and one NySDK, and Qt runs them in the order declared. A test that
// changes the settings file or takes a device offline therefore puts it back before it ends, and
// tests that need an account log in themselves.
class tst_NySdkCloud : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wrongPasswordFailsAndTheNextLoginWorks();
    void deviceListComesInPages_data();
    void deviceListComesInPages();
    void unusablePagesAreRefused();
    void groupsAndDevicesByAddress();
    void importendEndsTheConnection();
    void unregisteredClientIsRefused();
    void unchangedStatesGiveNoCallback();
    void changedStateIsReported();
    void unreachableStateServerAnswersMinusOne();

private:
    QList<NYCLOUDDEVINFO> List(const char* group, int page, bool* ok);
    // A fresh adapter, as after a restart, with the port server at the given port.
    void Restart(quint16 port_server);

    NySdkTestRig m_rig;
    Collected<StateChange> m_changes;
};

void tst_NySdkCloud::initTestCase()
{
    QVERIFY2(m_rig.Start(CloudConfig()), qPrintable(m_rig.sim.Output()));
    QVERIFY(m_rig.sim.CloudPort() != 0);
    m_rig.sdk.BRAV_SetDevStatusChangeCallback(&OnStateChange, &m_changes);
}

void tst_NySdkCloud::cleanupTestCase()
{
    // The pointer is still null when Start failed before the library was loaded, and cleanup runs
    // even then.
    if (m_rig.sdk.Brav_UnInitSDK)
        m_rig.sdk.Brav_UnInitSDK();
}

QList<NYCLOUDDEVINFO> tst_NySdkCloud::List(const char* group, int page, bool* ok)
{
    // The list has room for a full page before the call, because NySDK writes straight into its
    // storage; it is cut to the reported count afterwards.
    QList<NYCLOUDDEVINFO> devices(kPageSize);
    int count = -1;
    *ok = m_rig.sdk.BRAV_GetNyDevList(group, page, kPageSize, devices.data(), &count);
    // After a refused call the count is not used and the list comes back empty, so callers must
    // look at ok to tell a failure from an empty page.
    devices.resize(*ok ? count : 0);
    return devices;
}

// Settings have to be written before this call, since the new adapter reads them. The server
// address and the callback are given again because they were set on the adapter that has just been
// shut down.
void tst_NySdkCloud::Restart(quint16 port_server)
{
    m_rig.sdk.Brav_UnInitSDK();
    QVERIFY(m_rig.sdk.Brav_InitSDK(0));
    m_rig.sdk.BRAV_InitP2PServerAddress("127.0.0.1", port_server, "p2p", "p2p-secret", 3);
    m_rig.sdk.BRAV_SetDevStatusChangeCallback(&OnStateChange, &m_changes);
}

void tst_NySdkCloud::wrongPasswordFailsAndTheNextLoginWorks()
{
    QVERIFY(!m_rig.sdk.BRAV_LoginNyUser("owner", "wrong"));
    // An unknown account with a password that is valid for another one must fail as well.
    QVERIFY(!m_rig.sdk.BRAV_LoginNyUser("nobody", "cloud-pass"));
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
}

void tst_NySdkCloud::deviceListComesInPages_data()
{
    // The column "first" is the number of the page's first device: page 1 starts at 1 * 100 + 1 =
    // 101 and has the remaining 30 of 130. Page 2 lies past the end, which counts as success with
    // no devices, not as an error.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::newRow("page 0: 100") << 0 << 100 << 1;
    QTest::newRow("page 1: 30") << 1 << 30 << 101;
    QTest::newRow("page 2: none") << 2 << 0 << 0;
}

void tst_NySdkCloud::deviceListComesInPages()
{
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(int, first);
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
    bool ok = false;
    const QList<NYCLOUDDEVINFO> devices = List("0", page, &ok);
    QVERIFY(ok);
    QCOMPARE(devices.size(), count);
    for (int index = 0; index < devices.size(); ++index) {
        QCOMPARE(devices[index].nType, 1);
        // Names are padded to three digits and identifiers to four: index 0 of page 1 gives "Cloud
        // camera 101" and "owner-0101".
        QCOMPARE(QByteArray(devices[index].szName),
                 QStringLiteral("Cloud camera %1").arg(first + index, 3, 10, QLatin1Char('0')).toUtf8());
        QCOMPARE(QByteArray(devices[index].szDevId),
                 QStringLiteral("owner-%1").arg(first + index, 4, 10, QLatin1Char('0')).toUtf8());
        QCOMPARE(QByteArray(devices[index].szUserName), QByteArray("admin"));
    }
}

void tst_NySdkCloud::unusablePagesAreRefused()
{
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
    NYCLOUDDEVINFO device{};
    // An arbitrary start value: finding 7 again at the end shows that refused calls leave the
    // caller's count alone.
    int count = 7;
    QVERIFY(!m_rig.sdk.BRAV_GetNyDevList("0", -1, kPageSize, &device, &count));
    QVERIFY(!m_rig.sdk.BRAV_GetNyDevList("0", 0, 0, &device, &count));
    QVERIFY(!m_rig.sdk.BRAV_GetNyDevList("0", 0, -5, &device, &count));
    QCOMPARE(count, 7);
}

void tst_NySdkCloud::groupsAndDevicesByAddress()
{
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("groups", "other-pass"));
    bool ok = false;
    const QList<NYCLOUDDEVINFO> top = List("0", 0, &ok);
    QVERIFY(ok);
    // Group "0" is the top level. It holds the group itself and the two devices outside it, so
    // "Door" is not counted here and shows up only when "Floor 1" is listed.
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0].nType, 0);
    QCOMPARE(QByteArray(top[0].szName), QByteArray("Floor 1"));
    // Type 100 marks a device known by its address, which then stands as host:port in the
    // identifier field; type 1 is a device with a cloud identifier and type 0 a group.
    QCOMPARE(top[1].nType, 100);
    QCOMPARE(QByteArray(top[1].szName), QByteArray("Gate"));
    QCOMPARE(QByteArray(top[1].szDevId), QByteArray("127.0.0.1:37001"));
    QCOMPARE(QByteArray(top[1].szPassWord), QByteArray("gate"));
    QCOMPARE(top[2].nType, 1);
    QCOMPARE(QByteArray(top[2].szDevId), QByteArray("CLOUD-OFF"));
    const QList<NYCLOUDDEVINFO> group = List("Floor 1", 0, &ok);
    QVERIFY(ok);
    QCOMPARE(group.size(), 1);
    QCOMPARE(QByteArray(group[0].szName), QByteArray("Door"));
    QCOMPARE(QByteArray(group[0].szDevId), QByteArray("ZQ-DVR-1"));
}

void tst_NySdkCloud::importendEndsTheConnection()
{
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
    QVERIFY(m_rig.sdk.BRAV_Importend());
    // Starts as true so that the check below proves the list call itself failed.
    bool ok = true;
    List("0", 0, &ok);
    QVERIFY(!ok);
    // Ending a connection that has already ended succeeds too, and a new login is possible
    // afterwards.
    QVERIFY(m_rig.sdk.BRAV_Importend());
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
}

void tst_NySdkCloud::unregisteredClientIsRefused()
{
    // Only the key differs from the registered client; the id stays the same. The correct password
    // must not help then.
    QVERIFY(m_rig.WriteSettings("fedcba9876543210"));
    Restart(m_rig.sim.DirectoryPort());
    QVERIFY(!m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
    QVERIFY(m_rig.WriteSettings(NySdkTestRig::kClientKey));
    Restart(m_rig.sim.DirectoryPort());
    QVERIFY(m_rig.sdk.BRAV_LoginNyUser("owner", "cloud-pass"));
}

void tst_NySdkCloud::unchangedStatesGiveNoCallback()
{
    m_changes.Clear();
    // The known states match the simulator: devices 1 and 2 are online, and "CLOUD-OFF" is
    // configured as offline.
    DEVSTATEINFO states[] = {StateOf("ZQ-DVR-1", 1), StateOf("ZQ-DVR-2", 1), StateOf("CLOUD-OFF", 0)};
    QCOMPARE(m_rig.sdk.BRAV_ZQ_GerDevState(states, 3), 0);
    QCOMPARE(m_changes.Count(), 0);
    QCOMPARE(states[0].nState, 1);
    QCOMPARE(states[1].nState, 1);
    QCOMPARE(states[2].nState, 0);
}

void tst_NySdkCloud::changedStateIsReported()
{
    m_changes.Clear();
    QCOMPARE(m_rig.sim.Control(QStringLiteral("offline 2")), QStringLiteral("OK"));
    DEVSTATEINFO states[] = {StateOf("ZQ-DVR-1", 1), StateOf("ZQ-DVR-2", 1), StateOf("UNKNOWN", 1)};
    QCOMPARE(m_rig.sdk.BRAV_ZQ_GerDevState(states, 3), 0);
    // Device 2 goes back online before the changes are checked, so a failed comparison below does
    // not leave it offline for later tests.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("online 2")), QStringLiteral("OK"));
    const QList<StateChange> changes = m_changes.Items();
    // Three devices are asked about and two differ from what the caller knew. "ZQ-DVR-1" is still
    // online and gives no callback; an identifier the server does not know counts as offline.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].device, QByteArray("ZQ-DVR-2"));
    QCOMPARE(changes[0].state, 0);
    QCOMPARE(changes[1].device, QByteArray("UNKNOWN"));
    // The new states are also written into the caller's array, besides going to the callback.
    QCOMPARE(states[1].nState, 0);
    QCOMPARE(states[2].nState, 0);
}

void tst_NySdkCloud::unreachableStateServerAnswersMinusOne()
{
    // Bound but never listening: connections are refused, and no server of a test running beside
    // this one can take the port meanwhile (a port merely closed again could be handed out anew).
    const int refusing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(refusing >= 0);
    // A failed check returns from the test at once; the guard closes the socket on that path too.
    const auto closeRefusing = qScopeGuard([refusing] { ::close(refusing); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at 0, so the system picks a free one; getsockname then reads back which.
    QCOMPARE(::bind(refusing, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QCOMPARE(::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port server's port is the installation's.
    QVERIFY(m_rig.WriteSettings(NySdkTestRig::kClientKey, ntohs(address.sin_port)));
    Restart(ntohs(address.sin_port));
    DEVSTATEINFO state = StateOf("ZQ-DVR-1", 0);
    // A failed query is told by -1, unlike the 0 of a query that was answered, and the record
    // keeps the state it came with.
    QCOMPARE(m_rig.sdk.BRAV_ZQ_GerDevState(&state, 1), -1);
    QCOMPARE(state.nState, 0);
    QVERIFY(m_rig.WriteSettings(NySdkTestRig::kClientKey));
    Restart(m_rig.sim.DirectoryPort());
}

QTEST_GUILESS_MAIN(tst_NySdkCloud)
}  // namespace tst_nysdkcloud
#include "tst_nysdkcloud.moc"
