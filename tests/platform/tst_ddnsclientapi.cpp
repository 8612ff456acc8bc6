// The DDNS library's own behaviour against the test server: connections, answers, refusals
// and time-outs.
#include "DDNSClientApi.h"
#include "DdnsServerProcess.h"

#include <QtTest>

// One server process serves the whole run. Tests close the handles they open, because the library
// has room for 64 connections and one test needs them all.
class tst_DdnsClientApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectRefused_data();
    void connectRefused();
    void foundDeviceFillsRecord();
    void unsuccessfulQueries_data();
    void unsuccessfulQueries();
    void timeoutRetiresConnection();
    void severalQueriesOnOneConnection();
    void handlesRunOut();
    void closeTwice();

private:
    DdnsServerProcess m_server;
};

// A device is given as its id, address and four ports, which arrive as nPort, nHttpPort, nDataPort
// and nMobilePort. The id "mute" gets no answer at all, which the time-out test relies on.
void tst_DdnsClientApi::initTestCase()
{
    QVERIFY2(m_server.Start({"--device", "cam1=198.51.100.4,80,81,82,83", "--device", "cam2=198.51.100.5,0,0,9000,0",
                             "--silent", "mute"}),
             qPrintable(m_server.ErrorText()));
}

// Runs after initTestCase(), so the server's port is already known and the address rows fail for
// their address alone.
void tst_DdnsClientApi::connectRefused_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("result");
    const int port = m_server.Port();
    QTest::newRow("empty address") << QByteArray("") << port << int(DDNS_INVALID_ADDRESS);
    // A host name is refused as an address, not looked up, even one that would lead to this
    // machine.
    QTest::newRow("host name") << QByteArray("localhost") << port << int(DDNS_INVALID_ADDRESS);
    QTest::newRow("port 0") << QByteArray("127.0.0.1") << 0 << int(DDNS_INVALID_ADDRESS);
    // One more than 65535, the largest TCP port.
    QTest::newRow("port too large") << QByteArray("127.0.0.1") << 65536 << int(DDNS_INVALID_ADDRESS);
    // A valid loopback address where the server does not listen. The connection is really tried,
    // so the result differs from that of a malformed address.
    QTest::newRow("nothing listening") << QByteArray("127.0.0.2") << port << int(DDNS_CONNECT_FAILED);
}

void tst_DdnsClientApi::connectRefused()
{
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QTEST(DDNSClientApi_ConnectDDNSServer(address.constData(), port), "result");
}

void tst_DdnsClientApi::foundDeviceFillsRecord()
{
    const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
    QVERIFY(handle >= 0);
    DDNS_DEVICE_RECORD record;
    // Filling the record with a pattern first shows what the library wrote: the reserved bytes
    // must come back as zero, not as 0xA5.
    memset(&record, 0xA5, sizeof(record));
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam1", &record, 6000), int(DDNS_OK));
    QCOMPARE(QByteArray(record.szDevId), QByteArray("cam1"));
    QCOMPARE(QByteArray(record.szDevIp), QByteArray("198.51.100.4"));
    QCOMPARE(record.nOnline, 1);
    QCOMPARE(record.nPort, 80);
    QCOMPARE(record.nHttpPort, 81);
    QCOMPARE(record.nDataPort, 82);
    QCOMPARE(record.nMobilePort, 83);
    QCOMPARE(QByteArray(record.szReserved2, sizeof(record.szReserved2)), QByteArray(sizeof(record.szReserved2), '\0'));
    QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
}

void tst_DdnsClientApi::unsuccessfulQueries_data()
{
    QTest::addColumn<bool>("validHandle");
    QTest::addColumn<QByteArray>("deviceId");
    QTest::addColumn<int>("result");
    QTest::newRow("unknown id") << true << QByteArray("ghost") << int(DDNS_NOT_FOUND);
    QTest::newRow("empty id") << true << QByteArray("") << int(DDNS_INVALID_ARGUMENT);
    QTest::newRow("blank in id") << true << QByteArray("cam1 x") << int(DDNS_INVALID_ARGUMENT);
    // Sent as it stands, this id would put a second QUERY line on the connection, and its answer
    // would be left over for the next query.
    QTest::newRow("line feed in id") << true << QByteArray("cam1\nQUERY cam2") << int(DDNS_INVALID_ARGUMENT);
    // With the next row this marks the limit: 64 bytes are refused as an argument, while 63 bytes
    // reach the server and are merely not found.
    QTest::newRow("64-byte id") << true << QByteArray(64, 'i') << int(DDNS_INVALID_ARGUMENT);
    QTest::newRow("63-byte id is asked") << true << QByteArray(63, 'i') << int(DDNS_NOT_FOUND);
    QTest::newRow("unknown handle") << false << QByteArray("cam1") << int(DDNS_INVALID_ARGUMENT);
}

void tst_DdnsClientApi::unsuccessfulQueries()
{
    QFETCH(bool, validHandle);
    QFETCH(QByteArray, deviceId);
    // The row without a valid handle opens no connection, so 63 is a number that is not in use at
    // that moment.
    const int handle = validHandle ? DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port()) : 63;
    QVERIFY(handle >= 0);
    DDNS_DEVICE_RECORD record;
    memset(&record, 0x5A, sizeof(record));
    QTEST(DDNSClientApi_QueryDevByID(handle, deviceId.constData(), &record, 6000), "result");
    // A failed query leaves the caller's record untouched to the last byte.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&record), sizeof(record)), QByteArray(sizeof(record), 0x5A));
    if (validHandle)
        QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
}

// After a time-out the connection gives no more answers, even for the known cam1, since a late
// reply to the first query could be taken for the second's. The handle still has to be closed.
void tst_DdnsClientApi::timeoutRetiresConnection()
{
    const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
    QVERIFY(handle >= 0);
    DDNS_DEVICE_RECORD record{};
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "mute", &record, 50), int(DDNS_TIMEOUT));
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam1", &record, 6000), int(DDNS_BAD_ANSWER));
    QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
}

// An id that isn't found does not spoil the connection. The last query overwrites the record:
// nDataPort goes from cam1's 82 to cam2's 9000.
void tst_DdnsClientApi::severalQueriesOnOneConnection()
{
    const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
    QVERIFY(handle >= 0);
    DDNS_DEVICE_RECORD record{};
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam1", &record, 6000), int(DDNS_OK));
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "nobody", &record, 6000), int(DDNS_NOT_FOUND));
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam2", &record, 6000), int(DDNS_OK));
    QCOMPARE(record.nDataPort, 9000);
    QCOMPARE(QByteArray(record.szDevIp), QByteArray("198.51.100.5"));
    QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
}

// Takes all 64 handles, so it needs each earlier test to have closed its own. The 65th connection
// is refused, and closing one handle makes room for exactly one more.
void tst_DdnsClientApi::handlesRunOut()
{
    QList<int> handles;
    for (int i = 0; i < 64; ++i) {
        const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
        QVERIFY(handle >= 0);
        handles << handle;
    }
    QCOMPARE(DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port()), int(DDNS_NO_FREE_HANDLE));
    QCOMPARE(DDNSClientApi_Close(handles.takeLast()), int(DDNS_OK));
    const int again = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
    QVERIFY(again >= 0);
    handles << again;
    for (int handle : handles)
        QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
}

// Nothing connects between the two closes, so the number can't have been given out again and the
// second close must fail.
void tst_DdnsClientApi::closeTwice()
{
    const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_server.Port());
    QVERIFY(handle >= 0);
    QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_OK));
    QCOMPARE(DDNSClientApi_Close(handle), int(DDNS_INVALID_ARGUMENT));
    QCOMPARE(DDNSClientApi_Close(-1), int(DDNS_INVALID_ARGUMENT));
}

QTEST_GUILESS_MAIN(tst_DdnsClientApi)
#include "tst_ddnsclientapi.moc"
