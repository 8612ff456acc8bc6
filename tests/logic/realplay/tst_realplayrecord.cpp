// Local recording, snapshots, colour and volume of live streams through the live-view module,
// against the device simulator, NySDK and the play SDK; recordings are read back with
// libavformat.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "MediaFileProbe.h"
#include "OutsidePlayerVerdict.h"
#include "RealPlayRig.h"
#include "StoreRecords.h"

#include <QDateTime>
#include <QDir>
#include <QtTest>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_realplayrecord {

using namespace RealPlayMsg;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kQuickPeriod_ms = 100;
// The capture kind of a picture the user asked for, tagged "[RealCapture]"; the other kinds in the
// snapshot rows get the name of an alarm.
constexpr int kUserCapture = 14;

// The notice carries folder and file name apart, the folder in szText2 and the name in szText1,
// both as UTF-8.
QString PathOf(const Inner_Msg_t& closed)
{
    return QString::fromUtf8(closed.szText2) + QLatin1Char('/') + QString::fromUtf8(closed.szText1);
}

} // namespace

// The tests steer the workers through the rig's clock and free space and through the global
// context, instead of waiting for minutes to pass or a disk to fill. Requests go to a hub made
// anew for each test; what happened to a file is learned from the notice sent when it is closed,
// or from the picture notice, and then checked on disk. One window is enough, since no test has
// more than one channel open.
class tst_RealPlayRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordingIsReadable_data();
    void recordingIsReadable();
    void packIntervalCutsTheFile_data();
    void packIntervalCutsTheFile();
    void fullDiskWithoutOverwriteStopsRecording_data();
    void fullDiskWithoutOverwriteStopsRecording();
    void fullDiskWithOverwriteKeepsRecording();
    void startRecordFailures();
    void snapshotNames_data();
    void snapshotNames();
    void snapshotWithoutStream();
    void colourAndVolume();

private:
    void OpenChannel(int deviceId, int channel);
    int Ask(int msgId, int deviceId, int channel, int param1 = 0);

    RealPlayRig m_rig;
    std::unique_ptr<TestWindow> m_window;
    std::unique_ptr<RealPlayHub> m_hub;
};

void tst_RealPlayRecord::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Failure()));
    m_window = std::make_unique<TestWindow>();
}

// The global context and the rig outlive a test, so their settings are put back before the new hub
// starts its threads, which then can't act on the values of the test before. The folders are
// emptied because RecordedBytes() adds up every file in them: a file left over would end the wait
// for the first bytes too early.
void tst_RealPlayRecord::init()
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    context->m_nHandlePackInterval = 0;
    context->m_bIsCover = false;
    context->m_nPictureType = 0;
    m_rig.SetClockOffset(0);
    m_rig.FixClock(0);
    m_rig.SetFreeSpace(100000);
    QDir(m_rig.RecordFolder()).removeRecursively();
    QDir(m_rig.PictureFolder()).removeRecursively();
    m_hub = std::make_unique<RealPlayHub>(m_rig.Environment(kQuickPeriod_ms));
}

// Only channel 0 of devices 1 and 2 is opened in this class, so these two records are enough. The
// hub goes first, or its module could write them again after they were cleared.
void tst_RealPlayRecord::cleanup()
{
    m_hub.reset();
    for (const char* key : {"1:0", "2:0"})
        CDataCenter::GetInstance()->SetChannelState(QString::fromLatin1(key), CHANNELSTATEINFO{});
    QCoreApplication::sendPostedEvents();
}

// Waits for the first open result of the hub, so it must be the first open of a test. A failed
// comparison returns from this helper only: the test is marked as failed but runs on.
void tst_RealPlayRecord::OpenChannel(int deviceId, int channel)
{
    m_hub->Post(Open(deviceId, channel, 1, 1, *m_window, 1000));
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_REALPLAY_RESULT).nParam[1], 0);
}

// Waits for one answer more than there were before, so earlier answers with the same id don't
// count. Without an answer WaitFor() delivers kMissing, -999, which matches neither 0 nor -1. The
// optional parameter goes into word 1, where a start request carries the container.
int tst_RealPlayRecord::Ask(int msgId, int deviceId, int channel, int param1)
{
    const int before = m_hub->Count(msgId);
    Inner_Msg_t request = Request(msgId, deviceId, channel);
    request.nParam[1] = param1;
    m_hub->Post(request);
    return m_hub->WaitFor(msgId, before + 1).nResult;
}

// Containers are 0 for the raw stream, 1 for AVI and 2 for MP4. Only the raw file's extension
// depends on the codec, .h264 or .h265. The long MP4 format string is the name libavformat gives
// to its one reader for the whole MOV family, so it is compared as a whole.
void tst_RealPlayRecord::recordingIsReadable_data()
{
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("container");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    const QString mp4 = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    QTest::newRow("raw H.264") << 1 << 0 << ".h264" << "h264" << "h264";
    QTest::newRow("AVI") << 1 << 1 << ".avi" << "avi" << "h264";
    QTest::newRow("MP4") << 1 << 2 << ".mp4" << mp4 << "h264";
    QTest::newRow("raw H.265") << 2 << 0 << ".h265" << "hevc" << "hevc";
    QTest::newRow("AVI of H.265") << 2 << 1 << ".avi" << "avi" << "hevc";
    QTest::newRow("MP4 of H.265") << 2 << 2 << ".mp4" << mp4 << "hevc";
}

void tst_RealPlayRecord::recordingIsReadable()
{
    QFETCH(int, deviceId);
    QFETCH(int, container);
    QFETCH(QString, extension);
    QFETCH(QString, format);
    QFETCH(QString, codec);
    // init() leaves the drawing counters alone in this class, so a test that reads them has to
    // reset them before it opens its stream.
    DrawCounter::Reset();
    m_hub->Post(Open(deviceId, 0, 1, 1, *m_window, 1000, 0));
    // The stream's codec is known from its first picture on.
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) > 0, kWait_ms);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, deviceId, 0, container), 0);
    // Two key frames apart: the file holds at least one whole group of pictures.
    const int drawn = DrawCounter::Drawn(0);
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) > drawn + 50, kWait_ms);
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, deviceId, 0), 0);

    const Inner_Msg_t closed = m_hub->WaitFor(MSG_NOTIFY_DISK_FULL);
    QCOMPARE(closed.nParam[1], 0);
    QCOMPARE(closed.nParam[6], deviceId);
    // Words 7 and 8 are the start and end of the recording in whole seconds, so a very short file
    // may have both equal.
    QVERIFY(closed.nParam[7] > 0 && closed.nParam[8] >= closed.nParam[7]);
    const QString name = QString::fromUtf8(closed.szText1);
    const QString device = deviceId == 1 ? QStringLiteral("Gate") : QStringLiteral("Yard");
    // File names count channels from 1: channel 0 of device 1 gives a name starting with
    // "00_Gate_1_".
    QVERIFY2(name.startsWith(QStringLiteral("00_%1_1_").arg(device)) && name.endsWith(extension), qPrintable(name));
    QCOMPARE(QString::fromUtf8(closed.szText2), m_rig.RecordFolder());
    const MediaFileProbe probe = MediaFileProbe::Decode(PathOf(closed));
    QVERIFY(probe.opened);
    // A decoder can't begin on a picture that refers to earlier ones, so the file has to open with
    // a key frame.
    QVERIFY(probe.first_is_key);
    QVERIFY(probe.pictures > 0);
    QCOMPARE(QSize(probe.width, probe.height), QSize(352, 288));
    // What an outside player makes of it.
    const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(PathOf(closed));
    QVERIFY2(verdict.Accepted(), qPrintable(verdict.errors));
    QCOMPARE(verdict.format, format);
    QCOMPARE(verdict.codec, codec);
}

void tst_RealPlayRecord::packIntervalCutsTheFile_data()
{
    QTest::addColumn<int>("packInterval");
    QTest::addColumn<int>("cut_min");
    QTest::newRow("0 means 30 minutes") << 0 << 30;
    QTest::newRow("2 minutes") << 2 << 2;
}

// With the clock standing still the file's times are exact and can be compared for equality. The
// clock is moved only after bytes have been written, so there is a file to cut. For an interval of
// 2 it jumps by 2 * 60 = 120 seconds, and the cut must be reported with reason 1.
void tst_RealPlayRecord::packIntervalCutsTheFile()
{
    QFETCH(int, packInterval);
    QFETCH(int, cut_min);
    CGlobalContext::GetInstance()->m_nHandlePackInterval = packInterval;
    const qint64 start_s = QDateTime::currentSecsSinceEpoch();
    m_rig.FixClock(start_s);
    OpenChannel(1, 0);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.RecordedBytes() > 0, kWait_ms);
    m_rig.FixClock(start_s + cut_min * 60);
    const Inner_Msg_t packed = m_hub->WaitFor(MSG_NOTIFY_DISK_FULL);
    QCOMPARE(packed.nParam[1], 1);
    // QCOMPARE needs both sides to have the same type, so the message word is widened to match the
    // 64-bit time.
    QCOMPARE(qint64(packed.nParam[7]), start_s);
    QCOMPARE(qint64(packed.nParam[8]), start_s + cut_min * 60);
    QVERIFY(
        QString::fromUtf8(packed.szText1).contains(QDateTime::fromSecsSinceEpoch(start_s).toString("yyyyMMdd_hhmmss")));

    // The next file runs in the same format, named after the time of the cut.
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, 1, 0), 0);
    // The hub was not cleared, so the notice of the cut is the first and that of the stop the
    // second. The second file starts at the very second the first one ended, which leaves no gap,
    // and its reason is 0 because it was stopped by request.
    const Inner_Msg_t next = m_hub->WaitFor(MSG_NOTIFY_DISK_FULL, 2);
    QCOMPARE(next.nParam[1], 0);
    QCOMPARE(qint64(next.nParam[7]), start_s + cut_min * 60);
    const QString nextName = QString::fromUtf8(next.szText1);
    QVERIFY2(nextName.endsWith(QLatin1String(".h264")) &&
                 nextName.contains(QDateTime::fromSecsSinceEpoch(start_s + cut_min * 60).toString("yyyyMMdd_hhmmss")),
             qPrintable(nextName));
}

// A query that fails counts as a full disk: without knowing the free space the recording is
// stopped just as with 1 MiB left.
void tst_RealPlayRecord::fullDiskWithoutOverwriteStopsRecording_data()
{
    QTest::addColumn<int>("free_MiB");
    QTest::newRow("1 MiB left") << 1;
    QTest::newRow("drive cannot be queried") << -1;
}

void tst_RealPlayRecord::fullDiskWithoutOverwriteStopsRecording()
{
    QFETCH(int, free_MiB);
    OpenChannel(1, 0);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), 0);
    QVERIFY(CDataCenter::GetInstance()->IsChannelRecording(QStringLiteral("1:0")));
    // The space is lowered only after the start has been answered with 0, so it is the running
    // disk watch that ends the recording, with reason 2. The recording flag must already be
    // cleared when the notice arrives, and a later stop finds nothing and answers -1.
    m_rig.SetFreeSpace(free_MiB);
    const Inner_Msg_t stopped = m_hub->WaitFor(MSG_NOTIFY_DISK_FULL);
    QCOMPARE(stopped.nParam[1], 2);
    QVERIFY(!CDataCenter::GetInstance()->IsChannelRecording(QStringLiteral("1:0")));
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, 1, 0), -1);

    // A new recording starts the disk watch again.
    m_rig.SetFreeSpace(100000);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, -1), 0);
    m_rig.SetFreeSpace(0);
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_DISK_FULL, 2).nParam[1], 2);
}

// With overwriting allowed, a full disk leads to recycle notices and the file stays open. Waiting
// for the second notice gives the watch time to act before the count of closed files is taken, and
// the final stop still finds a recording to end.
void tst_RealPlayRecord::fullDiskWithOverwriteKeepsRecording()
{
    CGlobalContext::GetInstance()->m_bIsCover = true;
    OpenChannel(1, 0);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), 0);
    m_rig.SetFreeSpace(0);
    m_hub->WaitFor(MSG_NOTIFY_DISK_RECYCLE, 2);
    QCOMPARE(m_hub->Count(MSG_NOTIFY_DISK_FULL), 0);
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, 1, 0), 0);
}

// The same -1 covers three cases: starting without a stream, starting while a recording runs, and
// stopping when none does. The refused second start must not disturb the first recording, which
// can still be stopped with 0.
void tst_RealPlayRecord::startRecordFailures()
{
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), -1);
    OpenChannel(1, 0);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), 0);
    QCOMPARE(Ask(MSG_REALPLAY_START_RECORD, 1, 0, 0), -1);
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, 1, 0), 0);
    QCOMPARE(Ask(MSG_REALPLAY_STOP_RECORD, 1, 0), -1);
}

// The magic bytes tell the real picture format apart from the extension: a JPEG file begins with
// FF D8 FF, a BMP file with "BM". Alarm tags are looked up by key, so the expected name follows
// the language in use. Kind 12 has a text of its own, while kind 5 gets the general sensor text.
void tst_RealPlayRecord::snapshotNames_data()
{
    QTest::addColumn<int>("captureKind");
    QTest::addColumn<int>("pictureType");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("user, JPEG") << kUserCapture << 0 << "[RealCapture]"
                                << ".jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("user, BMP") << kUserCapture << 1 << "[RealCapture]"
                               << ".bmp" << QByteArray("BM");
    QTest::newRow("motion alarm") << 12 << 0 << "[" + TranslateKey("Alarm.Motion") + "]"
                                  << ".jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("other alarm") << 5 << 0 << "[" + TranslateKey("Alarm.AlarmSensor") + "]"
                                 << ".jpg" << QByteArray("\xFF\xD8\xFF");
}

void tst_RealPlayRecord::snapshotNames()
{
    QFETCH(int, captureKind);
    QFETCH(int, pictureType);
    QFETCH(QString, tag);
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    CGlobalContext::GetInstance()->m_nPictureType = pictureType;
    const QDateTime taken(QDate(2020, 3, 4), QTime(5, 6, 7));
    DrawCounter::Reset();
    m_hub->Post(Open(1, 0, 1, 1, *m_window, 1000, 0));
    // A picture is taken of what the window shows.
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) > 0, kWait_ms);
    // The clock stops only now, at 2020-03-04 05:06:07 local time, which appears in the names as
    // 20200304_050607. Both captures then fall into the same second, so the second file can only
    // be told apart by its suffix "_2".
    m_rig.FixClock(taken.toSecsSinceEpoch());

    // Two pictures in one second: the second gets its own file.
    Inner_Msg_t capture = Notice(MSG_REALPLAY_CAPTURE, 1, 0);
    capture.nParam[1] = captureKind;
    capture.nParam[7] = pictureType;
    m_hub->Post(capture);
    m_hub->Post(capture);
    const Inner_Msg_t first = m_hub->WaitFor(MSG_NOTIFY_RECORD_FILE, 1);
    const Inner_Msg_t second = m_hub->WaitFor(MSG_NOTIFY_RECORD_FILE, 2);
    QCOMPARE(first.nResult, 0);

    const QString name = tag + "[Gate_1]20200304_050607";
    QCOMPARE(QString::fromUtf8(first.szText1), m_rig.PictureFolder() + '/' + name + extension);
    QCOMPARE(QString::fromUtf8(second.szText1), m_rig.PictureFolder() + '/' + name + "_2" + extension);
    QCOMPARE(second.nResult, 0);
    QCOMPARE(first.nParam[1], captureKind);
    QCOMPARE(qint64(first.nParam[7]), taken.toSecsSinceEpoch());
    for (const Inner_Msg_t& shot : {first, second}) {
        QFile picture(QString::fromUtf8(shot.szText1));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.read(magic.size()), magic);
    }
}

void tst_RealPlayRecord::snapshotWithoutStream()
{
    Inner_Msg_t capture = Notice(MSG_REALPLAY_CAPTURE, 1, 3);
    capture.nParam[1] = kUserCapture;
    m_hub->Post(capture);
    // A capture without a stream is still answered, with -1, an empty path and time 0, so whoever
    // asked doesn't wait in vain.
    const Inner_Msg_t failed = m_hub->WaitFor(MSG_NOTIFY_RECORD_FILE);
    QCOMPARE(failed.nResult, -1);
    QCOMPARE(failed.szText1[0], '\0');
    QCOMPARE(failed.nParam[7], 0);
    // A device that is not logged in gets no answer at all.
    m_hub->Post(Notice(MSG_REALPLAY_CAPTURE, 3, 0));
    // That no answer comes can't be waited for. Once the hub is drained the request has been
    // handled, and the count still being 1 shows that it stayed silent.
    QVERIFY(m_hub->Drain());
    QCOMPARE(m_hub->Count(MSG_NOTIFY_RECORD_FILE), 1);
}

void tst_RealPlayRecord::colourAndVolume()
{
    // Asked before any stream is open, the channel reports neutral values: 64 for each of the four
    // colour settings and 0 for the volume.
    m_hub->Post(Notice(MSG_REALPLAY_GET_COLOR, 1, 0));
    const Inner_Msg_t neutral = m_hub->WaitFor(MSG_NOTIFY_COLOR);
    QCOMPARE((std::array<int, 4>{neutral.nParam[1], neutral.nParam[2], neutral.nParam[3], neutral.nParam[7]}),
             (std::array<int, 4>{64, 64, 64, 64}));
    m_hub->Post(Notice(MSG_REALPLAY_GET_VOLUME, 1, 0));
    QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_VOLUME).nParam[1], 0);

    OpenChannel(1, 0);
    // The request and the answer place the four values differently. They go out in words 1 and 2,
    // nOrigKey and nSeq, and come back in words 1, 2, 3 and 7, so 70, 60, 50, 40 must return in
    // that order.
    Inner_Msg_t colour = Notice(MSG_REALPLAY_SET_COLOR, 1, 0);
    colour.nParam[1] = 70;
    colour.nParam[2] = 60;
    colour.nOrigKey = 50;
    colour.nSeq = 40;
    m_hub->Post(colour);
    m_hub->Post(Notice(MSG_REALPLAY_GET_COLOR, 1, 0));
    // The second colour answer is the one to look at, as the neutral one from before is still
    // kept. The query was posted after the change and is handled after it, so no wait is needed
    // between the two.
    const Inner_Msg_t set = m_hub->WaitFor(MSG_NOTIFY_COLOR, 2);
    QCOMPARE((std::array<int, 4>{set.nParam[1], set.nParam[2], set.nParam[3], set.nParam[7]}),
             (std::array<int, 4>{70, 60, 50, 40}));

    // Level 0 reads back as 1; level 10 is a decoder volume of 65530 and reads back as 10.
    int answers = m_hub->Count(MSG_NOTIFY_VOLUME);
    for (const auto& [level, expected] : {std::pair{10, 10}, std::pair{5, 5}, std::pair{0, 1}}) {
        Inner_Msg_t volume = Notice(MSG_REALPLAY_SET_VOLUME, 1, 0);
        volume.nParam[1] = level;
        m_hub->Post(volume);
        m_hub->Post(Notice(MSG_REALPLAY_GET_VOLUME, 1, 0));
        // The running number picks the answer to this round's query; a fixed one would read the
        // first level's answer again.
        QCOMPARE(m_hub->WaitFor(MSG_NOTIFY_VOLUME, ++answers).nParam[1], expected);
    }
}

QTEST_MAIN(tst_RealPlayRecord)
}  // namespace tst_realplayrecord

#include "tst_realplayrecord.moc"
