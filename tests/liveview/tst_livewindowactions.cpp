// A live-view page's windows on a throw-away store with the real device handler: the reconnect
// timer re-opening waiting windows, swapping two windows, region zoom and PTZ by mouse, seen
// in the messages the page and the handler post.

#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "ConfigureMessages.h"
#include "OrgTreeFixture.h"
#include "QMyLabel.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <memory>

namespace {

// The two window kinds the tests use: `swap` expects a window of the first kind to be exchanged
// and one of the second to be refused.
constexpr int kOperatorKind = 1;
constexpr int kTourKind = 3;
constexpr int kZoomButton = BTN_DIGITAL_ZOOM;
constexpr int kWait_ms = 10000;

struct Points
{
    QPoint start;
    QPoint end;
};

// The message carries each point as two 32-bit integers, x then y, in the raw bytes of a text
// field. They are copied out with `memcpy` because the fields are character buffers, not integer
// arrays.
Points PointsOf(const Inner_Msg_t& message)
{
    int32_t first[2] = {};
    int32_t second[2] = {};
    std::memcpy(first, message.szText1, sizeof(first));
    std::memcpy(second, message.szText2, sizeof(second));
    return {QPoint(first[0], first[1]), QPoint(second[0], second[1])};
}

// The cast is unchecked and relies on the grid's windows being `QMyLabel` objects.
QString MessageLine(CLiveViewWidget& page, int index)
{
    return static_cast<QMyLabel*>(page.Grid()->GetHWND(index))->Message();
}

} // namespace

// Each test builds its own page and drives it by slots, grid signals or timer ticks, then reads
// what was posted. Window numbers are page * 1000 + index, so index 7 on page 3 is 3007.
class tst_LiveWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reopenWhenLoggedIn_data();
    void reopenWhenLoggedIn();
    void timerStopsWhenNothingWaits();
    void connectingNoticeEveryTenTicks();
    void reopenValueZeroWaits();
    void swap_data();
    void swap();
    void swapLeavesZoomAndPtz();
    void region_data();
    void region();
    void rectangleEachReport();
    void ptzTable_data();
    void ptzTable();
    void wheelStartsAndStops();
    void mousePtzWithoutChannel();
    void mousePtzLeavesZoom();

private:
    // A device of that factory, logged in, with 4 channels.
    int AddDevice(int devFac = 0);
    // Opens the channel in a window of the page as the handler does; nothing stays posted.
    void Play(int page, int index, int devId, int channel, int kind = kOperatorKind);
    // The posted messages with this id, in the order they were posted; several tests check that
    // order.
    std::vector<Inner_Msg_t> PostedOf(int msgId) const;

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_LiveWindowActions::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
}

void tst_LiveWindowActions::cleanup()
{
    // The handler is a process-wide instance, so it is released after each test to keep its
    // waiting windows from reaching the next one. It goes while the store and the recorded calls
    // still exist.
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

int tst_LiveWindowActions::AddDevice(int devFac)
{
    // The device starts logged in; tests that need a lost connection log it out with
    // `SetLoggedIn`. The factory value matters only to `swap`, which expects 4 and 9 to be
    // refused.
    OrgTreeFixture::Fields fields;
    fields.total = 4;
    fields.devFac = devFac;
    fields.loggedIn = true;
    return m_store->AddDevice("nvr", 0, fields);
}

void tst_LiveWindowActions::Play(int page, int index, int devId, int channel, int kind)
{
    // The handler takes one number for the window: page 1 and index 2 give 1002. The stream type
    // is always 1 here.
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, channel, 1, page * 1000 + index, kind);
    // The logic's answer: the stream runs.
    CHANNELSTATEINFO state;
    // No live-view module runs in these tests, so the state it would report is written by hand.
    // Without an open stream, a swap of this window is refused.
    state.nStreamOpen = 1;
    m_store->Store()->SetChannelState(MakeChannelKey(devId, channel), state);
    // Drops the open message, so a test counts only what its own action posts.
    m_calls->Clear();
}

std::vector<Inner_Msg_t> tst_LiveWindowActions::PostedOf(int msgId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == msgId)
            found.push_back(message);
    }
    return found;
}

// Index 3 becomes window 2003, 74 becomes 2074 and 9 becomes 2009. The rows vary the values that
// must come through the wait unchanged into the open message.
void tst_LiveWindowActions::reopenWhenLoggedIn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("neverFocus");
    QTest::addColumn<bool>("recording");
    QTest::newRow("window 3, main stream") << 3 << 0 << 1 << 0 << false;
    QTest::newRow("window 74, sub stream, never focus") << 74 << 2 << 2 << 1 << false;
    QTest::newRow("recording window") << 9 << 1 << 1 << 0 << true;
}

void tst_LiveWindowActions::reopenWhenLoggedIn()
{
    QFETCH(int, index);
    QFETCH(int, channel);
    QFETCH(int, streamType);
    QFETCH(int, neverFocus);
    QFETCH(bool, recording);
    CLiveViewWidget page(2);
    const int devId = AddDevice();
    m_store->SetLoggedIn(devId, false);
    const int wndNo = 2000 + index;
    // Registers the window as waiting, together with all that is needed to open it again later.
    CDeviceHandle::GetInstance()->WaitForReopen(wndNo, {devId, channel, streamType, kOperatorKind, neverFocus});
    CPlayWndInfo* const wnd = m_store->Context()->GetLiveWndInfo(2, index);
    // Marks the window as one that was recording when it lost its stream; re-opening it must then
    // also start the recording again.
    wnd->m_bRecording = recording ? 1 : 0;
    // The handler asks the main window for the timer, and the recorder only notes the call. The
    // ticks below are therefore made by hand.
    QCOMPARE(m_calls->Calls("StartReconnectTimer").size(), size_t(1));

    // While the device is logged out a tick posts nothing, and the window goes on waiting.
    page.slot_TimerOut();
    QVERIFY(m_calls->Posted().empty());

    m_store->SetLoggedIn(devId, true);
    page.slot_TimerOut();
    const std::vector<Inner_Msg_t> opens = PostedOf(MSG_REALPLAY_OPEN);
    QCOMPARE(opens.size(), size_t(1));
    QCOMPARE(opens[0].nMsgType, int(INNER_MSG_NOTIFY));
    const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(opens[0]);
    QCOMPARE(open.channel, channel);
    QCOMPARE(open.streamType, streamType);
    QCOMPARE(open.wndKind, kOperatorKind);
    QCOMPARE(open.wndKey, wnd->m_nWndKey);
    // Rules out that the comparison before it passed with two unset keys.
    QVERIFY(open.wndKey != 0);
    // The message holds the handle in 32 bits, so the window's value is narrowed the same way for
    // the comparison.
    QCOMPARE(open.wndHandle, int32_t(wnd->m_hWnd));
    QCOMPARE(open.deviceId, devId);
    QCOMPARE(open.wndNo, wndNo);
    QCOMPARE(open.openArg, neverFocus);
    const std::vector<Inner_Msg_t> records = PostedOf(MSG_REALPLAY_START_RECORD);
    QCOMPARE(records.size(), size_t(recording ? 1 : 0));
    if (recording) {
        QCOMPARE(ReadMsg<RealPlayRecordMsg>(records[0]).channel, channel);
        // The record message names its window in `nOrigKey`, with the full number such as 2009.
        QCOMPARE(records[0].nOrigKey, wndNo);
    }
    // The open is under way: the next tick leaves the channel alone.
    CHANNELSTATEINFO state;
    QVERIFY(m_store->Store()->GetChannelState(MakeChannelKey(devId, channel), &state));
    // 0 marks an open whose answer is still due. This value keeps the following tick from posting
    // a second open for the same channel.
    QCOMPARE(state.nOpenResult, 0);
    m_calls->Clear();
    page.slot_TimerOut();
    QVERIFY(m_calls->Posted().empty());
}

void tst_LiveWindowActions::timerStopsWhenNothingWaits()
{
    CLiveViewWidget page(2);
    const int devId = AddDevice();
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    handle->WaitForReopen(2004, {devId, 0, 1, kOperatorKind, 0});
    handle->WaitForReopen(2006, {devId, 1, 1, kOperatorKind, 0});
    // Ten milliseconds let many ticks pass within the test, in place of the page's normal
    // interval.
    page.SetReconnectInterval(10);
    page.slot_startReconnectTimer();
    QVERIFY(page.IsReconnectTimerActive());
    QTRY_COMPARE_WITH_TIMEOUT(PostedOf(MSG_REALPLAY_OPEN).size(), size_t(2), kWait_ms);
    // Both windows are opened in the order of their numbers.
    QCOMPARE(ReadMsg<RealPlayOpenMsg>(PostedOf(MSG_REALPLAY_OPEN)[0]).wndNo, 2004);
    QCOMPARE(ReadMsg<RealPlayOpenMsg>(PostedOf(MSG_REALPLAY_OPEN)[1]).wndNo, 2006);
    // Posting the opens does not stop the timer: both windows still carry the reconnecting flag
    // until they play.
    QVERIFY(page.IsReconnectTimerActive());
    // The handler clears the flags as the windows play again.
    m_store->Context()->GetLiveWndInfo(2, 4)->m_bReconnecting = 0;
    QVERIFY(page.IsReconnectTimerActive());
    m_store->Context()->GetLiveWndInfo(2, 6)->m_bReconnecting = 0;
    // The timer ends itself on a tick that finds no window with the flag set.
    QTRY_VERIFY_WITH_TIMEOUT(!page.IsReconnectTimerActive(), kWait_ms);
    // Still two opens after all those ticks, so neither window was asked for twice.
    QCOMPARE(PostedOf(MSG_REALPLAY_OPEN).size(), size_t(2));
}

void tst_LiveWindowActions::connectingNoticeEveryTenTicks()
{
    CLiveViewWidget page(1);
    const int devId = AddDevice();
    // With the device logged out no open is due, so the notice is the only effect a tick can have
    // here.
    m_store->SetLoggedIn(devId, false);
    constexpr int kIndex = 11;
    CDeviceHandle::GetInstance()->WaitForReopen(1000 + kIndex, {devId, 0, 1, kOperatorKind, 0});
    QList<int> noticeTicks;
    for (int tick = 1; tick <= 25; ++tick) {
        page.slot_TimerOut();
        // The notice is cleared as soon as it is seen. Otherwise it would stay in the window and
        // ticks 11, 12 and so on would be counted as notices too.
        if (!MessageLine(page, kIndex).isEmpty()) {
            noticeTicks << tick;
            QCOMPARE(MessageLine(page, kIndex), TranslateKey(QStringLiteral("LiveView.Connecting device now")));
            page.Grid()->SetMessage(kIndex, QString());
        }
    }
    // 25 ticks give a notice at 10 and at 20; the next would come at 30.
    QCOMPARE(noticeTicks, (QList<int>{10, 20}));
    QVERIFY(m_calls->Posted().empty());
}

void tst_LiveWindowActions::reopenValueZeroWaits()
{
    CLiveViewWidget page(0);
    const int devId = AddDevice();
    CHANNELSTATEINFO state;
    // The device is logged in, so only this 0, an open without its answer, holds the window back.
    state.nOpenResult = 0;
    m_store->Store()->SetChannelState(MakeChannelKey(devId, 2), state);
    CDeviceHandle::GetInstance()->WaitForReopen(5, {devId, 2, 1, kOperatorKind, 0});
    page.slot_startReconnectTimer();
    for (int tick = 0; tick < 3; ++tick)
        page.slot_TimerOut();
    QVERIFY(PostedOf(MSG_REALPLAY_OPEN).empty());
    // The window still waits, so the timer goes on.
    QVERIFY(page.IsReconnectTimerActive());
    // Now the timer does the ticks, and a result of 1 lets the next one post the open.
    page.SetReconnectInterval(10);
    state.nOpenResult = 1;
    m_store->Store()->SetChannelState(MakeChannelKey(devId, 2), state);
    QTRY_COMPARE_WITH_TIMEOUT(PostedOf(MSG_REALPLAY_OPEN).size(), size_t(1), kWait_ms);
}

// Each refused row differs from the first row in a single column, so it shows that this condition
// alone prevents the swap.
void tst_LiveWindowActions::swap_data()
{
    QTest::addColumn<int>("srcKind");
    QTest::addColumn<int>("devFac");
    QTest::addColumn<bool>("replaying");
    QTest::addColumn<bool>("streamOpen");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("live onto empty") << kOperatorKind << 0 << false << true << true;
    QTest::newRow("tour window") << kTourKind << 0 << false << true << false;
    QTest::newRow("DevFac 9") << kOperatorKind << 9 << false << true << false;
    QTest::newRow("DevFac 4") << kOperatorKind << 4 << false << true << false;
    QTest::newRow("replaying channel") << kOperatorKind << 0 << true << true << false;
    QTest::newRow("stream not open") << kOperatorKind << 0 << false << false << false;
}

void tst_LiveWindowActions::swap()
{
    QFETCH(int, srcKind);
    QFETCH(int, devFac);
    QFETCH(bool, replaying);
    QFETCH(bool, streamOpen);
    QFETCH(bool, swapped);
    CLiveViewWidget page(1);
    const int devId = AddDevice(devFac);
    // The source is window 1002 with channel 3. Index 5 stays empty as the target.
    Play(1, 2, devId, 3, srcKind);
    const QString key = MakeChannelKey(devId, 3);
    // Marks the channel as being replayed in window 1002.
    if (replaying)
        m_store->Store()->SetChannelFlag(key, true, 1002);
    // A default state replaces the open one that `Play` stored, as if the stream had not started.
    if (!streamOpen)
        m_store->Store()->SetChannelState(key, CHANNELSTATEINFO());
    const CPlayWndInfo* const src = m_store->Context()->GetLiveWndInfo(1, 2);
    const CPlayWndInfo* const dst = m_store->Context()->GetLiveWndInfo(1, 5);

    // The grid reports plain indexes; the page turns 2 and 5 into the numbers 1002 and 1005.
    emit page.Grid()->sig_ChangeWnd(2, 5);

    // A refused swap posts nothing at all, so the source's picture region is not reset either.
    if (!swapped) {
        QVERIFY(m_calls->Posted().empty());
        return;
    }
    const std::vector<Inner_Msg_t> requests = PostedOf(MSG_REALPLAY_EXCHANGE_WND);
    QCOMPARE(requests.size(), size_t(1));
    // This goes out as a request, unlike the region message, because the play states change only
    // with the reply.
    QCOMPARE(requests[0].nMsgType, int(INNER_MSG_REQUEST));
    const RealPlayExchangeMsg exchange = ReadMsg<RealPlayExchangeMsg>(requests[0]);
    // A is the source, B the target, except for the window numbers, whose words come the other
    // way round.
    QCOMPARE(exchange.deviceA, devId);
    // An empty target is sent with device 0 and channel 0; its window key is still the real one.
    QCOMPARE(exchange.deviceB, 0);
    QCOMPARE(exchange.channelA, 3);
    QCOMPARE(exchange.channelB, 0);
    QCOMPARE(exchange.wndKeyA, src->m_nWndKey);
    QCOMPARE(exchange.wndKeyB, dst->m_nWndKey);
    QCOMPARE(exchange.wndNoB, 1002);
    QCOMPARE(exchange.wndNoA, 1005);
    // The live source returns to the full picture; the empty target has nothing to reset.
    const std::vector<Inner_Msg_t> regions = PostedOf(MSG_REALPLAY_SET_REGION);
    QCOMPARE(regions.size(), size_t(1));
    QCOMPARE(ReadMsg<RealPlayDrawMsg>(regions[0]).wndNo, 1002);
    QCOMPARE(ReadMsg<RealPlayDrawMsg>(regions[0]).enable, false);

    // The reply moves the play states; the target now plays the channel.
    CDeviceHandle::GetInstance()->OnResponse(requests[0], ReplyTo(requests[0], 0));
    QCOMPARE(dst->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(dst->m_nChannel, 3);
    QCOMPARE(src->m_nPlayState, int(PLAY_IDLE));
}

void tst_LiveWindowActions::swapLeavesZoomAndPtz()
{
    CLiveViewWidget page(0);
    const int devId = AddDevice();
    Play(0, 0, devId, 0);
    Play(0, 1, devId, 1);
    CGlobalContext* const context = m_store->Context();
    CPlayWndInfo* const first = context->GetLiveWndInfo(0, 0);
    CPlayWndInfo* const second = context->GetLiveWndInfo(0, 1);
    page.RunWindowMenu(3); // region zoom on the active window 0
    // Mouse PTZ works on the active window, so the second window is made active while the first
    // keeps its zoom.
    context->m_nActiveLiveWnd[0] = 1;
    page.slot_MousePtz();
    // Mode 2 is region zoom and 1 is PTZ by mouse; 0, checked after the swap, means neither.
    QCOMPARE(first->m_nFunctionMode, 2);
    QCOMPARE(second->m_nFunctionMode, 1);
    QVERIFY(page.Grid()->btncheck(0, Btn_type_EX(kZoomButton)));
    // Switching the modes on may have posted messages of its own, and only those of the swap are
    // to be counted.
    m_calls->Clear();

    page.slot_ExchangeDisplay(0, 1);

    QCOMPARE(PostedOf(MSG_REALPLAY_EXCHANGE_WND).size(), size_t(1));
    QCOMPARE(first->m_nFunctionMode, 0);
    QCOMPARE(second->m_nFunctionMode, 0);
    QVERIFY(!page.Grid()->btncheck(0, Btn_type_EX(kZoomButton)));
    QVERIFY(!page.Grid()->btncheck(1, Btn_type_EX(kZoomButton)));
    // Both windows play, so both return to the full picture, source first, though only window 0
    // was zoomed. In `swap` the target is empty and a single message is expected.
    QList<int> fullPicture;
    for (const Inner_Msg_t& message : PostedOf(MSG_REALPLAY_SET_REGION)) {
        QCOMPARE(ReadMsg<RealPlayDrawMsg>(message).enable, false);
        QCOMPARE(PointsOf(message).end, QPoint(0, 0));
        fullPicture << ReadMsg<RealPlayDrawMsg>(message).wndNo;
    }
    QCOMPARE(fullPicture, (QList<int>{0, 1}));
}

// A drag enlarges when it ends to the right of its start. From 10 to 200 enlarges, from 200 to 10
// does not, and neither does 0 to -5. The last row shows that a start at (0, 0) alone does not
// count as no region.
void tst_LiveWindowActions::region_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<bool>("enlarged");
    QTest::newRow("left to right") << QPoint(10, 20) << QPoint(200, 150) << true;
    QTest::newRow("right to left") << QPoint(200, 20) << QPoint(10, 150) << false;
    QTest::newRow("both null") << QPoint(0, 0) << QPoint(0, 0) << false;
    QTest::newRow("end left of the window") << QPoint(0, 20) << QPoint(-5, 150) << false;
    QTest::newRow("from the left edge") << QPoint(0, 0) << QPoint(1, 1) << true;
}

void tst_LiveWindowActions::region()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(bool, enlarged);
    CLiveViewWidget page(3);
    const int devId = AddDevice();
    // Window 7 of page 3, which the message must name as 3007; window 8 stays empty.
    Play(3, 7, devId, 2);
    const CPlayWndInfo* const wnd = m_store->Context()->GetLiveWndInfo(3, 7);

    emit page.Grid()->sig_SelectRegion(7, start, end);
    // A window that plays nothing posts nothing.
    emit page.Grid()->sig_SelectRegion(8, start, end);

    const std::vector<Inner_Msg_t> posted = m_calls->Posted();
    // Two reports were sent but one message is posted: the one for the playing window.
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_REALPLAY_SET_REGION));
    QCOMPARE(posted[0].nMsgType, int(INNER_MSG_NOTIFY));
    const RealPlayDrawMsg region = ReadMsg<RealPlayDrawMsg>(posted[0]);
    QCOMPARE(region.enable, enlarged);
    QCOMPARE(region.channel, 2);
    QCOMPARE(region.streamType, 1);
    QCOMPARE(region.wndKey, wnd->m_nWndKey);
    QCOMPARE(region.deviceId, devId);
    QCOMPARE(region.wndNo, 3007);
    // Both points are passed on as reported, even when `enable` is false.
    QCOMPARE(PointsOf(posted[0]).start, start);
    QCOMPARE(PointsOf(posted[0]).end, end);
}

void tst_LiveWindowActions::rectangleEachReport()
{
    CLiveViewWidget page(2);
    const int devId = AddDevice();
    Play(2, 4, devId, 1);
    // Reports as they come during a drag: the start stays at (5, 5) and the end moves by (10, 8)
    // at each step.
    for (int step = 1; step <= 5; ++step)
        emit page.Grid()->sig_RectanglePoint(4, QPoint(5, 5), QPoint(5 + step * 10, 5 + step * 8));
    emit page.Grid()->sig_RectanglePoint(4, QPoint(0, 0), QPoint(0, 0));
    emit page.Grid()->sig_RectanglePoint(5, QPoint(5, 5), QPoint(50, 50));

    const std::vector<Inner_Msg_t> posted = m_calls->Posted();
    // Five steps and the report with null points make six. The report for window 5, which plays
    // nothing, adds none.
    QCOMPARE(posted.size(), size_t(6));
    for (size_t i = 0; i < posted.size(); ++i) {
        QCOMPARE(posted[i].nMsgId, int(MSG_REALPLAY_DRAW_RECT));
        const RealPlayDrawMsg draw = ReadMsg<RealPlayDrawMsg>(posted[i]);
        QCOMPARE(draw.channel, 1);
        QCOMPARE(draw.deviceId, devId);
        // This message carries the bare index 4 and names the page in its own field, while the
        // region message uses the combined number.
        QCOMPARE(draw.wndNo, 4);
        QCOMPARE(draw.page, 2);
    }
    // Entry 2 is step 3: 5 + 3 * 10 = 35 and 5 + 3 * 8 = 29.
    QCOMPARE(PointsOf(posted[2]).end, QPoint(35, 29));
    // The null rectangle is passed on like the others and not dropped as empty.
    QCOMPARE(PointsOf(posted[5]).start, QPoint(0, 0));
    QCOMPARE(PointsOf(posted[5]).end, QPoint(0, 0));
}

// The codes come from the grid, the commands go to the device. Codes 0, 9 and 10 are sent as lens
// messages, 1 to 8 as moves. Note the diagonals: code 6, down-left, is command 34 and code 7,
// up-right, is 33.
void tst_LiveWindowActions::ptzTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("msgId");
    QTest::newRow("0 centre") << 0 << 8 << int(MSG_PTZ_LENS);
    QTest::newRow("1 up") << 1 << 0 << int(MSG_PTZ_MOVE);
    QTest::newRow("2 down") << 2 << 1 << int(MSG_PTZ_MOVE);
    QTest::newRow("3 left") << 3 << 2 << int(MSG_PTZ_MOVE);
    QTest::newRow("4 right") << 4 << 3 << int(MSG_PTZ_MOVE);
    QTest::newRow("5 up-left") << 5 << 32 << int(MSG_PTZ_MOVE);
    QTest::newRow("6 down-left") << 6 << 34 << int(MSG_PTZ_MOVE);
    QTest::newRow("7 up-right") << 7 << 33 << int(MSG_PTZ_MOVE);
    QTest::newRow("8 down-right") << 8 << 35 << int(MSG_PTZ_MOVE);
    QTest::newRow("9 wheel forward") << 9 << 4 << int(MSG_PTZ_LENS);
    QTest::newRow("10 wheel backward") << 10 << 5 << int(MSG_PTZ_LENS);
    // The command -1 is only a mark for the test that nothing may be posted; the message id of
    // this row is not compared.
    QTest::newRow("11 unknown") << 11 << -1 << 0;
}

void tst_LiveWindowActions::ptzTable()
{
    QFETCH(int, code);
    QFETCH(int, command);
    QFETCH(int, msgId);
    CLiveViewWidget page(1);
    const int devId = AddDevice();
    Play(1, 3, devId, 2);
    // Window 3 plays and is active, while the reports below name window 9, which plays nothing.
    m_store->Context()->m_nActiveLiveWnd[1] = 3;

    // The window named in the report does not matter: the active window is steered.
    emit page.Grid()->sig_SendPtzCommand(9, code, 0);
    // The last argument tells start from stop: 0 for the first report, 1 for this one.
    emit page.Grid()->sig_SendPtzCommand(9, code, 1);

    const std::vector<Inner_Msg_t> posted = m_calls->Posted();
    if (command < 0) {
        QVERIFY(posted.empty());
        return;
    }
    QCOMPARE(posted.size(), size_t(2));
    for (size_t i = 0; i < posted.size(); ++i) {
        QCOMPARE(posted[i].nMsgId, msgId);
        const PtzCommandMsg ptz = ReadMsg<PtzCommandMsg>(posted[i]);
        QCOMPARE(ptz.command, command);
        QCOMPARE(ptz.channel, 2);
        QCOMPARE(ptz.deviceId, devId);
        // The messages keep the order of the reports, so entry 0 is the start and entry 1 the
        // stop.
        QCOMPARE(ptz.stop, int(i));
        // The page's speed, 8 until the panel changes it.
        QCOMPARE(ptz.value, m_store->Context()->m_nPtzSpeed[1]);
    }
}

void tst_LiveWindowActions::wheelStartsAndStops()
{
    CLiveViewWidget page(0);
    page.resize(800, 600);
    page.show();
    // The label needs its laid-out size before its centre is computed and the event is sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const int devId = AddDevice();
    Play(0, 0, devId, 1);
    m_store->Context()->m_nActiveLiveWnd[0] = 0;
    // Switches the active window to PTZ by mouse, the mode in which its wheel steers the camera.
    page.slot_MousePtz();
    auto* const label = static_cast<QWidget*>(page.Grid()->GetHWND(0));
    const QPointF centre(label->width() / 2.0, label->height() / 2.0);
    // A vertical angle of 120 is one notch of a usual wheel, turned forward. In the table above
    // that is code 9 and so command 4.
    QWheelEvent wheel(centre, label->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(label, &wheel);

    // A wheel has no release, so one turn has to yield both the start and the stop. The wait
    // allows the stop to come later than the start.
    QTRY_COMPARE_WITH_TIMEOUT(m_calls->Posted().size(), size_t(2), kWait_ms);
    const std::vector<Inner_Msg_t> posted = m_calls->Posted();
    QCOMPARE(ReadMsg<PtzCommandMsg>(posted[0]).command, 4);
    QCOMPARE(ReadMsg<PtzCommandMsg>(posted[0]).stop, 0);
    QCOMPARE(ReadMsg<PtzCommandMsg>(posted[1]).command, 4);
    QCOMPARE(ReadMsg<PtzCommandMsg>(posted[1]).stop, 1);
}

void tst_LiveWindowActions::mousePtzWithoutChannel()
{
    CLiveViewWidget page(0);
    m_store->Context()->m_nActiveLiveWnd[0] = 2;
    auto* const button = page.findChild<QPushButton*>(QStringLiteral("btnMouse"));
    QVERIFY(button);
    // `click()` does nothing on a disabled button, so it is enabled first to reach the page's own
    // check for a channel.
    button->setEnabled(true);
    button->click();
    // The click would leave a checkable button pressed; with no channel in the window the page has
    // to take that back.
    QVERIFY(!button->isChecked());
    // The mode keeps its -1. A window that has left PTZ or zoom holds 0 instead.
    QCOMPARE(m_store->Context()->GetLiveWndInfo(0, 2)->m_nFunctionMode, -1);
    QVERIFY(m_calls->Posted().empty());
}

void tst_LiveWindowActions::mousePtzLeavesZoom()
{
    CLiveViewWidget page(0);
    // Nine windows a grid page, so window 6 is in view.
    page.setPageNum(9);
    const int devId = AddDevice();
    Play(0, 6, devId, 0);
    m_store->Context()->m_nActiveLiveWnd[0] = 6;
    CPlayWndInfo* const wnd = m_store->Context()->GetLiveWndInfo(0, 6);
    // Entry 3 toggles region zoom on the active window; its button in the grid shows the state.
    page.RunWindowMenu(3);
    QVERIFY(page.Grid()->btncheck(6, Btn_type_EX(kZoomButton)));
    m_calls->Clear();

    // The two modes exclude each other: starting PTZ releases the zoom button and sends one region
    // message with `enable` false, so the camera is steered on the full picture.
    page.slot_MousePtz();
    QCOMPARE(wnd->m_nFunctionMode, 1);
    QVERIFY(!page.Grid()->btncheck(6, Btn_type_EX(kZoomButton)));
    const std::vector<Inner_Msg_t> regions = PostedOf(MSG_REALPLAY_SET_REGION);
    QCOMPARE(regions.size(), size_t(1));
    QCOMPARE(ReadMsg<RealPlayDrawMsg>(regions[0]).enable, false);

    // A second call switches PTZ off and leaves mode 0; the earlier zoom does not come back.
    page.slot_MousePtz();
    QCOMPARE(wnd->m_nFunctionMode, 0);
    // Zoom off from the menu also returns to the full picture.
    page.RunWindowMenu(3);
    // Cleared between the two menu calls, so the one region message counted below belongs to
    // switching the zoom off.
    m_calls->Clear();
    page.RunWindowMenu(3);
    QCOMPARE(wnd->m_nFunctionMode, 0);
    QCOMPARE(PostedOf(MSG_REALPLAY_SET_REGION).size(), size_t(1));
}

QTEST_MAIN(tst_LiveWindowActions)
#include "tst_livewindowactions.moc"
