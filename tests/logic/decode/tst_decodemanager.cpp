// The decode-channel pool: its channels, the live channels' free flags, talk audio on the play
// SDK the description names, and the decode-password notices with their repeats dropped.
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "DecodeSdkRig.h"
#include "NyTestStream.h"

#include <QtTest>

namespace {

constexpr int kTalkPort = 99;

// What the user interface queue holds, as (channel, status) of each decode-password notice;
// any other message or field fails the test.
QList<QList<int>> TakePasswordNotices()
{
    QList<QList<int>> notices;
    Inner_Msg_t message;
    while (CGlobalContext::GetInstance()->PopGuiMsg(message) == 0) {
        Inner_Msg_t expected;
        std::memset(&expected, 0, sizeof(expected));
        expected.nMsgId = MSG_NOTIFY_DECODE_PASSWORD;
        expected.nMsgType = INNER_MSG_NOTIFY;
        expected.nParam[0] = message.nParam[0];
        expected.nParam[6] = message.nParam[6];
        if (std::memcmp(&message, &expected, sizeof(message)) != 0)
            return {{-1, -1}};
        notices.append({message.nParam[0], message.nParam[6]});
    }
    return notices;
}

} // namespace

class tst_DecodeManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void createsChannelsByNumber();
    void liveChannelAllocation();
    void passwordNotices_data();
    void passwordNotices();
    void talkPlaybackOnTheNamedPlaySdk();
    void stopsSoundOfEveryPlaySdk();

private:
    std::unique_ptr<DecodeSdkRig> m_rig;
    std::unique_ptr<CDecodeManager> m_pool;
    qint64 m_now_s = 0;
};

void tst_DecodeManager::initTestCase()
{
    m_rig = std::make_unique<DecodeSdkRig>();
    QVERIFY(m_rig->IsReady());
}

void tst_DecodeManager::init()
{
    m_now_s = 0;
    m_pool = std::make_unique<CDecodeManager>(&m_rig->Manager(), [this] { return m_now_s; });
}

void tst_DecodeManager::cleanup()
{
    m_pool.reset();
}

void tst_DecodeManager::createsChannelsByNumber()
{
    QVERIFY(!m_pool->CreateChannels(91));
    QVERIFY(!m_pool->CreateChannels(-1));
    QCOMPARE(m_pool->GetChannel(0), nullptr);
    QVERIFY(m_pool->CreateChannels(90));
    for (int number = 0; number < 90; ++number) {
        CDecodeChannel* const channel = m_pool->GetChannel(number);
        QVERIFY(channel);
        QCOMPARE(channel->GetPort(), number);
        QCOMPARE(channel->GetPlayFactory(), 0);
        QVERIFY(!channel->m_bOpen);
    }
    QCOMPARE(m_pool->GetChannel(90), nullptr);
    QCOMPARE(m_pool->GetChannel(-1), nullptr);
    // A second call keeps the channels there are.
    CDecodeChannel* const first = m_pool->GetChannel(0);
    QVERIFY(m_pool->CreateChannels(90));
    QCOMPARE(m_pool->GetChannel(0), first);
}

void tst_DecodeManager::liveChannelAllocation()
{
    int channel = -1;
    QCOMPARE(m_pool->AllocChannel(&channel), 0);
    QCOMPARE(channel, 0);
    // Allocating reserves nothing: the caller marks the channel once its stream runs.
    QCOMPARE(m_pool->AllocChannel(&channel), 0);
    QCOMPARE(channel, 0);
    QCOMPARE(m_pool->SetChannelFree(0, false), 0);
    QCOMPARE(m_pool->SetChannelFree(1, false), 0);
    QCOMPARE(m_pool->AllocChannel(&channel), 0);
    QCOMPARE(channel, 2);
    QCOMPARE(m_pool->SetChannelFree(0, true), 0);
    QCOMPARE(m_pool->AllocChannel(&channel), 0);
    QCOMPARE(channel, 0);
    QCOMPARE(m_pool->SetChannelFree(1, true), 0);

    for (int taken = 0; taken < 64; ++taken) {
        QCOMPARE(m_pool->AllocChannel(&channel), 0);
        QCOMPARE(channel, taken);
        QCOMPARE(m_pool->SetChannelFree(channel, false), 0);
    }
    channel = 77;
    QCOMPARE(m_pool->AllocChannel(&channel), -1);
    QCOMPARE(channel, 77);
    // Only the live channels have flags.
    QCOMPARE(m_pool->SetChannelFree(64, true), -1);
    QCOMPARE(m_pool->SetChannelFree(-1, true), -1);
    QCOMPARE(m_pool->AllocChannel(&channel), -1);
    QCOMPARE(m_pool->SetChannelFree(63, true), 0);
    QCOMPARE(m_pool->AllocChannel(&channel), 0);
    QCOMPARE(channel, 63);
}

void tst_DecodeManager::passwordNotices_data()
{
    // Each request: channel, status, time in seconds; each notice: channel, status.
    QTest::addColumn<QList<QList<int>>>("requests");
    QTest::addColumn<QList<QList<int>>>("notices");
    QTest::newRow("a repeat within 10 s is dropped")
        << QList<QList<int>>{{4, 1, 0}, {4, 1, 5}, {4, 1, 10}, {4, 1, 11}} << QList<QList<int>>{{4, 1}, {4, 1}};
    QTest::newRow("the quiet time counts from the last notice")
        << QList<QList<int>>{{4, 1, 0}, {4, 1, 11}, {4, 1, 21}, {4, 1, 22}}
        << QList<QList<int>>{{4, 1}, {4, 1}, {4, 1}};
    QTest::newRow("another status at once")
        << QList<QList<int>>{{4, 1, 0}, {4, 2, 5}} << QList<QList<int>>{{4, 1}, {4, 2}};
    QTest::newRow("channels apart") << QList<QList<int>>{{4, 1, 0}, {80, 1, 0}} << QList<QList<int>>{{4, 1}, {80, 1}};
    QTest::newRow("ports outside the channels")
        << QList<QList<int>>{{90, 1, 0}, {-1, 1, 0}, {99, 1, 0}} << QList<QList<int>>{};
}

void tst_DecodeManager::passwordNotices()
{
    QFETCH(QList<QList<int>>, requests);
    QFETCH(QList<QList<int>>, notices);
    TakePasswordNotices();
    for (const QList<int>& request : requests) {
        m_now_s = request[2];
        CDecodeManager::NeedDecodePasswordCallBack(request[0], request[1], m_pool.get());
    }
    CDecodeManager::NeedDecodePasswordCallBack(4, 1, nullptr); // no pool: ignored
    QCOMPARE(TakePasswordNotices(), notices);
}

void tst_DecodeManager::talkPlaybackOnTheNamedPlaySdk()
{
    // Network 0 names play SDK 0 in the description.
    QVERIFY(m_pool->OpenTalkPlayback(kTalkPort, 0));
    NyTestStreamSpec spec;
    const std::vector<uint8_t> audio = NyTestStream::AudioFrame(spec.start_ms, 320);
    QVERIFY(m_pool->InputTalkAudio(kTalkPort, 0, audio.data(), int(audio.size()), 0));
    QVERIFY(m_pool->CloseTalkPlayback(kTalkPort, 0));
    // The port is closed: closing again fails.
    QVERIFY(!m_pool->CloseTalkPlayback(kTalkPort, 0));

    // Network 5 has no entry, so no play SDK although one of id 5 is loaded; network 1 names
    // play SDK 2, which is not loaded.
    for (int fac : {5, 1}) {
        QVERIFY(!m_pool->OpenTalkPlayback(kTalkPort, fac));
        QVERIFY(!m_pool->InputTalkAudio(kTalkPort, fac, audio.data(), int(audio.size()), 0));
        QVERIFY(!m_pool->CloseTalkPlayback(kTalkPort, fac));
        QVERIFY(!m_pool->CloseAudioCapture(fac));
    }
}

void tst_DecodeManager::stopsSoundOfEveryPlaySdk()
{
    QVERIFY(StopAllPlaySdkSound(m_rig->Manager()));
    // An installation without play SDKs.
    SdkFolderFixture empty;
    empty.WriteSdkInfo("<NetSDK><Total Number=\"0\"/></NetSDK><PlaySDK><Total Number=\"0\"/></PlaySDK>");
    const QString programFolder = empty.ProgramFolder();
    CSdkManager bare([programFolder] { return programFolder; });
    bare.Init();
    QVERIFY(!StopAllPlaySdkSound(bare));
}

QTEST_MAIN(tst_DecodeManager)
#include "tst_decodemanager.moc"
