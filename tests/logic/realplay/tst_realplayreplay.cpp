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
#include "WndKind.h"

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
    void replayEndsWithTheDevicesStreams_data();
    void replayEndsWithTheDevicesStreams();
    void replayRefusedWhileTheStreamServesMore_data();
    void replayRefusedWhileTheStreamServesMore();
    void anotherWindowOpeningEndsTheReplay_data();
    void anotherWindowOpeningEndsTheReplay();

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

void tst_RealPlayReplay::replayEndsWithTheDevicesStreams_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("the device is lost") << true;
    QTest::newRow("the device's streams are stopped") << false;
}

// A replay whose device goes away ends with it: its window is told (30) and the channel's flag
// cleared, so once the device is back a replay asked for is searched for and plays, where the
// flag left set had the window's replay button ask for the end of a replay no worker had.
void tst_RealPlayReplay::replayEndsWithTheDevicesStreams()
{
    QFETCH(bool, lost);
    const QString key = QStringLiteral("1:0");
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    QVERIFY(CDataCenter::GetInstance()->GetChannelFlag(key));
    if (lost) {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(1));
        QVERIFY(device);
        Inner_Msg_t message = Notice(MSG_REALPLAY_DEVICE_LOST, 1, 0);
        WriteMsg(DeviceDisconnectMsg{1, device->LoginHandle}, message);
        m_hub->Post(message);
    } else {
        m_hub->Post(Request(MSG_REALPLAY_STOP_DEVICE, 1, 0));
        QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_DEVICE).nResult, 0);
    }
    const ReplayStateMsg stopped = ReadMsg<ReplayStateMsg>(m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP));
    QCOMPARE(stopped.deviceId, 1);
    QCOMPARE(stopped.channel, 0);
    // The streams are stopped once the notice has been handled whole.
    QVERIFY(m_hub->Drain());
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(key));
    QCOMPARE(CDataCenter::GetInstance()->GetChannelFlagValue(key), kWindowNumber);
    QCOMPARE(m_rig.DecodeChannelOf(&m_window->Widget()), -1);

    m_rig.Sim().Control(QStringLiteral("searchclear 1"));
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START, 2);
    QVERIFY(m_rig.Sim().Control(QStringLiteral("searches 1")).contains(QLatin1String(" 0:0:")));
    QVERIFY(CDataCenter::GetInstance()->GetChannelFlag(key));
    Send(MSG_REALPLAY_REPLAY_STOP, 0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP, 2);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_STOP), 2);
}

void tst_RealPlayReplay::replayRefusedWhileTheStreamServesMore_data()
{
    QTest::addColumn<int>("otherKind"); // the kind of another window showing the channel, 0: none
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("refusal");
    QTest::newRow("an alarm pop-up shows it") << int(WND_KIND_ALARM) << false << int(REPLAY_CHANNEL_SHOWN_ELSEWHERE);
    QTest::newRow("the configuration preview shows it")
        << int(WND_KIND_CONFIG_PREVIEW) << false << int(REPLAY_CHANNEL_SHOWN_ELSEWHERE);
    QTest::newRow("it is being recorded") << 0 << true << int(REPLAY_CHANNEL_RECORDING);
}

// The replay takes over the channel's one stream: while that stream also shows in another window
// or is recorded, the replay is refused and said why, and the other window goes on showing the
// live picture and the recording on recording; once they are done the replay comes.
void tst_RealPlayReplay::replayRefusedWhileTheStreamServesMore()
{
    QFETCH(int, otherKind);
    QFETCH(bool, recording);
    QFETCH(int, refusal);
    constexpr int kOtherSlot = 1;
    const QString key = QStringLiteral("1:0");
    TestWindow other;
    DrawCounter::Reset();
    m_hub->Post(Open(1, 0, 1, 1, *m_window, kWindowNumber, 0));
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT).nParam[1], 0);
    if (otherKind != 0) {
        m_hub->Post(Open(1, 0, 1, otherKind, other, 2000, kOtherSlot));
        QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT, 2).nParam[1], 0);
        QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(kOtherSlot) > 0, kWait_ms);
    }
    if (recording) {
        // The stream's codec is known from its first picture on.
        QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) > 0, kWait_ms);
        m_hub->Post(Request(MSG_REALPLAY_START_RECORD, 1, 0));
        QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_START_RECORD).nResult, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_rig.RecordedBytes() > 0, kWait_ms);
    }

    StartReplay(0);
    const Inner_Msg_t none = m_hub->WaitFor(MSG_NOTIFY_NO_RECORD);
    QCOMPARE(none.nResult, refusal);
    QCOMPARE(ReadMsg<ReplayStateMsg>(none).wndNo, kWindowNumber);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_START), 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(key));
    const int live = m_rig.DecodeChannelOf(&m_window->Widget());
    QVERIFY(live >= 0);
    if (otherKind != 0) {
        QCOMPARE(m_rig.DecodeChannelOf(&other.Widget()), live);
        const int drawn = DrawCounter::Drawn(kOtherSlot);
        QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(kOtherSlot) > drawn + 10, kWait_ms);
        m_hub->Post(Close(1, 0, otherKind, other));
        QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, 0);
    }
    if (recording) {
        const qint64 bytes = m_rig.RecordedBytes();
        QTRY_VERIFY_WITH_TIMEOUT(m_rig.RecordedBytes() > bytes, kWait_ms);
        QCOMPARE(m_hub->Count(MSG_NOTIFY_DISK_FULL), 0);
        QVERIFY(CDataCenter::GetInstance()->IsChannelRecording(key));
        m_hub->Post(Request(MSG_REALPLAY_STOP_RECORD, 1, 0));
        QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_RECORD).nResult, 0);
    }

    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    QVERIFY(CDataCenter::GetInstance()->GetChannelFlag(key));
    Send(MSG_REALPLAY_REPLAY_STOP, 0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP);
    QVERIFY(m_hub->Drain());
}

void tst_RealPlayReplay::anotherWindowOpeningEndsTheReplay_data()
{
    QTest::addColumn<int>("otherKind");
    QTest::newRow("an alarm pop-up") << int(WND_KIND_ALARM);
    QTest::newRow("the configuration preview") << int(WND_KIND_CONFIG_PREVIEW);
}

// A window opening the channel while it replays gets the live picture: the replay ends, its
// window is told and shows live again, and both windows show the one live stream.
void tst_RealPlayReplay::anotherWindowOpeningEndsTheReplay()
{
    QFETCH(int, otherKind);
    constexpr int kOtherSlot = 1;
    TestWindow other;
    OpenLive(0);
    StartReplay(0);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_START);
    m_hub->WaitFor(MSG_NOTIFY_REPLAY_POS);
    DrawCounter::Reset();
    m_hub->Post(Open(1, 0, 1, otherKind, other, 2000, kOtherSlot));
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REPLAY_STOP).nParam[0], 0);
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT, 2).nParam[1], 0);
    QVERIFY(!CDataCenter::GetInstance()->GetChannelFlag(QStringLiteral("1:0")));
    const int live = m_rig.DecodeChannelOf(&m_window->Widget());
    QVERIFY(live >= 0);
    QCOMPARE(m_rig.DecodeChannelOf(&other.Widget()), live);
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(kOtherSlot) > 10, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.Sim().Control(QStringLiteral("sessions 1")).contains(QLatin1String("streams=1")),
                             kWait_ms);
    m_hub->Post(Close(1, 0, otherKind, other));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, 0);
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REPLAY_STOP), 1);
}

QTEST_MAIN(tst_RealPlayReplay)
}  // namespace tst_realplayreplay

#include "tst_realplayreplay.moc"
