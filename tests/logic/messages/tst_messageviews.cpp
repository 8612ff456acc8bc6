/*
 * Checks how typed message views are laid out in the numbered words of Inner_Msg_t, and that
 * reading a message back loses nothing. For each group of views a data method calls Columns and
 * then AddRow for each view, which does the writing and reading while the table is built. The test
 * slot of the same group only calls CheckRow, which compares the finished messages. Expected words
 * are written out as plain numbers, so a change in a view's layout must be repeated here by hand.
 */
#include "ConfigureMessages.h"
#include "LoginMessages.h"
#include "NotifyMessages.h"
#include "PlaybackMessages.h"
#include "RealPlayMessages.h"
#include "TalkMessages.h"

#include <QtTest>

#include <cstring>
#include <initializer_list>
#include <utility>

// Every view, filled with distinct values, must land in exactly the words the catalogue gives its
// fields (and nowhere else), and read back into the same view.
class tst_MessageViews : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs a slot with the data method of the same name plus _data, so a new group needs
    // both, and the slot can stay a bare call of CheckRow.
    void conventionViews_data();
    void conventionViews() { CheckRow(); }
    void realPlayViews_data();
    void realPlayViews() { CheckRow(); }
    void notifyViews_data();
    void notifyViews() { CheckRow(); }
    void loginViews_data();
    void loginViews() { CheckRow(); }
    void configureViews_data();
    void configureViews() { CheckRow(); }
    void talkViews_data();
    void talkViews() { CheckRow(); }
    void playbackViews_data();
    void playbackViews() { CheckRow(); }

private:
    static void Columns();
    static void CheckRow();
};

namespace {

using WordValues = std::initializer_list<std::pair<int, int32_t>>;

// One row: the message the view writes, the message its read-back writes again, and the message
// holding only the catalogue's words.
template <typename View>
void AddRow(const char* name, const View& view, WordValues words)
{
    // The braces zero the message. Without them words the view does not write would hold
    // leftovers, and the comparison with the expected message would fail at random.
    Inner_Msg_t written{};
    WriteMsg(view, written);
    Inner_Msg_t rewritten{};
    // Reads from the written message, not from the view, so a field that ReadMsg takes from the
    // wrong word shows up in the second message even when WriteMsg is right.
    WriteMsg(ReadMsg<View>(written), rewritten);
    Inner_Msg_t expected{};
    // The index is used unchecked, so it has to stay within the message's words, 0 to 10.
    for (const auto& [word, value] : words)
        expected.nParam[word] = value;
    // The order of the three values must follow the order of the columns in Columns; all have the
    // same type, so a swap would compile and only mislabel the failure.
    QTest::newRow(name) << written << rewritten << expected;
}

} // namespace

// Has to run before the first AddRow of a data method, because QtTest needs the columns before it
// takes a row.
void tst_MessageViews::Columns()
{
    QTest::addColumn<Inner_Msg_t>("written");
    QTest::addColumn<Inner_Msg_t>("rewritten");
    QTest::addColumn<Inner_Msg_t>("expected");
}

void tst_MessageViews::CheckRow()
{
    QFETCH(Inner_Msg_t, written);
    QFETCH(Inner_Msg_t, rewritten);
    QFETCH(Inner_Msg_t, expected);
    // Goes word by word first so that a failure names the word at fault and whether writing or
    // reading back caused it; the memory comparison after it can only say that something differs.
    for (int word = 0; word < 11; ++word) {
        QVERIFY2(written.nParam[word] == expected.nParam[word], qPrintable(QStringLiteral("word %1").arg(word)));
        QVERIFY2(rewritten.nParam[word] == expected.nParam[word],
                 qPrintable(QStringLiteral("word %1 read back").arg(word)));
    }
    // Nothing outside the view's words is touched.
    QCOMPARE(std::memcmp(&written, &expected, sizeof(Inner_Msg_t)), 0);
    QCOMPARE(std::memcmp(&rewritten, &expected, sizeof(Inner_Msg_t)), 0);
}

void tst_MessageViews::conventionViews_data()
{
    Columns();
    AddRow("device", DeviceMsg{61}, {{6, 61}});
    // The pattern many later rows share: channel in word 0, device in word 6. Different numbers
    // for the two make an exchange of fields visible.
    AddRow("channel", ChannelMsg{3, 61}, {{0, 3}, {6, 61}});
}

void tst_MessageViews::realPlayViews_data()
{
    Columns();
    RealPlayStopMsg stop;
    stop.channel = 3;
    stop.wndNo = 2005;
    // Flags travel as whole words: true is expected as 1, here in word 2.
    stop.closeRecording = true;
    stop.wndKind = 2;
    stop.wndKey = 71;
    stop.wndHandle = 72;
    stop.deviceId = 61;
    AddRow("152 stop", stop, {{0, 3}, {1, 2005}, {2, 1}, {3, 2}, {4, 71}, {5, 72}, {6, 61}});

    RealPlayStopDeviceMsg stopDevice;
    stopDevice.logoutAfter = true;
    stopDevice.sdkFactory = 4;
    stopDevice.deviceId = 61;
    stopDevice.loginHandle = 99;
    // Word 0 holds a flag here and not a channel, since the request concerns a whole device; the
    // login handle goes to word 7.
    AddRow("154 stop device", stopDevice, {{0, 1}, {1, 4}, {6, 61}, {7, 99}});

    RealPlayExchangeMsg exchange;
    exchange.deviceA = 61;
    exchange.deviceB = 62;
    exchange.channelA = 3;
    exchange.channelB = 4;
    exchange.wndKeyA = 71;
    exchange.wndKeyB = 72;
    // The window numbers run against the order of the other pairs: B's 1002 belongs in word 6 and
    // A's 1001 in word 7. Word 6 is therefore not a device id in this message.
    exchange.wndNoB = 1002;
    exchange.wndNoA = 1001;
    AddRow("156 exchange", exchange, {{0, 61}, {1, 62}, {2, 3}, {3, 4}, {4, 71}, {5, 72}, {6, 1002}, {7, 1001}});

    AddRow("157 record", RealPlayRecordMsg{3, 8, 61}, {{0, 3}, {1, 8}, {6, 61}});
    AddRow("159 switch stream", RealPlaySwitchStreamMsg{3, 2005, 61}, {{0, 3}, {1, 2005}, {6, 61}});

    RealPlayOpenMsg open;
    open.channel = 3;
    open.streamType = 2;
    open.wndKind = 5;
    open.captureKind = 9;
    open.wndKey = 71;
    open.wndHandle = 72;
    open.deviceId = 61;
    open.captureOnOpen = true;
    open.wndNo = 2005;
    open.openArg = 7;
    open.drawBackKey = 73;
    // This view fills all eleven words, so it has no room for another field without a change of
    // the message itself.
    AddRow("160 open", open,
           {{0, 3}, {1, 2}, {2, 5}, {3, 9}, {4, 71}, {5, 72}, {6, 61}, {7, 1}, {8, 2005}, {9, 7}, {10, 73}});

    AddRow("162 capture", RealPlayCaptureMsg{3, 14, 2, 61, 1}, {{0, 3}, {1, 14}, {2, 2}, {6, 61}, {7, 1}});
    AddRow("163 sound", RealPlaySoundMsg{3, 1, 61}, {{0, 3}, {1, 1}, {6, 61}});
    AddRow("165 colour", RealPlayColorMsg{3, 40, 50, 61}, {{0, 3}, {1, 40}, {2, 50}, {6, 61}});
    AddRow("167 volume", RealPlayVolumeMsg{3, 80, 61}, {{0, 3}, {1, 80}, {6, 61}});
    // The flag goes to word 2 and word 1 stays 0, unlike the replay pause row, where the flag is
    // in word 1.
    AddRow("170 region", RealPlayDrawMsg{3, true, 71, 61}, {{0, 3}, {2, 1}, {4, 71}, {6, 61}});

    RealPlayReplayQueryMsg query;
    query.channel = 3;
    query.streamType = 1;
    query.recordType = 6;
    query.wndKey = 71;
    query.wndHandle = 72;
    query.deviceId = 61;
    query.wndNo = 2005;
    // Words 2 and 7 stay 0, although the open request uses both; the window number keeps its place
    // in word 8.
    AddRow("173 replay query", query, {{0, 3}, {1, 1}, {3, 6}, {4, 71}, {5, 72}, {6, 61}, {8, 2005}});

    AddRow("175 replay pause", RealPlayReplayPauseMsg{3, true, 61}, {{0, 3}, {1, 1}, {6, 61}});
    AddRow("176 replay seek", RealPlayReplaySeekMsg{3, 45, 61}, {{0, 3}, {1, 45}, {6, 61}});
}

void tst_MessageViews::notifyViews_data()
{
    Columns();
    // This layout is what the relogin tests rely on when they read the lost login's handle from
    // word 7.
    AddRow("1 disconnect", DeviceDisconnectMsg{61, 99}, {{6, 61}, {7, 99}});
    AddRow("2 alarm", DeviceAlarmMsg{3, 5, 1, 61, 1700000000}, {{0, 3}, {1, 5}, {2, 1}, {6, 61}, {7, 1700000000}});
    // A negative result must survive the trip through the word with its sign.
    AddRow("3 live result", RealPlayResultMsg{3, -14, 2005, 61, 2}, {{0, 3}, {1, -14}, {3, 2005}, {6, 61}, {7, 2}});
    AddRow("4 alarm link", AlarmLinkMsg{12, 1}, {{0, 12}, {2, 1}});
    AddRow("5 alarm log", AlarmLogMsg{3, 5, 61, 1700000000, 1}, {{0, 3}, {1, 5}, {6, 61}, {7, 1700000000}, {8, 1}});
    OperationLogMsg operation;
    // Only the time is set, yet word 1 is expected to be 10: that is the view's default. It keeps
    // this message apart from the alarm log above, which has the same number in its row name and 5
    // in word 1.
    operation.time_s = 1700000000;
    AddRow("5 operation log", operation, {{1, 10}, {7, 1700000000}});
    AddRow("6 live closed", RealPlayClosedMsg{1, -5, 61, 3}, {{0, 1}, {1, -5}, {6, 61}, {7, 3}});
    // The constant is expected as 1 in word 8, so its number is part of the message layout and
    // cannot be changed freely.
    AddRow("7 refresh", WndRefreshMsg{61, 3, REFRESH_PLAYBACK_WINDOWS}, {{6, 61}, {7, 3}, {8, 1}});
    AddRow("9 playback event", PlaybackEventMsg{2, 1, 17, 500, 900}, {{0, 2}, {1, 1}, {6, 17}, {7, 500}, {8, 900}});
    AddRow("11 search result", SearchResultMsg{4, -1}, {{0, 4}, {1, -1}});
    AddRow("12 record closed", RecordClosedMsg{3, 2, 61, 1700000000, 1700000600},
           {{0, 3}, {1, 2}, {6, 61}, {7, 1700000000}, {8, 1700000600}});
    AddRow("15 decode password", DecodePasswordMsg{5, 2}, {{0, 5}, {6, 2}});
    AddRow("16 picture", PictureFileMsg{3, 16, 61, 1700000000}, {{0, 3}, {1, 16}, {6, 61}, {7, 1700000000}});
    AddRow("18 colour", ColorMsg{3, 40, 50, 60, 61, 70}, {{0, 3}, {1, 40}, {2, 50}, {3, 60}, {6, 61}, {7, 70}});
    // Word 6 carries a result here and not a device id; the cloud import test reads it from the
    // same word.
    AddRow("19 cloud answer", CloudAnswerMsg{-2, 8}, {{6, -2}, {7, 8}});
    AddRow("29 replay state", ReplayStateMsg{3, 2005, 61}, {{0, 3}, {1, 2005}, {6, 61}});
    AddRow("32 replay position", ReplayPosMsg{3, 45, 61, 1700000000}, {{0, 3}, {1, 45}, {6, 61}, {7, 1700000000}});
}

void tst_MessageViews::loginViews_data()
{
    Columns();
    AddRow("202 login", LoginDeviceMsg{true, 61}, {{0, 1}, {6, 61}});
    // The reconnect mark is expected as 16 in word 1, next to the device in word 6 and the handle
    // in word 7. Word 0 stays unused.
    AddRow("206 logout", LogoutDeviceMsg{kLogoutForReconnect, 61, 99}, {{1, 16}, {6, 61}, {7, 99}});
    AddRow("215 share", CloudShareMsg{3}, {{0, 3}});
    // The flag sits in word 6, not in word 0, where the login request above has its own.
    AddRow("216 device states", CloudDevStateMsg{true}, {{6, 1}});
}

void tst_MessageViews::configureViews_data()
{
    Columns();
    // The values are given by position, so reordering the view's members would silently move them
    // to other fields; the distinct numbers make such a change fail.
    AddRow("253 set preset", PtzSetPresetMsg{3, 5, 10, 61, 7}, {{0, 3}, {1, 5}, {2, 10}, {6, 61}, {7, 7}});
    // Words 1 and 2 stay 0, and the 7 is in word 7 just as in the set request above.
    AddRow("254 delete preset", PtzDelPresetMsg{3, 61, 7}, {{0, 3}, {6, 61}, {7, 7}});
    AddRow("256 tour point", PtzTourPointMsg{3, 2, 7, 61, 10, 5, 4},
           {{0, 3}, {1, 2}, {2, 7}, {6, 61}, {7, 10}, {8, 5}, {9, 4}});
    AddRow("259 command", PtzCommandMsg{3, 21, 6, 61, 1}, {{0, 3}, {1, 21}, {2, 6}, {6, 61}, {8, 1}});
    AddRow("262 config", CfgConfigMsg{2, 3, 71, 72, 61, 51}, {{0, 2}, {1, 3}, {4, 71}, {5, 72}, {6, 61}, {7, 51}});
    AddRow("265 channel names", CfgChannelNamesMsg{71, 61}, {{4, 71}, {6, 61}});
    AddRow("267 channel tours", CfgDigiChTourMsg{71, 61, -1}, {{4, 71}, {6, 61}, {7, -1}});
    // Uses words 6 to 9 alone: 61 and 2 first, then 62 and 3, with word 0 left at 0.
    AddRow("269 link source", CfgLinkDigiChMsg{61, 2, 62, 3}, {{6, 61}, {7, 2}, {8, 62}, {9, 3}});
    AddRow("271 screen split", CfgScreenDivMsg{1, 3, 61}, {{0, 1}, {1, 3}, {6, 61}});
    // The answer is narrower than the request before it: it leaves word 0 at 0 and puts its value
    // in word 1.
    AddRow("270 answer", CfgScreenDivReplyMsg{1, 61}, {{1, 1}, {6, 61}});
    AddRow("273 alarm output", CfgAlarmOutputMsg{true, 2, 61, 1}, {{0, 1}, {1, 2}, {6, 61}, {7, 1}});
    AddRow("276 mouse", CfgMouseClickMsg{320, 240, 1, 1, 61}, {{0, 320}, {1, 240}, {2, 1}, {3, 1}, {6, 61}});
    AddRow("277 upgrade", CfgUpgradeMsg{71, 61, 72}, {{4, 71}, {6, 61}, {7, 72}});
    // The search names no device; the constant for every SDK is expected as 16 in word 1, the only
    // word written.
    AddRow("279 search", CfgSearchDeviceMsg{kSearchEverySdk}, {{1, 16}});
}

void tst_MessageViews::talkViews_data()
{
    Columns();
    AddRow("352 talk", TalkStartMsg{2, 61}, {{0, 2}, {6, 61}});
}

void tst_MessageViews::playbackViews_data()
{
    Columns();
    AddRow("402 query", PlaybackQueryMsg{17}, {{0, 17}});
    // The query and its answer both use word 0 alone, so only the direction tells the 17 that was
    // asked with from a result of -1.
    AddRow("402 answer", PlaybackQueryReplyMsg{-1}, {{0, -1}});
    AddRow("403 start", PlaybackStartMsg{17, 1, true}, {{0, 17}, {1, 1}, {6, 1}});
    // Word 6 holds a flag in the playback requests, not a device id, and the -1 in word 3 must
    // keep its sign.
    AddRow("404 stop", PlaybackRefMsg{17, 2, -1, true, 4}, {{0, 17}, {1, 2}, {3, -1}, {6, 1}, {8, 4}});
    AddRow("406 seek", PlaybackSeekMsg{17, 0, -1, true, 40, 4}, {{0, 17}, {3, -1}, {6, 1}, {7, 40}, {8, 4}});
    // Stays clear of words 3, 6 and 8, which the stop and seek requests fill.
    AddRow("407 control", PlaybackControlMsg{17, 3, 5, 2}, {{0, 17}, {1, 3}, {2, 5}, {7, 2}});
}

// The views are checked on plain messages in memory, so no application object or event loop is set
// up.
QTEST_APPLESS_MAIN(tst_MessageViews)
#include "tst_messageviews.moc"
