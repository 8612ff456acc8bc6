// The alarm pop-up: what an alarm posts for its links, what it does to the cell records and the
// labels, the stay-time closing, and alarms handed in from another thread.

#include "AlarmVideoFixture.h"

#include "CAlarmLinkDevice.h"
#include "CAlarmLinkManager.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"

#include <QCheckBox>
#include <QLabel>

#include <thread>

namespace {

// Upper bound for the one polled wait here, the hand-over from another thread. A passing run goes
// on as soon as its condition holds, so a generous value costs time only on failure.
constexpr int kWait_ms = 20000;

} // namespace

// Each test hands the pop-up an alarm, a timer tick, a button press or a login reply through the
// fixture, then reads back the messages recorded by Calls(), the cell records and the labels. The
// tests run on recorded posts and a settable time, so apart from the threaded test none needs to
// wait. The last test stands apart: it checks the linkage file in the resources folder and never
// touches the dialog.
class tst_AlarmVideoDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void onAlarmPosts_data();
    void onAlarmPosts();
    void parkedOpenIsSentOnceLoggedIn_data();
    void parkedOpenIsSentOnceLoggedIn();
    void stopRefreshIgnoresTheAlarm();
    void unknownAlarmDeviceIsIgnored();
    void labels_data();
    void labels();
    void stayTimeCloses_data();
    void stayTimeCloses();
    void stopButtonClosesTheCell();
    void stopPopupEditsTheSetting();
    void onAlarmFromAnotherThread();
    void demoLinkageOpensTheDvrChannels_data();
    void demoLinkageOpensTheDvrChannels();

private:
    // Rebuilt for every test function and every data row, because QtTest runs init() and cleanup()
    // around each row. Recorded posts, cell records and user rights therefore do not carry over
    // from one row to the next.
    std::unique_ptr<AlarmVideoFixture> m_fixture;
};

// A failed check here makes QtTest skip the test body, so the tests may use the device id and the
// window of cell 0 without checking them again.
void tst_AlarmVideoDlg::init()
{
    m_fixture = std::make_unique<AlarmVideoFixture>();
    QVERIFY(m_fixture->DevId() > 0);
    QVERIFY(m_fixture->Cell(0)->m_pWnd);
}

void tst_AlarmVideoDlg::cleanup()
{
    m_fixture.reset();
}

// A message is written as its id, type and sequence, followed by offset=value pairs; names
// starting with $ are filled in by the fixture's Bytes(). Example: with cell 0 free, motion (type
// 1) on a logged-in device gives one id=160 with the linked channel 1 at offset 16 and the capture
// kind 12 at offset 28.
void tst_AlarmVideoDlg::onAlarmPosts_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("cellChannel"); // -1: cell 0 free
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<int>("preset");
    // Window 80 together with a decoder sends the link to that decoder instead of a cell of the
    // pop-up.
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("decoder");
    QTest::addColumn<QString>("rights"); // the user's entry for the channel, "admin" for all
    QTest::addColumn<QStringList>("posts");
    // The open expected to be held back until the login reply, empty when nothing is parked.
    QTest::addColumn<QString>("parked");
    QTest::addColumn<int>("cellState");

    const QString open = "id=160 type=2 seq=$open 16=1 20=1 24=2 28=12 32=$key 36=$hwnd 40=$dev 44=1 48=0";
    QTest::newRow("free cell, logged in") << true << -1 << 1 << 0 << 0 << 0 << 0 << "admin" << QStringList{open}
                                          << "" << int(PLAY_LIVE);
    // Only the login goes out, and the cell stays free. The login carries at offset 828 the key
    // under which the open is parked; the parked open also holds the stay of 20 seconds at offset
    // 52.
    QTest::newRow("not logged in") << false << -1 << 1 << 0 << 0 << 0 << 0 << "admin"
                                   << QStringList{"id=202 type=0 seq=1 40=$dev 828=$wait"}
                                   << "id=160 type=2 seq=$open 16=1 20=1 24=2 28=12 32=$key 36=$hwnd 40=$dev 48=0 52=20"
                                   << int(PLAY_IDLE);
    // Cell 0 already shows the linked channel, so its view is neither stopped nor opened again;
    // one id=162 goes out instead. Type 8 puts 0 at offset 20, where motion in the next row puts
    // its capture kind 12.
    QTest::newRow("same channel, type 8") << true << 1 << 8 << 0 << 0 << 0 << 0 << "admin"
                                          << QStringList{"id=162 type=2 16=1 20=0 24=2 40=$dev"} << ""
                                          << int(PLAY_LIVE);
    QTest::newRow("same channel, motion") << true << 1 << 1 << 0 << 0 << 0 << 0 << "admin"
                                          << QStringList{"id=162 type=2 16=1 20=12 24=2 40=$dev"} << ""
                                          << int(PLAY_LIVE);
    // The stop for channel 3 must come before the open for channel 1, as both concern the same
    // cell; the posts are compared in order.
    QTest::newRow("other channel") << true << 3 << 1 << 0 << 0 << 0 << 0 << "admin"
                                   << QStringList{"id=152 type=0 seq=1 16=3 20=0 24=0 28=2 32=$key 40=$dev", open}
                                   << "" << int(PLAY_LIVE);
    // The device's address kind 3 changes offset 20 of the open from 1 to 2; all else equals the
    // plain open.
    QTest::newRow("relayed address") << true << -1 << 1 << 3 << 0 << 0 << 0 << "admin"
                                     << QStringList{"id=160 type=2 seq=$open 16=1 20=2 24=2 28=12 32=$key 36=$hwnd 40=$dev 44=1 48=0"}
                                     << "" << int(PLAY_LIVE);
    QTest::newRow("video blind capture kind") << true << -1 << 2 << 0 << 0 << 0 << 0 << "admin"
                                              << QStringList{"id=160 type=2 seq=$open 16=1 20=1 24=2 28=17 32=$key 36=$hwnd 40=$dev 44=1 48=0"}
                                              << "" << int(PLAY_LIVE);
    QTest::newRow("disk error capture kind") << true << -1 << 5 << 0 << 0 << 0 << 0 << "admin"
                                             << QStringList{"id=160 type=2 seq=$open 16=1 20=1 24=2 28=11 32=$key 36=$hwnd 40=$dev 44=1 48=0"}
                                             << "" << int(PLAY_LIVE);
    // The preset call follows the open and carries the preset number 5 at offset 24.
    QTest::newRow("preset 5") << true << -1 << 1 << 0 << 5 << 0 << 0 << "admin"
                              << QStringList{open, "id=261 type=0 seq=1 16=1 20=11 24=5 40=$dev"} << "" << int(PLAY_LIVE);
    // The single post names decoder 7 and its channel 2, then the source device and channel 1.
    // Preset 5 is set as well but causes no id=261, and cell 0 stays free.
    QTest::newRow("window 80, decoder 7:2") << true << -1 << 1 << 0 << 5 << 80 << 7 << "admin"
                                            << QStringList{"id=269 type=0 seq=1 40=7 44=2 48=$dev 52=1"} << ""
                                            << int(PLAY_IDLE);
    // The entry "2" for the channel keeps the link from being opened, while "1" in the next row
    // allows it. The alarm itself is still accepted: OnAlarm returns 0 in both rows.
    QTest::newRow("no preview right") << true << -1 << 1 << 0 << 0 << 0 << 0 << "2" << QStringList{} << ""
                                      << int(PLAY_IDLE);
    QTest::newRow("preview right") << true << -1 << 1 << 0 << 0 << 0 << 0 << "1" << QStringList{open} << ""
                                   << int(PLAY_LIVE);
}

// Sets up the device, the rights and cell 0 from the row, raises one alarm, then compares the
// posts byte for byte before looking at the parked message and the cell.
void tst_AlarmVideoDlg::onAlarmPosts()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, cellChannel);
    QFETCH(int, alarmType);
    QFETCH(int, addressKind);
    QFETCH(int, preset);
    QFETCH(int, window);
    QFETCH(int, decoder);
    QFETCH(QString, rights);
    QFETCH(QStringList, posts);
    QFETCH(QString, parked);
    QFETCH(int, cellState);

    AlarmVideoFixture& f = *m_fixture;
    const int devId = f.DevId();
    f.SetLoggedIn(devId, loggedIn);
    DeviceRef(f.Store().Store()->GetDevice(devId))->bIp = addressKind;
    QMap<QString, QString>& userRights = f.Store().Context()->userChannelRights;
    userRights.clear();
    // The entry's key is "device:channel" for the linked channel 1, not for channel 0 that raised
    // the alarm. The "admin" entry has no channel in its key and opens without one.
    userRights.insert(rights == "admin" ? QStringLiteral("admin") : QStringLiteral("%1:1").arg(devId), rights);
    // The countdown start 5 and the stay 99 differ from what the alarm should leave, so the checks
    // at the end show that both were overwritten.
    if (cellChannel >= 0)
        f.MakeLive(0, devId, cellChannel, 5, 99);

    std::unique_ptr<CAlarmLinkChannel> linkage = AlarmVideoFixture::Linkage(devId);
    ALARMLINKITEM link;
    // The link is read, changed and written back, so the fields the row does not name, such as the
    // stay time, keep the fixture's values.
    QCOMPARE(linkage->GetLink(devId, 1, link), 0);
    link.Prepoint = static_cast<int16_t>(preset);
    link.window = static_cast<int16_t>(window);
    link.Decoder = decoder;
    link.DecoderChanner = 2;
    QCOMPARE(linkage->UpdateLink(devId, 1, link), 0);

    QCOMPARE(f.Dialog().OnAlarm(4, devId, 0, alarmType, linkage.get()), 0);

    const std::vector<Inner_Msg_t> posted = f.Calls().Posted();
    // The counts must match before the loop, which indexes both lists by the same number; QCOMPARE
    // leaves the test when they differ.
    QCOMPARE(int(posted.size()), posts.size());
    int waitKey = 0;
    for (int i = 0; i < posts.size(); ++i) {
        // Taken before the comparison below, because the expected login text contains this key as
        // $wait.
        if (posted[size_t(i)].nMsgId == MSG_LOGIN_DEVICE)
            waitKey = posted[size_t(i)].nOrigKey;
        QCOMPARE(AlarmVideoFixture::Bytes(posted[size_t(i)]), f.Bytes(posts[i], waitKey));
    }
    // The message is looked up by the key the login carried, which proves that a reply to that
    // login can find it.
    if (!parked.isEmpty()) {
        Inner_Msg_t message{};
        QCOMPARE(CDeviceHandle::GetInstance()->TakeWaitingMsg(waitKey, message), 0);
        QCOMPARE(AlarmVideoFixture::Bytes(message), f.Bytes(parked));
    }

    const CPlayWndInfo* cell = f.Cell(0);
    QCOMPARE(cell->m_nPlayState, cellState);
    if (cellState == PLAY_LIVE) {
        QCOMPARE(cell->m_nWndKind, int(WND_KIND_ALARM));
        QCOMPARE(cell->m_nDevId, devId);
        QCOMPARE(cell->m_nChannel, 1);
        QCOMPARE(cell->m_nAlarmValue[1], 20);
        // A refreshed cell counts again from now; an opened one waits for its live view.
        QCOMPARE(qint64(cell->m_nAlarmValue[0]), cellChannel == 1 ? AlarmVideoFixture::kNow_s : 0);
    } else {
        QCOMPARE(cell->m_nDevId, 0);
    }
    QCOMPARE(f.Dialog().Grid()->PageWndCount(), 9);
}

// A device that was not logged in when its alarm came: the open waits for the login reply,
// then goes out once, as parked but for the stay, with the cell filled as for a logged-in device.
void tst_AlarmVideoDlg::parkedOpenIsSentOnceLoggedIn_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("takenBy"); // -1: cell 0 still free when the reply comes; else its channel
    QTest::addColumn<bool>("sent");
    QTest::newRow("login succeeds") << 0 << -1 << true;
    QTest::newRow("already logged in") << 1 << -1 << true;
    QTest::newRow("login fails") << -1 << -1 << false;
    QTest::newRow("cell taken meanwhile") << 0 << 3 << false;
}

// Raises the alarm while the device is logged out, keeps the login message it caused, and then
// plays the login's reply back to the device handler. What is posted after that reply is what the
// row judges.
void tst_AlarmVideoDlg::parkedOpenIsSentOnceLoggedIn()
{
    QFETCH(int, result);
    QFETCH(int, takenBy);
    QFETCH(bool, sent);
    AlarmVideoFixture& f = *m_fixture;
    const int devId = f.DevId();
    f.SetLoggedIn(devId, false);
    std::unique_ptr<CAlarmLinkChannel> linkage = AlarmVideoFixture::Linkage(devId);
    QCOMPARE(f.Dialog().OnAlarm(4, devId, 0, 1, linkage.get()), 0);
    const std::vector<Inner_Msg_t> login = f.Calls().Posted();
    QCOMPARE(int(login.size()), 1);
    QCOMPARE(login[0].nMsgId, int(MSG_LOGIN_DEVICE));

    // The results 0 and 1 both count as logged in, so the store must say so before the reply is
    // handled; after -1 the device stays logged out.
    if (result != -1)
        f.SetLoggedIn(devId, true);
    // Another channel takes the cell while the login is under way. Its channel 3 and stay 30 must
    // survive the reply, since the parked open may not push out a newer view.
    if (takenBy >= 0)
        f.MakeLive(0, devId, takenBy, 0, 30);
    // Drops the recorded login so that only posts caused by the reply are counted; the copy in
    // login stays usable.
    f.Calls().Clear();
    CDeviceHandle::GetInstance()->OnResponse(login[0], ReplyTo(login[0], result));
    // A second reply to the same login finds nothing parked any more.
    CDeviceHandle::GetInstance()->OnResponse(login[0], ReplyTo(login[0], result));

    const std::vector<Inner_Msg_t> posted = f.Calls().Posted();
    const CPlayWndInfo* cell = f.Cell(0);
    if (!sent) {
        QCOMPARE(int(posted.size()), 0);
        // With a failed login the cell was never filled, so channel and stay are still 0.
        QCOMPARE(cell->m_nChannel, takenBy >= 0 ? takenBy : 0);
        QCOMPARE(cell->m_nAlarmValue[1], takenBy >= 0 ? 30 : 0);
        return;
    }
    QCOMPARE(int(posted.size()), 1);
    // Offset 52, which held the stay while the message was parked, is no longer expected; the stay
    // is checked in the cell record below instead.
    QCOMPARE(AlarmVideoFixture::Bytes(posted[0]),
             f.Bytes("id=160 type=2 seq=$open 16=1 20=1 24=2 28=12 32=$key 36=$hwnd 40=$dev 48=0"));
    QCOMPARE(cell->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(cell->m_nWndKind, int(WND_KIND_ALARM));
    QCOMPARE(cell->m_nDevId, devId);
    QCOMPARE(cell->m_nChannel, 1);
    QCOMPARE(cell->m_nAlarmValue[1], 20);
    // The countdown starts when the live view is reported open.
    QCOMPARE(cell->m_nAlarmValue[0], 0);
}

void tst_AlarmVideoDlg::stopRefreshIgnoresTheAlarm()
{
    AlarmVideoFixture& f = *m_fixture;
    // click() emits clicked() as a user's press does, whereas setChecked() does not. The setting
    // has to be off before the alarm for the last check to show that the alarm did not turn it on
    // again.
    f.Dialog().StopPopupBox()->click();
    QVERIFY(!f.Store().Context()->m_bPopDialog);
    f.Dialog().StopRefreshBox()->setChecked(true);
    const auto linkage = AlarmVideoFixture::Linkage(f.DevId());
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId(), 0, 1, linkage.get()), -1);
    QVERIFY(f.Calls().Posted().empty());
    QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_IDLE));
    QVERIFY(f.Dialog().AlarmSourceLabel()->text().isEmpty());
    // The alarm takes the tick off "Stop Popup" but leaves the setting.
    QVERIFY(!f.Dialog().StopPopupBox()->isChecked());
    QVERIFY(!f.Store().Context()->m_bPopDialog);
}

// An unknown alarm device or a null linkage refuses the whole alarm with -1. An unknown linked
// device only drops that link, so the call still returns 0.
void tst_AlarmVideoDlg::unknownAlarmDeviceIsIgnored()
{
    AlarmVideoFixture& f = *m_fixture;
    const auto linkage = AlarmVideoFixture::Linkage(f.DevId());
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId() + 50, 0, 1, linkage.get()), -1);
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId(), 0, 1, nullptr), -1);
    QVERIFY(f.Calls().Posted().empty());
    // A linked device the store lacks leaves its cell free.
    const auto missing = AlarmVideoFixture::Linkage(f.DevId() + 50);
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId(), 0, 1, missing.get()), 0);
    QVERIFY(f.Calls().Posted().empty());
    QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_IDLE));
}

// The source label counts channels from 1, so channel 3 of "Gate" reads "Gate/4". Without a device
// name the address takes its place. An empty typeKey marks a type for which the label stays blank.
void tst_AlarmVideoDlg::labels_data()
{
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<QString>("source");

    QTest::newRow("motion") << 1 << "Gate" << 0 << "EventCfg.Motion" << "Gate/1";
    QTest::newRow("alarm input") << 0 << "Gate" << 3 << "EventCfg.AlarmSensor" << "Gate/4";
    QTest::newRow("video loss") << 3 << "Gate" << 0 << "EventCfg.Lost" << "Gate/1";
    QTest::newRow("human") << 12 << "Gate" << 0 << "EventCfg.Human" << "Gate/1";
    QTest::newRow("sound detection") << 6 << "Gate" << 0 << "" << "Gate/1";
    QTest::newRow("type 9") << 9 << "Gate" << 0 << "" << "Gate/1";
    QTest::newRow("system") << 10 << "Gate" << 0 << "" << "Gate/1";
    QTest::newRow("type 13") << 13 << "Gate" << 0 << "" << "Gate/1";
    QTest::newRow("no name") << 1 << "" << 1 << "EventCfg.Motion" << "127.0.0.1/2";
}

void tst_AlarmVideoDlg::labels()
{
    QFETCH(int, alarmType);
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(QString, typeKey);
    QFETCH(QString, source);

    AlarmVideoFixture& f = *m_fixture;
    CopyFixedText(DeviceRef(f.Store().Store()->GetDevice(f.DevId()))->DevName, name.toUtf8());
    const auto linkage = AlarmVideoFixture::Linkage(f.DevId());
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId(), channel, alarmType, linkage.get()), 0);
    QCOMPARE(f.Dialog().AlarmSourceLabel()->text(), source);
    // A type without a text must give an empty label, not an empty pair of brackets.
    QCOMPARE(f.Dialog().AlarmTypeLabel()->text(), typeKey.isEmpty() ? QString() : "[" + TranslateKey(typeKey) + "]");
    // The format ends in a space because the label's text does; without it the parse would fail.
    const QDateTime shown =
        QDateTime::fromString(f.Dialog().AlarmTimeLabel()->text(), QStringLiteral("yyyy-MM-dd hh:mm:ss "));
    // Checked before the difference is taken, since secsTo() returns 0 for an invalid time and the
    // next check would then pass.
    QVERIFY(shown.isValid());
    QVERIFY(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 60);
}

// A cell closes once more than its stay has passed: 21 seconds of 20 close it, exactly 20 do not.
// A start later than now closes it at once, and a start of 0 means the countdown has not begun. A
// stay of 0 lasts until the next second.
void tst_AlarmVideoDlg::stayTimeCloses_data()
{
    QTest::addColumn<int>("startAgo_s"); // seconds before now the countdown began
    QTest::addColumn<int>("stay_s");
    QTest::addColumn<bool>("startSet");
    QTest::addColumn<bool>("closes");

    QTest::newRow("21 s of 20") << 21 << 20 << true << true;
    QTest::newRow("20 s of 20") << 20 << 20 << true << false;
    QTest::newRow("start in the future") << -5 << 20 << true << true;
    QTest::newRow("no start") << 0 << 20 << false << false;
    QTest::newRow("stay 0, same second") << 0 << 0 << true << false;
    QTest::newRow("stay 0, a second on") << 1 << 0 << true << true;
}

void tst_AlarmVideoDlg::stayTimeCloses()
{
    QFETCH(int, startAgo_s);
    QFETCH(int, stay_s);
    QFETCH(bool, startSet);
    QFETCH(bool, closes);

    AlarmVideoFixture& f = *m_fixture;
    f.MakeLive(0, f.DevId(), 2, startSet ? int(f.m_now_s - startAgo_s) : 0, stay_s);
    // The timer's slot is called directly, with the start time reckoned from the fixture's
    // m_now_s, so the rows need no real waiting.
    f.Dialog().slot_timerOut();
    const std::vector<Inner_Msg_t> posted = f.Calls().Posted();
    if (!closes) {
        QVERIFY(posted.empty());
        QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_LIVE));
        return;
    }
    QCOMPARE(int(posted.size()), 1);
    // The stop names channel 2, which the cell was showing, although the record itself is cleared
    // by the time of the checks below.
    QCOMPARE(AlarmVideoFixture::Bytes(posted[0]), f.Bytes("id=152 type=0 seq=1 16=2 20=0 28=2 32=$key 40=$dev"));
    QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(f.Cell(0)->m_nAlarmValue[0], 0);
    QCOMPARE(f.Cell(0)->m_nDevId, 0);
}

void tst_AlarmVideoDlg::stopButtonClosesTheCell()
{
    AlarmVideoFixture& f = *m_fixture;
    f.MakeLive(0, f.DevId(), 2);
    // Another button of the cell must neither post anything nor close it.
    f.Dialog().slot_OnWndBtnClicked(0, BTN_SNAPSHOT);
    QVERIFY(f.Calls().Posted().empty());
    f.Dialog().slot_OnWndBtnClicked(0, BTN_STOP_VIDEO);
    QCOMPARE(int(f.Calls().Posted().size()), 1);
    QCOMPARE(f.Calls().Posted()[0].nMsgId, int(MSG_REALPLAY_STOP));
    QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_IDLE));
    // A free cell posts nothing.
    f.Dialog().slot_OnWndBtnClicked(0, BTN_STOP_VIDEO);
    QCOMPARE(int(f.Calls().Posted().size()), 1);
}

void tst_AlarmVideoDlg::stopPopupEditsTheSetting()
{
    AlarmVideoFixture& f = *m_fixture;
    f.Store().Context()->m_bPopDialog = true;
    f.Dialog().StopPopupBox()->click();
    QVERIFY(!f.Store().Context()->m_bPopDialog);
    f.Dialog().StopPopupBox()->click();
    QVERIFY(f.Store().Context()->m_bPopDialog);
}

// Two links travel in one alarm raised off the GUI thread, and the caller spoils its linkage
// straight after the call. The cells can only open correctly if the dialog took its own copy
// before OnAlarm returned.
void tst_AlarmVideoDlg::onAlarmFromAnotherThread()
{
    AlarmVideoFixture& f = *m_fixture;
    const int devId = f.DevId();
    std::thread pump([devId, &f] {
        auto linkage = AlarmVideoFixture::Linkage(devId, false);
        ALARMLINKITEM second;
        second.DevID = devId;
        second.Channel = 2;
        second.window = 1;
        second.stayTime = 30;
        linkage->AddLink(second);
        f.Dialog().OnAlarm(1, devId, 0, 1, linkage.get());
        // The caller overwrites and frees the linkage as soon as the call returns.
        ALARMLINKITEM junk;
        // The junk sends both links to an unknown device and to window 5, so reading them late
        // would leave cells 0 and 1 closed.
        junk.DevID = devId + 77;
        junk.window = 5;
        linkage->UpdateLink(devId, 1, junk);
        linkage->UpdateLink(devId, 2, junk);
        linkage.reset();
    });
    // The GUI thread runs no events while it sits in join(), so an OnAlarm that waited for that
    // thread would hang here. Work queued for it runs during the polling below.
    pump.join();
    QTRY_COMPARE_WITH_TIMEOUT(f.Cell(1)->m_nPlayState, int(PLAY_LIVE), kWait_ms);
    QCOMPARE(f.Cell(0)->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(f.Cell(0)->m_nChannel, 1);
    QCOMPARE(f.Cell(1)->m_nChannel, 2);
    QCOMPARE(f.Cell(1)->m_nAlarmValue[1], 30);
    QCOMPARE(f.Cell(5)->m_nPlayState, int(PLAY_IDLE));
    // One post for each link, so the alarm was carried out once.
    QCOMPARE(int(f.Calls().Posted().size()), 2);
}

// Channel type 0 is a video channel and 1 an alarm input; the row names count from 1, the lookup
// from 0.
void tst_AlarmVideoDlg::demoLinkageOpensTheDvrChannels_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("kind");
    QTest::newRow("motion of channel 1") << 0 << 1;
    QTest::newRow("alarm input 1") << 1 << 0;
}

void tst_AlarmVideoDlg::demoLinkageOpensTheDvrChannels()
{
    QFETCH(int, channelType);
    QFETCH(int, kind);
    CAlarmLinkManager links;
    // Reads the linkage from the source tree, so WELO_SOURCE_DIR must be set for this test.
    const QByteArray path = qgetenv("WELO_SOURCE_DIR") + "/resources/Organization/alarmlink.xml";
    QCOMPARE(links.Load(path.constData()), 0);
    const CAlarmLinkDevice* source = links.GetAlarmDevice(1, 0, channelType);
    QVERIFY(source);
    const CAlarmLinkChannel* linkage = source->GetAlarm(kind);
    QVERIFY(linkage);
    QCOMPARE(linkage->Open, int16_t(1));
    QCOMPARE(linkage->Sound, int16_t(1));
    QCOMPARE(linkage->Emap, int16_t(1));
    QCOMPARE(linkage->WndCount, 4);
    // Exactly four links, with each of the channels 0 to 3 found below, leaves no room for a
    // duplicate or a foreign one.
    QCOMPARE(linkage->Links().Count(), 4);
    for (int channel = 0; channel < 4; ++channel) {
        ALARMLINKITEM link;
        QCOMPARE(linkage->GetLink(1, channel, link), 0);
        // Each channel has the window of its own number, so no two links compete for a cell.
        QCOMPARE(int(link.window), channel);
        // A stay of 0 would close the view one second after its countdown starts, as the stay-time
        // rows show.
        QVERIFY(link.stayTime > 0);
    }
}

QTEST_MAIN(tst_AlarmVideoDlg)
#include "tst_alarmvideodlg.moc"
