/*
 * Checks that the message structs can travel through queued Qt signals and keep their binary
 * layout. Qt Test runs initTestCase() before the other tests, and the types it registers are then
 * looked up by name or sent from an Emitter to a Receiver. Sizes and offsets are mostly written as
 * fixed numbers, so a changed field shows up as a failure.
 */
#include "InnerMsg.h"
#include "MessageTypes.h"
#include "PlaybackRecordTypes.h"
#include "SdkRecords.h"

#include <QtTest>

// Pages receive logic notifications through queued signals declared with a reference: the
// message must be copied into the queued call.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void sig_OnLogicMsgNotify(Inner_Msg_t& message);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    Inner_Msg_t received{};
public slots:
    void slot_OnLogicMsgNotify(Inner_Msg_t& message) { received = message; }
};

class tst_MessageTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void registeredUnderNameAndReference_data();
    void registeredUnderNameAndReference();
    void queuedSignalCarriesMessage();
    void envelopeStartsWithMessage();
};

void tst_MessageTypes::initTestCase()
{
    RegisterMessageTypes();
}

void tst_MessageTypes::registeredUnderNameAndReference_data()
{
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<int>("size");
    QTest::newRow("Inner_Msg_t") << QMetaType::fromType<Inner_Msg_t>() << 832;
    // The expected size is taken from the struct itself, so this row checks the registration but
    // does not pin the layout.
    QTest::newRow("VG_Record_Result_Info") << QMetaType::fromType<VG_Record_Result_Info>()
                                           << int(sizeof(VG_Record_Result_Info));
    QTest::newRow("LOGININFO") << QMetaType::fromType<LOGININFO>() << 164;
    QTest::newRow("VG_NET_CONFIGURE") << QMetaType::fromType<VG_NET_CONFIGURE>() << 112;
    QTest::newRow("VG_CONFIG_NET_COMMON") << QMetaType::fromType<VG_CONFIG_NET_COMMON>() << 144;
}

void tst_MessageTypes::registeredUnderNameAndReference()
{
    QFETCH(QMetaType, type);
    QFETCH(int, size);
    // The row's tag doubles as the type name to look up, so it has to be spelled exactly like the
    // type.
    const QByteArray name = QTest::currentDataTag();
    QCOMPARE(QMetaType::fromName(name), type);
    // Qt keeps the ampersand in the type name of a non-const reference parameter, so that spelling
    // must lead to the same value type.
    QCOMPARE(QMetaType::fromName(name + '&'), type);
    QCOMPARE(type.sizeOf(), size);
}

void tst_MessageTypes::queuedSignalCarriesMessage()
{
    Emitter emitter;
    Receiver receiver;
    QVERIFY(QObject::connect(&emitter, &Emitter::sig_OnLogicMsgNotify, &receiver, &Receiver::slot_OnLogicMsgNotify,
                             Qt::QueuedConnection));

    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_COLOR;
    message.nParam[6] = 8;
    qstrcpy(message.szText2, "copied");
    emit emitter.sig_OnLogicMsgNotify(message);
    message.nParam[6] = 0; // the queued call holds its own copy
    // The receiver is still zeroed here, which shows that the emit queued the call and did not run
    // the slot directly.
    QCOMPARE(receiver.received.nMsgId, 0);
    // No event loop runs inside the test, so the pending call is delivered by hand.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);

    QCOMPARE(receiver.received.nMsgId, int(MSG_NOTIFY_COLOR));
    QCOMPARE(receiver.received.nParam[6], 8);
    QCOMPARE(QByteArray(receiver.received.szText2), QByteArray("copied"));
}

void tst_MessageTypes::envelopeStartsWithMessage()
{
    Inner_Msg_Envelope_t envelope{};
    const auto* base = reinterpret_cast<const char*>(&envelope);
    QCOMPARE(reinterpret_cast<const char*>(static_cast<Inner_Msg_t*>(&envelope)) - base, 0);
    // The message takes up bytes 0 to 831, so the source module follows it without a gap and the
    // destination module comes four bytes later.
    QCOMPARE(reinterpret_cast<const char*>(&envelope.nSrcModule) - base, 832);
    QCOMPARE(reinterpret_cast<const char*>(&envelope.nDstModule) - base, 836);
}

QTEST_GUILESS_MAIN(tst_MessageTypes)
#include "tst_messagetypes.moc"
