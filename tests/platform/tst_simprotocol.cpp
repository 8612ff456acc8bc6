// The wire protocol between the stand-in libraries and the simulator.

#include "LoopbackEndpoint.h"
#include "SimCredentials.h"
#include "SimFields.h"
#include "SimMessage.h"

#include <QtTest>
#include <cstring>

// Exercises the protocol's building blocks in memory, with no socket and no simulator process.
// Messages are encoded to bytes and fed back through a reader, field sets are formatted and parsed
// again, endpoint texts are checked against the loopback rule, and login digests are compared with
// each other. Qt Test pairs a slot with the one of the same name ending in _data, which supplies
// its rows. The class has no data members, so the tests do not depend on their order.
class tst_SimProtocol : public QObject
{
    Q_OBJECT
private slots:
    void messagesSurviveAnySplit();
    void brokenStreams_data();
    void brokenStreams();
    void fieldsRoundTrip();
    void loopbackOnly_data();
    void loopbackOnly();
    void digestDependsOnEveryPart();
};

void tst_SimProtocol::messagesSurviveAnySplit()
{
    SimMessage first;
    first.command = NY_SIM_LOGIN;
    first.sequence = 7;
    first.body = "user=admin\n";
    SimMessage second;
    second.command = NY_SIM_MEDIA;
    second.kind = NY_SIM_EVENT;
    // Negative on purpose: the sign has to survive the encoding.
    second.status = -3;
    // Longer than the largest partial piece of 512 bytes, so this body reaches the reader in
    // several appends in every round but the last.
    second.body = std::string(1000, '\x01');
    const std::string wire = EncodeSimMessage(first) + EncodeSimMessage(second);
    // With pieces of 1 byte the reader is asked after each byte and may not report a message until
    // one is whole. With wire.size() both messages arrive in a single append, so the inner loop
    // has to take two out of it.
    for (size_t piece : {size_t(1), size_t(3), size_t(19), size_t(20), size_t(21), size_t(512), wire.size()}) {
        SimMessageReader reader;
        std::vector<SimMessage> received;
        for (size_t offset = 0; offset < wire.size(); offset += piece) {
            reader.Append(wire.data() + offset, std::min(piece, wire.size() - offset));
            SimMessage message;
            while (reader.Next(&message) == SimMessageReader::Result::Message)
                received.push_back(message);
        }
        QCOMPARE(received.size(), size_t(2));
        QCOMPARE(received[0].command, first.command);
        QCOMPARE(received[0].sequence, first.sequence);
        QCOMPARE(received[0].body, first.body);
        QCOMPARE(received[1].kind, second.kind);
        QCOMPARE(received[1].status, second.status);
        QCOMPARE(received[1].body, second.body);
        // Bytes left here would be taken for the start of the next message.
        QCOMPARE(reader.BufferedBytes(), size_t(0));
    }
}

void tst_SimProtocol::brokenStreams_data()
{
    QTest::addColumn<QByteArray>("wire");
    SimMessage message;
    message.body = "x";
    std::string bad_magic = EncodeSimMessage(message);
    bad_magic[0] = 'X';
    // Announces one byte more than the limit and sends no body at all, so the reader has to refuse
    // on the header alone instead of waiting for the rest.
    std::string oversized = EncodeSimHeader(message, kNySimMaxBody_bytes + 1);
    QTest::newRow("wrong magic") << QByteArray::fromStdString(bad_magic);
    QTest::newRow("body over the limit") << QByteArray::fromStdString(oversized);
}

void tst_SimProtocol::brokenStreams()
{
    QFETCH(QByteArray, wire);
    SimMessageReader reader;
    reader.Append(wire.constData(), static_cast<size_t>(wire.size()));
    SimMessage message;
    QCOMPARE(reader.Next(&message), SimMessageReader::Result::Broken);
}

void tst_SimProtocol::fieldsRoundTrip()
{
    SimFields fields;
    // The first value contains the separator itself: parsing has to split at the first equals sign
    // only, which leaves "NY=1 X" as the text.
    fields.Set("model", "NY=1\nX").Set("channel", -12).Set("empty", "");
    const SimFields back = SimFields::Parse(fields.Format());
    QCOMPARE(back.Text("model"), std::string("NY=1 X")); // a line break cannot survive a line
    QCOMPARE(back.Number("channel"), -12LL);
    QVERIFY(back.Has("empty"));
    // A field that is present but not a number gives the fallback, just as a missing one does in
    // the next check.
    QCOMPARE(back.Number("model", 99), 99LL);
    QCOMPARE(back.Number("missing", 5), 5LL);
}

void tst_SimProtocol::loopbackOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("dotted");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true << "127.0.0.1";
    QTest::newRow("localhost") << "localhost" << true << "127.0.0.1";
    QTest::newRow("elsewhere in 127/8") << "127.8.9.10" << true << "127.8.9.10";
    QTest::newRow("private network") << "10.0.0.1" << false << "";
    QTest::newRow("public address") << "192.0.2.1" << false << "";
    QTest::newRow("host name") << "example.com" << false << "";
    QTest::newRow("IPv6 loopback is not IPv4") << "::1" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void tst_SimProtocol::loopbackOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, dotted);
    std::string result;
    QCOMPARE(ToLoopbackAddress(text.toStdString(), &result), accepted);
    if (accepted)
        QCOMPARE(QString::fromStdString(result), dotted);
    LoopbackEndpoint endpoint;
    QCOMPARE(ParseLoopbackEndpoint(text.toStdString() + ":8888", &endpoint), accepted);
    QVERIFY(!ParseLoopbackEndpoint(text.toStdString() + ":0", &endpoint));
}

void tst_SimProtocol::digestDependsOnEveryPart()
{
    const std::string nonce = NewSimNonce();
    QVERIFY(nonce != NewSimNonce());
    const std::string digest = SimLoginDigest(nonce, "admin", "secret");
    QVERIFY(digest.find("secret") == std::string::npos);
    QVERIFY(SimDigestEquals(digest, SimLoginDigest(nonce, "admin", "secret")));
    // The wrong password, user name and nonce are tried one at a time, the first two differing
    // only in the case of one letter, so a digest that ignored any one part would fail here.
    QVERIFY(!SimDigestEquals(digest, SimLoginDigest(nonce, "admin", "secreT")));
    QVERIFY(!SimDigestEquals(digest, SimLoginDigest(nonce, "Admin", "secret")));
    QVERIFY(!SimDigestEquals(digest, SimLoginDigest(NewSimNonce(), "admin", "secret")));
}

QTEST_GUILESS_MAIN(tst_SimProtocol)
#include "tst_simprotocol.moc"
