// LAN search results grouped by SDK factory, and the SDK factory list.
#include "CLanSearchStore.h"
#include "CSdkFactoryStore.h"
#include "FixedText.h"

#include <QtTest>

// Feeds made-up search replies to CLanSearchStore and reads them back, to fix which reply is kept
// when several name the same address. That depends on the factory number and on the order of
// arrival. Result builds the replies and Stored lists what the store holds, group by group.
// Further tests find or change a stored reply by its address, and the last one covers
// CSdkFactoryStore, a separate list of factories. Every test makes its own store.
class tst_LanSearch : public QObject
{
    Q_OBJECT
private slots:
    void resultsAreFiledByFactoryRules_data();
    void resultsAreFiledByFactoryRules();
    void groupWalk();
    void fillDeviceFromSearch();
    void resultByIp();
    void updateResultIp_data();
    void updateResultIp();
    void updateResultNet();
    void factories();
};

namespace {

// Port, device type, user name and MAC are the same in all replies, so only factory, address and
// name tell two of them apart.
SEARCHDEVINFO Result(int fac, const char* ip, const char* name)
{
    SEARCHDEVINFO result = {};
    result.nDevFac = fac;
    result.nPort = 34567;
    result.nDevType = 4;
    CopyFixedText(result.szIp, ip);
    CopyFixedText(result.szDevName, name);
    CopyFixedText(result.szUserName, "admin");
    CopyFixedText(result.szMac, "00:11:22:33:44:55");
    return result;
}

// "fac:ip:name" of every stored result, groups in factory order.
QStringList Stored(CLanSearchStore& store)
{
    QStringList all;
    // Only these groups are read, so a row that uses another factory number has to add it here or
    // its replies would not be seen.
    for (int fac : {0, 1, 2, 3, 11}) {
        SEARCHDEVINFO result = {};
        for (int r = store.GetFirstSearchResult(&result, fac); r == 0; r = store.GetNextSearchResult(&result, fac))
            all << QStringLiteral("%1:%2:%3")
                       .arg(fac)
                       .arg(QString::fromUtf8(FixedText(result.szIp)), QString::fromUtf8(FixedText(result.szDevName)));
    }
    return all;
}

} // namespace

void tst_LanSearch::resultsAreFiledByFactoryRules_data()
{
    QTest::addColumn<QList<QStringList>>("replies"); // fac, ip, name
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("factory 2 keeps the later reply")
        << QList<QStringList>{{"2", "10.0.0.1", "first"}, {"2", "10.0.0.1", "second"}}
        << QStringList{"2:10.0.0.1:second"};
    QTest::newRow("group 0 keeps the first reply")
        << QList<QStringList>{{"0", "10.0.0.1", "first"}, {"0", "10.0.0.1", "second"}}
        << QStringList{"0:10.0.0.1:first"};
    QTest::newRow("factory 1 drops an address listed anywhere")
        << QList<QStringList>{{"2", "10.0.0.1", "by 2"}, {"1", "10.0.0.1", "by 1"}, {"1", "10.0.0.2", "new"}}
        << QStringList{"1:10.0.0.2:new", "2:10.0.0.1:by 2"};
    QTest::newRow("factory 1 drops its own repeat")
        << QList<QStringList>{{"1", "10.0.0.1", "first"}, {"1", "10.0.0.1", "second"}}
        << QStringList{"1:10.0.0.1:first"};
    QTest::newRow("factory 3 defers to factory 11")
        << QList<QStringList>{{"11", "10.0.0.1", "by 11"}, {"3", "10.0.0.1", "by 3"}, {"3", "10.0.0.2", "new"}}
        << QStringList{"3:10.0.0.2:new", "11:10.0.0.1:by 11"};
    // Within its group the later reply of factory 3 wins, and the reply of factory 2 for the same
    // address is stored beside it: one address may stand in two groups.
    QTest::newRow("factory 3 replaces its own")
        << QList<QStringList>{{"3", "10.0.0.1", "first"}, {"3", "10.0.0.1", "second"}, {"2", "10.0.0.1", "by 2"}}
        << QStringList{"2:10.0.0.1:by 2", "3:10.0.0.1:second"};
}

void tst_LanSearch::resultsAreFiledByFactoryRules()
{
    QFETCH(QList<QStringList>, replies);
    QFETCH(QStringList, stored);
    CLanSearchStore store;
    // The replies go in one by one in the order of the row, because the outcome depends on which
    // came first.
    for (const QStringList& reply : replies)
        store.AddSearchResults(Result(reply[0].toInt(), reply[1].toUtf8().constData(), reply[2].toUtf8().constData()));
    QCOMPARE(Stored(store), stored);
    store.ClearSearchResults();
    QCOMPARE(Stored(store), QStringList());
}

void tst_LanSearch::groupWalk()
{
    CLanSearchStore store;
    SEARCHDEVINFO result = {};
    QCOMPARE(store.GetFirstSearchResult(&result, 2), -1);
    // Asking for the next reply of an empty group reports the end, just as the first does.
    QCOMPARE(store.GetNextSearchResult(&result, 2), -1);
    store.AddSearchResults(Result(2, "10.0.0.1", "only"));
    QCOMPARE(store.GetFirstSearchResult(&result, 2), 0);
    QCOMPARE(store.GetNextSearchResult(&result, 2), -1);
    store.AddSearchResults(Result(4, "10.0.0.2", "other"));
    QCOMPARE(store.GetFirstSearchResult(&result, 2), 0);
    // Group 4 does hold a reply, but the walk was begun in group 2, so nothing is given for it.
    // First and next have to be called with the same factory.
    QCOMPARE(store.GetNextSearchResult(&result, 4), -1);
}

void tst_LanSearch::fillDeviceFromSearch()
{
    CLanSearchStore store;
    store.AddSearchResults(Result(3, "10.0.0.7", "NVR seven"));
    DEVICEINFO device;
    // The address in the record selects the reply, so it has to be set before the call. Without a
    // reply for it the result is -1; with one, the name, login, MAC, port, factory and type are
    // filled in.
    CopyFixedText(device.Adress, "10.0.0.8");
    QCOMPARE(store.FillDeviceFromSearch(&device), -1);
    CopyFixedText(device.Adress, "10.0.0.7");
    QCOMPARE(store.FillDeviceFromSearch(&device), 0);
    QCOMPARE(FixedText(device.DevName), QByteArray("NVR seven"));
    QCOMPARE(FixedText(device.UserName), QByteArray("admin"));
    QCOMPARE(FixedText(device.MAC), QByteArray("00:11:22:33:44:55"));
    QCOMPARE(device.Port, 34567);
    QCOMPARE(device.DevFac, 3);
    QCOMPARE(device.DevType, 4);
}

void tst_LanSearch::resultByIp()
{
    CLanSearchStore store;
    store.AddSearchResults(Result(2, "10.0.0.1", "found"));
    // The one structure is both question and answer: szIp goes in, and the other fields come back
    // from the stored reply.
    SEARCHDEVINFO wanted = {};
    CopyFixedText(wanted.szIp, "10.0.0.1");
    QCOMPARE(store.GetSearchResultByIp(&wanted), 0);
    QCOMPARE(FixedText(wanted.szDevName), QByteArray("found"));
    CopyFixedText(wanted.szIp, "10.0.0.2");
    QCOMPARE(store.GetSearchResultByIp(&wanted), -1);
}

void tst_LanSearch::updateResultIp_data()
{
    QTest::addColumn<QByteArray>("newIp");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("dotted address") << QByteArray("192.168.1.20") << QList<int>{192, 168, 1, 20};
    // The part "x" gives 0, and the fourth byte is 0 rather than 4 because a fifth part follows
    // it.
    QTest::newRow("parts that are not numbers") << QByteArray("10.x.3.4.5") << QList<int>{10, 0, 3, 0};
}

void tst_LanSearch::updateResultIp()
{
    QFETCH(QByteArray, newIp);
    QFETCH(QList<int>, bytes);
    CLanSearchStore store;
    store.AddSearchResults(Result(2, "10.0.0.1", "camera"));
    VG_NET_CONFIGURE config = {};
    CopyFixedText(config.szIp, newIp);
    config.nPort = 8000;

    // An address that is not stored gives -1, and the reply has to stay findable under its own
    // address for the call after it.
    QCOMPARE(store.UpdateSearchResultIp("10.0.0.9", config), -1);
    QCOMPARE(store.UpdateSearchResultIp("10.0.0.1", config), 0);

    SEARCHDEVINFO result = {};
    store.GetFirstSearchResult(&result, 2);
    // The text is kept as it was given, even where the bytes differ from it: the second row stores
    // "10.x.3.4.5" next to 10, 0, 3, 0. The port goes both to the reply and to its netCfg.
    QCOMPARE(FixedText(result.szIp), newIp);
    QCOMPARE(result.nPort, 8000);
    QCOMPARE(result.netCfg.nPort, 8000);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(int(result.netCfg.byIpAddr[i]), bytes[i]);
}

void tst_LanSearch::updateResultNet()
{
    CLanSearchStore store;
    store.AddSearchResults(Result(2, "10.0.0.1", "camera"));
    VG_CONFIG_NET_COMMON config = {};
    const unsigned char address[4] = {172, 16, 0, 9};
    std::copy(address, address + 4, config.byIpAddr);
    config.nPort = 9000;

    QCOMPARE(store.UpdateSearchResultNet("10.0.0.1", &config), 0);

    SEARCHDEVINFO result = {};
    store.GetFirstSearchResult(&result, 2);
    QCOMPARE(FixedText(result.szIp), QByteArray("172.16.0.9"));
    QCOMPARE(result.netCfg.nPort, 9000);
    // The first update moved the reply to its new address, so the same call finds nothing under
    // the old one.
    QCOMPARE(store.UpdateSearchResultNet("10.0.0.1", &config), -1);
}

void tst_LanSearch::factories()
{
    CSdkFactoryStore store;
    SDKFACINFO info = {};
    QCOMPARE(store.GetFirstSdkFactory(&info), -1);
    // Factory 3 is set before 0 and then once more. The second entry replaces the first, and the
    // walk below gives 0, 3: number order, with no repeat.
    for (auto [fac, name] : {std::pair{3, "Three"}, std::pair{0, "NySDK"}, std::pair{3, "Three again"}}) {
        SDKFACINFO entry = {};
        entry.fac = fac;
        CopyFixedText(entry.Info, name);
        store.SetSdkFactory(fac, entry);
    }
    QCOMPARE(store.GetSdkFactory(3, &info), 0);
    QCOMPARE(FixedText(info.Info), QByteArray("Three again"));
    QCOMPARE(store.GetSdkFactory(7, &info), -1);

    QList<int> order;
    for (int r = store.GetFirstSdkFactory(&info); r == 0; r = store.GetNextSdkFactory(&info))
        order << info.fac;
    QCOMPARE(order, QList<int>({0, 3}));
}

QTEST_GUILESS_MAIN(tst_LanSearch)
#include "tst_lansearch.moc"
