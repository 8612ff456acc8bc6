// Sound and instant replay of live windows on a throw-away store: one window of a page has the
// sound, it follows the active window, talk keeps it off; the replay's requests and its strip.

#include "CDeviceHandle.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"
#include "UserRights.h"

#include <QTest>

#include <memory>

// Presses sound, volume and replay controls of live pages and checks three results: the messages
// posted, the button and window states, and the number of times the page called its sound stopper.
// The tests act as the logic where an answer is needed, by setting a channel's replay flag or
// calling slot_ReplayChange, since a click alone only sends a request. Windows are numbered within
// their page in clicks and grid calls, but as page * 1000 + window in OpenRealPlay, replay queries
// and replay reports. Counters and recorded messages are cleared after the set-up, so the numbers
// compared belong to the step under test.
class tst_LiveWindowSound : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void soundMovesToTheNewWindow();
    void soundFollowsTheActiveWindow();
    void noSoundDuringTalk();
    void volumeOfASilentWindowSendsNothing();
    void soundOff();
    void replayStartsAndStops_data();
    void replayStartsAndStops();
    void replayNeedsThePlaybackRights_data();
    void replayNeedsThePlaybackRights();
    void replayStripOnItsPageOnly();
    void stripControls();
    void stripControlsOfAnIdleWindow();

private:
    // A window of the page playing a channel of a fresh device; its device id.
    int PlayInWindow(int page, int window, int channel = 0);
    std::vector<Inner_Msg_t> Posted(int msgId) const;
    static int StripsOf(CLiveViewWidget& page);

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
    // Qt Test runs all functions and rows on one object, so init has to set this back to 0.
    int m_stops = 0;
};

void tst_LiveWindowSound::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    m_stops = 0;
}

void tst_LiveWindowSound::cleanup()
{
    CDeviceHandle::ReleaseInstance();
    // Undoes the talk set by noSoundDuringTalk. It is reached through m_store and so has to come
    // before that pointer is reset.
    m_store->Context()->m_nTalkingDevice = 0;
    m_calls.reset();
    m_store.reset();
}

// Page 3, window 7 becomes 3007. The active window is left as it was; a test that uses the menu or
// follows the active window sets it itself.
int tst_LiveWindowSound::PlayInWindow(int page, int window, int channel)
{
    const int devId = m_store->AddDevice("gate", 0, {1, 4, 0, 0, 0, 0, 0, true});
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, channel, 1, page * 1000 + window, 1, 1, 0, 0, 0, 0);
    return devId;
}

std::vector<Inner_Msg_t> tst_LiveWindowSound::Posted(int msgId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == msgId)
            found.push_back(message);
    }
    return found;
}

// Searches the grid's children at every depth by object name. Hidden widgets are found as well, so
// a strip has to be destroyed, not just hidden, before the count falls.
int tst_LiveWindowSound::StripsOf(CLiveViewWidget& page)
{
    return int(page.Grid()->findChildren<QWidget*>(QStringLiteral("CTimePlayBackWidget")).size());
}

void tst_LiveWindowSound::soundMovesToTheNewWindow()
{
    CLiveViewWidget page(0);
    // The stopper is replaced by a counter. It refers to this test object, which outlives the
    // local page.
    page.SetSoundStopper([this] { ++m_stops; });
    const int second = PlayInWindow(0, 2);
    const int fifth = PlayInWindow(0, 5);
    CGlobalContext* const context = m_store->Context();
    m_calls->Clear();
    page.slot_OnWndBtnClick(2, BTN_AUDIO);
    QVERIFY(page.Grid()->btncheck(2, BTN_AUDIO));
    page.slot_OnWndBtnClick(5, BTN_AUDIO);
    // Switching a window's sound on calls the stopper each time, even for the first window, when
    // no other had sound: two clicks, two stops.
    QCOMPARE(m_stops, 2);
    QVERIFY(!page.Grid()->btncheck(2, BTN_AUDIO));
    QVERIFY(page.Grid()->btncheck(5, BTN_AUDIO));
    // The old window loses its flag as well as its button, so it would not claim the sound again.
    QVERIFY(!context->GetLiveWndInfo(0, 2)->m_bSound);
    QVERIFY(context->GetLiveWndInfo(0, 5)->m_bSound);
    const std::vector<Inner_Msg_t> opened = Posted(MSG_REALPLAY_SOUND_ON);
    QCOMPARE(int(opened.size()), 2);
    QCOMPARE(ReadMsg<RealPlaySoundMsg>(opened[0]).deviceId, second);
    QCOMPARE(ReadMsg<RealPlaySoundMsg>(opened[1]).deviceId, fifth);
    const std::vector<Inner_Msg_t> volumes = Posted(MSG_REALPLAY_GET_VOLUME);
    QCOMPARE(int(volumes.size()), 2);
    // The volume is asked for anew with each switch, and the last request names the window that
    // now has the sound.
    QCOMPARE(ReadMsg<ChannelMsg>(volumes[1]).deviceId, fifth);
}

void tst_LiveWindowSound::soundFollowsTheActiveWindow()
{
    CLiveViewWidget page(0);
    page.SetSoundStopper([this] { ++m_stops; });
    // Nine windows a page put windows 1, 5 and 7 in one view.
    page.setPageNum(9);
    PlayInWindow(0, 1);
    const int fifth = PlayInWindow(0, 5);
    // Window 5 is made active before its sound goes on, so the later move to window 1 is a real
    // change of window.
    page.Grid()->SetActiveWnd(5);
    page.slot_OnWndBtnClick(5, BTN_AUDIO);
    m_calls->Clear();
    m_stops = 0;

    // A live window without sound silences the page.
    page.Grid()->SetActiveWnd(1);
    QCOMPARE(m_stops, 1);
    // Window 1 is live but never had its sound switched on; being active does not give it any.
    QVERIFY(Posted(MSG_REALPLAY_SOUND_ON).empty());
    // Back on the window that still wants its sound.
    page.Grid()->SetActiveWnd(5);
    // The count stays at 1, because coming back reopens the sound without another stop. Window 5
    // kept its wish for sound while it was inactive.
    QCOMPARE(m_stops, 1);
    const std::vector<Inner_Msg_t> opened = Posted(MSG_REALPLAY_SOUND_ON);
    QCOMPARE(int(opened.size()), 1);
    QCOMPARE(ReadMsg<RealPlaySoundMsg>(opened[0]).deviceId, fifth);
    QCOMPARE(int(Posted(MSG_REALPLAY_GET_VOLUME).size()), 1);
    // An empty window silences too.
    page.Grid()->SetActiveWnd(7);
    QCOMPARE(m_stops, 2);
}

void tst_LiveWindowSound::noSoundDuringTalk()
{
    CLiveViewWidget page(0);
    page.SetSoundStopper([this] { ++m_stops; });
    page.setPageNum(9);
    PlayInWindow(0, 1);
    PlayInWindow(0, 5);
    page.Grid()->SetActiveWnd(5);
    page.slot_OnWndBtnClick(5, BTN_AUDIO);
    // Set after window 5 got its sound, so the steps below meet a page with sound on and a talk
    // running.
    m_store->Context()->m_nTalkingDevice = 99;
    m_calls->Clear();
    m_stops = 0;

    // The button springs back.
    page.Grid()->setBtnCheck(1, BTN_AUDIO);
    page.slot_OnWndBtnClick(1, BTN_AUDIO);
    QVERIFY(!page.Grid()->btncheck(1, BTN_AUDIO));
    QVERIFY(!m_store->Context()->GetLiveWndInfo(0, 1)->m_bSound);
    // Changing windows leaves the sound alone.
    page.Grid()->SetActiveWnd(1);
    page.Grid()->SetActiveWnd(5);
    QCOMPARE(m_stops, 0);
    // Covers the refused button and both window changes, since the recorder was cleared before
    // them.
    QVERIFY(m_calls->Posted().empty());
}

void tst_LiveWindowSound::volumeOfASilentWindowSendsNothing()
{
    CLiveViewWidget page(0);
    page.SetSoundStopper([this] { ++m_stops; });
    PlayInWindow(0, 1);
    const int devId = PlayInWindow(0, 2, 3);
    page.slot_OnWndBtnClick(2, BTN_AUDIO);
    m_calls->Clear();
    // Window 1 plays without sound and window 3 plays nothing. Both calls have to be dropped, each
    // for its own reason.
    page.slot_setDecVoice(1, 7);
    page.slot_setDecVoice(3, 7);
    QVERIFY(Posted(MSG_REALPLAY_SET_VOLUME).empty());
    page.slot_setDecVoice(2, 7);
    const std::vector<Inner_Msg_t> volumes = Posted(MSG_REALPLAY_SET_VOLUME);
    QCOMPARE(int(volumes.size()), 1);
    const RealPlayVolumeMsg volume = ReadMsg<RealPlayVolumeMsg>(volumes[0]);
    QCOMPARE(volume.deviceId, devId);
    QCOMPARE(volume.channel, 3);
    QCOMPARE(volume.volume, 7);
}

// The audio button is a toggle: the same slot call that opened the sound closes it when repeated.
void tst_LiveWindowSound::soundOff()
{
    CLiveViewWidget page(0);
    page.SetSoundStopper([this] { ++m_stops; });
    const int devId = PlayInWindow(0, 4);
    page.slot_OnWndBtnClick(4, BTN_AUDIO);
    m_calls->Clear();
    m_stops = 0;
    page.slot_OnWndBtnClick(4, BTN_AUDIO);
    QCOMPARE(m_stops, 1);
    const std::vector<Inner_Msg_t> closed = Posted(MSG_REALPLAY_SOUND_OFF);
    QCOMPARE(int(closed.size()), 1);
    QCOMPARE(ReadMsg<RealPlaySoundMsg>(closed[0]).deviceId, devId);
    const CPlayWndInfo* const wnd = m_store->Context()->GetLiveWndInfo(0, 4);
    // The window keeps two separate sound flags, and both have to fall.
    QVERIFY(!wnd->m_bSound);
    QVERIFY(!wnd->m_bSoundOn);
    QVERIFY(!page.Grid()->btncheck(4, BTN_AUDIO));
}

void tst_LiveWindowSound::replayStartsAndStops_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("window button") << false;
    QTest::newRow("window menu") << true;
}

void tst_LiveWindowSound::replayStartsAndStops()
{
    QFETCH(bool, byMenu);
    CLiveViewWidget page(3);
    // Nine windows a grid page, so window 7 is in view.
    page.setPageNum(9);
    const int devId = PlayInWindow(3, 7, 2);
    // The menu entry works on the page's active window, while the button names its window itself;
    // this lets one test serve both rows.
    m_store->Context()->m_nActiveLiveWnd[3] = 7;
    const auto click = [&] {
        if (byMenu)
            page.RunWindowMenu(413);
        else
            page.slot_OnWndBtnClick(7, BTN_INSTANT_PLAYBACK);
    };
    m_calls->Clear();
    click();
    const std::vector<Inner_Msg_t> queries = Posted(MSG_REALPLAY_REPLAY_QUERY);
    QCOMPARE(int(queries.size()), 1);
    const RealPlayReplayQueryMsg query = ReadMsg<RealPlayReplayQueryMsg>(queries[0]);
    QCOMPARE(query.deviceId, devId);
    QCOMPARE(query.channel, 2);
    // The query carries the global number, 3 * 1000 + 7.
    QCOMPARE(query.wndNo, 3007);
    // The logic marks the channel replaying; the next click stops it.
    m_store->Store()->SetChannelFlag(MakeChannelKey(devId, 2), true, 3007);
    click();
    QCOMPARE(int(Posted(MSG_REALPLAY_REPLAY_STOP).size()), 1);
    // Still the one query from the first click: the second sent a stop and nothing else.
    QCOMPARE(int(Posted(MSG_REALPLAY_REPLAY_QUERY).size()), 1);
}

void tst_LiveWindowSound::replayNeedsThePlaybackRights_data()
{
    QTest::addColumn<int>("menuRights");
    QTest::addColumn<QString>("channelRights");
    QTest::addColumn<bool>("replays");
    const int all = ALL_MENU_RIGHTS;
    // Takes away the playback right alone, so a refusal in that row cannot come from another
    // missing menu right.
    const int noPlayback = ALL_MENU_RIGHTS & ~MENU_RIGHT_PLAYBACK;
    QTest::newRow("both playback rights") << all << QStringLiteral("3") << true;
    QTest::newRow("no playback in the menu") << noPlayback << QStringLiteral("3") << false;
    // Live view and PTZ on the channel, but not its recordings.
    QTest::newRow("no playback on the channel") << all << QStringLiteral("9") << false;
    QTest::newRow("the channel unknown to the rights") << all << QString() << false;
}

void tst_LiveWindowSound::replayNeedsThePlaybackRights()
{
    QFETCH(int, menuRights);
    QFETCH(QString, channelRights);
    QFETCH(bool, replays);
    CLiveViewWidget page(0);
    const int devId = PlayInWindow(0, 2, 1);
    QMap<QString, QString> rights;
    // An empty text leaves the channel out of the map altogether, which is a different case from a
    // channel listed without playback.
    if (!channelRights.isEmpty())
        rights.insert(MakeChannelKey(devId, 1), channelRights);
    m_store->SetOperator(rights);
    // Set after SetOperator, so the row's value is the one the click finds.
    m_store->Context()->m_nUserRights = menuRights;
    m_calls->Clear();
    page.slot_OnWndBtnClick(2, BTN_INSTANT_PLAYBACK);
    // A click gives either a query or a tip, never both: one query and no tip with the rights, no
    // query and one tip without them.
    QCOMPARE(int(Posted(MSG_REALPLAY_REPLAY_QUERY).size()), replays ? 1 : 0);
    const std::vector<RecordingMainWindowCalls::Call> tips = m_calls->Calls(QStringLiteral("ShowTipMessage"));
    QCOMPARE(int(tips.size()), replays ? 0 : 1);
    if (!replays)
        QCOMPARE(tips.front().text, TranslateKey(QStringLiteral("toolFuction.No power!")));
    // A replay already running is always let go back to live.
    m_store->Store()->SetChannelFlag(MakeChannelKey(devId, 1), true, 2);
    page.slot_OnWndBtnClick(2, BTN_INSTANT_PLAYBACK);
    // Expected in all rows, also the refused ones. The recorder was not cleared in between, so the
    // first click has sent no stop either.
    QCOMPARE(int(Posted(MSG_REALPLAY_REPLAY_STOP).size()), 1);
}

// All four pages receive the same report and have to pick out their own: 3007 / 1000 is page 3 and
// the remainder, 7, its window. No channel is opened, so the strip depends on the report alone.
void tst_LiveWindowSound::replayStripOnItsPageOnly()
{
    std::vector<std::unique_ptr<CLiveViewWidget>> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(std::make_unique<CLiveViewWidget>(i));
    for (auto& page : pages)
        page->slot_ReplayChange(3007, true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(StripsOf(*pages[size_t(i)]), 0);
    QCOMPARE(StripsOf(*pages[3]), 1);
    for (auto& page : pages)
        page->slot_ReplayChange(3007, false);
    QCOMPARE(StripsOf(*pages[3]), 0);
}

void tst_LiveWindowSound::stripControls()
{
    CLiveViewWidget page(0);
    const int devId = PlayInWindow(0, 3, 1);
    m_calls->Clear();
    // The strip's signals are emitted on the grid as if its buttons had been pressed. They carry
    // only a window number and a value; the page has to find the device and channel.
    emit page.Grid()->sig_btnStopClick(3, true);
    emit page.Grid()->sig_btnStopClick(3, false);
    const std::vector<Inner_Msg_t> pauses = Posted(MSG_REALPLAY_REPLAY_PAUSE);
    QCOMPARE(int(pauses.size()), 2);
    QCOMPARE(ReadMsg<RealPlayReplayPauseMsg>(pauses[0]).pause, true);
    // The same signal pauses with true and resumes with false.
    QCOMPARE(ReadMsg<RealPlayReplayPauseMsg>(pauses[1]).pause, false);
    QCOMPARE(ReadMsg<RealPlayReplayPauseMsg>(pauses[0]).deviceId, devId);
    QCOMPARE(ReadMsg<RealPlayReplayPauseMsg>(pauses[0]).channel, 1);
    emit page.Grid()->sig_ReplaySeek(3, 40);
    const std::vector<Inner_Msg_t> seeks = Posted(MSG_REALPLAY_REPLAY_SEEK);
    QCOMPARE(int(seeks.size()), 1);
    QCOMPARE(ReadMsg<RealPlayReplaySeekMsg>(seeks[0]).position, 40);
    QCOMPARE(ReadMsg<RealPlayReplaySeekMsg>(seeks[0]).deviceId, devId);
    // Close asks the logic; the strip goes with the logic's end report.
    page.slot_ReplayChange(3, true);
    emit page.Grid()->sig_btnCloseClick(3);
    QCOMPARE(int(Posted(MSG_REALPLAY_REPLAY_STOP).size()), 1);
    // The strip is still there after the request; removing it at once would hide a replay that has
    // not yet ended.
    QCOMPARE(StripsOf(page), 1);
    page.slot_ReplayChange(3, false);
    QCOMPARE(StripsOf(page), 0);
}

// Nothing plays in window 3, so there is no device to address. Pause, close, seek and audio all
// have to end without a message.
void tst_LiveWindowSound::stripControlsOfAnIdleWindow()
{
    CLiveViewWidget page(0);
    m_calls->Clear();
    emit page.Grid()->sig_btnStopClick(3, true);
    emit page.Grid()->sig_btnCloseClick(3);
    emit page.Grid()->sig_ReplaySeek(3, 40);
    page.slot_OnWndBtnClick(3, BTN_AUDIO);
    QVERIFY(m_calls->Posted().empty());
}

QTEST_MAIN(tst_LiveWindowSound)
#include "tst_livewindowsound.moc"
