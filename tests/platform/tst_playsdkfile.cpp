/*
 * Writes video files into a temporary folder, plays them through the play SDK on one port and
 * checks what reaches the probe's callbacks. The files are either put together by hand from a
 * header and generated frames, or recorded by the SDK itself on a second port. A test opens a
 * file, may set the speed, starts play, then waits with a time limit until the probe has counted
 * the expected pictures or file ends, since both arrive while the test waits. The playing port is
 * closed after every test and data row, so that the next one can open it again.
 */
#include "NyStreamFormat.h"
#include "NyTestStream.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

#include <QTemporaryDir>
#include <QtTest>

// File playback: own stream files ("264DV"), the SDK's own recordings as .h264/.h265, .avi and
// .mp4, with end notice, position, pause, frame steps and speed.
class tst_playsdkfile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void ownStreamFilePlaysToEndAndSeeks_data();
    void ownStreamFilePlaysToEndAndSeeks();
    void notOwnStreamFilesAreRefused_data();
    void notOwnStreamFilesAreRefused();
    void recordedFilesPlayBack_data();
    void recordedFilesPlayBack();
    void pauseAndFrameSteps();
    void speedGoesToEightTimesEachWay();

private:
    static constexpr int kPort = 80;
    // Used inside Record() alone, which closes it again before the file is played; cleanup()
    // covers only kPort.
    static constexpr int kRecordPort = 81;
    static constexpr int kWait_ms = 20000;

    QString WriteOwnFile(const NyTestStreamSpec& spec, const QString& name);
    QString Record(const NyTestStreamSpec& spec, int fileType, const QString& name);
    static bool Open(const QString& path, PlaySdkProbe& probe);
    static void Close();

    QTemporaryDir m_dir;
};

// Builds the file in memory as one header followed by a picture and a sound frame in turn, the
// sound carrying the time of the picture before it. Returns an empty string if the file can't be
// written.
QString tst_playsdkfile::WriteOwnFile(const NyTestStreamSpec& spec, const QString& name)
{
    std::vector<uint8_t> bytes = NyTestStream::OwnFileHeader(spec);
    const auto frames = NyTestStream::EncodeFrames(spec);
    for (size_t i = 0; i < frames.size(); ++i) {
        bytes.insert(bytes.end(), frames[i].begin(), frames[i].end());
        // Sound between the pictures, as a device sends it.
        const auto audio = NyTestStream::AudioFrame(NyTestStream::FrameTime_ms(spec, int(i)), 320);
        bytes.insert(bytes.end(), audio.begin(), audio.end());
    }
    const QString path = m_dir.filePath(name);
    return NyTestStream::WriteFile(path.toStdString(), bytes) ? path : QString();
}

// Records a generated stream with StartDataRecord on a live port and returns the file.
QString tst_playsdkfile::Record(const NyTestStreamSpec& spec, int fileType, const QString& name)
{
    const QString path = m_dir.filePath(name);
    PlaySdkProbe probe;
    // Recording starts before any data goes in, so the stream's first frame is already offered to
    // the recorder and the clip can hold every picture. An empty path tells the caller that one of
    // the three calls failed.
    if (!PlayApi_OpenStreamEx(kRecordPort, 7680000, 0, &PlaySdkProbe::OnPicture, true, &probe) ||
        !PlayApi_StartPlay(kRecordPort, 0) ||
        !PlayApi_StartDataRecord(kRecordPort, path.toUtf8().constData(), fileType))
        return QString();
    const auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec));
    PlayApi_InputData(kRecordPort, bytes.data(), int(bytes.size()), 0);
    PlayApi_StopDataRecord(kRecordPort);
    PlayApi_StopPlay(kRecordPort);
    PlayApi_CloseStream(kRecordPort);
    return path;
}

bool tst_playsdkfile::Open(const QString& path, PlaySdkProbe& probe)
{
    // The end callback goes in after the file is open but before the tests start play, so that the
    // first end is counted too.
    return PlayApi_OpenFileEx(kPort, path.toUtf8().constData(), nullptr, &PlaySdkProbe::OnPicture, &probe) &&
           PlayApi_SetFileEndCallBack(kPort, &PlaySdkProbe::OnFileEnd, &probe);
}

void tst_playsdkfile::Close()
{
    PlayApi_StopPlay(kPort);
    PlayApi_CloseFile(kPort);
}

// Runs after every test function and every data row, also when a check has ended the test early.
// The results of the two calls are ignored because some tests leave no file open.
void tst_playsdkfile::cleanup()
{
    Close();
}

void tst_playsdkfile::ownStreamFilePlaysToEndAndSeeks_data()
{
    QTest::addColumn<int>("codec");
    QTest::newRow("H.264") << int(NY_CODEC_H264);
    QTest::newRow("H.265") << int(NY_CODEC_H265);
}

void tst_playsdkfile::ownStreamFilePlaysToEndAndSeeks()
{
    QFETCH(int, codec);
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.frames = 50;
    const QString path = WriteOwnFile(spec, QStringLiteral("03_Gate_1_20200913_122640.264"));
    PlaySdkProbe probe;
    QVERIFY(Open(path, probe));
    QCOMPARE(PlayApi_GetPlayPos(kPort), 0.0f);
    // Three steps reach the top speed of eight times, which shortens the wait for 50 pictures.
    for (int i = 0; i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, 0));
    QTRY_COMPARE_WITH_TIMEOUT(probe.FileEnds(), 1, kWait_ms);
    QCOMPARE(probe.Pictures(), spec.frames);
    QCOMPARE(probe.SizeRuns(), QList<QSize>{QSize(spec.width, spec.height)});
    // The file stays open after its end, with the position at 1. The seek below sets it playing
    // again without another StartPlay, and the probe's counts carry on: a second file end, and 50
    // + 25 = 75 pictures.
    QCOMPARE(PlayApi_GetPlayPos(kPort), 1.0f);
    QCOMPARE(PlayApi_GetH265(kPort), codec == NY_CODEC_H265);

    // Half-way of 49 intervals lands between pictures 24 and 25: 25 pictures are left.
    QVERIFY(PlayApi_SetPlayPos(kPort, 0.5f));
    QTRY_COMPARE_WITH_TIMEOUT(probe.FileEnds(), 2, kWait_ms);
    QCOMPARE(probe.Pictures(), spec.frames + 25);
    QVERIFY(!PlayApi_SetPlayPos(kPort, 1.5f));
}

void tst_playsdkfile::notOwnStreamFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray exactHeader(1036, '\0');
    // Replaces five bytes with five, so the size stays at 1036.
    exactHeader.replace(0, 5, "264DV");
    QTest::newRow("264DV of exactly 1036 bytes") << exactHeader;
    QTest::newRow("264DV header without frames") << exactHeader + QByteArray(100, '\0');
    QTest::newRow("text") << QByteArray("not a video file at all\n").repeated(100);
    QTest::newRow("empty") << QByteArray();
}

void tst_playsdkfile::notOwnStreamFilesAreRefused()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("refused.264"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // A refused file must also leave the port without anything to play, which the StartPlay below
    // shows by failing.
    QVERIFY(!PlayApi_OpenFile(kPort, path.toUtf8().constData()));
    QVERIFY(!PlayApi_OpenFile(kPort, m_dir.filePath(QStringLiteral("missing.mp4")).toUtf8().constData()));
    QVERIFY(!PlayApi_StartPlay(kPort, 0));
}

void tst_playsdkfile::recordedFilesPlayBack_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("name");
    // The fileType column is what StartDataRecord takes: 0 for the raw stream, 1 for AVI, 2 for
    // MP4. All rows share one folder, hence a name of its own for each clip.
    QTest::newRow("raw H.264") << int(NY_CODEC_H264) << 0 << QStringLiteral("clip.h264");
    QTest::newRow("raw H.265") << int(NY_CODEC_H265) << 0 << QStringLiteral("clip.h265");
    QTest::newRow("AVI H.264") << int(NY_CODEC_H264) << 1 << QStringLiteral("clip.avi");
    QTest::newRow("AVI H.265") << int(NY_CODEC_H265) << 1 << QStringLiteral("clip265.avi");
    QTest::newRow("MP4 H.264") << int(NY_CODEC_H264) << 2 << QStringLiteral("clip.mp4");
    QTest::newRow("MP4 H.265") << int(NY_CODEC_H265) << 2 << QStringLiteral("clip265.mp4");
}

void tst_playsdkfile::recordedFilesPlayBack()
{
    QFETCH(int, codec);
    QFETCH(int, fileType);
    QFETCH(QString, name);
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.frames = 30;
    const QString path = Record(spec, fileType, name);
    QVERIFY(!path.isEmpty());

    PlaySdkProbe probe;
    QVERIFY(Open(path, probe));
    for (int i = 0; i < 3; ++i)
        PlayApi_PlayFast(kPort);
    QVERIFY(PlayApi_StartPlay(kPort, 0));
    QTRY_COMPARE_WITH_TIMEOUT(probe.FileEnds(), 1, kWait_ms);
    // All 30 pictures must come back, so neither the recorder nor the player may drop the first or
    // the last one.
    QCOMPARE(probe.Pictures(), spec.frames);
    QCOMPARE(probe.SizeRuns(), QList<QSize>{QSize(spec.width, spec.height)});
    if (fileType == 2) {
        // MP4 keeps the recording's start, so pictures still tell their date.
        int fields[6] = {};
        int returned = 0;
        QVERIFY(PlayApi_QueryInfo(kPort, 1, reinterpret_cast<char*>(fields), sizeof(fields), &returned));
        QCOMPARE(fields[0], 2020);
    }
}

void tst_playsdkfile::pauseAndFrameSteps()
{
    NyTestStreamSpec spec;
    spec.frames = 50;
    const QString path = WriteOwnFile(spec, QStringLiteral("steps.264"));
    PlaySdkProbe probe;
    QVERIFY(Open(path, probe));
    QVERIFY(!PlayApi_PlayOneByOneBack(kPort)); // nothing shown yet to step back from
    // Play runs at normal speed here, unlike in the tests above, so that the pause falls well
    // before the end of the 50 pictures.
    QVERIFY(PlayApi_StartPlay(kPort, 0));
    QTRY_VERIFY_WITH_TIMEOUT(probe.Pictures() >= 3, kWait_ms);
    QVERIFY(PlayApi_PlayPause(kPort, true));
    QTest::qWait(200); // a picture already due may still arrive
    // Every picture handed out raises the count, also one stepped back to. From here the steps
    // show first, second, first, second, and the refresh shows second again, which makes paused +
    // 1 up to paused + 5.
    const int paused = probe.Pictures();

    QVERIFY(PlayApi_PlayOneByOneForhead(kPort));
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), paused + 1, kWait_ms);
    const QByteArray first = probe.LastPicture();
    QVERIFY(PlayApi_PlayOneByOneForhead(kPort));
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), paused + 2, kWait_ms);
    const QByteArray second = probe.LastPicture();
    // The two must differ, or the comparisons after stepping back and forth would prove nothing.
    QVERIFY(first != second);

    QVERIFY(PlayApi_PlayOneByOneBack(kPort));
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), paused + 3, kWait_ms);
    QVERIFY(probe.LastPicture() == first);
    QVERIFY(PlayApi_PlayOneByOneForhead(kPort));
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), paused + 4, kWait_ms);
    QVERIFY(probe.LastPicture() == second);

    // RefreshPlay hands the same picture out again.
    QVERIFY(PlayApi_RefreshPlay(kPort));
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), paused + 5, kWait_ms);
    QVERIFY(probe.LastPicture() == second);

    // Top speed for the rest of the file, then the pause is lifted: stepping must not keep play
    // from reaching the end.
    for (int i = 0; i < 3; ++i)
        PlayApi_PlayFast(kPort);
    QVERIFY(PlayApi_PlayPause(kPort, false));
    QTRY_COMPARE_WITH_TIMEOUT(probe.FileEnds(), 1, kWait_ms);
}

// Each call doubles or halves the speed, and no play is needed for it, only an open file. Three
// calls go from 1 to 8 and a fourth is refused. From there six calls go down through 4, 2, 1, 1/2
// and 1/4 to 1/8, and a seventh is refused.
void tst_playsdkfile::speedGoesToEightTimesEachWay()
{
    NyTestStreamSpec spec;
    spec.frames = 10;
    const QString path = WriteOwnFile(spec, QStringLiteral("speed.264"));
    PlaySdkProbe probe;
    QVERIFY(!PlayApi_PlayFast(kPort)); // no file open
    QVERIFY(Open(path, probe));
    for (int i = 0; i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(kPort));
    QVERIFY(!PlayApi_PlayFast(kPort));
    for (int i = 0; i < 6; ++i)
        QVERIFY(PlayApi_PlaySlow(kPort));
    QVERIFY(!PlayApi_PlaySlow(kPort));
}

QTEST_GUILESS_MAIN(tst_playsdkfile)
#include "tst_playsdkfile.moc"
