/*
 * Feeds generated streams to a live port and checks what the SDK gives back besides plain
 * playback: image files, recorded clips, changed colours, volume values and sound streams.
 * Snapshot and colour tests go through Play(), which returns once all pictures have reached the
 * probe. The recording tests open the port without a picture callback, never start play and feed
 * the frames in slices around the start and stop calls. Clips are read back with libavformat, so
 * the SDK isn't judged by its own reader. Colour and volume are set by port number even with no
 * stream open, so tests that change them put the defaults back.
 */
#include "AudioServerStreams.h"
#include "NyStreamFormat.h"
#include "NyTestStream.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What leaves a port besides pictures: snapshots, recordings, colour, volume, sound and capture.
class tst_playsdkoutput : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void catchPicWritesJpegOrBmp_data();
    void catchPicWritesJpegOrBmp();
    void recordingIsReadableByLibavformat_data();
    void recordingIsReadableByLibavformat();
    void recordingWithoutAKeyFrameIsNotSaved();
    void recordingRefusesBadTypesAndPaths();
    void colourChangesThePictures_data();
    void colourChangesThePictures();
    void colourValuesAreChecked_data();
    void colourValuesAreChecked();
    void volumeKeepsTheFullRange();
    void soundWorksWithOrWithoutADevice();
    void soundStoppedAtOnceLeavesNoStream();
    void audioCaptureRefusesBadFormats_data();
    void audioCaptureRefusesBadFormats();

private:
    static constexpr int kPort = 7;
    static constexpr int kWait_ms = 20000;

    // Opens a live port and decodes a generated stream on it.
    static void Play(PlaySdkProbe& probe, const NyTestStreamSpec& spec);

    QTemporaryDir m_dir;
};

void tst_playsdkoutput::cleanup()
{
    // Runs after every test and data row, and catchPicWritesJpegOrBmp() also calls it in mid-test.
    // The results are ignored, since several tests never open this port. The sound tests use ports
    // of their own and close them themselves.
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
}

void tst_playsdkoutput::Play(PlaySdkProbe& probe, const NyTestStreamSpec& spec)
{
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, &PlaySdkProbe::OnPicture, true, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, 0));
    const auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec));
    QVERIFY(PlayApi_InputData(kPort, bytes.data(), int(bytes.size()), 0));
    // Pictures arrive after InputData has returned, so the wait is what guarantees that a snapshot
    // or LastPicture() has something to work on. The exact count needs a probe that hasn't counted
    // any pictures yet.
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), spec.frames, kWait_ms);
}

void tst_playsdkoutput::catchPicWritesJpegOrBmp_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("0: JPEG") << 0 << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("1: BMP") << 1 << QByteArray("BM");
}

void tst_playsdkoutput::catchPicWritesJpegOrBmp()
{
    QFETCH(int, format);
    QFETCH(QByteArray, magic);
    // The name has no extension, so the format argument alone decides what is written.
    const QString path = m_dir.filePath(QStringLiteral("snap%1").arg(format));
    NyTestStreamSpec spec;
    spec.frames = 3;
    PlaySdkProbe probe;
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, &PlaySdkProbe::OnPicture, true, &probe));
    QVERIFY(!PlayApi_CatchPic(kPort, path.toUtf8().constData(), format)); // no picture yet
    // Closes the port so that Play() can open the same one again.
    cleanup();
    Play(probe, spec);
    QVERIFY(PlayApi_CatchPic(kPort, path.toUtf8().constData(), format));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.startsWith(magic));
    // A BMP has a fixed size: 54 bytes of headers plus 240 rows of 320 * 3 = 960 bytes, 230454 in
    // all. 960 divides by four, so the rows need no padding. A JPEG's size depends on the picture
    // and isn't checked.
    if (format == 1)
        QCOMPARE(content.size(), 54 + 320 * 3 * 240);
    // A picture is at hand by now, so only the missing folder can make this fail.
    QVERIFY(!PlayApi_CatchPic(kPort, m_dir.filePath(QStringLiteral("no/such/folder/x.jpg")).toUtf8().constData(), 0));
}

void tst_playsdkoutput::recordingIsReadableByLibavformat_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("expectedCodecId");
    QTest::newRow("raw H.264") << int(NY_CODEC_H264) << 0 << int(AV_CODEC_ID_H264);
    QTest::newRow("raw H.265") << int(NY_CODEC_H265) << 0 << int(AV_CODEC_ID_HEVC);
    QTest::newRow("AVI H.264") << int(NY_CODEC_H264) << 1 << int(AV_CODEC_ID_H264);
    QTest::newRow("AVI H.265") << int(NY_CODEC_H265) << 1 << int(AV_CODEC_ID_HEVC);
    QTest::newRow("MP4 H.264") << int(NY_CODEC_H264) << 2 << int(AV_CODEC_ID_H264);
    QTest::newRow("MP4 H.265") << int(NY_CODEC_H265) << 2 << int(AV_CODEC_ID_HEVC);
}

void tst_playsdkoutput::recordingIsReadableByLibavformat()
{
    QFETCH(int, codec);
    QFETCH(int, fileType);
    QFETCH(int, expectedCodecId);
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.frames = 30;
    spec.keyInterval = 10;
    const auto frames = NyTestStream::EncodeFrames(spec);
    // Without an extension, libavformat has to recognise the clip by its content.
    const QByteArray path = m_dir.filePath(QStringLiteral("rec%1_%2").arg(codec).arg(fileType)).toUtf8();

    // There is no callback and no StartPlay: recording works from the incoming data and needs no
    // decoded picture.
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, nullptr, true, nullptr));
    // Started in mid-GOP: the file begins with the next key frame (frame 10).
    const auto before = NyTestStream::Concatenate({frames.begin(), frames.begin() + 5});
    QVERIFY(PlayApi_InputData(kPort, before.data(), int(before.size()), 0));
    QVERIFY(PlayApi_StartDataRecord(kPort, path.constData(), fileType));
    QVERIFY(!PlayApi_StartDataRecord(kPort, path.constData(), fileType)); // already recording
    const auto after = NyTestStream::Concatenate({frames.begin() + 5, frames.end()});
    QVERIFY(PlayApi_InputData(kPort, after.data(), int(after.size()), 0));
    // Stops right after the last input without waiting. The packet count below shows that
    // everything handed in before is in the file.
    QVERIFY(PlayApi_StopDataRecord(kPort));
    QVERIFY(!PlayApi_StopDataRecord(kPort));

    AVFormatContext* format = nullptr;
    QCOMPARE(avformat_open_input(&format, path.constData(), nullptr, nullptr), 0);
    // A raw stream has no container header to give the picture size, so libavformat must read some
    // packets before codecpar can be compared.
    QVERIFY(avformat_find_stream_info(format, nullptr) >= 0);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    QVERIFY(video >= 0);
    const AVCodecParameters* par = format->streams[video]->codecpar;
    QCOMPARE(int(par->codec_id), expectedCodecId);
    QCOMPARE(par->width, spec.width);
    QCOMPARE(par->height, spec.height);
    AVPacket* packet = av_packet_alloc();
    int packets = 0;
    bool firstIsKey = false;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            if (packets == 0)
                firstIsKey = packet->flags & AV_PKT_FLAG_KEY;
            ++packets;
        }
        // Each packet read holds a reference to its data, which must be dropped before the next
        // read.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // Key frames are 0, 10 and 20. Recording starts after frame 4, skips 5 to 9 and keeps 10 to
    // 29, which makes 20 packets with a key frame first.
    QCOMPARE(packets, 20);
    QVERIFY(firstIsKey);
}

void tst_playsdkoutput::recordingWithoutAKeyFrameIsNotSaved()
{
    NyTestStreamSpec spec;
    spec.frames = 20;
    spec.keyInterval = 10;
    const auto frames = NyTestStream::EncodeFrames(spec);
    const QByteArray path = m_dir.filePath(QStringLiteral("nokey.mp4")).toUtf8();
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, nullptr, true, nullptr));
    const auto first = NyTestStream::Concatenate({frames.begin(), frames.begin() + 2});
    // Takes in key frame 0 before recording starts. The recorder then sees only frames 2 to 8,
    // none of them a key frame, so stopping reports failure.
    QVERIFY(PlayApi_InputData(kPort, first.data(), int(first.size()), 0));
    // Started after the key frame and stopped before the next: nothing was recorded.
    QVERIFY(PlayApi_StartDataRecord(kPort, path.constData(), 2));
    const auto middle = NyTestStream::Concatenate({frames.begin() + 2, frames.begin() + 9});
    QVERIFY(PlayApi_InputData(kPort, middle.data(), int(middle.size()), 0));
    QVERIFY(!PlayApi_StopDataRecord(kPort));
    // The port records again afterwards, and that clip counts.
    QVERIFY(PlayApi_StartDataRecord(kPort, path.constData(), 2));
    // Frames 9 to 19: 9 is passed over, key frame 10 opens the clip. The same path is used again,
    // so the failed try must not block it.
    const auto rest = NyTestStream::Concatenate({frames.begin() + 9, frames.end()});
    QVERIFY(PlayApi_InputData(kPort, rest.data(), int(rest.size()), 0));
    QVERIFY(PlayApi_StopDataRecord(kPort));
}

void tst_playsdkoutput::recordingRefusesBadTypesAndPaths()
{
    const QByteArray path = m_dir.filePath(QStringLiteral("bad.h264")).toUtf8();
    QVERIFY(!PlayApi_StartDataRecord(kPort, path.constData(), 0)); // nothing open
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, nullptr, true, nullptr));
    // 3 and -1 lie just outside the valid types 0 to 2.
    QVERIFY(!PlayApi_StartDataRecord(kPort, path.constData(), 3));
    QVERIFY(!PlayApi_StartDataRecord(kPort, path.constData(), -1));
    // A path that can't be created must be refused at the start, not at the stop, for a raw file
    // as well as for a container.
    QVERIFY(!PlayApi_StartDataRecord(kPort, m_dir.filePath(QStringLiteral("no/dir/x.h264")).toUtf8().constData(), 0));
    QVERIFY(!PlayApi_StartDataRecord(kPort, m_dir.filePath(QStringLiteral("no/dir/x.mp4")).toUtf8().constData(), 2));
    QVERIFY(!PlayApi_StartDataRecord(kPort, nullptr, 0));
}

void tst_playsdkoutput::colourChangesThePictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("copied picture") << QSize(320, 240);
    QTest::newRow("decoder's own picture") << QSize(256, 144);
}

void tst_playsdkoutput::colourChangesThePictures()
{
    QFETCH(QSize, size);
    int values[4] = {};
    // No stream is open yet: the port number alone is enough to read and set colours, and 64 is
    // the neutral value for all four. What is set here must still hold once Play() opens the port.
    QVERIFY(PlayApi_GetColor(kPort, 0, &values[0], &values[1], &values[2], &values[3]));
    QCOMPARE(QList<int>(values, values + 4), (QList<int>{64, 64, 64, 64}));
    // No saturation: every colour bar turns grey, so U and V sit at the middle.
    QVERIFY(PlayApi_SetColor(kPort, 0, 64, 64, 1, 64));
    QVERIFY(PlayApi_GetColor(kPort, 0, &values[0], &values[1], &values[2], &values[3]));
    QCOMPARE(QList<int>(values, values + 4), (QList<int>{64, 64, 1, 64}));
    NyTestStreamSpec spec;
    spec.frames = 3;
    spec.width = size.width();
    spec.height = size.height();
    PlaySdkProbe probe;
    Play(probe, spec);
    const QByteArray picture = probe.LastPicture();
    // The picture starts with one brightness byte per pixel, and the colour planes fill the rest.
    // At 320 x 240 they begin at byte 76800. Grey is 128 there, and since the lowest saturation
    // allowed is 1 rather than 0, a distance of up to 4 is accepted.
    const int luma = spec.width * spec.height;
    int farthest = 0;
    for (int i = luma; i < picture.size(); ++i)
        farthest = std::max(farthest, std::abs(int(uint8_t(picture[i])) - 128));
    QVERIFY2(farthest <= 4, qPrintable(QString::number(farthest)));
    // cleanup() doesn't reset colours, and the next row begins by expecting 64 four times.
    QVERIFY(PlayApi_SetColor(kPort, 0, 64, 64, 64, 64));
}

void tst_playsdkoutput::colourValuesAreChecked_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lowest") << 0 << 1 << true;
    QTest::newRow("highest") << 0 << 128 << true;
    QTest::newRow("zero") << 0 << 0 << false;
    QTest::newRow("above") << 0 << 129 << false;
    // 64 is a valid value, so this row can only be refused for its region.
    QTest::newRow("region 1") << 1 << 64 << false;
}

void tst_playsdkoutput::colourValuesAreChecked()
{
    QFETCH(int, region);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    // The value under test goes into the first and the last colour setting while the two between
    // stay neutral.
    QCOMPARE(PlayApi_SetColor(kPort, region, value, 64, 64, value), accepted);
    PlayApi_SetColor(kPort, 0, 64, 64, 64, 64);
}

void tst_playsdkoutput::volumeKeepsTheFullRange()
{
    QCOMPARE(PlayApi_GetVolume(kPort), 65535);
    QVERIFY(PlayApi_SetVolume(kPort, 65530)); // level 10 of the client's 0-10 scale
    QCOMPARE(PlayApi_GetVolume(kPort), 65530);
    QVERIFY(PlayApi_SetVolume(kPort, 0));
    QCOMPARE(PlayApi_GetVolume(kPort), 0);
    QVERIFY(!PlayApi_SetVolume(kPort, 65536));
    QVERIFY(!PlayApi_SetVolume(kPort, -1));
    // A refused volume leaves the last accepted one in place.
    QCOMPARE(PlayApi_GetVolume(kPort), 0);
    // Port 200 is refused, and its volume reads as 0 instead of the 65535 of an untouched port.
    QVERIFY(!PlayApi_SetVolume(200, 100));
    QCOMPARE(PlayApi_GetVolume(200), 0);
    // The first check of this test expects the default, so the port is left with it.
    PlayApi_SetVolume(kPort, 65535);
}

void tst_playsdkoutput::soundWorksWithOrWithoutADevice()
{
    // The talk port's sequence: a plain stream, sound on, G.711 audio in, sound off.
    const int talkPort = 99;
    QVERIFY(PlayApi_OpenStream(talkPort, nullptr, 0, 1024000));
    QVERIFY(PlayApi_SetStreamOpenMode(talkPort, 0));
    QVERIFY(PlayApi_SetDisplayBuf(talkPort, 6));
    QVERIFY(PlayApi_StartPlay(talkPort, 0));
    QVERIFY(PlayApi_PlaySound(talkPort));
    for (int i = 0; i < 10; ++i) {
        // G.711 takes one byte per sample at 8000 samples a second, so 320 bytes last 40 ms, the
        // step between the timestamps. Ten frames make 400 ms of sound.
        const auto audio = NyTestStream::AudioFrame(1600000000000 + i * 40, 320);
        QVERIFY(PlayApi_InputData(talkPort, audio.data(), int(audio.size()), 0));
    }
    // The input must drain even where no device plays it, or a talk without a sound card would
    // fill the buffer.
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetSourceBufferRemain(talkPort), 0, kWait_ms);
    QVERIFY(PlayApi_StopSoundShare(talkPort));
    // Sound is already off for this port, yet the call must still succeed.
    QVERIFY(PlayApi_StopSound());
    QVERIFY(PlayApi_StopPlay(talkPort));
    QVERIFY(PlayApi_CloseStream(talkPort));
}

void tst_playsdkoutput::soundStoppedAtOnceLeavesNoStream()
{
    // The result is also nonzero when pactl can't be started at all, so a machine without it skips
    // the test.
    if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) != 0)
        QSKIP("no sound server (scripts/run-tests.sh starts one)");
    // Streams left over from an earlier test would spoil the final check, so there must be none at
    // the start.
    QVERIFY(AudioServerStreams::OfThisProcess().isEmpty());
    // Stopped before the server has made the stream, as a refused talk does at once.
    const int port = 98;
    QVERIFY(PlayApi_OpenStream(port, nullptr, 0, 1024000));
    QVERIFY(PlayApi_StartPlay(port, 0));
    for (int i = 0; i < 20; ++i) {
        QVERIFY(PlayApi_PlaySound(port));
        QVERIFY(PlayApi_StopSoundShare(port));
    }
    // The server drops streams with some delay, hence the wait. It comes before StopPlay and
    // CloseStream so that StopSoundShare alone has to end them.
    QTRY_VERIFY_WITH_TIMEOUT(AudioServerStreams::OfThisProcess().isEmpty(), kWait_ms);
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
}

void tst_playsdkoutput::audioCaptureRefusesBadFormats_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("length");
    // Each row spoils one value and leaves the other two good, so a refusal points to that value.
    QTest::newRow("12 bits") << 12 << 8000 << 960;
    QTest::newRow("rate 100") << 16 << 100 << 960;
    QTest::newRow("no buffer") << 16 << 8000 << 0;
}

void tst_playsdkoutput::audioCaptureRefusesBadFormats()
{
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(int, length);
    auto capture = [](const char*, int, void*) { return 0; };
    QVERIFY(!PlayApi_OpenAudioRecord(capture, bits, rate, length, 0, nullptr));
    // The format is a good one here, so the missing callback alone is the reason to refuse.
    QVERIFY(!PlayApi_OpenAudioRecord(nullptr, 16, 8000, 960, 0, nullptr));
    QVERIFY(!PlayApi_CloseAudioRecord()); // nothing was opened
}

QTEST_GUILESS_MAIN(tst_playsdkoutput)
#include "tst_playsdkoutput.moc"
