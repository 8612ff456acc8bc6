// One playback or download session against the simulator's recordings: pictures reach the
// window, positions follow the recording and report its end once, downloads write the
// recording's bytes.

#include "CPlaybackSession.h"
#include "MediaFileProbe.h"
#include "PlaybackEvents.h"
#include "PlaybackTestRig.h"
#include "VideoWindow.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QtTest>

namespace {

constexpr int kWait_ms = PlaybackTestRig::kWait_ms;
constexpr int kFastestStep = 3; // 8 times
constexpr int kFaster = 1;
// Long enough for the session's thread to report once more if it were going to.
constexpr int kQuiet_ms = 1500;

// Builds a request naming exactly one recording, with the channel taken from that entry so the two
// agree. A null window gives key 0, which the download test uses because it shows no pictures.
Series_Play_Info_t FileRequest(const Record_File_Info_t& entry, const VideoWindow* window)
{
    Series_Play_Info_t request;
    request.nSource = 0;
    request.lPlayID = 900;
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nChannel = entry.nChannel;
    request.nWndNo = 1;
    request.nWndKey = window ? window->Key() : 0;
    request.records.push_back(entry);
    return request;
}

// Runs the watchdog check every 50 ms until it gives the state; each check changes what the
// next one sees, so it is made once per pass.
bool CheckUntil(CPlaybackSession& session, int state)
{
    // The wait comes after the check, so the first check is immediate. If the state never shows up
    // within kWait_ms, the loop ends and the caller's QVERIFY fails.
    for (const QDeadlineTimer deadline(kWait_ms); !deadline.hasExpired(); QTest::qWait(50)) {
        if (session.CheckStall() == state)
            return true;
    }
    return false;
}

} // namespace

class tst_PlaybackSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playbackByFileFromAQuarter();
    void playbackByTimeReportsTimesUpToItsEnd();
    void downloadByFileWritesTheRecording();
    void startWithoutDeviceOrEntry();
    void pauseStopsTheData();

private:
    // Shared by all the tests and started once in initTestCase; each test makes its own events and
    // session on top of it.
    PlaybackTestRig m_rig;
};

void tst_PlaybackSession::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, so they can take a running rig for
    // granted.
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Error()));
}

void tst_PlaybackSession::playbackByFileFromAQuarter()
{
    Record_File_Info_t entry;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("00:10:00"), QStringLiteral("00:15:00"), &entry));
    VideoWindow window;
    QSignalSpy sizes(&window, &VideoWindow::sig_VideoResize);
    // Declared before the session, which is given its address, so that it is destroyed after the
    // session.
    PlaybackEvents events;
    CPlaybackSession session(&events, m_rig.Services());
    const Series_Play_Info_t request = FileRequest(entry, &window);
    // The start position is in thousandths of the recording: 250 is the quarter that the first
    // reported position is checked against.
    QVERIFY(session.PlayByFile(false, &request, false, 250) > 0);
    QCOMPARE(session.Mode(), int(PLAYBACK_MODE_FILE));
    QVERIFY(session.Control(kFaster, kFastestStep));

    QTRY_VERIFY_WITH_TIMEOUT(events.CountOf(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_DONE) == 1, kWait_ms);
    // The wait above ends at the first end report. This pause gives a repeated one time to arrive,
    // and the count below would then be 2.
    QTest::qWait(kQuiet_ms);
    const QList<int> positions = events.Progress();
    QCOMPARE(positions.count(PLAYBACK_PROGRESS_DONE), 1);
    QCOMPARE(positions.last(), int(PLAYBACK_PROGRESS_DONE));
    // A quarter in, give or take the key frame before it and the first second of playing.
    QVERIFY2(positions.first() >= 200 && positions.first() < 400, qPrintable(QString::number(positions.first())));
    // The loop stops one short of the last element, so the end marker escapes the range check but
    // still takes part in the order check. With 260, 640 and the marker, 260 and 640 must lie
    // inside the range, and the marker must not be below 640.
    for (int index = 0; index + 1 < positions.size(); ++index) {
        QVERIFY(positions[index] > 0 && positions[index] < PLAYBACK_PROGRESS_FULL);
        QVERIFY(positions[index] <= positions[index + 1]);
    }
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.first(), (QList<QVariant>{PlaybackTestRig::kWidth, PlaybackTestRig::kHeight}));
    QVERIFY(session.Stop());
    QCOMPARE(session.PlayHandle(), 0);
}

void tst_PlaybackSession::playbackByTimeReportsTimesUpToItsEnd()
{
    VideoWindow window;
    QSignalSpy sizes(&window, &VideoWindow::sig_VideoResize);
    PlaybackEvents events;
    CPlaybackSession session(&events, m_rig.Services());
    Time_Play_Info_t request;
    request.lPlayID = 901;
    request.tBegin = static_cast<int32_t>(PlaybackTestRig::At(QStringLiteral("00:10:00")));
    // Play starts five seconds into the requested span, leaving 15 s up to tEnd, or about two
    // seconds at eight times speed.
    request.tPlay = static_cast<int32_t>(PlaybackTestRig::At(QStringLiteral("00:10:05")));
    request.tEnd = static_cast<int32_t>(PlaybackTestRig::At(QStringLiteral("00:10:20")));
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nChannel = 0;
    request.nWndNo = 2;
    request.nWndKey = window.Key();
    QVERIFY(session.PlayByTime(false, &request) > 0);
    QCOMPARE(session.Mode(), int(PLAYBACK_MODE_TIME));
    QVERIFY(session.Control(kFaster, kFastestStep));

    // In time mode the progress events carry times in seconds, and the end is reported as tEnd
    // itself. The end marker of file mode must not appear, which is checked below.
    QTRY_VERIFY_WITH_TIMEOUT(events.CountOf(PLAYBACK_EVENT_PROGRESS, request.tEnd) == 1, kWait_ms);
    QTest::qWait(kQuiet_ms);
    const QList<int> times = events.Progress();
    QCOMPARE(times.count(request.tEnd), 1);
    QCOMPARE(times.last(), request.tEnd);
    QVERIFY(!times.contains(PLAYBACK_PROGRESS_DONE));
    // One second of slack is allowed before tPlay and none after tEnd: here 00:10:04 to 00:10:20.
    for (int time : times)
        QVERIFY(time >= request.tPlay - 1 && time <= request.tEnd);
    QVERIFY(!sizes.isEmpty());
    QVERIFY(session.Stop());
}

void tst_PlaybackSession::downloadByFileWritesTheRecording()
{
    Record_File_Info_t entry;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("00:20:00"), QStringLiteral("00:25:00"), &entry));
    // Without a size above zero, the comparison with the written file's size would prove nothing.
    QVERIFY(entry.nFileSize > 0);
    PlaybackEvents events;
    CPlaybackSession session(&events, m_rig.Services());
    QVERIFY(session.SetDownloadPath(QStringLiteral("session/byfile.h264")));
    // The relative path given to the session is expected to come back placed under the rig's
    // download folder.
    const QString path = m_rig.DownloadFolder() + QStringLiteral("/session/byfile.h264");
    QCOMPARE(session.DownloadPath(), path);
    const Series_Play_Info_t request = FileRequest(entry, nullptr);
    QVERIFY(session.PlayByFile(true, &request, false) > 0);
    QCOMPARE(session.Mode(), int(PLAYBACK_MODE_DOWNLOAD_FILE));

    QTRY_VERIFY_WITH_TIMEOUT(events.CountOf(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_DONE) == 1, kWait_ms);
    const QList<int> progress = events.Progress();
    QCOMPARE(progress.count(PLAYBACK_PROGRESS_DONE), 1);
    // Unlike playback from a quarter in, a download may report 0 and the full value before its end
    // marker.
    for (int index = 0; index + 1 < progress.size(); ++index) {
        QVERIFY(progress[index] >= 0 && progress[index] <= PLAYBACK_PROGRESS_FULL);
        QVERIFY(progress[index] <= progress[index + 1]);
    }
    QCOMPARE(session.Current(), session.Total());
    // Stopped before the file is measured and decoded, so both look at a file the session is no
    // longer working on.
    QVERIFY(session.Stop());
    QCOMPARE(QFileInfo(path).size(), qint64(entry.nFileSize));
    const MediaFileProbe probe = MediaFileProbe::Decode(path);
    QVERIFY(probe.opened);
    QVERIFY(probe.first_is_key);
    // The recordings hold 25 pictures a second, and every one must decode: a length of 10 s would
    // call for 250.
    QCOMPARE(probe.pictures, PlaybackTestRig::kRecordingLength_s * 25);
    QCOMPARE(probe.width, PlaybackTestRig::kWidth);
}

// Tells two failures apart: -1 when the device is unknown, 0 when the device is known but nothing
// could be started.
void tst_PlaybackSession::startWithoutDeviceOrEntry()
{
    PlaybackEvents events;
    CPlaybackSession session(&events, m_rig.Services());
    Series_Play_Info_t request;
    request.lDevID = 99;
    request.nWndNo = 3;
    QCOMPARE(session.PlayByFile(false, &request, false), -1);
    Time_Play_Info_t timeRequest;
    timeRequest.lDevID = 99;
    timeRequest.nChannel = 0;
    QCOMPARE(session.PlayByTime(false, &timeRequest), -1);
    // The device is known, but the request names no entry: the window's channel is closed again.
    request.lDevID = PlaybackTestRig::kDeviceId;
    VideoWindow window;
    request.nWndKey = window.Key();
    QCOMPARE(session.PlayByFile(false, &request, false), 0);
    QCOMPARE(session.PlayHandle(), 0);
    // With no playback running, pausing and speed control must report failure.
    QVERIFY(!session.TogglePause());
    QVERIFY(!session.Control(kFaster, 1));
}

void tst_PlaybackSession::pauseStopsTheData()
{
    VideoWindow window;
    PlaybackEvents events;
    CPlaybackSession session(&events, m_rig.Services());
    Time_Play_Info_t request;
    request.lPlayID = 902;
    request.tBegin = static_cast<int32_t>(PlaybackTestRig::At(QStringLiteral("00:30:00")));
    request.tPlay = request.tBegin;
    // No speed is set in this test, so the 20 s span plays in real time and leaves material to
    // come after the pause.
    request.tEnd = static_cast<int32_t>(PlaybackTestRig::At(QStringLiteral("00:30:20")));
    request.lDevID = PlaybackTestRig::kDeviceId;
    request.nChannel = 0;
    request.nWndNo = 4;
    request.nWndKey = window.Key();
    QVERIFY(session.PlayByTime(false, &request) > 0);
    // Playing for a second.
    QTRY_VERIFY_WITH_TIMEOUT(events.Progress().size() >= 2, kWait_ms);
    QCOMPARE(session.CheckStall(), 0);
    QVERIFY(session.TogglePause());
    // Data already on its way when the device paused passes the first checks.
    QVERIFY(CheckUntil(session, 1));
    // The stop is reported once: the next check gives 0 again although the session is still
    // paused.
    QCOMPARE(session.CheckStall(), 0);
    QVERIFY(session.TogglePause());
    // After resuming, state 2 reports that data is flowing again.
    QVERIFY(CheckUntil(session, 2));
    QVERIFY(session.Stop());
}

// Supplies main() with an application object, which the windows need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_PlaybackSession)
#include "tst_playbacksession.moc"
