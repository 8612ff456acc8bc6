// The playback handler against the real hub and playback module, the device simulator through
// NySDK and the play SDK: a search of device 1's day, a file played to its end and stopped,
// local files played one after the other in window 4, a downloaded file played in the window that
// plays from the device, and the window's volume.

#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CPlayBackMdl.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "DecodeSdkRig.h"
#include "HubMainWindow.h"
#include "HubTestClient.h"
#include "IPlaybackPageCalls.h"
#include "NotifyMessages.h"
#include "PlaybackTestRig.h"
#include "VideoWindow.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>

namespace tst_playbackhandlesim {

constexpr int kWait_ms = PlaybackTestRig::kWait_ms;
// Number under which initTestCase registers m_windows[1]. The decode channel of a window is found
// at its number plus PLAYBACK_CHANNEL_BASE, so window 0 sits at the base itself and this one four
// places further on.
constexpr int kLocalWnd = 4;
constexpr int kRecordPort = 0;
constexpr int kMp4 = 2;

// Records what the handler asks of the page, so the tests can compare the exact windows and number
// of resets, and not just that one happened.
class ThreadCheckingPage : public IPlaybackPageCalls
{
public:
    void ResetWndBtnStatus(int wndNo) override
    {
        resets.append(wndNo);
        // The |= latches the flag: one call from another thread stays visible until the end of the
        // run, even when a test clears resets.
        offGuiThread |= QThread::currentThread() != qApp->thread();
    }
    void FlushDownLoadStatus(int, int, const QString&) override {}

    QList<int> resets;
    bool offGuiThread = false;
};


// The fixture is shared by all tests, which build on one rig, hub and handler made in
// initTestCase. A test calls the handler directly. What the hub sends back gets to it through
// Relay, which the tests call inside their wait conditions, so replies are handled on the test's
// own thread between two polls. Answers and notices pile up over the whole run, so a test tells
// its own from older ones by serial or by a count taken beforehand.
class tst_PlaybackHandleSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchPlayToTheEndAndStop();
    void localFilesPlayOneAfterTheOther();
    void localFileInTheWindowOfADevicePlayback();
    void volumeOfAPlayingWindow();

private:
    // Hands the page's share of what the hub sent back to the handler, as the page does; the
    // answers and notifications seen so far.
    void Relay();
    // The latest answer's result, INT_MIN before any.
    int ResultOf(int msgId) const;
    // Callers read this before a request and wait for it to grow. Waiting for a result alone would
    // be satisfied at once by an answer left from an earlier test.
    int AnswersTo(int msgId) const;
    // Searches device 1's day and plays its first recording in window 0 until the device sends
    // it; the request's serial.
    void PlayFirstRecording(int* serial);
    // Progress values in the order they arrived, taken only from notices that Relay has already
    // collected.
    QList<int> ProgressOf(int serial) const;
    // A short MP4 of the colour bars, recorded through a decode channel.
    QString WriteMp4(const QString& name, int frames);
    void StartLocalFiles(const QStringList& paths);

    // Declared first and so destroyed last, because the handler and the playback module work with
    // the store and the managers that come from it.
    PlaybackTestRig m_rig;
    std::unique_ptr<HubTestClient> m_hub;
    std::unique_ptr<HubMainWindow> m_mainWindow;
    std::unique_ptr<CPlaybackHandle> m_handle;
    ThreadCheckingPage m_page;
    VideoWindow m_windows[2];
    QTemporaryDir m_folder;
    // Index of the first received message not yet handled. It carries over between calls, so each
    // answer is given to the handler in one Relay call only.
    size_t m_relayed = 0;
    QList<Inner_Msg_t> m_answers;
    QList<Inner_Msg_t> m_notices;
};

// The rig must start first, since the services for both the hub's playback module and the handler
// are taken from it.
void tst_PlaybackHandleSim::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Error()));
    const PlaybackServices rigServices = m_rig.Services();
    m_hub = std::make_unique<HubTestClient>();
    // The factory captures the services by value, so it does not depend on this function's local
    // variable.
    m_hub->Start({{MODULE_PLAYBACK, [rigServices](CProcessBase* router) {
                       return static_cast<CProcessBase*>(new CPlayBackMdl(router, rigServices));
                   }}});
    m_mainWindow = std::make_unique<HubMainWindow>(m_hub.get());
    PlaybackHandleServices services;
    services.context = CGlobalContext::GetInstance();
    services.playbackData = &m_rig.store;
    services.decodeManager = rigServices.decodeManager;
    services.sdkManager = rigServices.sdkManager;
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_handle = std::make_unique<CPlaybackHandle>(services);
    m_handle->SetPageCalls(&m_page);
    for (int i = 0; i < 2; ++i) {
        m_windows[i].resize(176, 144);
        // The window index maps to a window number: 0 stays 0, and 1 becomes kLocalWnd. Calling
        // winId() makes Qt create the native window if there is none yet.
        services.context->SetPlaybackWnd(&m_windows[i], m_windows[i].winId(), i == 0 ? 0 : kLocalWnd);
    }
}

void tst_PlaybackHandleSim::cleanupTestCase()
{
    // The handler is still null if the rig failed to start and initTestCase returned early.
    // Playbacks are stopped while the hub and the main window still exist.
    if (m_handle)
        m_handle->StopAll();
    m_hub.reset();
    m_handle.reset();
    m_mainWindow.reset();
}

void tst_PlaybackHandleSim::Relay()
{
    const std::vector<Inner_Msg_t> received = m_hub->Received();
    // Copied after the received messages on purpose. In the other order, an answer arriving
    // between the two copies could lack its request here, and it would be lost for good because
    // m_relayed moves past it.
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    for (; m_relayed < received.size(); ++m_relayed) {
        const Inner_Msg_t& message = received[m_relayed];
        if (message.nMsgType == INNER_MSG_NOTIFY) {
            if (message.nMsgId == MSG_NOTIFY_PLAYBACK_EVENT)
                m_notices.append(message);
            continue;
        }
        if (message.nMsgType != INNER_MSG_RESPONSE)
            continue;
        m_answers.append(message);
        // An answer carries the sequence number of its request, which is how the original request
        // is found among those posted. An answer without a match is still kept in m_answers but
        // not passed to the handler.
        for (const Inner_Msg_t& request : posted) {
            if (request.nSeq == message.nSeq && request.nMsgType == INNER_MSG_REQUEST)
                m_handle->OnReply(request, message);
        }
    }
}

int tst_PlaybackHandleSim::ResultOf(int msgId) const
{
    // Walks from the newest answer backwards, so an older result for the same message cannot hide
    // the latest one.
    for (auto answer = m_answers.crbegin(); answer != m_answers.crend(); ++answer) {
        if (answer->nMsgId == msgId)
            return answer->nResult;
    }
    return INT_MIN;
}

int tst_PlaybackHandleSim::AnswersTo(int msgId) const
{
    int count = 0;
    for (const Inner_Msg_t& answer : m_answers)
        count += answer.nMsgId == msgId ? 1 : 0;
    return count;
}

QList<int> tst_PlaybackHandleSim::ProgressOf(int serial) const
{
    QList<int> values;
    for (const Inner_Msg_t& notice : m_notices) {
        // m_notices also holds events of earlier playbacks, hence the filter on the serial as well
        // as on the event kind.
        const PlaybackEventMsg event = ReadMsg<PlaybackEventMsg>(notice);
        if (event.serial == serial && event.event == PLAYBACK_EVENT_PROGRESS)
            values.append(event.value);
    }
    return values;
}

// A failing check in here returns from this function only, so callers must test
// currentTestFailed() before they go on. The checks also need a void function, which is why the
// serial goes out through a pointer.
void tst_PlaybackHandleSim::PlayFirstRecording(int* serial)
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    // This one number ties the steps together: the condition is stored under it, the search is
    // started with it and the result is fetched by it.
    const int queryId = context->GetNextSerial();
    Query_Condition_t condition;
    condition.nQueryID = queryId;
    condition.lDevID = PlaybackTestRig::kDeviceId;
    condition.tBegin = int32_t(PlaybackTestRig::At(QStringLiteral("00:00:00")));
    condition.tEnd = int32_t(PlaybackTestRig::At(QStringLiteral("23:59:59")));
    condition.nMaxCount = 320;
    m_rig.store.SetQueryCondition(queryId, &condition);
    const int queries = AnswersTo(MSG_PLAYBACK_QUERY);
    m_handle->StartQuery(queryId);
    // The comma expression runs Relay() at every poll before the count is compared. Without it no
    // answer would ever be counted and the wait would time out.
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), AnswersTo(MSG_PLAYBACK_QUERY) > queries), kWait_ms);
    QCOMPARE(ResultOf(MSG_PLAYBACK_QUERY), 0);
    VG_Record_Result_Info result;
    QCOMPARE(m_rig.store.GetQueryResult(queryId, &result), 0);
    QCOMPARE(result.nTotal, PlaybackTestRig::kRecordings);

    Series_Play_Info_t request;
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nWndNo = 0;
    request.pWnd = &m_windows[0];
    request.hWnd = m_windows[0].winId();
    request.records.push_back(result.pRecords[0]);
    // The serial is read from lPlayID only after this call, as nothing here sets it beforehand.
    QVERIFY(m_handle->PlayFile(&request));
    *serial = request.lPlayID;
    CPlayWndInfo* const wnd = context->GetPlaybackWndInfo(0);
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), wnd->m_bStarted == 1), kWait_ms);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_REMOTE));
}

void tst_PlaybackHandleSim::searchPlayToTheEndAndStop()
{
    int serial = 0;
    PlayFirstRecording(&serial);
    if (QTest::currentTestFailed())
        return;
    CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetPlaybackWndInfo(0);
    QCOMPARE(m_mainWindow->Calls(QStringLiteral("EnableRefresWnd")).back().numbers, (QList<qint64>{0, 0, 2}));
    for (int step = 0; step < 3; ++step)
        QVERIFY(m_handle->PlayFaster(0));
    QCOMPARE(wnd->m_nSpeed, int(CPlaybackHandle::FASTEST_SPEED));

    // The end of the recording is seen through the progress notices of this serial, so the wait
    // has to relay as well.
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), ProgressOf(serial).contains(PLAYBACK_PROGRESS_DONE)), kWait_ms);
    const QList<int> progress = ProgressOf(serial);
    QCOMPARE(progress.count(PLAYBACK_PROGRESS_DONE), 1);
    QVERIFY(progress.size() > 1);
    // Stops one short of the end, so the last value is not held to the range. With five values,
    // indexes 0 to 3 are checked.
    for (int i = 0; i + 1 < progress.size(); ++i)
        QVERIFY(progress[i] >= 0 && progress[i] <= PLAYBACK_PROGRESS_FULL);

    m_handle->StopWnd(0);
    QCOMPARE(wnd->m_nPlayState, 0);
    // The window is idle as soon as StopWnd returns, but the stored play info goes later, so its
    // removal is polled while answers are relayed.
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), m_rig.store.GetPlayInfo(serial) == nullptr), kWait_ms);
    QCOMPARE(ResultOf(MSG_PLAYBACK_STOP), 0);
    // The list is not cleared beforehand, so this relies on no earlier test having caused a reset.
    // Qt Test runs the slots in the order of their declaration, which makes this one the first.
    QCOMPARE(m_page.resets, QList<int>{0});
}

// Returns an empty string if a step of the recording fails, so callers check the path before they
// use it.
QString tst_PlaybackHandleSim::WriteMp4(const QString& name, int frames)
{
    const QString path = m_folder.filePath(name);
    CDecodeChannel* const channel = m_rig.Services().decodeManager->GetChannel(kRecordPort);
    // The order matters: the stream is opened, then played, then recorded, and the first step that
    // fails skips the rest.
    if (!channel || !channel->OpenStreamEx(kRecordPort, 0, true) || !channel->StartPlay(kRecordPort, 0) ||
        !channel->StartDataRecord(kRecordPort, path.toUtf8().constData(), kMp4))
        return QString();
    // The outcome is kept rather than returned at once, so the recording, the play and the stream
    // are closed even when feeding fails. The file size is looked at only after that.
    const bool fed = DecodeTest::Feed(*channel, DecodeTest::BarFrames(176, 144, frames));
    channel->StopDataRecord(kRecordPort);
    channel->StopPlay(kRecordPort, 0);
    channel->CloseStream(kRecordPort);
    return fed && QFileInfo(path).size() > 0 ? path : QString();
}

// Puts all paths into one request, so the files form a single series with one serial.
void tst_PlaybackHandleSim::StartLocalFiles(const QStringList& paths)
{
    Series_Play_Info_t request;
    request.nSource = 1;
    request.nWndNo = kLocalWnd;
    request.pWnd = &m_windows[1];
    request.hWnd = m_windows[1].winId();
    for (const QString& path : paths) {
        Record_File_Info_t entry;
        entry.nSource = 1;
        const QByteArray bytes = path.toUtf8();
        // Copies at most one byte less than the field holds, so a longer path would be cut.
        std::strncpy(entry.szFileName, bytes.constData(), sizeof(entry.szFileName) - 1);
        request.records.push_back(entry);
    }
    m_handle->PlayLocalFile(request, true);
}

void tst_PlaybackHandleSim::localFilesPlayOneAfterTheOther()
{
    const QString first = WriteMp4(QStringLiteral("first.mp4"), 10);
    const QString second = WriteMp4(QStringLiteral("second.mp4"), 10);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Both records are emptied after the files are written, because the checks below compare the
    // exact resets, the first EnableRefresWnd call and the absence of posted requests.
    m_page.resets.clear();
    m_mainWindow->Clear();

    StartLocalFiles({first, second});
    CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetPlaybackWndInfo(kLocalWnd);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_LOCAL));
    const int serial = wnd->m_nSerial;
    // This pointer is read again while waiting for the index to change, so the entry has to stay
    // in place when the second file starts.
    const Series_Play_Info_t* stored = m_rig.store.GetPlayInfo(serial);
    QVERIFY(stored);
    CDecodeChannel* const channel =
        m_rig.Services().decodeManager->GetChannel(kLocalWnd + CDecodeManager::PLAYBACK_CHANNEL_BASE);
    QVERIFY(channel->m_bOpen);
    QCOMPARE(stored->nPlaySdk, channel->GetPlayFactory());
    QCOMPARE(m_mainWindow->Calls(QStringLiteral("EnableRefresWnd")).front().numbers, (QList<qint64>{kLocalWnd, 0, 2}));

    // The first file's end starts the second under the same serial, the second's leaves the window idle.
    QTRY_COMPARE_WITH_TIMEOUT(stored->nIndex, 1, kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, 0, kWait_ms);
    // One reset for each of the two files, both for the same window.
    QCOMPARE(m_page.resets, (QList<int>{kLocalWnd, kLocalWnd}));
    QVERIFY(!m_page.offGuiThread);
    QVERIFY(!channel->m_bOpen);
    QVERIFY(m_mainWindow->Posted().empty());
}

// The operator plays a downloaded file in the window that plays a device's recording: the
// device playback's stop must not close the file under the window, which plays it to its end.
void tst_PlaybackHandleSim::localFileInTheWindowOfADevicePlayback()
{
    int serial = 0;
    PlayFirstRecording(&serial);
    if (QTest::currentTestFailed())
        return;
    CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetPlaybackWndInfo(0);

    // Written while the device playback is still running, through the separate recording channel.
    // The file must last long enough for the wait below to catch PLAY_LOCAL before the end sets
    // the state back to 0.
    const QString path = WriteMp4(QStringLiteral("downloaded.mp4"), 50);
    QVERIFY(!path.isEmpty());
    Series_Play_Info_t local;
    local.nSource = 1;
    local.nWndNo = 0;
    local.pWnd = &m_windows[0];
    local.hWnd = m_windows[0].winId();
    Record_File_Info_t entry;
    entry.nSource = 1;
    std::strncpy(entry.szFileName, path.toUtf8().constData(), sizeof(entry.szFileName) - 1);
    local.records.push_back(entry);
    // Earlier tests may have left stop answers, so only a growing count shows that the device
    // playback of this test was stopped.
    const int stops = AnswersTo(MSG_PLAYBACK_STOP);
    m_handle->PlayLocalFile(local, true);
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), AnswersTo(MSG_PLAYBACK_STOP) > stops), kWait_ms);
    // The local state is polled rather than expected at once, since the stop of the device
    // playback has to be answered through the hub first.
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LOCAL), kWait_ms);
    CDecodeChannel* const channel =
        m_rig.Services().decodeManager->GetChannel(CDecodeManager::PLAYBACK_CHANNEL_BASE);
    QVERIFY(channel->m_bOpen);
    // Only a file that plays reaches its end, which leaves the window idle.
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, 0, kWait_ms);
    QVERIFY(!channel->m_bOpen);
}

void tst_PlaybackHandleSim::volumeOfAPlayingWindow()
{
    // The file has to outlast the volume checks, because its end would make the window idle and
    // close the channel.
    const QString path = WriteMp4(QStringLiteral("long.mp4"), 250);
    QVERIFY(!path.isEmpty());
    StartLocalFiles({path});
    CDecodeChannel* const channel =
        m_rig.Services().decodeManager->GetChannel(kLocalWnd + CDecodeManager::PLAYBACK_CHANNEL_BASE);
    const int port = channel->GetPort();
    // The channel's range is 0 to 65535 and the handler's steps are 6553 wide: 65535 reads as step
    // 10, and step 5 is written as 32765. A channel volume of 0 still reads as 1, the lowest step.
    QVERIFY(channel->SetVolume(port, 65535));
    QCOMPARE(m_handle->GetVolume(kLocalWnd), 10);
    QVERIFY(channel->SetVolume(port, 0));
    QCOMPARE(m_handle->GetVolume(kLocalWnd), 1);
    m_handle->SetVolume(kLocalWnd, 5);
    QCOMPARE(channel->GetVolume(port), 5 * 6553);
    QCOMPARE(m_handle->GetVolume(kLocalWnd), 5);
    QVERIFY(m_handle->PauseWnd(kLocalWnd));
    QCOMPARE(CGlobalContext::GetInstance()->GetPlaybackWndInfo(kLocalWnd)->m_nPauseState, 2);
    // A paused window refuses a change of speed.
    QVERIFY(!m_handle->PlayFaster(kLocalWnd));
    m_handle->StopWnd(kLocalWnd);
    // The volume was 5 before the stop, so the 1 shows that an idle window reports the lowest step
    // and not its last setting.
    QCOMPARE(m_handle->GetVolume(kLocalWnd), 1);
    QVERIFY(!channel->m_bOpen);
}

QTEST_MAIN(tst_PlaybackHandleSim)
}  // namespace tst_playbackhandlesim
#include "tst_playbackhandlesim.moc"
