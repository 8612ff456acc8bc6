// The playback handler's requests, window states, replies, speed steps and day timeline, with
// the main window's calls recorded and a store of the test's own.

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "DeviceRef.h"
#include "HandlerStoreFixture.h"
#include "IPlaybackPageCalls.h"
#include "RecordingMainWindowCalls.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tst_playbackhandle {

using Words = QList<QPair<int, int>>;

// One call the handler made to its page. A "reset" has the window in first and leaves second at 0
// and the text empty; a "download" has the serial in first and the status in second.
struct PageCall
{
    QString name;
    int first = 0;
    int second = 0;
    QString text;
};

// Keeps both kinds of call in one list in the order they came, so a test can check that nothing
// else was called as well as what was.
class RecordingPage : public IPlaybackPageCalls
{
public:
    void ResetWndBtnStatus(int wndNo) override { calls.append({QStringLiteral("reset"), wndNo, 0, QString()}); }
    void FlushDownLoadStatus(int serial, int status, const QString& text) override
    {
        calls.append({QStringLiteral("download"), serial, status, text});
    }

    QList<PageCall> calls;
};

// What a row of payloads() does to the handler. The enum is unscoped, but the rows still cast it
// to int because the column is declared as int.
enum Operation {
    kQuery,
    kPlayFile,
    kPlayByTime,
    kDownloadFile,
    kDownloadByTime,
    kStopFinal,
    kStopNext,
    kStopTime,
    kStopDownloadFile,
    kStopDownloadByTime,
    kPause,
    kResume,
    kSeekFile,
    kSeekTime,
    kFaster,
    kSlower,
    kPauseTime,
};

// Must not be 0: NonZeroWords drops zero words, so a message for window 0 would look the same as
// one without a window. The next window, 5, is used as well.
constexpr int kWnd = 4;
constexpr int kTicket = 0; // a word holding the request's serial
constexpr qint64 kDay = 1709596800; // 2024-03-05 00:00 UTC

// A found file of the day, from..to seconds of the day (local time).
Record_File_Info_t Entry(int from_s, int to_s, int type = 3, const char* name = "")
{
    // Midnight in local time, whereas kDay is midnight in UTC. The two differ by the zone's
    // offset, so seconds built here are not to be compared with kDay.
    const qint64 midnight = QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch();
    Record_File_Info_t entry;
    entry.lDevID = 1;
    entry.tBegin = int32_t(midnight + from_s);
    entry.tEnd = int32_t(midnight + to_s);
    entry.nRecordType = uint8_t(type);
    // The size depends on the start, so records can be told apart by it: those starting at 0 and
    // 600 have 1000 and 1600.
    entry.nFileSize = 1000 + from_s;
    std::strncpy(entry.szFileName, name, sizeof(entry.szFileName) - 1);
    return entry;
}


// QtTest runs init() and cleanup() around each test function and each data row, so a row begins
// with a new store, a new handler and an empty page log. No module answers here: requests end in
// the recorded main window, and the tests feed replies to OnReply by hand.
class tst_PlaybackHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void payloads_data();
    void payloads();
    void idleStopAllPostsNothing();
    void startReplies_data();
    void startReplies();
    void stopReplies_data();
    void stopReplies();
    void stopReplyLeavesANewerPlayAlone_data();
    void stopReplyLeavesANewerPlayAlone();
    void replyFromAnotherThreadIsHandledOnTheGuiThread();
    void timeline_data();
    void timeline();
    void timelineWithoutResultIsGrey();
    void speed_data();
    void speed();
    void idleWindowsAreLeftAlone();

private:
    // Returns the new device's id, or 0 if it cannot be found again in the data center.
    int AddDevice(int addressKind, int serviceFlag, int analogChannels);
    Series_Play_Info_t FileRequest(int entries) const;
    Time_Play_Info_t TimeRequest() const;
    // The last message posted, with its words.
    Inner_Msg_t LastPosted() const;
    static Words NonZeroWords(const Inner_Msg_t& message);
    // The window records belong to the global context and not to this class, which is why
    // cleanup() has to reset them.
    CPlayWndInfo* Wnd() const { return CGlobalContext::GetInstance()->GetPlaybackWndInfo(kWnd); }

    // Declared in the order init() builds them, so that default destruction also takes the handler
    // before the store and the store before the fixture.
    std::unique_ptr<HandlerStoreFixture> m_fixture;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
    RecordingPage m_page;
    // The device the request builders use. payloads() replaces it with one of its row's address
    // kind before it builds any request.
    int m_devId = 0;
};

// The handler gets a raw pointer to the store and goes through the recorded main window, so both
// exist before it. Its decode and SDK services are not set, as these tests look at messages and
// states only.
void tst_PlaybackHandle::init()
{
    m_fixture = std::make_unique<HandlerStoreFixture>();
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_store = std::make_unique<CPlaybackData>();
    PlaybackHandleServices services;
    services.context = CGlobalContext::GetInstance();
    services.playbackData = m_store.get();
    // The clock stands still, so a time the handler stores can be compared exactly: a seek must
    // leave kDay + 100.
    services.clock_s = [] { return kDay + 100; };
    m_handle = std::make_unique<CPlaybackHandle>(services);
    // The page is a plain member that lives through all rows, so the calls of the row before have
    // to be removed.
    m_page.calls.clear();
    m_handle->SetPageCalls(&m_page);
    m_devId = AddDevice(0, 0, 2);
    QVERIFY(m_devId > 0);
}

// The handler goes first because it points to the store.
void tst_PlaybackHandle::cleanup()
{
    m_handle.reset();
    m_store.reset();
    m_mainWindow.reset();
    // The records outlive the handler. Without the reset, a window left playing by one row would
    // still be playing in the next.
    for (int wndNo = 0; wndNo < CPlaybackHandle::WINDOW_COUNT; ++wndNo)
        CGlobalContext::GetInstance()->GetPlaybackWndInfo(wndNo)->Reset();
    m_fixture.reset();
}

int tst_PlaybackHandle::AddDevice(int addressKind, int serviceFlag, int analogChannels)
{
    const int id = m_fixture->AddDevice();
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(id));
    // Callers see the failure as id 0, which init() checks for.
    if (!device)
        return 0;
    device->bIp = addressKind;
    device->ServiceFlag = serviceFlag;
    device->AnalogChannel = analogChannels;
    return id;
}

// Asks for channel 1 in window kWnd with records of 20 seconds, ten minutes apart: two entries
// cover 0 to 20 and 600 to 620 seconds of the day. Channel 1 lies below the device's 2 analog
// channels, which payloads() checks in the window's record.
Series_Play_Info_t tst_PlaybackHandle::FileRequest(int entries) const
{
    Series_Play_Info_t request;
    request.lDevID = m_devId;
    request.nChannel = 1;
    request.nWndNo = kWnd;
    for (int i = 0; i < entries; ++i)
        request.records.push_back(Entry(600 * i, 600 * i + 20));
    return request;
}

// A whole day on channel 0, from second 0 to 86399, with the play position one hour in. Begin and
// position differ, so a mix-up of the two would show.
Time_Play_Info_t tst_PlaybackHandle::TimeRequest() const
{
    Time_Play_Info_t request;
    request.lDevID = m_devId;
    request.nChannel = 0;
    request.tBegin = int32_t(QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch());
    request.tPlay = request.tBegin + 3600;
    request.tEnd = request.tBegin + 86399;
    request.nWndNo = kWnd;
    return request;
}

Inner_Msg_t tst_PlaybackHandle::LastPosted() const
{
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    // With nothing posted a zeroed message comes back, so a test fails on its comparison instead
    // of reading the end of an empty vector.
    return posted.empty() ? Inner_Msg_t{} : posted.back();
}

// Turns words 0 to 10 into pairs of index and value. Comparing the whole list also catches a word
// that is set but not expected. The pairs come in rising order of index, and the expected lists
// have to be written the same way.
Words tst_PlaybackHandle::NonZeroWords(const Inner_Msg_t& message)
{
    Words words;
    for (int word = 0; word < 11; ++word) {
        if (message.nParam[word] != 0)
            words.append({word, message.nParam[word]});
    }
    return words;
}

// Each row gives an operation, the device it is done on, and the last message and window state it
// must leave. Word 1 tells the four kinds of request apart: 1 is play by time, 2 download by file,
// 3 download by time. Play by file is 0 and therefore does not appear among the words.
void tst_PlaybackHandle::payloads_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<int>("serviceFlag");
    QTest::addColumn<int>("msgId");
    // Words besides the serial's word 0; -1 in a pair's value marks the word of the serial.
    QTest::addColumn<Words>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("playState");
    QTest::addColumn<int>("pauseState");

    const int remote = PLAY_REMOTE;
    // The one row where word 0 is not a serial: it holds the number passed to StartQuery.
    QTest::newRow("402 query") << int(kQuery) << 0 << 0 << int(MSG_PLAYBACK_QUERY) << Words{{0, 77}} << QString()
                               << 0 << 0;
    QTest::newRow("403 file by time") << int(kPlayFile) << 0 << 0 << int(MSG_PLAYBACK_START)
                                      << Words{{kTicket, -1}, {6, 1}} << QString() << remote << 1;
    // With address kind 3 word 6 follows the device's service flag: absent for 0 here, 1 in the
    // next row. With address kind 0 it is 1 although the flag is 0.
    QTest::newRow("403 file of P2P device whose login flag is 0")
        << int(kPlayFile) << 3 << 0 << int(MSG_PLAYBACK_START) << Words{{kTicket, -1}} << QString() << remote << 1;
    QTest::newRow("403 file of P2P device whose login flag is 1")
        << int(kPlayFile) << 3 << 1 << int(MSG_PLAYBACK_START) << Words{{kTicket, -1}, {6, 1}} << QString() << remote
        << 1;
    QTest::newRow("403 by time") << int(kPlayByTime) << 0 << 0 << int(MSG_PLAYBACK_START)
                                 << Words{{kTicket, -1}, {1, 1}} << QString() << remote << 1;
    // Downloads have no window, so the play and pause states stay 0. The target path travels in
    // the text.
    QTest::newRow("403 download file") << int(kDownloadFile) << 0 << 0 << int(MSG_PLAYBACK_START)
                                       << Words{{kTicket, -1}, {1, 2}} << QStringLiteral("/tmp/d/file.h264") << 0 << 0;
    QTest::newRow("403 download by time") << int(kDownloadByTime) << 0 << 0 << int(MSG_PLAYBACK_START)
                                          << Words{{kTicket, -1}, {1, 3}} << QStringLiteral("/tmp/d/range.h264") << 0
                                          << 0;
    // The -1 of word 3 is a real value in the message; payloads() puts the serial in place of a -1
    // in word 0 alone. Word 6 marks the stop as final, and the window is idle as soon as the
    // request is out.
    QTest::newRow("404 final stop") << int(kStopFinal) << 0 << 0 << int(MSG_PLAYBACK_STOP)
                                    << Words{{kTicket, -1}, {3, -1}, {6, 1}, {8, kWnd}} << QString() << 0 << 0;
    // A stop that is not final goes on with the next record, so the last message is a start and
    // the window plays again.
    QTest::newRow("403 next file after 404") << int(kStopNext) << 0 << 0 << int(MSG_PLAYBACK_START)
                                             << Words{{kTicket, -1}, {6, 1}} << QString() << remote << 1;
    QTest::newRow("404 time") << int(kStopTime) << 0 << 0 << int(MSG_PLAYBACK_STOP)
                              << Words{{kTicket, -1}, {1, 1}, {3, -1}, {8, kWnd}} << QString() << 0 << 0;
    // Stops of downloads carry neither the window in word 8 nor the -1 in word 3.
    QTest::newRow("404 download file") << int(kStopDownloadFile) << 0 << 0 << int(MSG_PLAYBACK_STOP)
                                       << Words{{kTicket, -1}, {1, 2}} << QString() << 0 << 0;
    QTest::newRow("404 download by time") << int(kStopDownloadByTime) << 0 << 0 << int(MSG_PLAYBACK_STOP)
                                          << Words{{kTicket, -1}, {1, 3}} << QString() << 0 << 0;
    // Word 6 is 1 to pause; the resume row has it at 0 and so leaves it out. The window's pause
    // state goes to 2 and back to 1.
    QTest::newRow("405 pause file") << int(kPause) << 0 << 0 << int(MSG_PLAYBACK_PAUSE)
                                    << Words{{kTicket, -1}, {3, -1}, {6, 1}, {8, kWnd}} << QString() << remote << 2;
    QTest::newRow("405 resume file") << int(kResume) << 0 << 0 << int(MSG_PLAYBACK_PAUSE)
                                     << Words{{kTicket, -1}, {3, -1}, {8, kWnd}} << QString() << remote << 1;
    QTest::newRow("405 pause by time") << int(kPauseTime) << 0 << 0 << int(MSG_PLAYBACK_PAUSE)
                                       << Words{{kTicket, -1}, {1, 1}, {3, -1}, {6, 1}, {8, kWnd}} << QString()
                                       << remote << 2;
    // A seek in a file sends the position it was given in word 7. The by-time row has no such
    // word: there the new position is written to the stored request.
    QTest::newRow("406 seek file") << int(kSeekFile) << 0 << 0 << int(MSG_PLAYBACK_SEEK)
                                   << Words{{kTicket, -1}, {3, -1}, {6, 1}, {7, 500}, {8, kWnd}} << QString() << remote
                                   << 1;
    QTest::newRow("406 seek by time") << int(kSeekTime) << 0 << 0 << int(MSG_PLAYBACK_SEEK)
                                      << Words{{kTicket, -1}, {1, 1}, {3, -1}, {6, 1}, {8, kWnd}} << QString() << remote
                                      << 1;
    // Word 2 is 1 for faster and 0, so not listed, for slower. Word 7 is 1 in both rows, as both
    // are one step away from normal speed.
    QTest::newRow("407 faster") << int(kFaster) << 0 << 0 << int(MSG_PLAYBACK_CONTROL)
                                << Words{{kTicket, -1}, {2, 1}, {7, 1}} << QString() << remote << 1;
    QTest::newRow("407 slower") << int(kSlower) << 0 << 0 << int(MSG_PLAYBACK_CONTROL) << Words{{kTicket, -1}, {7, 1}}
                                << QString() << remote << 1;
}

// Carries out the row's operation, with the play it needs before it, checks what the operation
// left in the store and the window, and then compares the last posted message with the row.
void tst_PlaybackHandle::payloads()
{
    QFETCH(int, operation);
    QFETCH(int, addressKind);
    QFETCH(int, serviceFlag);
    QFETCH(int, msgId);
    QFETCH(Words, words);
    QFETCH(QString, text);
    QFETCH(int, playState);
    QFETCH(int, pauseState);
    // The row's address kind and flag must be in place before the requests are built, as these
    // copy m_devId.
    m_devId = AddDevice(addressKind, serviceFlag, 2);

    int serial = 0;
    // Two records, so that a stop that is not final has a next one to go to.
    Series_Play_Info_t file = FileRequest(2);
    Time_Play_Info_t range = TimeRequest();
    switch (operation) {
    case kQuery:
        m_handle->StartQuery(77);
        break;
    case kPlayFile:
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        // The request is stored under its serial when it is sent, before any reply.
        QCOMPARE(m_store->GetPlayInfo(serial)->nWndNo, kWnd);
        QCOMPARE(Wnd()->m_nFileStart, file.records[0].tBegin);
        QCOMPARE(Wnd()->m_nFileSize, file.records[0].nFileSize);
        // Channel 1 of 2 analog channels.
        QCOMPARE(int(Wnd()->m_bBelowChannelCount), 1);
        QCOMPARE(Wnd()->m_nTimePlayKind, 0);
        break;
    case kPlayByTime:
        QVERIFY(m_handle->PlayByTime(&range));
        serial = range.lPlayID;
        QCOMPARE(m_store->GetTimePlayInfo(serial)->nWndNo, kWnd);
        QCOMPARE(int(Wnd()->m_bByTime), 1);
        // The window holds its position from the start request on; startReplies() shows that a
        // successful reply lets it go.
        QCOMPARE(int(Wnd()->m_bHoldPosition), 1);
        QCOMPARE(Wnd()->m_nTimePlayKind, 1);
        // Playing by time draws the day's timeline into the window's picture, even with no query
        // result in the store.
        QVERIFY(Wnd()->Picture());
        break;
    case kDownloadFile:
        QVERIFY(m_handle->DownloadFile(&file, text));
        serial = file.lPlayID;
        QVERIFY(m_store->GetPlayInfo(serial));
        break;
    case kDownloadByTime:
        QVERIFY(m_handle->DownloadByTime(&range, text));
        serial = range.lPlayID;
        QVERIFY(m_store->GetTimePlayInfo(serial));
        break;
    case kStopFinal:
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        QVERIFY(m_handle->StopFilePlayback(serial, true));
        break;
    // Three messages are expected: the start of the first record, its stop and the start of the
    // second.
    case kStopNext: {
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        QVERIFY(m_handle->StopFilePlayback(serial, false));
        const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
        QCOMPARE(posted.size(), size_t(3));
        QCOMPARE(posted[1].nMsgId, int(MSG_PLAYBACK_STOP));
        // The stop has no word 6, which would mark it as final.
        QCOMPARE(NonZeroWords(posted[1]), (Words{{0, serial}, {3, -1}, {8, kWnd}}));
        // The request stays in the store under the same serial with its index moved from 0 to 1,
        // and the window now shows the second record's start.
        QCOMPARE(m_store->GetPlayInfo(serial)->nIndex, 1);
        QCOMPARE(Wnd()->m_nFileStart, file.records[1].tBegin);
        QCOMPARE(Wnd()->m_nSerial, serial);
        break;
    }
    case kStopTime:
        QVERIFY(m_handle->PlayByTime(&range));
        serial = range.lPlayID;
        QVERIFY(m_handle->StopTimePlayback(serial));
        break;
    case kStopDownloadFile:
        // Nothing was started under this number: the stop of a download is sent without looking
        // for a stored request. Stops of playbacks behave differently, as
        // idleWindowsAreLeftAlone() shows.
        serial = 55;
        QVERIFY(m_handle->StopDownloadFile(serial));
        break;
    case kStopDownloadByTime:
        serial = 56;
        QVERIFY(m_handle->StopDownloadByTime(serial));
        break;
    case kPause:
    case kResume:
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        QVERIFY(m_handle->PauseWnd(kWnd));
        // PauseWnd toggles, so a second call resumes.
        if (operation == kResume)
            QVERIFY(m_handle->PauseWnd(kWnd));
        break;
    case kPauseTime:
        QVERIFY(m_handle->PlayByTime(&range));
        serial = range.lPlayID;
        QVERIFY(m_handle->PauseWnd(kWnd));
        break;
    case kSeekFile:
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        // Cleared first, so that the check after the seek proves that the seek sets it and not the
        // play before.
        Wnd()->m_bHoldPosition = 0;
        QVERIFY(m_handle->SeekFilePlayback(kWnd, 500));
        QCOMPARE(int(Wnd()->m_bHoldPosition), 1);
        QCOMPARE(qint64(Wnd()->m_nSeekTime), kDay + 100);
        break;
    case kSeekTime:
        QVERIFY(m_handle->PlayByTime(&range));
        serial = range.lPlayID;
        // PlayByTime left the serial in the request, so the same object can ask for the seek. The
        // position goes from 3600 to 3660 seconds of the day.
        range.tPlay += 60;
        QVERIFY(m_handle->SeekTimePlayback(&range));
        QCOMPARE(m_store->GetTimePlayInfo(serial)->tPlay, range.tPlay);
        break;
    case kFaster:
    case kSlower:
        QVERIFY(m_handle->PlayFile(&file));
        serial = file.lPlayID;
        QVERIFY(operation == kFaster ? m_handle->PlayFaster(kWnd) : m_handle->PlaySlower(kWnd));
        // One step from 1024 either doubles or halves the speed.
        QCOMPARE(Wnd()->m_nSpeed, operation == kFaster ? 2048 : 512);
        break;
    }

    const Inner_Msg_t posted = LastPosted();
    QCOMPARE(posted.nMsgId, msgId);
    QCOMPARE(posted.nMsgType, int(INNER_MSG_REQUEST));
    Words expected;
    // The serial is known only after the operation has run, so the marker in word 0 is replaced
    // here. A -1 in another word stays as it is.
    for (const QPair<int, int>& word : words)
        expected.append({word.first, word.second == -1 && word.first == kTicket ? serial : word.second});
    QCOMPARE(NonZeroWords(posted), expected);
    QCOMPARE(QString::fromUtf8(posted.szText1), text);
    // Compares the whole buffer and not just the string, so bytes left behind a terminator would
    // show as well.
    QCOMPARE(QByteArray(posted.szText2, sizeof(posted.szText2)), QByteArray(sizeof(posted.szText2), '\0'));
    QCOMPARE(Wnd()->m_nPlayState, playState);
    QCOMPARE(Wnd()->m_nPauseState, pauseState);
    // Rows that end with an idle window say nothing about the serial its record holds.
    if (playState != 0)
        QCOMPARE(Wnd()->m_nSerial, serial);
}

// Stopping is quiet when nothing plays. With two windows playing, it sends one stop for each in
// window order and ends the multi-window state.
void tst_PlaybackHandle::idleStopAllPostsNothing()
{
    m_handle->StopAll();
    QVERIFY(m_mainWindow->Posted().empty());
    QVERIFY(!m_handle->IsMultiTimePlay());

    Time_Play_Info_t first = TimeRequest();
    Time_Play_Info_t second = TimeRequest();
    second.nWndNo = kWnd + 1;
    m_handle->PlayByTimeMulti({first, second});
    QVERIFY(m_handle->IsMultiTimePlay());
    // Drops the two starts, so that the count below covers the stops alone.
    m_mainWindow->Clear();
    m_handle->StopAll();
    QVERIFY(!m_handle->IsMultiTimePlay());
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    QCOMPARE(posted.size(), size_t(2));
    QCOMPARE(posted[0].nParam[8], kWnd);
    QCOMPARE(posted[1].nParam[8], kWnd + 1);
    m_mainWindow->Clear();
    // No reply to the stops has come in, yet a second call sends nothing: the windows went idle
    // with the request.
    m_handle->StopAll();
    QVERIFY(m_mainWindow->Posted().empty());
}

// One row for each kind of request and result of a start. Result 0 keeps the stored request; the
// negative results in the table remove it and leave the window idle.
void tst_PlaybackHandle::startReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("playState");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("downloadStatus"); // -1 none
    QTest::addColumn<QString>("statusKey");  // the text of the download status
    QTest::addColumn<bool>("tip");

    const QString none;
    const QString started = QStringLiteral("Playback.Down Loading");
    const QString refused = QStringLiteral("PlayBack.Refused by the device, retrying");
    QTest::newRow("file started") << 0 << 0 << int(PLAY_REMOTE) << true << -1 << none << false;
    QTest::newRow("file refused") << 0 << -1 << 0 << false << -1 << none << false;
    QTest::newRow("file channel busy") << 0 << -10 << 0 << false << -1 << none << false;
    QTest::newRow("time started") << 1 << 0 << int(PLAY_REMOTE) << true << -1 << none << false;
    QTest::newRow("time refused") << 1 << -1 << 0 << false << -1 << none << false;
    // A busy channel brings the tip for play by time. Play by file with the same result, three
    // rows up, shows none.
    QTest::newRow("time channel busy") << 1 << -10 << 0 << false << -1 << none << true;
    // The page gets status 1 for a started download and 0 for one that will be tried again.
    QTest::newRow("download file started") << 2 << 0 << 0 << true << 1 << started << false;
    // A refused start is tried again, never given up, and the list is told why.
    QTest::newRow("download file refused") << 2 << -1 << 0 << false << 0 << refused << false;
    QTest::newRow("download file channel busy")
        << 2 << -10 << 0 << false << 0 << QStringLiteral("PlayBack.Channel busy, retrying") << false;
    // This result has no text of its own and shares that of a plain refusal, while -10 and -9 each
    // have one.
    QTest::newRow("download file device unknown") << 2 << -7 << 0 << false << 0 << refused << false;
    QTest::newRow("download by time started") << 3 << 0 << 0 << true << 1 << started << false;
    QTest::newRow("download by time refused") << 3 << -1 << 0 << false << 0 << refused << false;
    QTest::newRow("download by time path refused")
        << 3 << -9 << 0 << false << 0 << QStringLiteral("PlayBack.File not writable, retrying") << false;
}

// Sends a start of the given mode, feeds the handler a reply with the row's result, and checks the
// window, the store, the page, the tips and the target folder.
void tst_PlaybackHandle::startReplies()
{
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(int, playState);
    QFETCH(bool, stored);
    QFETCH(int, downloadStatus);
    QFETCH(QString, statusKey);
    QFETCH(bool, tip);
    // A file of the target's name is someone else's: no reply touches it, nor anything else of
    // the folder.

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.h264"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("partial");
    // Taken while the target exists, so that a file added or removed by the reply shows up in the
    // second listing. Hidden files count too.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    file.close();

    Series_Play_Info_t fileRequest = FileRequest(1);
    Time_Play_Info_t timeRequest = TimeRequest();
    int serial = 0;
    switch (mode) {
    case 0:
        QVERIFY(m_handle->PlayFile(&fileRequest));
        serial = fileRequest.lPlayID;
        break;
    case 1:
        QVERIFY(m_handle->PlayByTime(&timeRequest));
        serial = timeRequest.lPlayID;
        break;
    case 2:
        QVERIFY(m_handle->DownloadFile(&fileRequest, target));
        serial = fileRequest.lPlayID;
        break;
    default:
        QVERIFY(m_handle->DownloadByTime(&timeRequest, target));
        serial = timeRequest.lPlayID;
        break;
    }
    // Calls made by the start itself are dropped; what is recorded from here on comes from the
    // reply.
    m_mainWindow->Clear();
    // The handler learns what is being answered from the request passed along with the reply, so
    // the serial, the mode and the target path have to be filled in here.
    Inner_Msg_t start{};
    start.nMsgId = MSG_PLAYBACK_START;
    start.nParam[0] = serial;
    start.nParam[1] = mode;
    // The temporary byte array lives until the end of the whole statement, so the pointer stays
    // valid during the copy. The message was zeroed, and copying one byte less than the buffer
    // keeps the text terminated.
    std::strncpy(start.szText1, mode >= 2 ? target.toUtf8().constData() : "", sizeof(start.szText1) - 1);
    m_handle->OnReply(start, ReplyTo(start, result));

    QCOMPARE(Wnd()->m_nPlayState, playState);
    if (playState != 0) {
        // A successful start marks the window as started and lets go of the position held since
        // the request.
        QCOMPARE(int(Wnd()->m_bStarted), 1);
        QCOMPARE(int(Wnd()->m_bHoldPosition), 0);
        QCOMPARE(m_mainWindow->Calls(QStringLiteral("EnableRefresWnd")).size(), size_t(1));
        QCOMPARE(m_mainWindow->Calls(QStringLiteral("EnableRefresWnd"))[0].numbers, (QList<qint64>{kWnd, 0, 2}));
        QCOMPARE(m_mainWindow->Calls(QStringLiteral("SetToolBtnEnable"))[0].numbers, (QList<qint64>{1, 1}));
    } else {
        QVERIFY(m_mainWindow->Calls(QStringLiteral("EnableRefresWnd")).empty());
    }
    // By-file modes 0 and 2 and by-time modes 1 and 3 are kept in separate places of the store, so
    // the mode decides where to look.
    const bool isStored = mode == 0 || mode == 2 ? m_store->GetPlayInfo(serial) != nullptr
                                                 : m_store->GetTimePlayInfo(serial) != nullptr;
    QCOMPARE(isStored, stored);
    // The handler must leave the file with the target's name alone, whether the download started
    // or was refused: neither the names in the folder nor the file's content may change.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("partial"));
    if (downloadStatus < 0) {
        // Starts that play in a window do not report to the download list.
        QVERIFY(m_page.calls.isEmpty());
    } else {
        QCOMPARE(m_page.calls.size(), 1);
        QCOMPARE(m_page.calls[0].first, serial);
        QCOMPARE(m_page.calls[0].second, downloadStatus);
        QCOMPARE(m_page.calls[0].text, TranslateKey(statusKey));
    }
    const auto tips = m_mainWindow->Calls(QStringLiteral("ShowTipMessage"));
    QCOMPARE(tips.size(), size_t(tip ? 1 : 0));
    if (tip)
        QCOMPARE(tips[0].text, TranslateKey(QStringLiteral("Tip.Download or open!")));
}

// A by-time request is forgotten with its stop's reply, whereas a by-file one stays unless the
// stop was final. The buttons are reset for playbacks and not for downloads.
void tst_PlaybackHandle::stopReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("final");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("buttonsReset");

    QTest::newRow("file final") << 0 << true << false << true;
    // The request has to stay, because its next record plays under the same serial.
    QTest::newRow("file, another follows") << 0 << false << true << true;
    QTest::newRow("time") << 1 << false << false << true;
    QTest::newRow("download file") << 2 << false << true << false;
    QTest::newRow("download by time") << 3 << false << false << false;
}

void tst_PlaybackHandle::stopReplies()
{
    QFETCH(int, mode);
    QFETCH(bool, final);
    QFETCH(bool, stored);
    QFETCH(bool, buttonsReset);

    // Not a serial the handler gave out. The same number goes into both kinds of stored request,
    // so a reply that cleared the wrong kind would leave its own behind and fail the row.
    const int serial = 900;
    Series_Play_Info_t fileRequest = FileRequest(2);
    m_store->AddPlayInfo(serial, &fileRequest);
    Time_Play_Info_t timeRequest = TimeRequest();
    m_store->SetTimePlayInfo(serial, &timeRequest);
    Inner_Msg_t stop{};
    stop.nMsgId = MSG_PLAYBACK_STOP;
    stop.nParam[0] = serial;
    stop.nParam[1] = mode;
    stop.nParam[6] = final ? 1 : 0;
    stop.nParam[8] = kWnd;
    // The stop is answered with a failure on purpose: the request is forgotten and the buttons are
    // reset all the same.
    m_handle->OnReply(stop, ReplyTo(stop, -1));

    const bool isStored =
        mode == 0 || mode == 2 ? m_store->GetPlayInfo(serial) != nullptr : m_store->GetTimePlayInfo(serial) != nullptr;
    QCOMPARE(isStored, stored);
    QCOMPARE(m_page.calls.size(), buttonsReset ? 1 : 0);
    if (buttonsReset) {
        QCOMPARE(m_page.calls[0].name, QStringLiteral("reset"));
        QCOMPARE(m_page.calls[0].first, kWnd);
    }
}

void tst_PlaybackHandle::stopReplyLeavesANewerPlayAlone_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("file") << 0;
    QTest::newRow("time") << 1;
}

// A stop's reply can arrive when the window already plays something else. The handler must then
// compare serials, or the late reply would reset the buttons of the newer play.
void tst_PlaybackHandle::stopReplyLeavesANewerPlayAlone()
{
    QFETCH(int, mode);
    Series_Play_Info_t firstFile = FileRequest(1);
    Series_Play_Info_t secondFile = FileRequest(1);
    Time_Play_Info_t firstTime = TimeRequest();
    Time_Play_Info_t secondTime = TimeRequest();
    // A QVERIFY that fails inside a lambda returns from the lambda only; the test is marked as
    // failed but goes on to the next statement.
    const auto play = [&](Series_Play_Info_t& file, Time_Play_Info_t& time) {
        if (mode == 0) {
            QVERIFY(m_handle->PlayFile(&file));
            return;
        }
        QVERIFY(m_handle->PlayByTime(&time));
    };
    play(firstFile, firstTime);
    const int firstSerial = mode == 0 ? firstFile.lPlayID : firstTime.lPlayID;
    // Drops the first start, so that the messages below are those caused by the second play.
    m_mainWindow->Clear();
    // The window's second play stops the first one before it starts.
    play(secondFile, secondTime);
    const int secondSerial = mode == 0 ? secondFile.lPlayID : secondTime.lPlayID;
    QVERIFY(secondSerial != firstSerial);
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    // The exact position of the stop is not checked, just that there is one and that it carries
    // the first serial.
    const auto firstStop = std::find_if(posted.begin(), posted.end(), [](const Inner_Msg_t& message) {
        return message.nMsgId == MSG_PLAYBACK_STOP;
    });
    QVERIFY(firstStop != posted.end());
    QCOMPARE(firstStop->nParam[0], firstSerial);
    // Whatever the second play told the page is not of interest; the next check is about the late
    // reply.
    m_page.calls.clear();

    m_handle->OnReply(*firstStop, ReplyTo(*firstStop, 0));
    QVERIFY(m_page.calls.isEmpty());
    QCOMPARE(Wnd()->m_nSerial, secondSerial);
    QCOMPARE(Wnd()->m_nPlayState, int(PLAY_REMOTE));

    // The newer play's own stop still resets the buttons.
    m_mainWindow->Clear();
    // Here the serial of the stop is still the window's last one, so the reply does reach the
    // page.
    m_handle->StopWnd(kWnd);
    QCOMPARE(m_mainWindow->Posted().size(), size_t(1));
    const Inner_Msg_t secondStop = m_mainWindow->Posted().front();
    m_handle->OnReply(secondStop, ReplyTo(secondStop, 0));
    QCOMPARE(m_page.calls.size(), 1);
    QCOMPARE(m_page.calls[0].name, QStringLiteral("reset"));
}

// A reply may come in on any thread, but window records and page are touched on the GUI thread. A
// refusal is used because its effect is easy to see: the window goes idle and the request leaves
// the store.
void tst_PlaybackHandle::replyFromAnotherThreadIsHandledOnTheGuiThread()
{
    Series_Play_Info_t request = FileRequest(1);
    QVERIFY(m_handle->PlayFile(&request));
    Inner_Msg_t start{};
    start.nMsgId = MSG_PLAYBACK_START;
    start.nParam[0] = request.lPlayID;
    // The lambda captures locals by reference, which holds because the thread is waited for before
    // they go out of scope.
    QThread* const pump = QThread::create([&] { m_handle->OnReply(start, ReplyTo(start, -1)); });
    pump->start();
    // Waiting blocks the GUI thread without running its event loop. The queued call therefore
    // cannot run yet, and the window must still be playing right after.
    QVERIFY(pump->wait(10000));
    delete pump;
    // The pump only queued it.
    QCOMPARE(Wnd()->m_nPlayState, int(PLAY_REMOTE));
    // The QTRY macro runs the event loop, which delivers the queued reply.
    QTRY_COMPARE_WITH_TIMEOUT(Wnd()->m_nPlayState, 0, 10000);
    QVERIFY(!m_store->GetPlayInfo(request.lPlayID));
}

// Each row is one record and the seconds of the day it must colour; both bounds are inclusive. A
// record's end is not coloured itself: 3600 to 3620 fills 3600 to 3619.
void tst_PlaybackHandle::timeline_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from_s");
    QTest::addColumn<int>("to_s");
    QTest::addColumn<uint>("colour"); // of the entry's seconds
    QTest::addColumn<int>("firstColoured");
    QTest::addColumn<int>("lastColoured");

    const uint grey = 0x80808080u;
    QTest::newRow("timed") << QByteArray("ch01_0001.264") << 3 << 3600 << 3620 << 0xFF00FF00u << 3600 << 3619;
    // The marker in the name wins over type 2 here, whereas [Q] two lines on leaves the colour to
    // the type.
    QTest::newRow("[M] is manual whatever the type") << QByteArray("x_[M]_1.264") << 2 << 100 << 200 << 0xFFFF0000u
                                                     << 100 << 199;
    QTest::newRow("[Q] keeps the entry's code") << QByteArray("[Q]_1.264") << 1 << 100 << 200 << 0xFF0000FFu << 100
                                                << 199;
    // [M] comes second and is ignored, so the colour is that of type 5 and not the manual red.
    QTest::newRow("only the first pair counts") << QByteArray("[Q][M].264") << 5 << 100 << 200 << 0xFF9141FFu
                                                << 100 << 199;
    // The bracket is the last character, so there is nothing behind it to read as a marker.
    QTest::newRow("x[ at the end is safe") << QByteArray("x[") << 0 << 100 << 200 << 0xFFFFF100u << 100 << 199;
    // The record runs ten minutes into the next day, to 87000. Colouring stops at 86398.
    QTest::newRow("past midnight runs to 86398") << QByteArray("[A]") << 0 << 85800 << 87000 << 0xFF0000FFu << 85800
                                                 << 86398;
    // Bounds of -1 match no second, so the whole day is expected to stay grey.
    QTest::newRow("picture codes are not drawn") << QByteArray("p.jpg") << 12 << 100 << 200 << grey << -1 << -1;
    // The start of -600 is cut to 0, and the end at 600 colours up to 599.
    QTest::newRow("begun the day before starts at 0") << QByteArray("[D]") << 0 << -600 << 600 << 0xFFE78127u << 0
                                                      << 599;
}

// Draws a single record on a grey day and checks every second, so stray colour outside the record
// fails as well as a gap within it.
void tst_PlaybackHandle::timeline()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    QFETCH(int, from_s);
    QFETCH(int, to_s);
    QFETCH(uint, colour);
    QFETCH(int, firstColoured);
    QFETCH(int, lastColoured);

    Record_File_Info_t entry = Entry(from_s, to_s, type, name.constData());
    VG_Record_Result_Info result;
    result.nTotal = 1;
    result.pRecords = &entry;
    // One 32-bit value for each second, filled with grey beforehand, so that seconds outside the
    // record have a known value.
    std::vector<uint32_t> picture(CPlaybackHandle::TIMELINE_SECONDS, 0x80808080u);
    CPlaybackHandle::DrawTimeline(picture.data(), result, QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch());
    for (int second = 0; second < CPlaybackHandle::TIMELINE_SECONDS; ++second) {
        const bool inside = second >= firstColoured && second <= lastColoured;
        // Compared by hand, so that a QCOMPARE is not run for each second of the day. The first
        // wrong second ends the test and is reported with its value in hex.
        if (picture[size_t(second)] != (inside ? colour : 0x80808080u))
            QFAIL(qPrintable(QStringLiteral("second %1 holds %2").arg(second).arg(picture[size_t(second)], 8, 16)));
    }
}

// Goes through PlayByTime instead of calling DrawTimeline, and so also covers how the handler
// finds the stored result for a window.
void tst_PlaybackHandle::timelineWithoutResultIsGrey()
{
    Time_Play_Info_t request = TimeRequest();
    QVERIFY(m_handle->PlayByTime(&request));
    const unsigned char* picture = Wnd()->Picture();
    QVERIFY(picture);
    // Grey is the byte 0x80 four times, so the picture can be compared as plain bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(picture), CPlaybackHandle::TIMELINE_BYTES),
             QByteArray(CPlaybackHandle::TIMELINE_BYTES, char(0x80)));

    // With a stored result of the channel its entries are coloured.
    Record_File_Info_t* entries = new Record_File_Info_t[1];
    entries[0] = Entry(60, 120, 4);
    // Channel and device are set to those of the request, as the result must belong to what is
    // played; Entry() itself writes device 1.
    entries[0].nChannel = uint8_t(request.nChannel);
    entries[0].lDevID = m_devId;
    VG_Record_Result_Info result;
    result.nTotal = 1;
    result.pRecords = entries;
    m_store->SetQueryResult(5, &result);
    // The picture is drawn when a play starts, so a result stored later needs a new play to show.
    // The pointer is fetched again afterwards.
    QVERIFY(m_handle->PlayByTime(&request));
    const auto* values = reinterpret_cast<const uint32_t*>(Wnd()->Picture());
    // Seconds 59 and 60 and seconds 119 and 120 pin both edges of the record from 60 to 120.
    QCOMPARE(values[59], 0x80808080u);
    QCOMPARE(values[60], 0xFFFF0000u);
    QCOMPARE(values[119], 0xFFFF0000u);
    QCOMPARE(values[120], 0x80808080u);
}

// Speeds double or halve between 128 and 8192, with 1024 as normal. The message describes the new
// speed and not the key pressed: the step is the number of doublings away from 1024, and the
// direction is 1 at or above it and 0 below.
void tst_PlaybackHandle::speed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("faster");
    QTest::addColumn<int>("newSpeed"); // 0: nothing done
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("step");

    // At either end of the range and while paused nothing is sent and the speed stays.
    QTest::newRow("8192 faster") << 8192 << false << true << 0 << 0 << 0;
    QTest::newRow("128 slower") << 128 << false << false << 0 << 0 << 0;
    QTest::newRow("paused faster") << 1024 << true << true << 0 << 0 << 0;
    QTest::newRow("paused slower") << 1024 << true << false << 0 << 0 << 0;
    // 8192 is 1024 doubled three times, so the direction is 1 and the step 3.
    QTest::newRow("4096 faster") << 4096 << false << true << 8192 << 1 << 3;
    QTest::newRow("1024 faster") << 1024 << false << true << 2048 << 1 << 1;
    // Slowing down to 1024 still gives direction 1, with step 0, because normal speed counts to
    // the upper side.
    QTest::newRow("2048 slower") << 2048 << false << false << 1024 << 1 << 0;
    QTest::newRow("512 faster") << 512 << false << true << 1024 << 1 << 0;
    QTest::newRow("1024 slower") << 1024 << false << false << 512 << 0 << 1;
    QTest::newRow("512 slower") << 512 << false << false << 256 << 0 << 2;
    // 128 is 1024 halved three times: direction 0, step 3.
    QTest::newRow("256 slower") << 256 << false << false << 128 << 0 << 3;
}

void tst_PlaybackHandle::speed()
{
    QFETCH(int, speed);
    QFETCH(bool, paused);
    QFETCH(bool, faster);
    QFETCH(int, newSpeed);
    QFETCH(int, direction);
    QFETCH(int, step);

    Time_Play_Info_t request = TimeRequest();
    QVERIFY(m_handle->PlayByTime(&request));
    // Written straight into the record, so each row begins at its speed without stepping there. It
    // has to follow PlayByTime, which sets up the window.
    Wnd()->m_nSpeed = speed;
    if (paused)
        QVERIFY(m_handle->PauseWnd(kWnd));
    // Drops the start and, in the paused rows, the pause request, so an empty list below means
    // that the speed call sent nothing.
    m_mainWindow->Clear();
    const bool acted = faster ? m_handle->PlayFaster(kWnd) : m_handle->PlaySlower(kWnd);
    QCOMPARE(acted, newSpeed != 0);
    if (newSpeed == 0) {
        QVERIFY(m_mainWindow->Posted().empty());
        QCOMPARE(Wnd()->m_nSpeed, speed);
        return;
    }
    QCOMPARE(Wnd()->m_nSpeed, newSpeed);
    const Inner_Msg_t posted = LastPosted();
    QCOMPARE(posted.nMsgId, int(MSG_PLAYBACK_CONTROL));
    QCOMPARE(posted.nParam[0], request.lPlayID);
    // Play by time. The file rows of payloads() have 0 in this word.
    QCOMPARE(posted.nParam[1], 1);
    QCOMPARE(posted.nParam[2], direction);
    QCOMPARE(posted.nParam[7], step);
}

// Calls for windows or serials with nothing to act on return false and post nothing.
void tst_PlaybackHandle::idleWindowsAreLeftAlone()
{
    QVERIFY(!m_handle->PauseWnd(kWnd));
    QVERIFY(!m_handle->SeekFilePlayback(kWnd, 10));
    QVERIFY(!m_handle->PlayFaster(kWnd));
    QVERIFY(!m_handle->PlaySlower(kWnd));
    // An idle window reports a volume of 1.
    QCOMPARE(m_handle->GetVolume(kWnd), 1);
    QVERIFY(!m_handle->StopFilePlayback(12345, true));
    QVERIFY(!m_handle->StopTimePlayback(12345));
    Time_Play_Info_t outside = TimeRequest();
    // A window number out of range is refused before anything is posted.
    outside.nWndNo = 9;
    QVERIFY(!m_handle->PlayByTime(&outside));
    QVERIFY(m_mainWindow->Posted().empty());

    // A stop of a request whose window plays another one is refused.
    Series_Play_Info_t first = FileRequest(1);
    QVERIFY(m_handle->PlayFile(&first));
    Series_Play_Info_t second = FileRequest(1);
    // The second play takes over the window, so the first serial is no longer the one it plays.
    QVERIFY(m_handle->PlayFile(&second));
    m_mainWindow->Clear();
    // Accepting this stop would end the newer play, which did not ask for it. The window must keep
    // the second serial.
    QVERIFY(!m_handle->StopFilePlayback(first.lPlayID, true));
    QVERIFY(m_mainWindow->Posted().empty());
    QCOMPARE(Wnd()->m_nSerial, second.lPlayID);
}

QTEST_MAIN(tst_PlaybackHandle)
}  // namespace tst_playbackhandle
#include "tst_playbackhandle.moc"
