// Instant playback in live view: the last minutes of the device's recording in place of the live
// picture, against the device simulator's recordings through NySDK and the play SDK.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "NotifyMessages.h"
#include "PlaybackRecords.h"
#include "RealPlayRig.h"
#include "StoreRecords.h"

#include <QDateTime>
#include <QSemaphore>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_realplayreplay {

using namespace RealPlayMsg;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kPeriod_ms = 100;
constexpr int kReplayMinutes = 5;
constexpr int kWindowNumber = 1007;

// The simulated device records 55 s of every minute of the day.
qint64 SecondOfThisMinute_s(int second)
{
    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    return now_s - now_s % 60 + second;
}

// A search of the SDK's held in its callback until the test lets it go: the SDK runs one search
// at a time, so others are refused meanwhile.
struct HeldSearch
{
    QSemaphore entered;
    QSemaphore released;

    static void Callback(const void*, int, void* user)
    {
        auto* held = static_cast<HeldSearch*>(user);
        held->entered.release();
        held->released.acquire();
    }
};

// How a replay asked for is kept from coming.
enum Obstacle { NoRecording, SearchRefused, SdkSearching, NothingToPlay };

} // namespace

class tst_RealPlayReplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchCoversTheReplaySpan();
    void noRecordingKeepsLiveView();
    void replayThatDoesNotComeSaysWhy_data();
    void replayThatDoesNotComeSaysWhy();
    void replayReportsPositionsSeeksAndReturnsToLive();
    void endOfSpanReturnsToLiveOnce();
    void seekPastTheLastRecordingReturnsToLive();

private:
    void OpenLive(int channel);
    void StartReplay(int channel);
    void Send(int msgId, int channel, int param1 = 0);

    RealPlayRig m_rig;
    std::unique_ptr<TestWindow> m_window;
    std::unique_ptr<RealPlayHub> m_hub;
};

void tst_RealPlayReplay::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Failure()));
    CGlobalContext::GetInstance()->m_nReplayTime = kReplayMinutes;
    m_window = std::make_unique<TestWindow>();
}

void tst_RealPlayReplay::init()
{
    m_rig.FixClock(0);
    m_rig.Sim().Control(QStringLiteral("searchclear 1"));
    m_hub = std::make_unique<RealPlayHub>(m_rig.Environment(kPeriod_ms));
}

void tst_RealPlayReplay::cleanup()
{
    m_hub.reset();
    for (const char* key : {"1:0", "1:3"})
        CDataCenter::GetInstance()->SetChannelState(QString::fromLatin1(key), CHANNELSTATEINFO{});
    QCoreApplication::sendPostedEvents();
}

void tst_RealPlayReplay::Send(int msgId, int channel, int param1)
{
    Inner_Msg_t message = Notice(msgId, 1, channel);
    message.nParam[1] = param1;
    m_hub->Post(message);
}

void tst_RealPlayReplay::OpenLive(int channel)
{
    m_hub->Post(Open(1, channel, 1, 1, *m_window, kWindowNumber));
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT).nParam[1], 0);
}

void tst_RealPlayReplay::StartReplay(int channel)
{
    Inner_Msg_t query = Notice(MSG_REALPLAY_REPLAY_QUERY, 1, channel);
    query.nParam[4] = m_window->Key();
    query.nParam[5] = m_window->Handle();
    query.nParam[8] = kWindowNumber;
    m_hub->Post(query);
}

void tst_RealPlayReplay::searchCoversTheReplaySpan()
{
    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    m_rig.FixClock(now_s);
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    const QString searches = m_rig.Sim().Control(QStringLiteral("searches 1"));
    const QString expected = QStringLiteral("0:0:%1:%2").arg(now_s - kReplayMinutes * 60).arg(now_s);
    QVERIFY2(searches.contains(expected), qPrintable(searches + " / " + expected));
}

void tst_RealPlayReplay::noRecordingKeepsLiveView()
{
    OpenLive(3);
    StartReplay(3);
    const Inner_Msg_t none = m_hub->WaitFor(MSG_NOTIFY_NO_RECORD);
    QCOMPARE(none.nParam[0], 3);
    QCOMPARE(none.nParam[1], kWindowNumber);
    QCOMPARE(none.nParam[6], 1);
    QCOMPARE(none.nResult, int(REPLAY_NOTHING_RECORDED));
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_START), 0);
    QVERIFY(m_rig.DecodeChannelOf(&m_window->Widget()) >= 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:3")));
}

void tst_RealPlayReplay::replayThatDoesNotComeSaysWhy_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<int>("refusal");
    QTest::newRow("no recording in the span") << 3 << int(NoRecording) << int(REPLAY_NOTHING_RECORDED);
    QTest::newRow("the device refuses the search") << 0 << int(SearchRefused) << int(REPLAY_SEARCH_FAILED);
    QTest::newRow("another search runs") << 0 << int(SdkSearching) << int(REPLAY_SEARCH_BUSY);
    // A recording found that starts where the span ends: the device has none of it to play.
    QTest::newRow("found but nothing to play") << 0 << int(NothingToPlay) << int(REPLAY_NOT_STARTED);
}

// The window asked for a replay and stays live; notification 31 says why no replay came.
void tst_RealPlayReplay::replayThatDoesNotComeSaysWhy()
{
    QFETCH(int, channel);
    QFETCH(int, obstacle);
    QFETCH(int, refusal);
    const QString key = MakeChannelKey(1, channel);
    CDataCenter::GetInstance()->SetChannelFlag(key, false, 0);
    OpenLive(channel);
    // The SDK's search thread may still be inside the callback after it is let go.
    static HeldSearch held;
    const auto restore = qScopeGuard([channel, obstacle, this] {
        if (obstacle == SdkSearching)
            held.released.release();
        m_rig.Sim().Control(QStringLiteral("refusesearch 1 %1 off").arg(channel));
        CGlobalContext::GetInstance()->m_nReplayTime = kReplayMinutes;
    });
    if (obstacle == SearchRefused) {
        m_rig.Sim().Control(QStringLiteral("refusesearch 1 %1 on").arg(channel));
    } else if (obstacle == SdkSearching) {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(1));
        QVERIFY(device);
        Query_Condition_t condition;
        condition.lLoginHandle = device->LoginHandle;
        condition.nChannel = channel;
        condition.tEnd = static_cast<int32_t>(QDateTime::currentSecsSinceEpoch());
        condition.tBegin = condition.tEnd - 60;
        condition.nMaxCount = 1;
        CNetSdkApi* const sdk = m_rig.SdkManager().GetNetSdk(device->DevFac);
        QVERIFY(sdk);
        QCOMPARE(sdk->Brav_QueryRecrodFile(&condition, &HeldSearch::Callback, &held), 0);
        QVERIFY(held.entered.tryAcquire(1, kWait_ms));
    } else if (obstacle == NothingToPlay) {
        m_rig.FixClock(SecondOfThisMinute_s(0));
        CGlobalContext::GetInstance()->m_nReplayTime = 0;
    }
    StartReplay(channel);
    const Inner_Msg_t none = m_hub->WaitFor(MSG_NOTIFY_NO_RECORD);
    const ReplayStateMsg state = ReadMsg<ReplayStateMsg>(none);
    QCOMPARE(state.channel, channel);
    QCOMPARE(state.wndNo, kWindowNumber);
    QCOMPARE(state.deviceId, 1);
    QCOMPARE(none.nResult, refusal);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_START), 0);
    QVERIFY(m_rig.DecodeChannelOf(&m_window->Widget()) >= 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(key));
}

void tst_RealPlayReplay::replayReportsPositionsSeeksAndReturnsToLive()
{
    OpenLive(0);
    StartReplay(0);
    const Inner_Msg_t started = m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    QCOMPARE(started.nParam[0], 0);
    QCOMPARE(started.nParam[1], kWindowNumber);
    QVERIFY(CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:0")));
    QCOMPARE(CDataCenter::GetInstance()->GetChannelFlagValue(QStringLiteral("1:0")), kWindowNumber);

    const Inner_Msg_t position = m_hub->WaitFor(MSG_NOTIFY_REPLAY_POS);
    QVERIFY2(position.nParam[1] > 0 && position.nParam[1] < 500, qPrintable(QString::number(position.nParam[1])));
    const qint64 begin_s = QDateTime::currentSecsSinceEpoch() - kReplayMinutes * 60;
    QVERIFY(position.nParam[7] > begin_s - 60 && position.nParam[7] < begin_s + 150);

    Send(MSG_REALPLAY_REPLAY_PAUSE, 0, 1);
    Send(MSG_REALPLAY_REPLAY_PAUSE, 0, 0);
    Send(MSG_REALPLAY_REPLAY_SEEK, 0, 500);
    QTRY_VERIFY_WITH_TIMEOUT(m_hub->Received(MSG_NOTIFY_REPLAY_POS).last().nParam[1] >= 480, kWait_ms);

    Send(MSG_REALPLAY_REPLAY_STOP, 0);
    const Inner_Msg_t stopped = m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP);
    QCOMPARE(stopped.nParam[0], 0);
    QCOMPARE(stopped.nParam[1], 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:0")));
    // Live view is back in the window.
    QVERIFY(m_rig.DecodeChannelOf(&m_window->Widget()) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.Sim().Control(QStringLiteral("sessions 1")).contains(QLatin1String("streams=1")),
                             kWait_ms);
}

void tst_RealPlayReplay::endOfSpanReturnsToLiveOnce()
{
    m_rig.FixClock(SecondOfThisMinute_s(30)); // the span ends inside a recording
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    // A seek sent before the device streams may be lost; the first position shows it streams.
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_POS);
    Send(MSG_REALPLAY_REPLAY_SEEK, 0, 995);
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP).nParam[0], 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:0")));
    QVERIFY(m_rig.DecodeChannelOf(&m_window->Widget()) >= 0);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_STOP), 1);
}

void tst_RealPlayReplay::seekPastTheLastRecordingReturnsToLive()
{
    // The last 1.5 s of the span fall between two recordings: the device has nothing to replay.
    m_rig.FixClock(SecondOfThisMinute_s(58));
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_POS);
    Send(MSG_REALPLAY_REPLAY_SEEK, 0, 995);
    const ReplayStateMsg stopped = ReadMsg<ReplayStateMsg>(m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP));
    QCOMPARE(stopped.deviceId, 1);
    QCOMPARE(stopped.channel, 0);
    QCOMPARE(stopped.wndNo, 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:0")));
    QVERIFY(m_rig.DecodeChannelOf(&m_window->Widget()) >= 0);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_STOP), 1);
}

QTEST_MAIN(tst_RealPlayReplay)
}  // namespace tst_realplayreplay

#include "tst_realplayreplay.moc"
