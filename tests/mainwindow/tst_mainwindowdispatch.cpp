// Where the dispatcher sends each notification and response, through the real pump.

#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "CaptureFileNames.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"
#include "WndKind.h"

#include <QtTest>

#include <mutex>

namespace {

// These three numbers tie the rows to the setups: a message finds the window of ShowChannelLive
// only because both use the same device and channel. Channels count from 0, so kChannel 1 appears
// as "Channel2" in the tips of noReplaySaysWhy_data.
constexpr int kDevice = 3;
constexpr int kChannel = 1;
constexpr int kLiveIndex = 5;

// The playback page as the dispatcher reaches it; calls arrive on the pump thread.
class RecordingPlaybackPage : public QWidget, public IPlaybackPageReplies
{
public:
    // Keeps the id of the request and the sequence number of the response, so one entry covers
    // both halves of the pair. The sequence number differs from run to run, and responses() cuts
    // it off before comparing.
    void OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override
    {
        Add(QStringLiteral("ack %1 %2").arg(request.nMsgId).arg(response.nSeq));
    }
    void OnLogicMsgNotify(const Inner_Msg_t& message) override { Add(QStringLiteral("notify %1").arg(message.nMsgId)); }
    void ShowWndMessage(int index, const QString& text) override
    {
        Add(QStringLiteral("message %1 %2").arg(index).arg(text));
    }

    // Hands out a copy made under the lock, so a test can compare it while the pump thread goes on
    // adding.
    QStringList Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    // The single writer of m_calls; all three overrides go through it, so the lock has to be right
    // in one place only.
    void Add(const QString& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls << call;
    }
    // Mutable because Calls() is const and still has to lock.
    mutable std::mutex m_mutex;
    // Grows for the whole run and is not cleared between rows. Each test therefore notes the
    // length beforehand and compares only what mid() returns after it.
    QStringList m_calls;
};

// The events page as the window feeds it: the keys of the alarms it is handed, on the GUI thread.
class RecordingEventPage : public QWidget
{
    Q_OBJECT
public:
    // Needs no lock, unlike the playback page's list, since it is written and read on the GUI
    // thread. A key delivered twice is kept twice, so the tests that expect a one-key list also
    // catch a doubled delivery.
    QList<long> m_keys;
public slots:
    void slot_InsertAlarmInfo(long key) { m_keys << key; }
};

// The registry's playback page, made once for the process.
RecordingPlaybackPage* PlaybackPage()
{
    // A dynamic_cast, since the class has no Q_OBJECT and qobject_cast would not compile for it.
    // It yields null if the registry holds another kind of page; initTestCase checks that once,
    // and the other tests use the result unchecked.
    return dynamic_cast<RecordingPlaybackPage*>(CGuiCenter::GetInstance()->GetPlayBackWidget());
}

// Live window kLiveIndex of page 0 plays the channel; active and wanting sound as asked.
void ShowChannelLive(CGlobalContext* context, bool active, bool sound)
{
    CPlayWndInfo* wnd = context->GetLiveWndInfo(0, kLiveIndex);
    wnd->m_nPlayState = PLAY_LIVE;
    wnd->m_nDevId = kDevice;
    wnd->m_nChannel = kChannel;
    wnd->m_bSound = sound ? 1 : 0;
    context->m_nCurLivePage = 0;
    // The active window is kept per page, hence index 0 to match the current page. When the
    // channel is not to be active, window 6 is named instead of 5: the channel is still shown on
    // the page, but another window has the focus.
    context->m_nActiveLiveWnd[0] = active ? kLiveIndex : kLiveIndex + 1;
}

// Builds a notification from one of the typed views: the rig supplies a message with the id,
// WriteMsg puts the view's fields into it, and the result goes in last so that it stands whatever
// was there before.
template <typename View>
Inner_Msg_t Notification(int msgId, const View& view, int result = 0)
{
    Inner_Msg_t message = MainWindowRig::Notify(msgId);
    WriteMsg(view, message);
    message.nResult = result;
    return message;
}

// Works on its own copy, so it can wrap a Notification() call directly. qstrncpy cuts a text that
// is too long and still ends it with a zero. For a recording, text1 is the file name and text2 the
// folder, which the tip joins as "/rec/c1.mp4"; for a picture, text1 is already the full path.
Inner_Msg_t WithTexts(Inner_Msg_t message, const char* text1, const char* text2 = "")
{
    qstrncpy(message.szText1, text1, sizeof(message.szText1));
    qstrncpy(message.szText2, text2, sizeof(message.szText2));
    return message;
}

// Returns the id the store gave the device; callers that check it expect a value above 0. The
// store is shared by the whole process and nothing here takes the device out again, so it is still
// there for later tests.
int AddStoredDevice(const char* name)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 30001;
    return CDataCenter::GetInstance()->AddDevice(&device);
}

// State to prepare before the message is pushed. It travels through the data table as an int, so
// each row casts it to match the type of the "setup" column, which Qt Test checks.
enum Setup { NoSetup, LiveActiveSound, LiveInactive, LiveSilent, ReplayFlagSet, ReplayFlagClear };

} // namespace

// Qt Test runs the slots in the order they are declared, after initTestCase, and that order
// matters: deviceAlarmReachesTheAlarmLog wants the events page that was made before the window,
// while eventPageMadeAgainListsAlarms destroys that page and has a new one made.
class tst_MainWindowDispatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void notifications_data();
    void notifications();
    void responses_data();
    void responses();
    void deviceAlarmReachesTheAlarmLog();
    void eventPageMadeAgainListsAlarms();
    void alarmLinkTakesItsEvent();
    void saveDeviceWritesTheStore();
    void noReplaySaysWhy_data();
    void noReplaySaysWhy();
};

void tst_MainWindowDispatch::initTestCase()
{
    // Before the registry first stands: it makes the events page at once.
    CGuiCenter::SetPageFactory(TAB_EVENT, [](int) { return new RecordingEventPage; });
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, [](int) { return new RecordingPlaybackPage; });
    // Makes the playback page now, after both factories are in place. If it is missing or of the
    // wrong type, the failure here stops Qt Test from running the other tests, which would
    // dereference null.
    QVERIFY(PlaybackPage());
}

void tst_MainWindowDispatch::notifications_data()
{
    // One row is one message with all that it may cause. The signals are compared as a whole list,
    // in order, so an empty list means that no signal at all may come.
    QTest::addColumn<Inner_Msg_t>("message");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QStringList>("expected");
    // The arguments of the last expected signal, "" when they do not matter.
    QTest::addColumn<QString>("args");
    // What the playback page must have recorded during the row; an empty list says that it must
    // not have been called.
    QTest::addColumn<QStringList>("playbackCalls");

    const QString password = QStringLiteral("Please enter the right decode password!");
    using N = Inner_Msg_t;
    QTest::newRow("0 dropped") << MainWindowRig::Notify(0) << int(NoSetup) << QStringList() << "" << QStringList();
    QTest::newRow("35 dropped") << MainWindowRig::Notify(35) << int(NoSetup) << QStringList() << "" << QStringList();
    // The id and device are those of row "17 device updated", which does raise a signal. Only
    // nMsgType differs, so this row shows that the kind alone is enough to have a message dropped.
    N kind3 = Notification(MSG_NOTIFY_UPDATE_DEVICE, DeviceMsg{kDevice});
    kind3.nMsgType = 3;
    QTest::newRow("kind 3 dropped") << kind3 << int(NoSetup) << QStringList() << "" << QStringList();
    QTest::newRow("1 device lost") << Notification(MSG_NOTIFY_DEVICE_DISCONNECT, DeviceDisconnectMsg{kDevice, 0})
                                   << int(NoSetup) << QStringList{"sig_OnLogicMsgNotify"} << "1/0/0" << QStringList();
    QTest::newRow("3 live view failed")
        << Notification(MSG_NOTIFY_REALPLAY_RESULT, RealPlayResultMsg{kChannel, -1, kLiveIndex, kDevice, WND_KIND_LIVE})
        << int(LiveActiveSound) << QStringList{"sig_SetWndMessage"} << "" << QStringList();
    // A single message with three signals; the comparison also fixes their order.
    QTest::newRow("6 live view closed") << Notification(MSG_NOTIFY_REALPLAY_CLOSED,
                                                        RealPlayClosedMsg{1, 0, kDevice, kChannel})
                                        << int(LiveActiveSound)
                                        << QStringList{"sig_resetWnd", "sig_freshRtMonitor", "sig_SetWndMessage"} << ""
                                        << QStringList();
    // The message names a device and a channel, but the signal names a window. The expected "5,1"
    // can only come out if the dispatcher looks up which window plays the channel, hence the live
    // setup. Refresh off is the same with "5,0".
    QTest::newRow("7 refresh on") << Notification(MSG_NOTIFY_WND_REFRESH_ON, WndRefreshMsg{kDevice, kChannel, 0})
                                  << int(LiveActiveSound) << QStringList{"sig_EnableRefresWnd"}
                                  << QStringLiteral("%1,1").arg(kLiveIndex) << QStringList();
    QTest::newRow("8 refresh off") << Notification(MSG_NOTIFY_WND_REFRESH_OFF, WndRefreshMsg{kDevice, kChannel, 0})
                                   << int(LiveActiveSound) << QStringList{"sig_EnableRefresWnd"}
                                   << QStringLiteral("%1,0").arg(kLiveIndex) << QStringList();
    // Goes to the playback page by a direct call and raises no signal of the window.
    QTest::newRow("9 playback event") << Notification(MSG_NOTIFY_PLAYBACK_EVENT, PlaybackEventMsg{1, 0, 7, 0, 0})
                                      << int(NoSetup) << QStringList() << "" << QStringList{"notify 9"};
    // The result comes first in the signal, followed by the two values of the view: result 1 with
    // {4, 2} gives "1,4,2".
    QTest::newRow("11 search") << Notification(MSG_NOTIFY_SEARCH_RESULT, SearchResultMsg{4, 2}, 1) << int(NoSetup)
                               << QStringList{"sig_searchResult"} << "1,4,2" << QStringList();
    // A recording the operator stopped is answered also over a full screen (4); one closed by
    // itself is told as a plain file notice (1).
    QTest::newRow("12 recording stopped")
        << WithTexts(Notification(MSG_NOTIFY_DISK_FULL, RecordClosedMsg{kChannel, RECORD_STOPPED, kDevice, 0, 0}),
                     "c1.mp4", "/rec")
        << int(NoSetup) << QStringList{"sig_showTipMessage"} << "/rec/c1.mp4,4" << QStringList();
    // The three other reasons use the same message as the stopped recording, so the reason alone
    // turns the last number of the tip from 4 to 1.
    for (const auto& [reason, name] : {std::pair{RECORD_PACKED, "packed"}, std::pair{RECORD_DISK_FULL, "disk full"},
                                       std::pair{RECORD_DEVICE_LOST, "device lost"}}) {
        QTest::newRow(qPrintable(QStringLiteral("12 recording closed, %1").arg(QLatin1String(name))))
            << WithTexts(Notification(MSG_NOTIFY_DISK_FULL, RecordClosedMsg{kChannel, reason, kDevice, 0, 0}),
                         "c1.mp4", "/rec")
            << int(NoSetup) << QStringList{"sig_showTipMessage"} << "/rec/c1.mp4,1" << QStringList();
    }
    // Same as "12 recording stopped" except for the result of -1: a failed close gives no tip,
    // even though a file name and folder are present.
    QTest::newRow("12 failed") << WithTexts(Notification(MSG_NOTIFY_DISK_FULL,
                                                         RecordClosedMsg{kChannel, RECORD_STOPPED, kDevice, 0, 0}, -1),
                                            "c1.mp4", "/rec")
                               << int(NoSetup) << QStringList() << "" << QStringList();
    QTest::newRow("13 recycle") << MainWindowRig::Notify(MSG_NOTIFY_DISK_RECYCLE) << int(NoSetup) << QStringList() << ""
                                << QStringList();
    // The volume reaches the controls only if the channel is in a window, that window is the
    // active one, and it wants sound. This row meets all three conditions, and each of the next
    // three breaks exactly one, the last by naming channel 2, which no window plays.
    QTest::newRow("14 active window wanting sound")
        << Notification(MSG_NOTIFY_VOLUME, RealPlayVolumeMsg{kChannel, 66, kDevice}) << int(LiveActiveSound)
        << QStringList{"sig_setVoice"} << "66" << QStringList();
    QTest::newRow("14 window not active") << Notification(MSG_NOTIFY_VOLUME, RealPlayVolumeMsg{kChannel, 66, kDevice})
                                          << int(LiveInactive) << QStringList() << "" << QStringList();
    QTest::newRow("14 window without sound")
        << Notification(MSG_NOTIFY_VOLUME, RealPlayVolumeMsg{kChannel, 66, kDevice}) << int(LiveSilent) << QStringList()
        << "" << QStringList();
    QTest::newRow("14 channel in no window")
        << Notification(MSG_NOTIFY_VOLUME, RealPlayVolumeMsg{kChannel + 1, 66, kDevice}) << int(LiveActiveSound)
        << QStringList() << "" << QStringList();
    // These two rows sit on either side of the border between live and playback windows. Number 74
    // is still a live window and is told by signal; 75 is the first playback window, and the page
    // is called with its own index, 0.
    QTest::newRow("15 window 74") << Notification(MSG_NOTIFY_DECODE_PASSWORD, DecodePasswordMsg{74, 0}) << int(NoSetup)
                                  << QStringList{"sig_SetWndMessage"} << "74,0," + password << QStringList();
    QTest::newRow("15 window 75") << Notification(MSG_NOTIFY_DECODE_PASSWORD, DecodePasswordMsg{75, 0}) << int(NoSetup)
                                  << QStringList() << "" << QStringList{"message 0 " + password};
    // The operator's snapshot (kind 14) is answered also over a full screen; one taken on an alarm
    // is a plain file notice.
    QTest::newRow("16 snapshot") << WithTexts(Notification(MSG_NOTIFY_RECORD_FILE,
                                                           PictureFileMsg{kChannel, kUserCaptureKind, kDevice, 0}),
                                              "/pic/a.jpg")
                                 << int(NoSetup) << QStringList{"sig_showTipMessage"} << "/pic/a.jpg,4" << QStringList();
    QTest::newRow("16 alarm picture") << WithTexts(
                                             Notification(MSG_NOTIFY_RECORD_FILE, PictureFileMsg{kChannel, 0, kDevice, 0}),
                                             "/pic/a.jpg")
                                      << int(NoSetup) << QStringList{"sig_showTipMessage"} << "/pic/a.jpg,1"
                                      << QStringList();
    QTest::newRow("16 empty text") << Notification(MSG_NOTIFY_RECORD_FILE, PictureFileMsg{kChannel, 0, kDevice, 0})
                                   << int(NoSetup) << QStringList() << "" << QStringList();
    // A negative result suppresses the tip even though the path is filled in.
    QTest::newRow("16 failed") << WithTexts(
                                      Notification(MSG_NOTIFY_RECORD_FILE, PictureFileMsg{kChannel, 0, kDevice, 0}, -3),
                                      "/pic/a.jpg")
                               << int(NoSetup) << QStringList() << "" << QStringList();
    QTest::newRow("17 device updated") << Notification(MSG_NOTIFY_UPDATE_DEVICE, DeviceMsg{kDevice}) << int(NoSetup)
                                       << QStringList{"sig_UpdateDevice"} << QString::number(kDevice) << QStringList();
    QTest::newRow("18 colour of the active window")
        << Notification(MSG_NOTIFY_COLOR, ColorMsg{kChannel, 10, 20, 30, kDevice, 40}) << int(LiveActiveSound)
        << QStringList{"sig_setColor"} << "10,20,30,40" << QStringList();
    QTest::newRow("18 colour of another window")
        << Notification(MSG_NOTIFY_COLOR, ColorMsg{kChannel, 10, 20, 30, kDevice, 40}) << int(LiveInactive)
        << QStringList() << "" << QStringList();
    // A run of ids shares one signal, which carries the id so that the receiver can tell the
    // answers apart. The upper bound is exclusive: MSG_NOTIFY_DEV_STATE uses the same view but has
    // a signal of its own, tested in the next row.
    for (int id = MSG_NOTIFY_CLOUD_RESULT; id < MSG_NOTIFY_DEV_STATE; ++id) {
        QTest::newRow(qPrintable(QStringLiteral("%1 cloud result").arg(id)))
            << Notification(id, CloudAnswerMsg{-7, 0}) << int(NoSetup) << QStringList{"sig_DanaResult"}
            << QStringLiteral("%1,-7").arg(id) << QStringList();
    }
    QTest::newRow("28 device state") << Notification(MSG_NOTIFY_DEV_STATE, CloudAnswerMsg{1, 0}) << int(NoSetup)
                                     << QStringList{"sig_DevStutasResult"} << "1" << QStringList();
    QTest::newRow("29 replay started") << Notification(MSG_NOTIFY_REPLAY_START, ReplayStateMsg{kChannel, 5, kDevice})
                                       << int(ReplayFlagSet) << QStringList{"sig_ReplayChange"} << "1005,1"
                                       << QStringList();
    // The message carries 0 and the flag was cleared with 0, yet the signal must name 1005. The
    // number given when the flag was set therefore has to outlast the clearing, or the stop could
    // not be matched to its window.
    QTest::newRow("30 replay stopped") << Notification(MSG_NOTIFY_REPLAY_STOP, ReplayStateMsg{kChannel, 0, kDevice})
                                       << int(ReplayFlagClear) << QStringList{"sig_ReplayChange"} << "1005,0"
                                       << QStringList();
    QTest::newRow("31 no record") << MainWindowRig::Notify(MSG_NOTIFY_NO_RECORD) << int(NoSetup)
                                  << QStringList{"sig_showTipMessage"} << "" << QStringList();
    QTest::newRow("32 replay position") << Notification(MSG_NOTIFY_REPLAY_POS,
                                                        ReplayPosMsg{kChannel, 40, kDevice, 1234})
                                        << int(ReplayFlagSet) << QStringList{"sig_ReplayPos"} << "1005,40,1234"
                                        << QStringList();
    // Same message as the row above; with the channel's flag clear, a position that arrives late
    // is dropped.
    QTest::newRow("32 flag clear") << Notification(MSG_NOTIFY_REPLAY_POS, ReplayPosMsg{kChannel, 40, kDevice, 1234})
                                   << int(ReplayFlagClear) << QStringList() << "" << QStringList();
    QTest::newRow("33 import done") << Notification(MSG_NOTIFY_IMPORT_RESULT, CloudAnswerMsg{0, 0}) << int(NoSetup)
                                    << QStringList{"sig_showTipMessage"} << "Devices imported for P2P.,0"
                                    << QStringList();
    QTest::newRow("33 import failed") << Notification(MSG_NOTIFY_IMPORT_RESULT, CloudAnswerMsg{-1, 0}) << int(NoSetup)
                                      << QStringList{"sig_showTipMessage"} << "Failed to import devices for P2P!,0"
                                      << QStringList();
    QTest::newRow("34 cloud login") << Notification(MSG_NOTIFY_ALI_LOGIN, CloudAnswerMsg{1, 9}) << int(NoSetup)
                                    << QStringList{"sig_AliLoginResult"} << "1,9" << QStringList();
    // Operation and alarm log entries share the id MSG_NOTIFY_LOG, and the kind inside the message
    // picks the signal. The argument column stays empty here because notifications() checks only
    // the end of the operation text.
    N operation = WithTexts(Notification(MSG_NOTIFY_LOG, OperationLogMsg{kOperationLogKind, 100}), "[admin]Logout");
    QTest::newRow("5 operation log") << operation << int(NoSetup) << QStringList{"sig_InsertOperateInfo"} << ""
                                     << QStringList();
    QTest::newRow("5 alarm log") << Notification(MSG_NOTIFY_LOG, AlarmLogMsg{kChannel, 1, kDevice, 100, 1})
                                 << int(NoSetup) << QStringList{"sig_InsertAlarmInfo"} << "" << QStringList();
}

void tst_MainWindowDispatch::notifications()
{
    QFETCH(Inner_Msg_t, message);
    QFETCH(int, setup);
    QFETCH(QStringList, expected);
    QFETCH(QString, args);
    QFETCH(QStringList, playbackCalls);

    // Taken before the rig is built, so a call made to the playback page while the window starts
    // would count against the row too.
    const QStringList callsBefore = PlaybackPage()->Calls();
    MainWindowRig rig;
    // Lets the pump finish whatever start-up put in the queue and then forgets its signals, so
    // that the later comparison sees only what the row's message caused.
    QVERIFY(rig.WaitDispatched());
    rig.ClearSignals();
    CGlobalContext* context = rig.Context();
    CDataCenter* store = CDataCenter::GetInstance();
    // Built from the same device and channel as the replay messages, so the flag set below is the
    // one those messages are judged by.
    const QString key = MakeChannelKey(kDevice, kChannel);
    // All of this must be in place before the push, since the pump thread may handle the message
    // at once.
    switch (setup) {
    case LiveActiveSound:
        ShowChannelLive(context, true, true);
        break;
    case LiveInactive:
        ShowChannelLive(context, false, true);
        break;
    case LiveSilent:
        ShowChannelLive(context, true, false);
        break;
    case ReplayFlagSet:
        store->SetChannelFlag(key, true, 1005);
        break;
    case ReplayFlagClear:
        // Set first and then cleared, so the store has known window 1005 for this channel before
        // the flag goes down. Clearing alone would leave the stop row without a number to expect.
        store->SetChannelFlag(key, true, 1005);
        store->SetChannelFlag(key, false, 0);
        break;
    default:
        break;
    }

    rig.Push(message);
    // The dispatcher works on the pump thread, so reading the signals before this wait could find
    // the list still empty.
    QVERIFY(rig.WaitDispatched());
    QCOMPARE(rig.Signals(), expected);
    // A row that gives arguments must also expect a signal, as last() may not be called on an
    // empty list. value(0) returns an empty text if the signal never came, which makes the
    // comparison fail rather than crash.
    if (!args.isEmpty())
        QCOMPARE(rig.Args(expected.last()).value(0), args);
    QCOMPARE(PlaybackPage()->Calls().mid(callsBefore.size()), playbackCalls);
    // Picks out the operation log row by the kind in nParam[1]. Only the ending is compared; what
    // the line holds before the comma is left open.
    if (message.nMsgId == MSG_NOTIFY_LOG && message.nParam[1] == kOperationLogKind)
        QVERIFY(rig.Args("sig_InsertOperateInfo").value(0).endsWith(",[admin]Logout"));
}

void tst_MainWindowDispatch::responses_data()
{
    // Just the id is needed, since responses() builds the request and the response itself. The
    // routes differ: a signal for the PTZ and configuration pages, a direct call for the playback
    // page, or nothing at all.
    QTest::addColumn<int>("msgId");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("playbackCalls");

    QTest::newRow("252 presets") << int(MSG_PTZ_GET_PRESETS) << QStringList{"sig_ptzOnLogicMsgAck"} << QStringList();
    QTest::newRow("261 PTZ function") << int(MSG_PTZ_FUNCTION) << QStringList{"sig_ptzOnLogicMsgAck"} << QStringList();
    QTest::newRow("258 delete tour") << int(MSG_PTZ_DEL_TOUR) << QStringList() << QStringList();
    QTest::newRow("262 without the page") << int(MSG_CFG_GET_CONFIG) << QStringList() << QStringList();
    QTest::newRow("274 network") << int(MSG_CFG_SET_NET_CONFIG) << QStringList{"sig_ChangeDevInfoResult"}
                                 << QStringList();
    QTest::newRow("275 network over the net")
        << int(MSG_CFG_SET_NET_OVER_NET) << QStringList{"sig_ChangeOverNetDevInfoResult"} << QStringList();
    QTest::newRow("277 upgrade") << int(MSG_CFG_UPGRADE) << QStringList{"sig_UpgradeResult"} << QStringList();
    // Written without a sequence number, in the form that responses() shortens the recorded call
    // to.
    QTest::newRow("403 playback") << int(MSG_PLAYBACK_START) << QStringList() << QStringList{"ack 403"};
    QTest::newRow("407 control") << int(MSG_PLAYBACK_CONTROL) << QStringList() << QStringList();
}

void tst_MainWindowDispatch::responses()
{
    QFETCH(int, msgId);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, playbackCalls);

    const int callsBefore = PlaybackPage()->Calls().size();
    MainWindowRig rig;
    rig.Context()->ReleaseLogicMdl();
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nMsgType = INNER_MSG_REQUEST;
    // The request goes out first because a response is delivered together with the request it
    // answers, as the two parameters of OnLogicMsgAck show.
    rig.Window()->PostLogicMsg(request);
    // Copied after posting, so the id and sequence number are those the request holds by then;
    // only the kind and the result are changed.
    Inner_Msg_t response = request;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nResult = -2;
    rig.Push(response);
    QVERIFY(rig.WaitDispatched());
    QCOMPARE(rig.Signals(), expected);
    QStringList calls = PlaybackPage()->Calls().mid(callsBefore);
    // Keeps the first two words, so that "ack 403 12" becomes "ack 403" and the comparison does
    // not hang on the sequence number.
    for (QString& call : calls)
        call = call.section(QLatin1Char(' '), 0, 1);
    QCOMPARE(calls, playbackCalls);
    // Follows the result of -2 from the response through to the signal.
    if (msgId == MSG_CFG_UPGRADE)
        QCOMPARE(rig.Args("sig_UpgradeResult"), QStringList{"-2"});
}

void tst_MainWindowDispatch::deviceAlarmReachesTheAlarmLog()
{
    MainWindowRig rig;
    auto* events = qobject_cast<RecordingEventPage*>(CGuiCenter::GetInstance()->GetEventWidget());
    QVERIFY(events);
    // The page outlives the windows of the earlier tests, and the "5 alarm log" row may already
    // have left a key on it.
    events->m_keys.clear();
    // Every alarm of a stored device is logged, armed or not.
    rig.Context()->m_bAcceptAll = true;
    const int devId = AddStoredDevice("alarming");
    rig.Push(Notification(MSG_NOTIFY_DEVICE_ALARM, DeviceAlarmMsg{kChannel, 1, 1, devId, 1000}));
    // The alarm handler's own thread files it, so its entry comes back through the queue.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Args("sig_InsertAlarmInfo").size(), 1, 10000);
    Alarm_Log_Entry_t entry{};
    // The signal carries only the key; the entry itself is looked up in the context's alarm log
    // and must match the device, channel and time that were pushed.
    QVERIFY(rig.Context()->FindAlarmLogEntry(rig.Args("sig_InsertAlarmInfo").front().toInt(), entry));
    QCOMPARE(entry.nDevId, devId);
    QCOMPARE(int(entry.nChannel), kChannel);
    QCOMPARE(entry.nAlarmTime, qint64(1000));
    // The window hands the key to the events page, made before the window.
    QTRY_COMPARE_WITH_TIMEOUT(events->m_keys, QList<long>{entry.nKey}, 20000);
}

void tst_MainWindowDispatch::eventPageMadeAgainListsAlarms()
{
    MainWindowRig rig;
    {
        // The page goes with the tear-off window that holds it.
        QWidget tearOff;
        // Qt deletes the children of a widget along with it, so the page dies at the end of this
        // block while the rig's window is still open.
        CGuiCenter::GetInstance()->GetEventWidget()->setParent(&tearOff);
    }
    // Asking again makes the registry build a new page with the factory from initTestCase. The old
    // page held the key of the previous test, so the empty list below shows that this is a
    // different object.
    auto* events = qobject_cast<RecordingEventPage*>(CGuiCenter::GetInstance()->GetEventWidget());
    QVERIFY(events);
    QVERIFY(events->m_keys.isEmpty());
    rig.Context()->m_bAcceptAll = true;
    const int devId = AddStoredDevice("alarming again");
    rig.Push(Notification(MSG_NOTIFY_DEVICE_ALARM, DeviceAlarmMsg{kChannel, 1, 1, devId, 2000}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Args("sig_InsertAlarmInfo").size(), 1, 10000);
    const long key = rig.Args("sig_InsertAlarmInfo").front().toInt();
    // The already open window must feed the new page as well. The wait keeps the event loop
    // turning, without which a signal queued to the GUI thread would not arrive.
    QTRY_COMPARE_WITH_TIMEOUT(events->m_keys, QList<long>{key}, 20000);
}

void tst_MainWindowDispatch::alarmLinkTakesItsEvent()
{
    MainWindowRig rig;
    Alarm_Event_t event{0, kDevice, kChannel, 1, 0};
    // The event stays in the context and the message carries only its key, so the dispatcher has
    // to fetch it from there.
    const int key = rig.Context()->AddAlarmEvent(event);
    rig.Push(Notification(MSG_NOTIFY_ALARM_LINK, AlarmLinkMsg{key, 1}));
    QVERIFY(rig.WaitDispatched());
    Alarm_Event_t taken{};
    // An event can be taken once. The -1 shows that the dispatcher has already done so; had it
    // ignored the link, this call would have found the event.
    QCOMPARE(rig.Context()->TakeAlarmEvent(key, taken), -1);
}

void tst_MainWindowDispatch::saveDeviceWritesTheStore()
{
    MainWindowRig rig;
    CDataCenter* store = CDataCenter::GetInstance();
    const int devId = AddStoredDevice("before");
    QVERIFY(devId > 0);
    DEVICEINFO* stored = store->GetDevice(devId);
    // Changes the device in memory only. The new name differs from the one it was added with, so
    // finding it in the file shows that the notification caused a write, not the earlier
    // AddDevice.
    CopyFixedText(stored->DevName, "SavedByNotify");
    // Gives back the reference that GetDevice handed out; each GetDevice needs its Release.
    stored->Release();
    rig.Push(Notification(MSG_NOTIFY_SAVE_DEVICE, DeviceMsg{devId}));
    // The file is written on the pump thread, so it must not be read before the message has been
    // dealt with.
    QVERIFY(rig.WaitDispatched());
    QFile data(rig.Context()->m_strOrgPath + "/data.xml");
    QVERIFY(data.open(QIODevice::ReadOnly));
    QVERIFY(data.readAll().contains("SavedByNotify"));
}

// A replay asked for that did not come is told, with the reason and the channel as the window's
// title names it, the device's name left out once the device is gone.
void tst_MainWindowDispatch::noReplaySaysWhy_data()
{
    // The refusal travels as the result of MSG_NOTIFY_NO_RECORD and selects the sentence. The tips
    // are compared word for word, so a change to the wording has to be made here too.
    QTest::addColumn<int>("refusal");
    QTest::addColumn<bool>("deviceKept");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("tip");
    QTest::newRow("nothing recorded") << int(REPLAY_NOTHING_RECORDED) << true << 7
                                      << "Nothing to replay: Gate:Channel2 has no recording in the last 7 minutes.";
    // The one case with a count of 1, for the singular "minute".
    QTest::newRow("nothing recorded in a minute")
        << int(REPLAY_NOTHING_RECORDED) << true << 1
        << "Nothing to replay: Gate:Channel2 has no recording in the last 1 minute.";
    QTest::newRow("search failed") << int(REPLAY_SEARCH_FAILED) << true << 7
                                   << "No replay of Gate:Channel2: the device's search for its recordings failed.";
    QTest::newRow("search busy") << int(REPLAY_SEARCH_BUSY) << true << 7
                                 << "No replay of Gate:Channel2: another search of recordings is running. Try again in a "
                                    "moment.";
    QTest::newRow("not started") << int(REPLAY_NOT_STARTED) << true << 7
                                 << "No replay of Gate:Channel2: the device played none of its recordings of the last 7 "
                                    "minutes.";
    QTest::newRow("device deleted") << int(REPLAY_NOTHING_RECORDED) << false << 7
                                    << "Nothing to replay: Channel2 has no recording in the last 7 minutes.";
}

// Told as an answer to the operator's click, which shows also over a video shown full screen.
void tst_MainWindowDispatch::noReplaySaysWhy()
{
    QFETCH(int, refusal);
    QFETCH(bool, deviceKept);
    QFETCH(int, minutes);
    QFETCH(QString, tip);
    MainWindowRig rig;
    QVERIFY(rig.WaitDispatched());
    rig.ClearSignals();
    // The message does not carry the minutes; the text takes them from the context, so they must
    // be set before the push.
    rig.Context()->m_nReplayTime = minutes;
    // No test adds a device as 9999, so it stands for one that has been deleted: the lookup finds
    // no name and the tip starts at "Channel2" instead of "Gate:Channel2".
    const int devId = deviceKept ? AddStoredDevice("Gate") : 9999;
    QVERIFY(devId > 0);
    rig.Push(Notification(MSG_NOTIFY_NO_RECORD, ReplayStateMsg{kChannel, kLiveIndex, devId}, refusal));
    QVERIFY(rig.WaitDispatched());
    QCOMPARE(rig.Signals(), QStringList{"sig_showTipMessage"});
    // The closing 3 sets this answer apart from the other tips in these tests, which end in 0, 1
    // or 4.
    QCOMPARE(rig.Args("sig_showTipMessage").value(0), tip + ",3");
}

// Supplies main() with the application object that the QWidget pages need. The moc file is
// included below because the Q_OBJECT classes are declared in this source file and not in a
// header.
QTEST_MAIN(tst_MainWindowDispatch)
#include "tst_mainwindowdispatch.moc"
