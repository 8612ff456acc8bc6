// LAN search, the network write over the LAN, time sync and firmware upgrade through NySDK.

#include "NySdkTestRig.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_nysdklan {

namespace {

// 1 DVR whose clock runs a day behind    2 NVR    3 a device of a class the client lacks (7)
// 4 a device that does not answer searches    5 an IPC whose upgrade server offers new firmware
QByteArray LanDevices()
{
    // A device's entry holds only what differs from the simulator's defaults. The cases rely on
    // these values: the offset of -86400 seconds is exactly one day, class 7 has to stay outside
    // the classes the client knows, and device 5's server_firmware must differ from its firmware
    // for an upgrade to be on offer.
    return R"({
      "directory": {"port": 0},
      "lan_search": {"port": 0},
      "devices": [
        {"id": 1, "password": "good", "clock_offset_s": -86400},
        {"id": 2, "password": "good", "class": 1, "analog_channels": 0, "digital_channels": 4},
        {"id": 3, "password": "good", "class": 7},
        {"id": 4, "password": "good", "class": 5, "lan_search": false},
        {"id": 5, "password": "good", "class": 2, "analog_channels": 1, "firmware": "V2.0.0",
         "server_firmware": "V3.0.1 build 240301"}
      ]})";
}

// Handed to the rig at start and expected back in nDevFac of every search result.
constexpr int kSdkIndex = 5;
constexpr int kSearchWait_ms = 5000;
constexpr int kWait_ms = 20000;
// Written into nDevType before a search. It must differ from the types the client assigns, so that
// a 99 afterwards proves the field was left alone.
constexpr int kUntouchedType = 99;
constexpr int kUpgradeDone = 1;

QString MacOf(int device)
{
    // The last byte is the device number as two hexadecimal digits, padded with a zero: device 5
    // gives 00:4e:59:00:00:05 and device 10 would give 0a, not 10.
    return QStringLiteral("00:4e:59:00:00:%1").arg(device, 2, 16, QLatin1Char('0'));
}

struct UpgradeReport
{
    int stage = 0;
    int percent = 0;
    // Zero while the upgrade is running; another value ends it, with kUpgradeDone for success.
    int state = 0;
};

void OnUpgrade(int /*login*/, int stage, int percent, int state, void* user)
{
    // The user pointer comes back untyped, so whoever registers this callback must pass a
    // Collected<UpgradeReport>, and that object has to outlive the upgrade.
    static_cast<Collected<UpgradeReport>*>(user)->Add(UpgradeReport{stage, percent, state});
}

// Stops on a failure state as well as on success, so a failed upgrade ends the wait at once
// instead of using up the timeout. Callers then have to check the last report's state themselves.
bool UpgradeEnded(const Collected<UpgradeReport>& reports)
{
    for (const UpgradeReport& report : reports.Items()) {
        if (report.state != 0)
            return true;
    }
    return false;
}

} // namespace

// The cases share one simulator and one loaded SDK, and Qt Test runs them in the order declared
// here. Changes made to a device therefore carry over: the network write puts the old address back
// at its end, while the clock and the firmware stay changed.
class tst_NySdkLan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchFindsTheAnsweringDevices();
    void searchKeepsToTheCallersCount();
    void searchFromAnotherNetworkIsRefused();
    void networkWriteOverTheLanReachesTheDevice();
    void timeSyncSetsTheDeviceClock();
    void upgradeFromAFileReportsProgress();
    void overLongUpgradePathIsRefused();
    void upgradeFromTheServer();

private:
    // Searches with every result's type preset; the results by MAC text.
    QMap<QString, SEARCHDEVINFO> Search(bool* found);

    NySdkTestRig m_rig;
    QTemporaryDir m_dir;
};

void tst_NySdkLan::initTestCase()
{
    QVERIFY2(m_rig.Start(LanDevices(), kSdkIndex), qPrintable(m_rig.sim.Output()));
}

void tst_NySdkLan::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase failed, possibly before the library's functions
    // were resolved, hence the check of the pointer.
    if (m_rig.sdk.Brav_UnInitSDK)
        m_rig.sdk.Brav_UnInitSDK();
}

QMap<QString, SEARCHDEVINFO> tst_NySdkLan::Search(bool* found)
{
    // The count goes in as 0 although there is room for 100 records. Zero does not mean "no
    // results wanted": the search still fills in the devices it finds and sets the count.
    QList<SEARCHDEVINFO> results(100);
    for (SEARCHDEVINFO& result : results) {
        // Clearing matters beyond tidiness, because the first record is also input: a network
        // address in its netCfg.szHeader changes what the search does, as the refusal case shows.
        std::memset(&result, 0, sizeof(result));
        result.nDevType = kUntouchedType;
    }
    int count = 0;
    *found = m_rig.sdk.Brav_SearchDevice(results.data(), &count, kSearchWait_ms);
    // Keyed by MAC, the results no longer depend on the order in which devices answered, and
    // keys() returns them sorted. A device that was reported twice would appear once, with its
    // later record.
    QMap<QString, SEARCHDEVINFO> byMac;
    for (int index = 0; index < count; ++index)
        byMac.insert(QString::fromLatin1(results[index].szMac), results[index]);
    return byMac;
}

void tst_NySdkLan::searchFindsTheAnsweringDevices()
{
    bool found = false;
    const QMap<QString, SEARCHDEVINFO> results = Search(&found);
    QVERIFY(found);
    // Device 4 is missing because its lan_search is false.
    QCOMPARE(results.keys(), (QStringList{MacOf(1), MacOf(2), MacOf(3), MacOf(5)}));
    // Maps device number to expected nDevType. The client translates the class: class 1 becomes
    // type 4 and class 2 stays 2, while class 7 has no translation and leaves the preset 99.
    const QMap<int, int> types = {{1, 1}, {2, 4}, {3, kUntouchedType}, {5, 2}};
    for (auto it = types.begin(); it != types.end(); ++it) {
        const SEARCHDEVINFO& result = results[MacOf(it.key())];
        QCOMPARE(QByteArray(result.szDevName), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(result.szIp), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(result.szUserName), QByteArray("admin"));
        // The devices do have a password, but a search must not fill one in.
        QCOMPARE(QByteArray(result.szPassWord), QByteArray());
        QCOMPARE(result.nPort, int(m_rig.sim.DevicePort(it.key())));
        QCOMPARE(result.nDevType, it.value());
        QCOMPARE(result.nDevFac, kSdkIndex);
        QCOMPARE(result.netCfg.nPort, result.nPort);
        QCOMPARE(QByteArray(result.netCfg.szMac), MacOf(it.key()).toLatin1());
    }
}

void tst_NySdkLan::searchKeepsToTheCallersCount()
{
    QList<SEARCHDEVINFO> results(4);
    std::memset(results.data(), 0, sizeof(SEARCHDEVINFO) * 4);
    // Here the count is a limit. Four devices answer, so a limit of 2 really cuts the list, and
    // the two zeroed records behind it show whether the library wrote past it.
    int count = 2;
    QVERIFY(m_rig.sdk.Brav_SearchDevice(results.data(), &count, kSearchWait_ms));
    QCOMPARE(count, 2);
    QCOMPARE(results[2].szIp[0], '\0');
    QCOMPARE(results[3].szIp[0], '\0');
}

void tst_NySdkLan::searchFromAnotherNetworkIsRefused()
{
    QList<SEARCHDEVINFO> results(100);
    std::memset(results.data(), 0, sizeof(SEARCHDEVINFO) * 100);
    // Names a network other than loopback through the first record. Since that record carries
    // input, the check for untouched output below looks at the second one.
    qstrncpy(results[0].netCfg.szHeader, "192.168.1.5", 16);
    int count = 0;
    QVERIFY(!m_rig.sdk.Brav_SearchDevice(results.data(), &count, kSearchWait_ms));
    QCOMPARE(count, 0);
    QCOMPARE(results[1].szIp[0], '\0');
}

void tst_NySdkLan::networkWriteOverTheLanReachesTheDevice()
{
    bool found = false;
    // Starting from the device's own settings keeps its MAC in the structure, and the MAC tells
    // which device the write is for.
    VG_CONFIG_NET_COMMON network = Search(&found).value(MacOf(2)).netCfg;
    QVERIFY(found);
    VG_CONFIG_NET_COMMON original = network;
    const unsigned char address[4] = {127, 0, 0, 9};
    std::memcpy(network.byIpAddr, address, sizeof(address));
    // Whatever command, channel and wait the caller names, it is item 20 on channel -1.
    QCOMPARE(m_rig.sdk.BRAV_SetConfigOverNet(41, 3, &network, sizeof(network), 1), 1);
    QCOMPARE(QByteArray(Search(&found).value(MacOf(2)).szIp), QByteArray("127.0.0.9"));
    const unsigned char outside[4] = {10, 0, 0, 9};
    std::memcpy(network.byIpAddr, outside, sizeof(outside));
    QCOMPARE(m_rig.sdk.BRAV_SetConfigOverNet(20, -1, &network, sizeof(network), 0), 0); // off loopback
    // The refused write must leave the address from the first write in place.
    QCOMPARE(QByteArray(Search(&found).value(MacOf(2)).szIp), QByteArray("127.0.0.9"));
    // Back where it was, for the logins of the other cases.
    QCOMPARE(m_rig.sdk.BRAV_SetConfigOverNet(20, -1, &original, sizeof(original), 0), 1);
    // 18 bytes are the 17 characters of the MAC text and its terminating zero.
    std::memcpy(network.szMac, "00:00:00:00:00:00", 18);
    QCOMPARE(m_rig.sdk.BRAV_SetConfigOverNet(20, -1, &network, sizeof(network), 0), 0); // no such device
}

void tst_NySdkLan::timeSyncSetsTheDeviceClock()
{
    // Asks the simulator for device 1's clock in seconds since 1970; mid(3) skips the "OK " in
    // front of the number.
    const auto clock = [this] { return m_rig.sim.Control(QStringLiteral("clock 1")).mid(3).toLongLong(); };
    // The clock starts 86400 seconds behind, so comparing with 86000 leaves 400 seconds of slack.
    // Without this check, a sync that did nothing could pass on a clock that was already right.
    QVERIFY(clock() < QDateTime::currentSecsSinceEpoch() - 86000);
    const int login = m_rig.Login(1);
    QVERIFY(login != 0);
    QVERIFY(m_rig.sdk.Brav_SynDeviceTime(login));
    QVERIFY(qAbs(clock() - QDateTime::currentSecsSinceEpoch()) < 60);
    // Reads back the bytes the device received as item 45 on channel -1: 32 bytes, or eight 4-byte
    // integers, with the year first.
    const QByteArray written = QByteArray::fromHex(m_rig.sim.Control(QStringLiteral("item 1 45 -1")).mid(3).toLatin1());
    QCOMPARE(written.size(), 32);
    int fields[8] = {};
    std::memcpy(fields, written.constData(), sizeof(fields));
    QCOMPARE(fields[3], 0);
    QCOMPARE(fields[7], 0);
    QCOMPARE(fields[0], QDate::currentDate().year());
    m_rig.sdk.Brav_Logout(login);
}

void tst_NySdkLan::upgradeFromAFileReportsProgress()
{
    const QString path = m_dir.filePath(QStringLiteral("firmware.bin"));
    QFile firmware(path);
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(600 * 1024, '\x5a'));
    // Closing writes out the buffered data; the library opens the file by its path and must find
    // all 614400 bytes there.
    firmware.close();
    const int login = m_rig.Login(2);
    QVERIFY(login != 0);
    Collected<UpgradeReport> reports;
    QVERIFY(m_rig.sdk.BRAV_Upgrade(login, path.toUtf8().constData(), 0, &OnUpgrade, &reports) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(UpgradeEnded(reports), kWait_ms);
    const QList<UpgradeReport> items = reports.Items();
    QCOMPARE(items.last().state, kUpgradeDone);
    QCOMPARE(items.last().stage, 1);
    QCOMPARE(items.last().percent, 100);
    // Stage 0 is the transfer and stage 1 comes after it, so the highest percentage is taken from
    // stage 0 alone. For reports of 0/40, 0/100 and 1/100 (stage/percent), the result is 100.
    int transferred = 0;
    for (const UpgradeReport& report : items)
        transferred = report.stage == 0 ? qMax(transferred, report.percent) : transferred;
    QCOMPARE(transferred, 100);
    // Fields count from zero and field 0 is the status, so fields 1 and 2 are the number of
    // upgrades and the bytes received: 600 * 1024 = 614400.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("upgrades 2")).section(QLatin1Char(' '), 1, 2),
             QStringLiteral("upgrades=1 bytes=614400"));
    m_rig.sdk.Brav_Logout(login);
}

void tst_NySdkLan::overLongUpgradePathIsRefused()
{
    const int login = m_rig.Login(3);
    QVERIFY(login != 0);
    Collected<UpgradeReport> reports;
    // 5 + 300 = 305 characters. The call has to return 0, and the device must not have seen an
    // upgrade begin.
    const QByteArray path = "/tmp/" + QByteArray(300, 'f');
    QCOMPARE(m_rig.sdk.BRAV_Upgrade(login, path.constData(), 0, &OnUpgrade, &reports), 0);
    QCOMPARE(m_rig.sim.Control(QStringLiteral("upgrades 3")).section(QLatin1Char(' '), 1, 1),
             QStringLiteral("upgrades=0"));
    m_rig.sdk.Brav_Logout(login);
}

void tst_NySdkLan::upgradeFromTheServer()
{
    const int login = m_rig.Login(5);
    QVERIFY(login != 0);
    char answer[1188] = {};
    QVERIFY(m_rig.sdk.BRAV_CheckUpgradeFromServer(login, answer, 5000) != 0);
    QCOMPARE(QByteArray(answer), QByteArray("V3.0.1 build 240301"));
    Collected<UpgradeReport> reports;
    // The text from the check is handed back unchanged to choose the version to install.
    QVERIFY(m_rig.sdk.BRAV_StartUpgradeFromServer(login, answer, &OnUpgrade, &reports) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(UpgradeEnded(reports), kWait_ms);
    QCOMPARE(reports.Items().last().state, kUpgradeDone);
    // The buffer still holds the old version text, so the library must actively empty it when
    // there is nothing newer. The call itself still succeeds.
    QVERIFY(m_rig.sdk.BRAV_CheckUpgradeFromServer(login, answer, 5000) != 0);
    QCOMPARE(QByteArray(answer), QByteArray()); // up to date now
    // The version text contains spaces, so splitting the answer into fields would cut it;
    // comparing the end keeps it whole.
    QVERIFY(m_rig.sim.Control(QStringLiteral("upgrades 5")).endsWith(QStringLiteral("firmware=V3.0.1 build 240301")));
    m_rig.sdk.Brav_Logout(login);
}

QTEST_GUILESS_MAIN(tst_NySdkLan)
}  // namespace tst_nysdklan

#include "tst_nysdklan.moc"
