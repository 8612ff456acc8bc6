// The live-view module's stream table against the device simulator, NySDK, the play SDK and the
// renderer: opening channels in windows, sharing a stream, closing windows, stopping channels
// and devices, exchanging windows, switching streams and the stall watchdog.
#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "CRealPlayMdl.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "RealPlayRig.h"
#include "StoreRecords.h"

#include <QDir>

#include <QtTest>
#include <array>

using namespace RealPlayMsg;

namespace {

// This is an upper bound and no fixed delay: the waits return as soon as their condition holds, so
// only a run that is about to fail spends the whole 20 seconds.
constexpr int kWait_ms = 20000;
constexpr int kPictures = 10;
constexpr int kQuickPeriod_ms = 200;
// Only the watchdog test uses this period, in a hub of its own that takes the place of the one
// init() made with 200 ms.
constexpr int kWatchdogPeriod_ms = 1000;

// The store's key is "device:channel", so StateOf(1, 2) reads the record "1:2". The record is a
// copy taken at the time of the call; a test that expects a later change has to ask again.
CHANNELSTATEINFO StateOf(int deviceId, int channel)
{
    CHANNELSTATEINFO state;
    CDataCenter::GetInstance()->GetChannelState(QStringLiteral("%1:%2").arg(deviceId).arg(channel), &state);
    return state;
}

// Takes the data of the probe stream in streamEventClosesTheStream() and drops it, because only
// the handle of that stream matters there.
int IgnoreData(int, int, const unsigned char*, int, void*)
{
    return 1;
}

} // namespace

// One rig and three windows serve the whole run, while each test gets a hub of its own and so
// starts with an empty stream table. A test posts requests to the hub, waits for the answer by
// message id, and then compares up to three views of the same stream: the words of the answer, the
// channel's record in the store, and the decode channel attached to the window. The last two are
// mostly read right after the answer without waiting, so the module must have updated both before
// it answers.
class tst_RealPlayOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openDrawsIntoTheWindow();
    void openFailures_data();
    void openFailures();
    void secondWindowOfTheSameKindIsRefused();
    void sharing_data();
    void sharing();
    void popUpsJoinTheRunningStream_data();
    void popUpsJoinTheRunningStream();
    void closingOneOfTwoWindowsKeepsStreamAndRecording();
    void stopChannelKeepsTheRecord();
    void stopDeviceFailsOnlyOnAnEmptyTable();
    void exchangeMovesBothStreams();
    void switchStreamChangesThePictureSize();
    void watchdogReportsStallAndResume();
    void streamEventClosesTheStream_data();
    void streamEventClosesTheStream();

private:
    int OpenAndWait(int deviceId, int channel, int streamType, int kind, TestWindow& window, int windowNumber);

    // Windows outlive the hub, whose streams draw into them until it is gone.
    TestWindow& Window(int index) { return *m_windows[static_cast<size_t>(index)]; }

    // Members are destroyed in reverse order, which this declaration order relies on: first the
    // hub, then the windows its streams draw into, and last the rig, whose clock and free space
    // the hub's environment refers to.
    RealPlayRig m_rig;
    std::array<std::unique_ptr<TestWindow>, 3> m_windows;
    std::unique_ptr<RealPlayHub> m_hub;
};

// When this check fails Qt Test runs none of the test functions, so Window() is not called on the
// pointers that are still null.
void tst_RealPlayOpen::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Failure()));
    for (std::unique_ptr<TestWindow>& window : m_windows)
        window = std::make_unique<TestWindow>();
}

// Runs before every test function and every data row. The counters are static and outlast a hub;
// setting them to zero while no hub exists means that the pictures counted later come from this
// test's streams.
void tst_RealPlayOpen::init()
{
    DrawCounter::Reset();
    m_hub = std::make_unique<RealPlayHub>(m_rig.Environment(kQuickPeriod_ms));
}

// Runs after failed tests too. The data center is a singleton that outlives the hub, so a channel
// left open by one test would show up in the next one's StateOf(). The hub has to go first;
// otherwise its module could still write a record after the loop has cleared it.
void tst_RealPlayOpen::cleanup()
{
    m_hub.reset();
    for (int channel = 0; channel < 4; ++channel)
        CDataCenter::GetInstance()->SetChannelState(QStringLiteral("1:%1").arg(channel), CHANNELSTATEINFO{});
    // Delivers what is still queued for the windows now, since the next test uses the same window
    // objects.
    QCoreApplication::sendPostedEvents();
}

// Remembers how many results have arrived, posts the open and waits for one more, then returns
// word 1 of the newest. On a timeout it returns 1, which no test expects (they use 0, -3, -7 and
// -14), so silence can't pass for an answer. Only one open may be outstanding during the call, or
// the newest result could belong to another window.
int tst_RealPlayOpen::OpenAndWait(int deviceId, int channel, int streamType, int kind, TestWindow& window,
                                  int windowNumber)
{
    const int before = m_hub->Count(MSG_NOTIFY_REALPLAY_RESULT);
    m_hub->Post(Open(deviceId, channel, streamType, kind, window, windowNumber));
    if (!QTest::qWaitFor([&] { return m_hub->Count(MSG_NOTIFY_REALPLAY_RESULT) > before; }, kWait_ms))
        return 1;
    return m_hub->Received(MSG_NOTIFY_REALPLAY_RESULT).last().nParam[1];
}

void tst_RealPlayOpen::openDrawsIntoTheWindow()
{
    TestWindow& window = Window(0);
    // The call asks for device 1, channel 0, stream type 1 and window kind 1, with window number
    // 1005 and drawing counted in slot 0. The number comes back in word 3 of the result, which is
    // how an answer is matched to its window.
    m_hub->Post(Open(1, 0, 1, 1, window, 1005, 0));
    const Inner_Msg_t result = m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT);
    QCOMPARE(result.nParam[1], 0);
    QCOMPARE(result.nParam[0], 0);
    QCOMPARE(result.nParam[3], 1005);
    QCOMPARE(result.nParam[6], 1);
    QCOMPARE(result.nParam[7], 1);
    // Result 0 only says that the stream was opened. Pictures arrive later on their own, so the
    // counter is polled until ten have been drawn.
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) >= kPictures, kWait_ms);
    const CHANNELSTATEINFO state = StateOf(1, 0);
    QCOMPARE(state.nStreamOpen, 1);
    QCOMPARE(state.nStreamType, 1);
    QCOMPARE(state.nStreamTypes, 1);

    // Kind 1 was the only window, so closing it ends the stream: the store shows it closed and the
    // window loses its decode channel, which DecodeChannelOf() reports as -1.
    m_hub->Post(Close(1, 0, 1, window));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, 0);
    QCOMPARE(StateOf(1, 0).nStreamOpen, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&window.Widget()), -1);
}

// The two codes keep apart a device that isn't in the installation at all (42 gives -7) and one
// that is known but has no login (3 gives -3).
void tst_RealPlayOpen::openFailures_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("expected");
    QTest::newRow("unknown device") << 42 << -7;
    QTest::newRow("device not logged in") << 3 << -3;
}

void tst_RealPlayOpen::openFailures()
{
    QFETCH(int, deviceId);
    QFETCH(int, expected);
    TestWindow& window = Window(0);
    QCOMPARE(OpenAndWait(deviceId, 0, 1, 1, window, 1000), expected);
}

void tst_RealPlayOpen::secondWindowOfTheSameKindIsRefused()
{
    TestWindow& first = Window(0);
    TestWindow& second = Window(1);
    QCOMPARE(OpenAndWait(1, 0, 1, 1, first, 1000), 0);
    // Answered, so a window waiting for it does not wait for ever.
    m_hub->Post(Open(1, 0, 1, 1, second, 1001));
    // Draining instead of waiting for a second result makes the count final: everything posted
    // before has been handled, so exactly two results also rules out a third one. The first
    // belongs to the open above, the second to the refusal.
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REALPLAY_RESULT), 2);
    const Inner_Msg_t refused = m_hub->Received(MSG_NOTIFY_REALPLAY_RESULT).last();
    QCOMPARE(refused.nParam[1], -14);
    QCOMPARE(refused.nParam[3], 1001);
    QCOMPARE(m_rig.DecodeChannelOf(&second.Widget()), -1);
    // A refused open must leave no trace: the second window has no decode channel, and the mask
    // still holds nothing but the bit of the first window's kind.
    QCOMPARE(StateOf(1, 0).nStreamTypes, 1);
}

// A thirdKind of 0 means that no third window is opened, and thirdResult is then not looked at.
// Together the rows show that a kind already present is refused with -14, and that a pop-up may
// join while asking for the other stream type, though it gets the one already running.
void tst_RealPlayOpen::sharing_data()
{
    QTest::addColumn<int>("secondKind");
    QTest::addColumn<int>("secondStreamType");
    QTest::addColumn<int>("thirdKind");
    QTest::addColumn<int>("secondResult");
    QTest::addColumn<int>("thirdResult");
    QTest::newRow("alarm pop-up joins, a second one is refused") << 2 << 1 << 2 << 0 << -14;
    QTest::newRow("live window asking the other stream is refused") << 1 << 2 << 0 << -14 << 0;
    QTest::newRow("alarm pop-up with the other stream joins") << 2 << 2 << 0 << 0 << 0;
}

void tst_RealPlayOpen::sharing()
{
    QFETCH(int, secondKind);
    QFETCH(int, secondStreamType);
    QFETCH(int, thirdKind);
    QFETCH(int, secondResult);
    QFETCH(int, thirdResult);
    TestWindow& first = Window(0);
    TestWindow& second = Window(1);
    TestWindow& third = Window(2);
    QCOMPARE(OpenAndWait(1, 1, 1, 1, first, 1000), 0);
    QCOMPARE(OpenAndWait(1, 1, secondStreamType, secondKind, second, 1), secondResult);
    // Sharing is proved by the decode channel: a window that joined reports the same number as the
    // first one, a refused window reports -1.
    const int decode = m_rig.DecodeChannelOf(&first.Widget());
    QCOMPARE(m_rig.DecodeChannelOf(&second.Widget()), secondResult == 0 ? decode : -1);
    // The running stream keeps its type.
    QCOMPARE(StateOf(1, 1).nStreamType, 1);
    if (thirdKind != 0)
        QCOMPARE(OpenAndWait(1, 1, 1, thirdKind, third, 2), thirdResult);
}

// In kindBits a window of kind k sets bit k - 1. Kinds 2 and 5 give 0b00010 | 0b10000 = 0b10010
// whichever came first, and kinds 3 and 1 give 0b00101. In the refused row only the first window's
// bit remains, 0b10000.
void tst_RealPlayOpen::popUpsJoinTheRunningStream_data()
{
    QTest::addColumn<int>("firstKind");
    QTest::addColumn<int>("secondKind");
    QTest::addColumn<int>("secondResult");
    QTest::addColumn<int>("kindBits");
    QTest::newRow("e-map pop-up joins the alarm pop-up") << 2 << 5 << 0 << 0b10010;
    QTest::newRow("e-map pop-up joins a live window") << 1 << 5 << 0 << 0b10001;
    QTest::newRow("alarm pop-up joins the e-map pop-up") << 5 << 2 << 0 << 0b10010;
    QTest::newRow("a second e-map pop-up is refused") << 5 << 5 << -14 << 0b10000;
    QTest::newRow("live window joins the alarm pop-up") << 2 << 1 << 0 << 0b00011;
    QTest::newRow("live window joins a tour's window") << 3 << 1 << 0 << 0b00101;
}

void tst_RealPlayOpen::popUpsJoinTheRunningStream()
{
    QFETCH(int, firstKind);
    QFETCH(int, secondKind);
    QFETCH(int, secondResult);
    QFETCH(int, kindBits);
    TestWindow& first = Window(0);
    TestWindow& second = Window(1);
    QCOMPARE(OpenAndWait(1, 2, 1, firstKind, first, 1), 0);
    // Same channel, same stream type: every open is answered.
    m_hub->Post(Open(1, 2, 1, secondKind, second, 2));
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_REALPLAY_RESULT), 2);
    QCOMPARE(m_hub->Received(MSG_NOTIFY_REALPLAY_RESULT).last().nParam[1], secondResult);
    const int decode = m_rig.DecodeChannelOf(&first.Widget());
    QCOMPARE(m_rig.DecodeChannelOf(&second.Widget()), secondResult == 0 ? decode : -1);
    QCOMPARE(StateOf(1, 2).nStreamTypes, kindBits);
}

// The recording belongs to the stream and not to the window that was open when it started. Closing
// the live window takes its kind out of the mask and leaves 2, the alarm window's bit; stream and
// file end with the last window.
void tst_RealPlayOpen::closingOneOfTwoWindowsKeepsStreamAndRecording()
{
    TestWindow& live = Window(0);
    TestWindow& alarm = Window(1);
    QCOMPARE(OpenAndWait(1, 2, 1, 1, live, 1000), 0);
    // Posted directly because OpenAndWait() has no draw slot to pass on, and this test needs the
    // alarm window's own picture count.
    m_hub->Post(Open(1, 2, 1, 2, alarm, 3, 1));
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(1) > 0, kWait_ms);
    m_hub->Post(Request(MSG_REALPLAY_START_RECORD, 1, 2));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_START_RECORD).nResult, 0);

    m_hub->Post(Close(1, 2, 1, live));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, 0);
    // Despite its name this message reports each recording file that is closed, with the reason in
    // word 1: 0 for a normal stop, 1 for a cut at the pack interval, 2 for a full disk. None may
    // have come yet, as the file is still being written.
    QCOMPARE(m_hub->Count(MSG_NOTIFY_DISK_FULL), 0);
    QCOMPARE(StateOf(1, 2).nStreamTypes, 2);
    // The count is taken after the close, so the ten further pictures must come from the stream
    // that stayed open.
    const int drawn = DrawCounter::Drawn(1);
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(1) > drawn + kPictures, kWait_ms);

    // The file fills from the stream's next key frame on.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.RecordedBytes() > 0, kWait_ms);
    // WaitFor() counts from the oldest message kept, so without clearing, the answer to the first
    // close would satisfy the next wait at once.
    m_hub->Clear();
    m_hub->Post(Close(1, 2, 2, alarm));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, 0);
    const Inner_Msg_t closed = m_hub->WaitFor(MSG_NOTIFY_DISK_FULL);
    QCOMPARE(closed.nParam[1], 0);
    QCOMPARE(closed.nParam[0], 2);
    QVERIFY(QFileInfo(QString::fromUtf8(closed.szText2) + '/' + QString::fromUtf8(closed.szText1)).size() > 0);
    QCOMPARE(StateOf(1, 2).nStreamOpen, 0);
    // The record went with its last window: closing again finds none.
    m_hub->Clear();
    m_hub->Post(Close(1, 2, 2, alarm));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP).nResult, -1);
}

// Stopping a channel differs from closing its last window: the stream ends and the window is
// detached, but the table entry stays. That is why a repeated stop answers 0, whereas channel 3,
// which was not opened, answers -1.
void tst_RealPlayOpen::stopChannelKeepsTheRecord()
{
    TestWindow& window = Window(0);
    QCOMPARE(OpenAndWait(1, 0, 1, 1, window, 1000), 0);
    m_hub->Post(Request(MSG_REALPLAY_STOP_CHANNEL, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_CHANNEL).nResult, 0);
    QCOMPARE(StateOf(1, 0).nStreamOpen, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&window.Widget()), -1);
    // The record stays, without a decode channel: a second stop answers 0 and changes nothing.
    m_hub->Clear();
    m_hub->Post(Request(MSG_REALPLAY_STOP_CHANNEL, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_CHANNEL).nResult, 0);
    m_hub->Clear();
    m_hub->Post(Request(MSG_REALPLAY_STOP_CHANNEL, 1, 3));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_CHANNEL).nResult, -1);
}

// The answer depends on the whole table and not on the device asked for. Stopping a device also
// removes its entries, unlike stopping a channel, so a repeated stop of device 1 finds the table
// empty and answers -1.
void tst_RealPlayOpen::stopDeviceFailsOnlyOnAnEmptyTable()
{
    TestWindow& first = Window(0);
    TestWindow& second = Window(1);
    QCOMPARE(OpenAndWait(1, 0, 1, 1, first, 1000), 0);
    QCOMPARE(OpenAndWait(1, 1, 1, 1, second, 1001), 0);
    // Device 2 has no stream: stopped all the same, device 1's streams untouched.
    m_hub->Post(Request(MSG_REALPLAY_STOP_DEVICE, 2, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_DEVICE).nResult, 0);
    QCOMPARE(StateOf(1, 0).nStreamOpen, 1);
    QVERIFY(m_rig.DecodeChannelOf(&first.Widget()) != -1);
    m_hub->Clear();
    m_hub->Post(Request(MSG_REALPLAY_STOP_DEVICE, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_DEVICE).nResult, 0);
    QCOMPARE(StateOf(1, 0).nStreamOpen, 0);
    QCOMPARE(StateOf(1, 1).nStreamOpen, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&first.Widget()), -1);
    QCOMPARE(m_rig.DecodeChannelOf(&second.Widget()), -1);
    // The table is empty now.
    m_hub->Clear();
    m_hub->Post(Request(MSG_REALPLAY_STOP_DEVICE, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_DEVICE).nResult, -1);
}

void tst_RealPlayOpen::exchangeMovesBothStreams()
{
    TestWindow& a = Window(0);
    TestWindow& b = Window(1);
    QCOMPARE(OpenAndWait(1, 0, 1, 1, a, 1000), 0);
    QCOMPARE(OpenAndWait(1, 1, 1, 1, b, 1001), 0);
    const int decodeA = m_rig.DecodeChannelOf(&a.Widget());
    const int decodeB = m_rig.DecodeChannelOf(&b.Widget());
    // The swap below could not be seen if both windows had the same decode channel or none, so two
    // different valid numbers are required first.
    QVERIFY(decodeA >= 0 && decodeB >= 0 && decodeA != decodeB);

    // Words 0 and 2 name the first stream's device and channel, words 1 and 3 those of the second;
    // words 4 and 5 carry the keys of the windows. Here channel 0 sits in window a and channel 1
    // in window b, and afterwards each window must report the other's decode channel.
    Inner_Msg_t exchange = Request(MSG_REALPLAY_EXCHANGE_WND, 0, 0);
    exchange.nParam[0] = 1;
    exchange.nParam[2] = 0;
    exchange.nParam[1] = 1;
    exchange.nParam[3] = 1;
    exchange.nParam[4] = a.Key();
    exchange.nParam[5] = b.Key();
    m_hub->Post(exchange);
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_EXCHANGE_WND).nResult, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&a.Widget()), decodeB);
    QCOMPARE(m_rig.DecodeChannelOf(&b.Widget()), decodeA);

    // With channel B unknown, channel A's stream still moves.
    exchange.nParam[3] = 3;
    m_hub->Clear();
    m_hub->Post(exchange);
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_EXCHANGE_WND).nResult, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&b.Widget()), decodeA);
}

void tst_RealPlayOpen::switchStreamChangesThePictureSize()
{
    TestWindow& window = Window(0);
    // The spy has to be connected before the open, because the first size may be signalled as soon
    // as pictures arrive.
    QSignalSpy sizes(&window.Widget(), &VideoWindow::sig_VideoResize);
    QCOMPARE(OpenAndWait(1, 0, 1, 1, window, 1000), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!sizes.isEmpty(), kWait_ms);
    QCOMPARE(sizes.last(), (QList<QVariant>{352, 288}));

    // The request names no stream type: the module moves from the running type 1 to type 2. The
    // store is correct once the answer is there, but the new size, 176x144 instead of 352x288,
    // only comes with the sub stream's pictures and is therefore polled.
    m_hub->Post(Request(MSG_REALPLAY_SWITCH_STREAM, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_SWITCH_STREAM).nResult, 0);
    QCOMPARE(StateOf(1, 0).nStreamType, 2);
    QTRY_COMPARE_WITH_TIMEOUT(sizes.last(), (QList<QVariant>{176, 144}), kWait_ms);
}

void tst_RealPlayOpen::watchdogReportsStallAndResume()
{
    // The new hub is built before the assignment destroys the old one, so both exist for a moment.
    // That does no harm here, as the old one has not opened a stream.
    m_hub = std::make_unique<RealPlayHub>(m_rig.Environment(kWatchdogPeriod_ms));
    TestWindow& window = Window(0);
    m_hub->Post(Open(1, 0, 1, 1, window, 1000, 2));
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(2) >= kPictures, kWait_ms);
    m_rig.Sim().Pause();
    // The outcome is kept in a variable so that Resume() runs in any case. A failing QVERIFY or
    // QTRY macro returns from the function at once, which would leave the simulator paused for the
    // tests that follow.
    const bool stalled = QTest::qWaitFor([&] { return m_hub->Count(MSG_NOTIFY_WND_REFRESH_ON) > 0; }, kWait_ms);
    m_rig.Sim().Resume();
    QVERIFY(stalled);
    const Inner_Msg_t stall = m_hub->Received(MSG_NOTIFY_WND_REFRESH_ON).first();
    QCOMPARE(stall.nParam[6], 1);
    QCOMPARE(stall.nParam[7], 0);
    QCOMPARE(stall.nParam[8], 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_hub->Count(MSG_NOTIFY_WND_REFRESH_OFF) > 0, kWait_ms);
    QCOMPARE(m_hub->Received(MSG_NOTIFY_WND_REFRESH_OFF).first().nParam[7], 0);
}

// Code 3 is reported with reason -1, codes 0 and 8 with -2. The codes 7, 9 and -1, tried in the
// test itself, must not close the stream.
void tst_RealPlayOpen::streamEventClosesTheStream_data()
{
    QTest::addColumn<int>("eventCode");
    QTest::addColumn<int>("reason");
    QTest::newRow("code 3") << 3 << -1;
    QTest::newRow("code 0") << 0 << -2;
    QTest::newRow("code 8") << 8 << -2;
}

void tst_RealPlayOpen::streamEventClosesTheStream()
{
    QFETCH(int, eventCode);
    QFETCH(int, reason);
    TestWindow& window = Window(0);
    // The device library numbers its handles 1, 2, 3 ...: the stream the module opens next gets
    // the number after that of a stream opened and closed just before.
    CNetSdkApi* const netSdk = m_rig.SdkManager().GetNetSdk(0);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(1));
    int error = -1;
    const int probe = netSdk->Brav_StartRealPlay(device->LoginHandle, 0, 1, 0, &IgnoreData, this, &error);
    QVERIFY(probe != 0);
    netSdk->Brav_StopRealPlay(probe, device->LoginHandle, 0);
    // No other stream may be opened between the probe and this call, or the handle is no longer
    // probe + 1. If the probe got 5, the module's stream has 6.
    QCOMPARE(OpenAndWait(1, 0, 1, 1, window, 1000), 0);

    // Other codes and other handles change nothing.
    for (const auto& [handle, code] : {std::pair{probe + 1, 7}, std::pair{probe + 1, 9}, std::pair{probe + 1, -1},
                                       std::pair{probe + 100, eventCode}})
        CRealPlayMdl::StreamEventCallback(handle, code, m_hub->Module());
    // Calls the callback directly on the test's thread, with the module as its user pointer, in
    // place of the device library. The notice then has to name device 1 and channel 0 in words 6
    // and 7.
    CRealPlayMdl::StreamEventCallback(probe + 1, eventCode, m_hub->Module());
    const Inner_Msg_t closed = m_hub->WaitFor(MSG_NOTIFY_REALPLAY_CLOSED);
    QCOMPARE(closed.nParam[0], 1);
    QCOMPARE(closed.nParam[1], reason);
    QCOMPARE(closed.nParam[6], 1);
    QCOMPARE(closed.nParam[7], 0);
    QCOMPARE(StateOf(1, 0).nStreamOpen, 0);
    QCOMPARE(m_rig.DecodeChannelOf(&window.Widget()), -1);
    // The record stays: stopping its channel finds it.
    m_hub->Post(Request(MSG_REALPLAY_STOP_CHANNEL, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_REALPLAY_STOP_CHANNEL).nResult, 0);
}

QTEST_MAIN(tst_RealPlayOpen)
#include "tst_realplayopen.moc"
