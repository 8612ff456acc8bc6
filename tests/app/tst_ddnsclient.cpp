// DDNS lookups through the DDNS library against a test server on 127.0.0.1.
#include "CDdnsClient.h"
#include "CGlobalContext.h"
#include "DdnsDeviceRecord.h"
#include "DdnsServerProcess.h"
#include "FixtureTree.h"

#include <QHostInfo>
#include <QtTest>

// The client is a single object that keeps its settings and resolved address from one test to the
// next. Tests therefore write a new configuration and, except where loading itself is being
// tested, go through ConfigureClient() to start from a known state. The test server is started
// once and serves them all.
class tst_DdnsClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs first: no lookup has loaded the settings yet.
    void settingsLoadedOnFirstLookup();
    void loadConfigReadsFields_data();
    void loadConfigReadsFields();
    void loadConfigWithoutUserFolder();
    void numericAddressNotResolved();
    void hostNameCachedUntilConnectionFails();
    void concurrentLookups();
    void loginPortAndAddress_data();
    void loginPortAndAddress();
    void failedLookups_data();
    void failedLookups();
    void errorTexts_data();
    void errorTexts();

private:
    // Writes "../User/Config.ini" of a new installation and makes it the program's.
    void UseServerSettings(const QByteArray& serverAddress, int port);
    // The same, then loads the settings and forgets any resolved address.
    bool ConfigureClient(const QByteArray& serverAddress, int port);
    // The test server listens on 127.0.0.1 only.
    static bool LocalhostIsIPv4Loopback();

    // Its port is known only once it runs, so the tests put Port() into the configuration they
    // write.
    DdnsServerProcess m_server;
    // Kept as a member so that the installation outlasts the helper that writes it. The next call
    // of UseServerSettings() replaces it.
    std::unique_ptr<FixtureTree> m_tree;
};

void tst_DdnsClient::initTestCase()
{
    // After the address come four ports, which the data rows of loginPortAndAddress() name by
    // their place in the record: 132, 140, 144 and 148. For "http", 1111 is at 132 and 3333 at
    // 140, while 144 and 148 are 0.
    const QStringList devices = {
        "cam1=203.0.113.7,1111,0,2222,0",
        "single=203.0.113.8,1111,0,0,0",
        "http=203.0.113.9,1111,3333,0,0",
        "mobile=203.0.113.10,1111,0,0,4444",
        "allports=dev.example.net,1111,3333,2222,4444",
        "nothing=203.0.113.11,0,0,0,0",
    };
    QStringList arguments;
    for (const QString& device : devices)
        arguments << "--device" << device;
    QVERIFY2(m_server.Start(arguments), qPrintable(m_server.ErrorText()));
}

void tst_DdnsClient::cleanupTestCase()
{
    CGlobalContext::ReleaseInstance();
}

void tst_DdnsClient::UseServerSettings(const QByteArray& serverAddress, int port)
{
    m_tree = std::make_unique<FixtureTree>();
    m_tree->WriteFile("User/Config.ini", "[DDNS]\nServerIP=" + serverAddress +
                                             "\nServerPort=" + QByteArray::number(port) + "\nLoginName=admin\n");
    // This changes only where the settings are read from. A client that has already loaded its
    // settings keeps the old ones until LoadConfig() is called.
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
}

bool tst_DdnsClient::ConfigureClient(const QByteArray& serverAddress, int port)
{
    UseServerSettings(serverAddress, port);
    CDdnsClient* client = CDdnsClient::GetInstance();
    if (!client->LoadConfig())
        return false;
    // The cached address is shared with lookups on other threads, so it is emptied under the
    // client's own mutex. Otherwise an address resolved in an earlier test could stand in for the
    // server just configured.
    QMutexLocker locker(&CDdnsClient::Mutex());
    client->m_szResolvedAddress[0] = '\0';
    return true;
}

bool tst_DdnsClient::LocalhostIsIPv4Loopback()
{
    const QList<QHostAddress> addresses = QHostInfo::fromName("localhost").addresses();
    // The first address has to be the IPv4 one. If "localhost" gives ::1 first, a connection there
    // would miss the test server. The empty check comes first because first() must not be called
    // on an empty list.
    return !addresses.isEmpty() && addresses.first() == QHostAddress(QHostAddress::LocalHost);
}

void tst_DdnsClient::settingsLoadedOnFirstLookup()
{
    // ConfigureClient() would load the settings itself and hide what is tested here, so only the
    // file is written.
    UseServerSettings("127.0.0.1", m_server.Port());
    DDNS_DEVICE_RECORD record{};
    int error = 0;
    QVERIFY(CDdnsClient::GetInstance()->QueryDevice("cam1", record, error));
    // The port can only have come from the file, which shows that the lookup loaded it without a
    // call to LoadConfig().
    QCOMPARE(CDdnsClient::GetInstance()->m_nServerPort, int(m_server.Port()));
    QCOMPARE(DdnsRecordAddress(record), QByteArray("203.0.113.7"));
}

void tst_DdnsClient::loadConfigReadsFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("serverAddress");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("loginName");
    QTest::addColumn<QByteArray>("password");
    // The type is char because QTEST needs the column to have exactly the type of the member it is
    // compared with.
    QTest::addColumn<char>("hostName");

    QTest::newRow("numeric") << QByteArray(
                                    "[DDNS]\nServerIP=127.0.0.1\nServerPort=6061\nLoginName=admin\nLoginPwd=secret\n")
                             << QByteArray("127.0.0.1") << 6061 << QByteArray("admin") << QByteArray("secret")
                             << char(0);
    QTest::newRow("host name, keys in another case")
        << QByteArray("[ddns]\nserverip=ddns.example.net\nserverport=80\n") << QByteArray("ddns.example.net") << 80
        << QByteArray() << QByteArray() << char(1);
    // No port is given here, so this row also shows that a missing port reads as 0.
    QTest::newRow("IPv6 is numeric") << QByteArray("[DDNS]\nServerIP=::1\n") << QByteArray("::1") << 0 << QByteArray()
                                     << QByteArray() << char(0);
    QTest::newRow("empty address counts as a host name")
        << QByteArray("[DDNS]\n") << QByteArray() << 0 << QByteArray() << QByteArray() << char(1);
    // An address of 300 characters comes back as 255 and a login name of 80 as 63, so over-long
    // values are shortened and still end in a zero.
    QTest::newRow("texts cut to their fields")
        << "[DDNS]\nServerIP=" + QByteArray(300, 'a') + "\nLoginName=" + QByteArray(80, 'n') + "\n"
        << QByteArray(255, 'a') << 0 << QByteArray(63, 'n') << QByteArray() << char(1);
}

void tst_DdnsClient::loadConfigReadsFields()
{
    QFETCH(QByteArray, content);
    FixtureTree tree;
    tree.WriteFile("User/Config.ini", content);
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDdnsClient* client = CDdnsClient::GetInstance();
    // Loading succeeds even when the section has no keys: the values come out empty or 0, and no
    // error is reported.
    QVERIFY(client->LoadConfig());
    QTEST(QByteArray(client->m_szServerAddress), "serverAddress");
    QTEST(client->m_nServerPort, "port");
    QTEST(QByteArray(client->m_szLoginName), "loginName");
    QTEST(QByteArray(client->m_szLoginPwd), "password");
    QTEST(client->m_bHostName, "hostName");
}

void tst_DdnsClient::loadConfigWithoutUserFolder()
{
    UseServerSettings("127.0.0.1", m_server.Port());
    CDdnsClient* client = CDdnsClient::GetInstance();
    // Good settings are loaded first, so that the failing load below has something it could
    // wrongly overwrite.
    QVERIFY(client->LoadConfig());

    FixtureTree empty;
    CGlobalContext::CreateInstance(empty.ProgramFolder());
    // Without the user folder loading reports failure and leaves the earlier address and port in
    // place, so a caller must check the result to know which settings are in force.
    QVERIFY(!client->LoadConfig());
    QCOMPARE(QByteArray(client->m_szServerAddress), QByteArray("127.0.0.1"));
    QCOMPARE(client->m_nServerPort, int(m_server.Port()));
}

void tst_DdnsClient::numericAddressNotResolved()
{
    QVERIFY(ConfigureClient("127.0.0.1", m_server.Port()));
    CDdnsClient* client = CDdnsClient::GetInstance();
    DDNS_DEVICE_RECORD record{};
    int error = 0;
    QVERIFY(client->QueryDevice("cam1", record, error));
    QCOMPARE(client->m_bHostName, char(0));
    // A numeric address is used directly, so the cache for resolved names stays empty even after a
    // successful lookup.
    QCOMPARE(QByteArray(client->m_szResolvedAddress), QByteArray());
}

void tst_DdnsClient::hostNameCachedUntilConnectionFails()
{
    if (!LocalhostIsIPv4Loopback())
        QSKIP("\"localhost\" does not resolve to 127.0.0.1 first on this machine");
    QVERIFY(ConfigureClient("localhost", m_server.Port()));
    CDdnsClient* client = CDdnsClient::GetInstance();
    DDNS_DEVICE_RECORD record{};
    int error = 0;

    QVERIFY(client->QueryDevice("cam1", record, error));
    QCOMPARE(QByteArray(client->m_szResolvedAddress), QByteArray("127.0.0.1"));

    // A cached address is used as it stands: one where nothing listens makes the lookup fail,
    // which proves the name was not resolved again, and clears the cache.
    qstrcpy(client->m_szResolvedAddress, "127.0.0.2");
    QVERIFY(!client->QueryDevice("cam1", record, error));
    QCOMPARE(error, int(CDdnsClient::DDNS_ERROR_CANNOT_CONNECT));
    // The failed lookup does not try again by itself; it only empties the cache, so the next
    // lookup resolves the name anew.
    QCOMPARE(QByteArray(client->m_szResolvedAddress), QByteArray());

    // Both variables are reset so that the checks below cannot pass on values left from the
    // earlier lookups. The error must still be 0 after a success.
    error = 0;
    record = DDNS_DEVICE_RECORD{};
    QVERIFY(client->QueryDevice("cam1", record, error));
    QCOMPARE(QByteArray(client->m_szResolvedAddress), QByteArray("127.0.0.1"));
    QCOMPARE(DdnsRecordAddress(record), QByteArray("203.0.113.7"));
    QCOMPARE(error, 0);
}

void tst_DdnsClient::concurrentLookups()
{
    // Lookups on several threads share the settings and the resolved-address cache; a build with
    // -DSANITIZE=thread checks that they are guarded.
    if (!LocalhostIsIPv4Loopback())
        QSKIP("\"localhost\" does not resolve to 127.0.0.1 first on this machine");
    QVERIFY(ConfigureClient("localhost", m_server.Port()));
    constexpr int kThreads = 4;
    constexpr int kLookupsEach = 25;
    std::atomic<int> found{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each lookup has its own record and error variable, so the threads share only the client
        // and the atomic counter. Successes are counted here and compared on the main thread.
        threads.emplace_back(QThread::create([&found] {
            for (int i = 0; i < kLookupsEach; ++i) {
                DDNS_DEVICE_RECORD record{};
                int error = 0;
                if (CDdnsClient::GetInstance()->QueryDevice("cam1", record, error))
                    ++found;
            }
        }));
        threads.back()->start();
    }
    // Every thread must have finished before the vector is destroyed, because destroying a QThread
    // that is still running ends the program.
    for (auto& thread : threads)
        QVERIFY(thread->wait());
    // All 4 * 25 = 100 lookups must succeed, so one that fails because of another thread shows up
    // here.
    QCOMPARE(found.load(), kThreads * kLookupsEach);
}

void tst_DdnsClient::loginPortAndAddress_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    // The login port is the one at 144. The port at 132 replaces it only if 140, 144 and 148 are
    // all 0.
    QTest::newRow("port at 144") << "cam1" << QByteArray("203.0.113.7") << 2222;
    QTest::newRow("140, 144, 148 all 0: port at 132") << "single" << QByteArray("203.0.113.8") << 1111;
    // The port at 132 is 1111 here, but 3333 at 140 is enough to rule it out, so the result is the
    // 0 found at 144. A login port of 0 is thus a possible result of a successful lookup.
    QTest::newRow("only 140 set: 144 stays") << "http" << QByteArray("203.0.113.9") << 0;
    QTest::newRow("only 148 set: 144 stays") << "mobile" << QByteArray("203.0.113.10") << 0;
    QTest::newRow("every port set, host-name address") << "allports" << QByteArray("dev.example.net") << 2222;
    QTest::newRow("no port at all") << "nothing" << QByteArray("203.0.113.11") << 0;
}

void tst_DdnsClient::loginPortAndAddress()
{
    QFETCH(QString, deviceId);
    QVERIFY(ConfigureClient("127.0.0.1", m_server.Port()));
    DDNS_DEVICE_RECORD record{};
    int error = 0;
    QVERIFY(CDdnsClient::GetInstance()->QueryDevice(deviceId, record, error));
    QTEST(DdnsRecordAddress(record), "address");
    QTEST(DdnsRecordLoginPort(record), "port");
    QCOMPARE(error, 0);
}

void tst_DdnsClient::failedLookups_data()
{
    QTest::addColumn<QByteArray>("serverAddress");
    QTest::addColumn<bool>("serverPort");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("error");
    // The lookup fails and yet the error stays at the 0 passed in. Callers must go by the return
    // value, since the number alone does not show a failure.
    QTest::newRow("unknown device: error number unchanged") << QByteArray("127.0.0.1") << true << "nobody" << 0;
    QTest::newRow("id the library refuses") << QByteArray("127.0.0.1") << true << "two words" << 0;
    // The value 3 is DDNS_ERROR_CANNOT_CONNECT. It also stands for port 0 and for a server name
    // that cannot be resolved, so these cases look alike to a caller.
    QTest::newRow("nothing listening") << QByteArray("127.0.0.2") << true << "cam1" << 3;
    QTest::newRow("port 0") << QByteArray("127.0.0.1") << false << "cam1" << 3;
    // Resolving the empty name fails at once, without asking any name server.
    QTest::newRow("no server address") << QByteArray() << true << "cam1" << 3;
}

void tst_DdnsClient::failedLookups()
{
    QFETCH(QByteArray, serverAddress);
    QFETCH(bool, serverPort);
    QFETCH(QString, deviceId);
    QVERIFY(ConfigureClient(serverAddress, serverPort ? m_server.Port() : 0));
    DDNS_DEVICE_RECORD record{};
    // The marker text shows that a failed lookup leaves the caller's address field as it was.
    qstrcpy(record.szDevIp, "untouched");
    int error = 0;
    QVERIFY(!CDdnsClient::GetInstance()->QueryDevice(deviceId, record, error));
    QTEST(error, "error");
    QCOMPARE(QByteArray(record.szDevIp), QByteArray("untouched"));
}

void tst_DdnsClient::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "DDNS Interal Error";
    QTest::newRow("1") << 1 << "DDNSNo Error";
    QTest::newRow("2") << 2 << "DDNS Invalid Ip or Port";
    QTest::newRow("3") << 3 << "DDNS Cannot Connect to The DDNS Server";
    QTest::newRow("4") << 4 << "DDNS Send Login Request Failed";
    QTest::newRow("5") << 5 << "DDNS User Name or Password Is Not Correct";
    QTest::newRow("6") << 6 << "DDNS Login to The DDNS Server Timeout";
    QTest::newRow("7") << 7 << "DDNS Send Query By ID Request Failed";
    QTest::newRow("8") << 8 << "DDNS The Device of This ID Is Not Existed";
    QTest::newRow("9") << 9 << "DDNS Query By ID Timeout";
    // The known numbers run from 0 to 9. The values just outside, 10 and -1, must both give the
    // general text.
    QTest::newRow("10") << 10 << "Tip.DDNS UnKnown Error";
    QTest::newRow("-1") << -1 << "Tip.DDNS UnKnown Error";
}

void tst_DdnsClient::errorTexts()
{
    QFETCH(int, error);
    // The old text has to be replaced, not added to or left standing, whichever error number comes
    // in.
    QString text = "previous text";
    CDdnsClient::GetErrorText(error, text);
    QTEST(text, "text");
}

QTEST_GUILESS_MAIN(tst_DdnsClient)
#include "tst_ddnsclient.moc"
