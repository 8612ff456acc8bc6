// The playback module behind its router: record searches merged into the playback store,
// starts, stops and controls of sessions by request serial, downloads, their stall rule, and
// the watchdog's notices.

#include "CPlayBackMdl.h"
#include "CPlaybackSession.h"
#include "MediaFileProbe.h"
#include "PlaybackEvents.h"
#include "PlaybackTestRig.h"
#include "TestModules.h"
#include "VideoWindow.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <climits>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_playbackmdl {

namespace {

constexpr int kWait_ms = PlaybackTestRig::kWait_ms;
// Sent by the control requests in nParam[2], with kFastestStep in nParam[7].
constexpr int kFaster = 1;
constexpr int kFastestStep = 3;

} // namespace

// All tests share one rig, while each gets a new router, a recording module in the user
// interface's place and a new playback module. A test puts its request into the rig's store under
// a fresh serial, sends a message that names only this serial and mode through Ask(), and then
// reads the notifications from the log of m_gui.
class tst_PlaybackMdl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchPagesMergeIntoTheStore();
    void searchFailures_data();
    void searchFailures();
    void searchAskedWhileTheLastOneEndsRuns();
    void secondStartOfAChannelIsRefused();
    void downloadRunsBesideAPlaybackOfItsChannel();
    void startFailures_data();
    void startFailures();
    void controlOfMode2NamesATimeRequest();
    void playbackByTimeNotifiesTimes();
    void downloadByTimeWritesTheRecording();
    void stalledDownloadIsReportedStalled_data();
    void stalledDownloadIsReportedStalled();
    void downloadedPictureOpensOnlyAsJpeg_data();
    void downloadedPictureOpensOnlyAsJpeg();
    void pausedPlaybackIsNoticedByTheWatchdog();

private:
    // Sends a request from the user interface's side and waits for its answer; its result, or
    // INT_MIN when none came.
    int Ask(int msgId, int serial, int mode = 0, const QByteArray& text = QByteArray(), int param6 = 0, int param2 = 0,
            int param7 = 0);
    int Search(int queryId) { return Ask(MSG_PLAYBACK_QUERY, queryId); }
    Query_Condition_t Condition(int queryId, const QString& from, const QString& to) const;
    Time_Play_Info_t TimeRequest(int serial, const QString& from, const QString& to, const VideoWindow* window) const;
    // The notifications of that id that arrived, as events.
    QList<PlaybackEvent> Notified(int msgId = MSG_NOTIFY_PLAYBACK_EVENT) const;
    QList<Inner_Msg_Envelope_t> NotifiedMessages(int msgId) const;
    // The store lives as long as the rig and keeps requests of earlier tests, so serials only
    // rise, from 1001 on, and are not used twice.
    int NextSerial() { return ++m_serial; }

    // Declared first and so destroyed last: the module is built with pointers and callbacks that
    // lead into the rig.
    PlaybackTestRig m_rig;
    std::unique_ptr<TestRouter> m_router;
    std::unique_ptr<RecordingModule> m_gui;
    std::unique_ptr<CPlayBackMdl> m_module;
    int m_serial = 1000;
};

void tst_PlaybackMdl::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so they can rely on a logged-in
    // device.
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Error()));
}

void tst_PlaybackMdl::init()
{
    m_router = std::make_unique<TestRouter>();
    m_gui = std::make_unique<RecordingModule>(MODULE_GUI, m_router.get());
    m_module = std::make_unique<CPlayBackMdl>(m_router.get(), m_rig.Services());
    // Both modules are attached before anything is started, so the router knows each addressee
    // when the first message comes. A new m_gui also means an empty log, which lets tests read
    // Notified() without sorting out older runs.
    m_router->Attach(m_gui.get(), MODULE_GUI);
    m_router->Attach(m_module.get(), MODULE_PLAYBACK);
    m_router->Start(QThread::InheritPriority);
    m_gui->Start(QThread::InheritPriority);
    m_module->Start(QThread::InheritPriority);
}

void tst_PlaybackMdl::cleanup()
{
    // The modules hold a pointer to the router, so it goes last. The playback module goes first,
    // while the receiver of its notifications still exists.
    m_module.reset();
    m_gui.reset();
    m_router.reset();
}

// Turns the asynchronous exchange into a call: it sends the request from m_gui, then looks through
// that module's log until the answer arrives or 20 s have passed.
int tst_PlaybackMdl::Ask(int msgId, int serial, int mode, const QByteArray& text, int param6, int param2, int param7)
{
    Inner_Msg_Envelope_t request = m_gui->Message(msgId, INNER_MSG_REQUEST, MODULE_PLAYBACK);
    request.nParam[0] = serial;
    request.nParam[1] = mode;
    request.nParam[2] = param2;
    request.nParam[6] = param6;
    request.nParam[7] = param7;
    // Cuts a text that does not fit into szText1 and always ends it with a zero byte, so a long
    // target path would arrive shortened.
    qstrncpy(request.szText1, text.constData(), sizeof(request.szText1));
    m_gui->SendMsg(request);
    const QDeadlineTimer deadline(kWait_ms);
    while (!deadline.hasExpired()) {
        for (const Received& received : m_gui->log.Entries()) {
            // The sequence number ties the answer to this request; an answer to an earlier one in
            // the same log is passed over.
            if (received.hook == Hook::Response && received.envelope.nSeq == request.nSeq)
                return received.envelope.nResult;
        }
        // qWait() keeps handling events of the test's thread while it waits, so a VideoWindow
        // living there goes on receiving its own.
        QTest::qWait(5);
    }
    // None of the results the tests expect (0, -1, -7, -9, -10) equals INT_MIN, so a missing
    // answer fails the comparison.
    return INT_MIN;
}

Query_Condition_t tst_PlaybackMdl::Condition(int queryId, const QString& from, const QString& to) const
{
    Query_Condition_t condition;
    condition.nQueryID = queryId;
    condition.lDevID = PlaybackTestRig::kDeviceId;
    condition.nChannel = 0;
    condition.tBegin = static_cast<int32_t>(PlaybackTestRig::At(from));
    condition.tEnd = static_cast<int32_t>(PlaybackTestRig::At(to));
    condition.nMaxCount = 320;
    return condition;
}

// The request starts playing at the beginning of its range. Downloads pass no window and get
// window key 0.
Time_Play_Info_t tst_PlaybackMdl::TimeRequest(int serial, const QString& from, const QString& to, const VideoWindow* window) const
{
    Time_Play_Info_t request;
    request.lPlayID = serial;
    request.nReserved1 = 0;
    request.tBegin = static_cast<int32_t>(PlaybackTestRig::At(from));
    request.tPlay = request.tBegin;
    request.tEnd = static_cast<int32_t>(PlaybackTestRig::At(to));
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nChannel = 0;
    request.nWndNo = 0;
    request.nWndKey = window ? window->Key() : 0;
    return request;
}

QList<Inner_Msg_Envelope_t> tst_PlaybackMdl::NotifiedMessages(int msgId) const
{
    QList<Inner_Msg_Envelope_t> messages;
    for (const Received& received : m_gui->log.Entries()) {
        if (received.hook == Hook::Notify && received.envelope.nMsgId == msgId)
            messages.append(received.envelope);
    }
    return messages;
}

// Maps nParam[0], [1], [6] and [7] to event, mode, serial and value. That fits playback events;
// other messages use the slots differently, and the total in nParam[8] is dropped, so tests that
// need either read NotifiedMessages().
QList<PlaybackEvent> tst_PlaybackMdl::Notified(int msgId) const
{
    QList<PlaybackEvent> events;
    for (const Inner_Msg_Envelope_t& message : NotifiedMessages(msgId))
        events.append({message.nParam[0], message.nParam[1], message.nParam[6], message.nParam[7]});
    return events;
}

void tst_PlaybackMdl::searchPagesMergeIntoTheStore()
{
    const int queryId = NextSerial();
    // Recordings 0-63, then 64-73, then nothing: three pages of one query.
    Query_Condition_t condition = Condition(queryId, QStringLiteral("00:00:00"), QStringLiteral("10:30:10"));
    // The same query id gets a new range before each search, and this is what makes the pages add
    // up in one result.
    m_rig.store.SetQueryCondition(queryId, &condition);
    QCOMPARE(Search(queryId), 0);
    VG_Record_Result_Info result;
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), 0);
    // Recording 63 starts at 63 x 600 s = 10:30:00, just inside the range, so the first page holds
    // 64 recordings.
    QCOMPARE(result.nTotal, 64);
    QCOMPARE(result.nLastCount, 64);

    condition = Condition(queryId, QStringLiteral("10:40:00"), QStringLiteral("12:10:10"));
    m_rig.store.SetQueryCondition(queryId, &condition);
    QCOMPARE(Search(queryId), 0);
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), 0);
    // The second page adds those from 10:40:00 to 12:10:00: 64 + 10 = 74. nTotal counts the merged
    // list and nLastCount only the latest page.
    QCOMPARE(result.nTotal, 74);
    QCOMPARE(result.nLastCount, 10);

    condition = Condition(queryId, QStringLiteral("20:00:00"), QStringLiteral("21:00:00"));
    m_rig.store.SetQueryCondition(queryId, &condition);
    QCOMPARE(Search(queryId), 0);
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), 0);
    // A page without recordings must leave the merged list as it was and only set the last count
    // to 0.
    QCOMPARE(result.nTotal, 74);
    QCOMPARE(result.nLastCount, 0);
    const qint64 day = PlaybackTestRig::At(QStringLiteral("00:00:00"));
    for (int index = 0; index < result.nTotal; ++index) {
        // Checks order and absence of duplicates at once: index 64, the first of the second page,
        // must start 38400 s after midnight, at 10:40:00.
        QCOMPARE(qint64(result.pRecords[index].tBegin), day + index * PlaybackTestRig::kPeriod_s);
        QCOMPARE(result.pRecords[index].lDevID, PlaybackTestRig::kDeviceId);
    }
    QVERIFY(m_rig.store.HasResultFor(PlaybackTestRig::kDeviceId, 0));
    // The store is shared with the tests that follow, so the finished query is taken out of it.
    m_rig.store.DelQueryResult(queryId);
}

void tst_PlaybackMdl::searchFailures_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("deviceId");
    QTest::newRow("unknown query id") << false << int(PlaybackTestRig::kDeviceId);
    QTest::newRow("device not in the store") << true << 99;
}

// A search can fail because no condition is stored under the id, or because the condition names
// device 99 while data.xml holds only device 1. Both answer -1, and neither may leave a result
// behind, not even an empty one.
void tst_PlaybackMdl::searchFailures()
{
    QFETCH(bool, stored);
    QFETCH(int, deviceId);
    const int queryId = NextSerial();
    Query_Condition_t condition = Condition(queryId, QStringLiteral("00:00:00"), QStringLiteral("01:00:00"));
    condition.lDevID = deviceId;
    if (stored)
        m_rig.store.SetQueryCondition(queryId, &condition);
    QCOMPARE(Ask(MSG_PLAYBACK_QUERY, queryId), -1);
    VG_Record_Result_Info result;
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), -1);
}

void tst_PlaybackMdl::searchAskedWhileTheLastOneEndsRuns()
{
    // The SDK's last search has answered but its callback has not yet returned, as when the
    // page asks for its next channel at once: the SDK refuses until it returns.
    QSemaphore answering;
    QVERIFY(m_rig.StartSlowSearch(&answering, 300));
    // Waits until the callback has really begun. From here the SDK stays busy for about 300 ms,
    // and the request below falls into that time.
    QVERIFY(answering.tryAcquire(1, kWait_ms));
    const int queryId = NextSerial();
    Query_Condition_t condition = Condition(queryId, QStringLiteral("00:00:00"), QStringLiteral("00:25:00"));
    m_rig.store.SetQueryCondition(queryId, &condition);
    // 0 shows that the module outlasts the SDK's refusal and does not pass it on as a failed
    // search.
    QCOMPARE(Ask(MSG_PLAYBACK_QUERY, queryId), 0);
    VG_Record_Result_Info result;
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), 0);
    // Up to 00:25:00 there are the recordings of 00:00, 00:10 and 00:20.
    QCOMPARE(result.nTotal, 3);
    m_rig.store.DelQueryResult(queryId);
}

void tst_PlaybackMdl::secondStartOfAChannelIsRefused()
{
    VideoWindow window;
    const int first = NextSerial();
    const int second = NextSerial();
    const Time_Play_Info_t firstRequest =
        TimeRequest(first, QStringLiteral("01:00:00"), QStringLiteral("01:00:20"), &window);
    const Time_Play_Info_t secondRequest =
        TimeRequest(second, QStringLiteral("01:10:00"), QStringLiteral("01:10:20"), &window);
    m_rig.store.SetTimePlayInfo(first, &firstRequest);
    m_rig.store.SetTimePlayInfo(second, &secondRequest);
    QCOMPARE(Ask(MSG_PLAYBACK_START, first, PLAYBACK_MODE_TIME), 0);
    // Serial and time range differ from the first request, but device and channel are the same,
    // and that alone leads to the refusal with -10.
    QCOMPARE(Ask(MSG_PLAYBACK_START, second, PLAYBACK_MODE_TIME), -10);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, first, PLAYBACK_MODE_TIME), 0);
    // The first stop ended the session, so the serial no longer names one.
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, first, PLAYBACK_MODE_TIME), -1);
    // The refusal did not use up the second request: it is still in the store and starts once the
    // channel is free.
    QCOMPARE(Ask(MSG_PLAYBACK_START, second, PLAYBACK_MODE_TIME), 0);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, second, PLAYBACK_MODE_TIME), 0);
}

void tst_PlaybackMdl::downloadRunsBesideAPlaybackOfItsChannel()
{
    Record_File_Info_t recording;
    // Gives the expected file size from a search of the test's own. Only the recording of 04:00:00
    // lies in this range.
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("04:00:00"), QStringLiteral("04:05:00"), &recording));
    VideoWindow window;
    const int playing = NextSerial();
    const int copying = NextSerial();
    const int copyingAgain = NextSerial();
    const Time_Play_Info_t playRequest =
        TimeRequest(playing, QStringLiteral("04:00:00"), QStringLiteral("04:00:20"), &window);
    const Time_Play_Info_t copyRequest =
        TimeRequest(copying, QStringLiteral("04:00:00"), QStringLiteral("04:00:20"), nullptr);
    m_rig.store.SetTimePlayInfo(playing, &playRequest);
    m_rig.store.SetTimePlayInfo(copying, &copyRequest);
    m_rig.store.SetTimePlayInfo(copyingAgain, &copyRequest);
    QCOMPARE(Ask(MSG_PLAYBACK_START, playing, PLAYBACK_MODE_TIME), 0);

    QCOMPARE(Ask(MSG_PLAYBACK_START, copying, PLAYBACK_MODE_DOWNLOAD_TIME, "module/beside.h264"), 0);
    // One download of a channel at a time.
    QCOMPARE(Ask(MSG_PLAYBACK_START, copyingAgain, PLAYBACK_MODE_DOWNLOAD_TIME, "module/again.h264"), -10);
    // Looks through all events for the download's serial, because the playback reports at the same
    // time and the last event may be its own.
    const auto copied = [this, copying] {
        for (const PlaybackEvent& event : Notified()) {
            if (event.serial == copying && event.value == PLAYBACK_PROGRESS_DONE)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(copied(), kWait_ms);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, copying, PLAYBACK_MODE_DOWNLOAD_TIME), 0);
    // A raw .h264 target must be as long as the device's recording, so a download cut short by the
    // playback beside it would show here.
    QCOMPARE(QFileInfo(m_rig.DownloadFolder() + QStringLiteral("/module/beside.h264")).size(),
             qint64(recording.nFileSize));
    // The playback went on meanwhile and still answers.
    QCOMPARE(Ask(MSG_PLAYBACK_PAUSE, playing, PLAYBACK_MODE_TIME), 0);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, playing, PLAYBACK_MODE_TIME), 0);
    // Its own stop already released the download, so a second one finds no session.
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, copying, PLAYBACK_MODE_DOWNLOAD_TIME), -1);
}

// The results tell the causes apart: -1 for an unknown serial and for a range without recordings,
// -7 for an unknown device, -9 for a target that is missing or cannot be created.
void tst_PlaybackMdl::startFailures_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("earlierPart"); // what an earlier try left in the target's part; none when null
    QTest::addColumn<int>("result");
    QTest::newRow("unknown serial") << false << int(PlaybackTestRig::kDeviceId) << int(PLAYBACK_MODE_TIME)
                                    << QByteArray() << QByteArray() << -1;
    QTest::newRow("unknown device") << true << 99 << int(PLAYBACK_MODE_TIME) << QByteArray() << QByteArray() << -7;
    // /proc belongs to the kernel and takes no new folders, so this target fails whatever rights
    // the test runs with.
    QTest::newRow("download target refused")
        << true << int(PlaybackTestRig::kDeviceId) << int(PLAYBACK_MODE_DOWNLOAD_TIME)
        << QByteArray("/proc/welo/x.h264") << QByteArray() << -9;
    QTest::newRow("download without target") << true << int(PlaybackTestRig::kDeviceId)
                                             << int(PLAYBACK_MODE_DOWNLOAD_TIME) << QByteArray() << QByteArray() << -9;
    QTest::newRow("range without recordings")
        << true << int(PlaybackTestRig::kDeviceId) << int(PLAYBACK_MODE_DOWNLOAD_TIME) << QByteArray("none.h264")
        << QByteArray() << -1;
    QTest::newRow("range without recordings into new folders")
        << true << int(PlaybackTestRig::kDeviceId) << int(PLAYBACK_MODE_DOWNLOAD_TIME)
        << QByteArray("made/for/it/none.h264") << QByteArray() << -1;
    QTest::newRow("range without recordings after an earlier try")
        << true << int(PlaybackTestRig::kDeviceId) << int(PLAYBACK_MODE_DOWNLOAD_TIME) << QByteArray("again.h264")
        << QByteArray("what the device sent before") << -1;
}

// Compares the download folder before and after a start that must fail. At the end a stored
// request is stopped as well, which answers 0 for the known device and -1 for device 99.
void tst_PlaybackMdl::startFailures()
{
    QFETCH(bool, stored);
    QFETCH(int, deviceId);
    QFETCH(int, mode);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, earlierPart);
    QFETCH(int, result);
    const QString folder = m_rig.DownloadFolder();
    const QString partPath = folder + QLatin1Char('/') + QString::fromUtf8(target) + QStringLiteral(".part");
    // Null and not merely empty decides: a null value means that no earlier part is laid down. The
    // file closes at the end of the block, so its bytes are written before the request goes out.
    if (!earlierPart.isNull()) {
        QFile part(partPath);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(earlierPart);
    }
    const auto contents = [&folder] {
        QStringList paths;
        // Hidden entries and subfolders are included, so a stray folder of "made/for/it" would be
        // seen. The iterator promises no order, hence the sorting before two listings are
        // compared.
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        return paths;
    };
    // Taken after the earlier part was laid down; files that other tests left in the folder appear
    // in both listings and do no harm.
    const QStringList before = contents();
    const int serial = NextSerial();
    // The last recording starts at 12:10:00, so nothing lies between 23:00:00 and 23:30:00.
    Time_Play_Info_t request = TimeRequest(serial, QStringLiteral("23:00:00"), QStringLiteral("23:30:00"), nullptr);
    request.lDevID = deviceId;
    if (stored)
        m_rig.store.SetTimePlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, mode, target), result);
    // A refused start leaves nothing new in the download folder: no empty part, no new folder.
    // An earlier try's part keeps its bytes, or is gone when the SDK emptied it as it began.
    QStringList expected = before;
    if (!earlierPart.isNull() && !QFileInfo::exists(partPath))
        expected.removeOne(partPath);
    QCOMPARE(contents(), expected);
    if (QFileInfo::exists(partPath)) {
        QFile part(partPath);
        QVERIFY(part.open(QIODevice::ReadOnly));
        QCOMPARE(part.readAll(), earlierPart);
        // Removed so that the rows and tests that follow do not meet this part.
        part.remove();
    }
    // A failed start leaves the channel free.
    if (stored)
        QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, mode), deviceId == 99 ? -1 : 0);
}

void tst_PlaybackMdl::controlOfMode2NamesATimeRequest()
{
    VideoWindow window;
    const int serial = NextSerial();
    const Time_Play_Info_t request =
        TimeRequest(serial, QStringLiteral("02:00:00"), QStringLiteral("02:00:20"), &window);
    m_rig.store.SetTimePlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_TIME), 0);
    // The session was started with PLAYBACK_MODE_TIME, yet a control message reaches it under
    // PLAYBACK_MODE_DOWNLOAD_FILE. With PLAYBACK_MODE_FILE the same serial finds nothing, as the
    // next line shows.
    QCOMPARE(Ask(MSG_PLAYBACK_CONTROL, serial, PLAYBACK_MODE_DOWNLOAD_FILE, {}, 0, kFaster, kFastestStep), 0);
    QCOMPARE(Ask(MSG_PLAYBACK_CONTROL, serial, PLAYBACK_MODE_FILE, {}, 0, kFaster, kFastestStep), -1);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_TIME), 0);
}

void tst_PlaybackMdl::playbackByTimeNotifiesTimes()
{
    VideoWindow window;
    // The spy is set up before the start, so the first size the window reports is not missed.
    QSignalSpy sizes(&window, &VideoWindow::sig_VideoResize);
    const int serial = NextSerial();
    const Time_Play_Info_t request =
        TimeRequest(serial, QStringLiteral("03:00:00"), QStringLiteral("03:00:20"), &window);
    m_rig.store.SetTimePlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_TIME), 0);
    // Played at normal speed the recording would take its full 20 s, as long as the wait below
    // allows.
    QCOMPARE(Ask(MSG_PLAYBACK_CONTROL, serial, PLAYBACK_MODE_TIME, {}, 0, kFaster, kFastestStep), 0);
    // In this mode the value of a progress event is a time in seconds, and the playback has
    // reached its end when it equals tEnd.
    QTRY_VERIFY_WITH_TIMEOUT(!Notified().isEmpty() && Notified().last().value == request.tEnd, kWait_ms);
    for (const PlaybackEvent& event : Notified()) {
        QCOMPARE(event.event, int(PLAYBACK_EVENT_PROGRESS));
        QCOMPARE(event.mode, int(PLAYBACK_MODE_TIME));
        QCOMPARE(event.serial, serial);
        // A time outside the requested range would be wrong even if the final one is right, so
        // each notification is checked.
        QVERIFY(event.value >= request.tBegin && event.value <= request.tEnd);
    }
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_TIME), 0);
}

void tst_PlaybackMdl::downloadByTimeWritesTheRecording()
{
    Record_File_Info_t recording;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("04:00:00"), QStringLiteral("04:05:00"), &recording));
    const int serial = NextSerial();
    const Time_Play_Info_t request =
        TimeRequest(serial, QStringLiteral("04:00:00"), QStringLiteral("04:00:20"), nullptr);
    m_rig.store.SetTimePlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_DOWNLOAD_TIME, "module/bytime.h264"), 0);
    // Here the value is a progress figure and not a time, and PLAYBACK_PROGRESS_DONE marks the
    // finished download.
    QTRY_VERIFY_WITH_TIMEOUT(!Notified().isEmpty() && Notified().last().value == PLAYBACK_PROGRESS_DONE, kWait_ms);
    const QList<Inner_Msg_Envelope_t> messages = NotifiedMessages(MSG_NOTIFY_PLAYBACK_EVENT);
    QCOMPARE(messages.last().nParam[1], int(PLAYBACK_MODE_DOWNLOAD_TIME));
    QCOMPARE(messages.last().nParam[8], recording.nFileSize); // the total
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_DOWNLOAD_TIME), 0);
    const QString path = m_rig.DownloadFolder() + QStringLiteral("/module/bytime.h264");
    QCOMPARE(QFileInfo(path).size(), qint64(recording.nFileSize));
    const MediaFileProbe probe = MediaFileProbe::Decode(path);
    QVERIFY(probe.opened);
    // 20 s at 25 pictures a second make 500 pictures; decoding them shows that the file is whole
    // and not only of the right length.
    QCOMPARE(probe.pictures, PlaybackTestRig::kRecordingLength_s * 25);
}

void tst_PlaybackMdl::stalledDownloadIsReportedStalled_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("at 45 %") << 45;
    QTest::newRow("past 90 %: still no finish") << 95;
}

// The simulator stops sending at the given percentage. The session must then report a stall
// exactly once and must not count as done, even when it had come as far as 95 %.
void tst_PlaybackMdl::stalledDownloadIsReportedStalled()
{
    QFETCH(int, percent);
    Record_File_Info_t recording;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("05:00:00"), QStringLiteral("05:05:00"), &recording));
    // Set before the start, so the download cannot run past the point where it is to halt.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("stalldownload 1 0 %1").arg(percent)), QStringLiteral("OK"));
    const int serial = NextSerial();
    // A download by file names its recordings one by one instead of giving a time range, and it is
    // stored with AddPlayInfo().
    Series_Play_Info_t request;
    request.nSource = 0;
    request.lPlayID = serial;
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.records.push_back(recording);
    m_rig.store.AddPlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_DOWNLOAD_FILE, "stalled.h264"), 0);
    // Progress counts in thousandths: 45 % gives 449 and 95 % gives 949. One less than the full
    // 450 or 950 leaves room for a value rounded down.
    const int reached = percent * 10 - 1;
    QTRY_VERIFY_WITH_TIMEOUT(!Notified().isEmpty() && Notified().last().value >= reached, kWait_ms);
    QVERIFY(Notified().last().value < PLAYBACK_PROGRESS_FULL);

    // Moves the rig's clock ahead instead of waiting out the silence. The offset is never taken
    // back, so it adds up over the rows and stays for later tests.
    m_rig.Advance(CPlaybackSession::kStallSilence_s);
    QTRY_COMPARE_WITH_TIMEOUT(Notified().last().event, int(PLAYBACK_EVENT_STALLED), kWait_ms);
    // Leaves time for a second report, which the count below would catch.
    QTest::qWait(200);
    int stalls = 0;
    for (const PlaybackEvent& event : Notified()) {
        stalls += event.event == PLAYBACK_EVENT_STALLED ? 1 : 0;
        QVERIFY(event.value != PLAYBACK_PROGRESS_DONE);
        QCOMPARE(event.mode, int(PLAYBACK_MODE_DOWNLOAD_FILE));
        QCOMPARE(event.serial, serial);
    }
    QCOMPARE(stalls, 1);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_DOWNLOAD_FILE), 0);
    // The simulator serves the other tests too, and their downloads of channel 0 must not halt.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("stalldownload 1 0 off")), QStringLiteral("OK"));
}

void tst_PlaybackMdl::downloadedPictureOpensOnlyAsJpeg_data()
{
    QTest::addColumn<bool>("jpeg");
    QTest::newRow("bytes that are no picture") << false;
    QTest::newRow("a JPEG") << true;
}

// The picture is opened only if the file holds a JPEG when the download is stopped. One row
// therefore replaces the bytes between the finished download and the stop, and expects that
// nothing is opened.
void tst_PlaybackMdl::downloadedPictureOpensOnlyAsJpeg()
{
    QFETCH(bool, jpeg);
    Record_File_Info_t picture;
    // Channel 1 has a single entry, the picture at 12:00:00, which lies in this range.
    QVERIFY(m_rig.FindRecording(1, QStringLiteral("11:00:00"), QStringLiteral("13:00:00"), &picture));
    QCOMPARE(int(picture.bPicture), 1);
    const int serial = NextSerial();
    Series_Play_Info_t request;
    request.nSource = 0;
    request.lPlayID = serial;
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nChannel = 1;
    request.records.push_back(picture);
    request.bOpenWhenDone = 1;
    request.bPicture = 1;
    m_rig.store.AddPlayInfo(serial, &request);
    // The rig's list of opened pictures grows over the rows, so only what comes after this count
    // belongs to the current one.
    const int openedBefore = m_rig.OpenedPictures().size();
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_DOWNLOAD_FILE, "tmp.jpg"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!Notified().isEmpty() && Notified().last().value == PLAYBACK_PROGRESS_DONE, kWait_ms);
    const QString path = m_rig.DownloadFolder() + QStringLiteral("/tmp.jpg");
    QVERIFY(QFileInfo(path).size() > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The device sends its JPEG as it is.
    QVERIFY(file.readAll().startsWith("\xFF\xD8\xFF"));
    file.close();
    if (!jpeg) {
        // WriteOnly empties the file first, so nothing of the JPEG remains, while the name still
        // ends in .jpg.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_DOWNLOAD_FILE), 0);
    const QStringList opened = m_rig.OpenedPictures().mid(openedBefore);
    QCOMPARE(opened, jpeg ? QStringList{path} : QStringList());
}

// A paused playback delivers no new pictures, which the watchdog announces with
// MSG_NOTIFY_WND_REFRESH_ON; once the playback runs again, MSG_NOTIFY_WND_REFRESH_OFF follows.
void tst_PlaybackMdl::pausedPlaybackIsNoticedByTheWatchdog()
{
    VideoWindow window;
    const int serial = NextSerial();
    const Time_Play_Info_t request =
        TimeRequest(serial, QStringLiteral("06:00:00"), QStringLiteral("06:00:20"), &window);
    m_rig.store.SetTimePlayInfo(serial, &request);
    QCOMPARE(Ask(MSG_PLAYBACK_START, serial, PLAYBACK_MODE_TIME), 0);
    // Waits for a first progress event, so the pause hits a playback that is really running.
    QTRY_VERIFY_WITH_TIMEOUT(!Notified().isEmpty(), kWait_ms);
    QCOMPARE(Ask(MSG_PLAYBACK_PAUSE, serial, PLAYBACK_MODE_TIME), 0);
    // The rig sets the watchdog's period to 300 ms, far below the time allowed here.
    QTRY_VERIFY_WITH_TIMEOUT(!NotifiedMessages(MSG_NOTIFY_WND_REFRESH_ON).isEmpty(), kWait_ms);
    const Inner_Msg_Envelope_t stalled = NotifiedMessages(MSG_NOTIFY_WND_REFRESH_ON).first();
    // In this message nParam[6] carries the device id, where a playback event has its serial.
    QCOMPARE(stalled.nParam[6], PlaybackTestRig::kDeviceId);
    QCOMPARE(stalled.nParam[7], 0);
    QCOMPARE(stalled.nParam[8], 1);
    // The same request works as a switch: the first one paused the playback, this second one lets
    // it go on.
    QCOMPARE(Ask(MSG_PLAYBACK_PAUSE, serial, PLAYBACK_MODE_TIME), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!NotifiedMessages(MSG_NOTIFY_WND_REFRESH_OFF).isEmpty(), kWait_ms);
    QCOMPARE(Ask(MSG_PLAYBACK_STOP, serial, PLAYBACK_MODE_TIME), 0);
}

QTEST_MAIN(tst_PlaybackMdl)
}  // namespace tst_playbackmdl

#include "tst_playbackmdl.moc"
