// The LAN search of the configuration module over several network SDKs (NySDK under factory
// ids 0, 1, 2 and 5) against the simulator's search responder: the order of the searches, an
// SDK that is not loaded, and a search pool with every worker busy.

#include "CSdkManager.h"
#include "ConfigureHubFixture.h"
#include "DeviceSimProcess.h"
#include "FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_configuresearch {

namespace {

const QByteArray kSimConfig = R"({
  "lan_search": {"port": 0},
  "devices": [
    {"id": 1, "port": 0, "password": "good"},
    {"id": 2, "port": 0, "password": "good", "class": 2}
  ]})";

const QByteArray kSdkInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<NetSDK>
    <Total Number="4">
        <NetSDKName path="libNySDK.so" fac="0" Dirpath="." Info="Ny" decode="0"/>
        <NetSDKName path="libNySDK.so" fac="1" Dirpath="." Info="Ny" decode="0"/>
        <NetSDKName path="libNySDK.so" fac="2" Dirpath="." Info="Ny" decode="0"/>
        <NetSDKName path="libNySDK.so" fac="5" Dirpath="." Info="Ny" decode="0"/>
    </Total>
</NetSDK>
<PlaySDK>
    <Total Number="0"/>
</PlaySDK>
)";

constexpr int kEverySdk = 16;
constexpr int kShortWait_ms = 300;

// The factory ids of the search results reported after the start, in arrival order.
QList<int> FinishedFactories(const std::vector<Inner_Msg_t>& results)
{
    QList<int> factories;
    for (const Inner_Msg_t& result : results) {
        if (result.nParam[1] != -1)
            factories.append(result.nParam[1]);
    }
    return factories;
}

Inner_Msg_t Search(int factory)
{
    Inner_Msg_t search = ConfigureHubFixture::Message(MSG_CFG_SEARCH_DEVICE, INNER_MSG_NOTIFY, 0);
    search.nParam[1] = factory;
    return search;
}

} // namespace

class tst_ConfigureSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchesRunInFactoryOrder();
    void unloadedFactoryAnnouncesOneSearch();
    void busyPoolRefusesInsteadOfReusing();
    void searchGoesOutFromTheChosenAddress_data();
    void searchGoesOutFromTheChosenAddress();
    void networkWriteOverTheLan();

private:
    DeviceSimProcess m_sim;
    FixtureTree m_sdkTree;
    std::unique_ptr<CSdkManager> m_sdk;
};

void tst_ConfigureSearch::initTestCase()
{
    QVERIFY2(m_sim.Start(kSimConfig), qPrintable(m_sim.Output()));
    qputenv("NY_NETSDK_LAN_SEARCH", "127.0.0.1:" + QByteArray::number(m_sim.LanSearchPort()));
    // The run tree's NySDK and its libraries, named four times in a description file of our own.
    const QString sdkFolder = m_sdkTree.ProgramFolder() + QStringLiteral("/SDK");
    QVERIFY(QDir().mkpath(sdkFolder));
    const QString runTreeSdk = DeviceSimProcess::BinFolder() + QStringLiteral("/SDK");
    for (const QString& library : QDir(runTreeSdk).entryList({QStringLiteral("*.so")}, QDir::Files))
        QVERIFY(QFile::link(runTreeSdk + QLatin1Char('/') + library, sdkFolder + QLatin1Char('/') + library));
    m_sdkTree.WriteFile(QStringLiteral("bin/SDK/SDKInfo.xml"), kSdkInfo);
    const QString programFolder = m_sdkTree.ProgramFolder();
    m_sdk = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_sdk->Init();
    QCOMPARE(m_sdk->GetNetSdkCount(), 4);
}

void tst_ConfigureSearch::cleanupTestCase()
{
    if (m_sdk)
        m_sdk->UnInitAtProcessEnd();
    m_sim.Stop();
}

void tst_ConfigureSearch::searchesRunInFactoryOrder()
{
    ConfigureHubFixture hub(m_sdk.get());
    hub.Notify(Search(kEverySdk));
    QVERIFY(hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 5; }));
    const std::vector<Inner_Msg_t> results = hub.Notifications(MSG_NOTIFY_SEARCH_RESULT);
    QCOMPARE(results[0].nParam[0], 4);
    QCOMPARE(results[0].nParam[1], -1);
    for (const Inner_Msg_t& result : results)
        QCOMPARE(result.nResult, 0);
    // 2 runs beside 0; 5 starts only after 0 ended, 1 only after 5.
    QList<int> order = FinishedFactories(results);
    order.removeOne(2);
    QCOMPARE(order, (QList<int>{0, 5, 1}));

    // What the searches found is in the store, filed under the factory NySDK reports.
    SEARCHDEVINFO found{};
    bool stored = false;
    for (int factory = 0; factory < 10 && !stored; ++factory)
        stored = hub.Store()->GetFirstSearchResult(&found, factory) == 0;
    QVERIFY(stored);
    QCOMPARE(QByteArray(found.szUserName), QByteArray("admin"));
}

void tst_ConfigureSearch::unloadedFactoryAnnouncesOneSearch()
{
    ConfigureHubFixture hub(m_sdk.get());
    hub.Notify(Search(3));
    // A search behind it shows that the first one sent nothing more.
    hub.Notify(Search(0));
    QVERIFY(hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 3; }));
    const std::vector<Inner_Msg_t> results = hub.Notifications(MSG_NOTIFY_SEARCH_RESULT);
    QCOMPARE(results[0].nParam[0], 1);
    QCOMPARE(results[0].nParam[1], -1);
    QCOMPARE(results[1].nParam[0], 1);
    QCOMPARE(results[1].nParam[1], -1);
    QCOMPARE(results[2].nParam[1], 0);
    QCOMPARE(results[2].nResult, 0);
}

void tst_ConfigureSearch::busyPoolRefusesInsteadOfReusing()
{
    // One worker; with the responder stopped every search runs its whole wait.
    ConfigureHubFixture hub(m_sdk.get(), 1, kShortWait_ms);
    m_sim.Pause();
    hub.Notify(Search(kEverySdk));
    const bool finished = hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 5; });
    m_sim.Resume();
    QVERIFY(finished);
    const std::vector<Inner_Msg_t> results = hub.Notifications(MSG_NOTIFY_SEARCH_RESULT);
    // 0 holds the worker, so 2 is refused at once, before 0's wait is over; 5 and 1 wait their
    // turn. A silent network counts as a failed search, so every answer is -1.
    QCOMPARE(FinishedFactories(results), (QList<int>{2, 0, 5, 1}));
    for (size_t index = 1; index < results.size(); ++index)
        QCOMPARE(results[index].nResult, -1);
}

void tst_ConfigureSearch::searchGoesOutFromTheChosenAddress_data()
{
    QTest::addColumn<QString>("localAddress");
    QTest::addColumn<int>("result");
    QTest::newRow("none chosen") << QString() << 0;
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << 0;
    // The simulator's network is the loopback one: a search sent from elsewhere finds nothing.
    QTest::newRow("another network") << QStringLiteral("192.168.1.5") << -1;
}

void tst_ConfigureSearch::searchGoesOutFromTheChosenAddress()
{
    QFETCH(QString, localAddress);
    QFETCH(int, result);
    ConfigureHubFixture hub(m_sdk.get());
    hub.Store()->ClearSearchResults();
    hub.Store()->searchLocalIp = localAddress;
    hub.Notify(Search(0));
    const bool answered = hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 2; });
    hub.Store()->searchLocalIp = QString();
    QVERIFY(answered);
    QCOMPARE(hub.Notifications(MSG_NOTIFY_SEARCH_RESULT)[1].nResult, result);
    SEARCHDEVINFO found{};
    bool stored = false;
    for (int factory = 0; factory < 10 && !stored; ++factory)
        stored = hub.Store()->GetFirstSearchResult(&found, factory) == 0;
    QCOMPARE(stored, result == 0);
}

void tst_ConfigureSearch::networkWriteOverTheLan()
{
    ConfigureHubFixture hub(m_sdk.get());
    hub.Notify(Search(0));
    QVERIFY(hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 2; }));
    SEARCHDEVINFO found{};
    bool stored = false;
    for (int factory = 0; factory < 10 && !stored; ++factory)
        stored = hub.Store()->GetFirstSearchResult(&found, factory) == 0;
    QVERIFY(stored);

    VG_CONFIG_NET_COMMON network = found.netCfg;
    const unsigned char address[4] = {127, 0, 0, 9};
    std::memcpy(network.byIpAddr, address, sizeof(address));
    LOGININFO login{};
    login.nDevFac = 0;
    Inner_Msg_t request = ConfigureHubFixture::Message(MSG_CFG_SET_NET_OVER_NET, INNER_MSG_REQUEST, 0);
    std::memcpy(request.szText1, &network, sizeof(network));
    std::memcpy(request.szText2, &login, sizeof(login));
    QCOMPARE(hub.Request(request).nResult, 0);

    hub.Store()->ClearSearchResults();
    hub.Notify(Search(0));
    QVERIFY(hub.WaitUntil([&] { return hub.Notifications(MSG_NOTIFY_SEARCH_RESULT).size() == 4; }));
    bool moved = false;
    for (int factory = 0; factory < 10; ++factory) {
        SEARCHDEVINFO result{};
        for (int more = hub.Store()->GetFirstSearchResult(&result, factory); more == 0;
             more = hub.Store()->GetNextSearchResult(&result, factory))
            moved = moved || QByteArray(result.szIp) == "127.0.0.9";
    }
    QVERIFY(moved);

    // The device keeps to the loopback network.
    const unsigned char outside[4] = {10, 0, 0, 9};
    std::memcpy(network.byIpAddr, outside, sizeof(outside));
    std::memcpy(request.szText1, &network, sizeof(network));
    QCOMPARE(hub.Request(request).nResult, -1);

    // An SDK factory that is not loaded cannot write.
    login.nDevFac = 7;
    std::memcpy(request.szText2, &login, sizeof(login));
    QCOMPARE(hub.Request(request).nResult, -1);
}

QTEST_MAIN(tst_ConfigureSearch)
}  // namespace tst_configuresearch

#include "tst_configuresearch.moc"
