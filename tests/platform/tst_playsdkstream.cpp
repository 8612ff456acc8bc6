#include "CVideoDecoder.h"
#include "NyStreamFormat.h"
#include "NyTestStream.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

#include <QRandomGenerator>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <ctime>

namespace {

// Picture `number` (from 1) of the frames as bare libavcodec decodes it, packed as the SDK hands
// it out.
QByteArray BarePicture(const std::vector<std::vector<uint8_t>>& frames, int codec, int number)
{
    const AVCodec* decoder = avcodec_find_decoder(codec == NY_CODEC_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    context->thread_count = 1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    QByteArray last;
    int taken = 0;
    const auto takeAll = [&]() {
        while (avcodec_receive_frame(context, picture) == 0) {
            if (++taken > number) {
                av_frame_unref(picture);
                continue;
            }
            last.clear();
            const int chromaWidth = (picture->width + 1) / 2;
            const int chromaHeight = (picture->height + 1) / 2;
            const int widths[3] = {picture->width, chromaWidth, chromaWidth};
            const int heights[3] = {picture->height, chromaHeight, chromaHeight};
            for (int plane = 0; plane < 3; ++plane) {
                for (int row = 0; row < heights[plane]; ++row)
                    last.append(reinterpret_cast<const char*>(picture->data[plane] + row * picture->linesize[plane]),
                                widths[plane]);
            }
            av_frame_unref(picture);
        }
    };
    if (avcodec_open2(context, decoder, nullptr) == 0) {
        for (const auto& frame : frames) {
            packet->data = const_cast<uint8_t*>(frame.data() + sizeof(NyFrameHeader));
            packet->size = static_cast<int>(frame.size() - sizeof(NyFrameHeader));
            avcodec_send_packet(context, packet);
            takeAll();
        }
        avcodec_send_packet(context, nullptr);
        takeAll();
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return last;
}

} // namespace

// Live streams fed through InputData: decoding of both codecs in any chunking, size changes,
// damaged input, and the stream-side queries.
class tst_playsdkstream : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryPicture_data();
    void decodesEveryPicture();
    void picturesMatchBareDecoding_data();
    void picturesMatchBareDecoding();
    void reportsSizeChangeMidStream();
    void resynchronisesOnNextKeyFrameAfterDamage();
    void picturesTimeIsTheFramesLocalTime();
    void refusesWhatItCannotTake_data();
    void refusesWhatItCannotTake();
    void fullBufferRefusesInputUntilDrained();

private:
    static constexpr int kPort = 5;
    static constexpr int kWait_ms = 20000;

    void Open(PlaySdkProbe& probe, int port = kPort);
    static void Feed(int port, const std::vector<uint8_t>& bytes, int chunk);
    static void Close(int port = kPort);
};

void tst_playsdkstream::Open(PlaySdkProbe& probe, int port)
{
    probe.SetExpectedPort(port);
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, &PlaySdkProbe::OnPicture, true, &probe));
    QVERIFY(PlayApi_StartPlay(port, 0));
}

void tst_playsdkstream::Feed(int port, const std::vector<uint8_t>& bytes, int chunk)
{
    for (size_t offset = 0; offset < bytes.size();) {
        const int length = static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), bytes.size() - offset));
        if (PlayApi_InputData(port, bytes.data() + offset, length, 0))
            offset += static_cast<size_t>(length);
        else
            QThread::msleep(1); // the port's buffer is full: the decoder catches up
    }
}

void tst_playsdkstream::Close(int port)
{
    PlayApi_StopPlay(port);
    PlayApi_CloseStream(port);
}

void tst_playsdkstream::decodesEveryPicture_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("chunk");
    QTest::newRow("H.264 whole frames") << int(NY_CODEC_H264) << 320 << 240 << 0;
    QTest::newRow("H.264 in 7-byte pieces") << int(NY_CODEC_H264) << 320 << 240 << 7;
    QTest::newRow("H.264 odd size, 1000-byte pieces") << int(NY_CODEC_H264) << 202 << 118 << 1000;
    QTest::newRow("H.265 whole frames") << int(NY_CODEC_H265) << 320 << 240 << 0;
    QTest::newRow("H.265 in 4096-byte pieces") << int(NY_CODEC_H265) << 352 << 288 << 4096;
}

void tst_playsdkstream::decodesEveryPicture()
{
    QFETCH(int, codec);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, chunk);
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.width = width;
    spec.height = height;
    spec.frames = 30;
    const auto frames = NyTestStream::EncodeFrames(spec);
    QCOMPARE(int(frames.size()), spec.frames);

    PlaySdkProbe probe;
    Open(probe);
    if (chunk == 0) {
        for (const auto& frame : frames)
            Feed(kPort, frame, int(frame.size()));
    } else {
        Feed(kPort, NyTestStream::Concatenate(frames), chunk);
    }
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), spec.frames, kWait_ms);
    QCOMPARE(probe.SizeRuns(), QList<QSize>{QSize(width, height)});
    QCOMPARE(probe.Malformed(), 0);
    QCOMPARE(PlayApi_GetH265(kPort), codec == NY_CODEC_H265);
    Close();
}

void tst_playsdkstream::picturesMatchBareDecoding_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Widths of a multiple of 128 are decoded straight into the packed layout and handed out
    // without a copy; the others are copied into it. Rows decoded beyond the shown ones (144
    // for 136) are lent to the U plane for each hand-out and must be back before the next
    // picture predicts from them.
    QTest::newRow("H.264, decoded packed") << int(NY_CODEC_H264) << 256 << 144;
    QTest::newRow("H.265, decoded packed") << int(NY_CODEC_H265) << 256 << 144;
    QTest::newRow("H.264, copied") << int(NY_CODEC_H264) << 320 << 240;
    QTest::newRow("H.264, rows cropped, packed but U") << int(NY_CODEC_H264) << 256 << 136;
    QTest::newRow("H.265, rows cropped, packed but U") << int(NY_CODEC_H265) << 256 << 132;
    QTest::newRow("H.264, rows cropped, copied") << int(NY_CODEC_H264) << 320 << 180;
    // Above 1080p the decoder has frame threads of its own, and pictures of this size lie on
    // huge pages, which the next decoder takes over with what the last one left in them.
    QTest::newRow("H.264, frame threads, decoded packed") << int(NY_CODEC_H264) << 2560 << 1600;
    QTest::newRow("H.264, frame threads, pictures of the decoder before")
        << int(NY_CODEC_H264) << 2560 << 1600;
}

// Every picture references the ones before it, so a wrong last picture would show any damage a
// picture handed out in place had suffered. A frame-threaded port keeps a picture per thread but
// one until more data comes.
void tst_playsdkstream::picturesMatchBareDecoding()
{
    QFETCH(int, codec);
    QFETCH(int, width);
    QFETCH(int, height);
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.width = width;
    spec.height = height;
    spec.frames = 24;
    spec.textured = true;
    const auto frames = NyTestStream::EncodeFrames(spec);
    QCOMPARE(int(frames.size()), spec.frames);

    PlaySdkProbe probe;
    Open(probe);
    for (const auto& frame : frames)
        Feed(kPort, frame, int(frame.size()));
    const int shown = spec.frames - (CVideoDecoder::ThreadsFor(width, height) - 1);
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), shown, kWait_ms);
    QCOMPARE(probe.Malformed(), 0);
    const QByteArray last = probe.LastPicture();
    Close();
    QCOMPARE(last.size(), width * height * 3 / 2);
    QVERIFY(last == BarePicture(frames, codec, shown));
}

void tst_playsdkstream::reportsSizeChangeMidStream()
{
    NyTestStreamSpec small;
    small.frames = 10;
    NyTestStreamSpec large = small;
    large.width = 640;
    large.height = 360;
    large.start_ms = NyTestStream::FrameTime_ms(small, small.frames);
    PlaySdkProbe probe;
    Open(probe);
    Feed(kPort, NyTestStream::Concatenate(NyTestStream::EncodeFrames(small)), 1500);
    Feed(kPort, NyTestStream::Concatenate(NyTestStream::EncodeFrames(large)), 1500);
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), 20, kWait_ms);
    QCOMPARE(probe.SizeRuns(), (QList<QSize>{QSize(320, 240), QSize(640, 360)}));
    QCOMPARE(probe.Malformed(), 0);
    Close();
}

void tst_playsdkstream::resynchronisesOnNextKeyFrameAfterDamage()
{
    NyTestStreamSpec spec;
    spec.frames = 30;
    spec.keyInterval = 10;
    const auto frames = NyTestStream::EncodeFrames(spec);
    // Frames 0-4 whole, half of frame 5, random bytes, then frames 6-29: the next key frame is 10.
    std::vector<uint8_t> damaged;
    for (int i = 0; i < 5; ++i)
        damaged.insert(damaged.end(), frames[size_t(i)].begin(), frames[size_t(i)].end());
    damaged.insert(damaged.end(), frames[5].begin(), frames[5].begin() + long(frames[5].size() / 2));
    QRandomGenerator random(8);
    for (int i = 0; i < 5000; ++i)
        damaged.push_back(uint8_t(random.bounded(256)));
    for (size_t i = 6; i < frames.size(); ++i)
        damaged.insert(damaged.end(), frames[i].begin(), frames[i].end());

    PlaySdkProbe probe;
    Open(probe);
    Feed(kPort, damaged, 2000);
    // The five whole frames and the twenty from the key frame on; what lay between is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), 25, kWait_ms);
    QCOMPARE(probe.SizeRuns(), QList<QSize>{QSize(320, 240)});
    Close();
}

void tst_playsdkstream::picturesTimeIsTheFramesLocalTime()
{
    NyTestStreamSpec spec;
    spec.frames = 5;
    spec.start_ms = 1614953229000; // a fixed moment; the expected fields follow the local zone
    PlaySdkProbe probe;
    Open(probe);
    int fields[6] = {};
    int returned = 0;
    QVERIFY(!PlayApi_QueryInfo(kPort, 1, reinterpret_cast<char*>(fields), sizeof(fields), &returned));
    Feed(kPort, NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec)), 4096);
    QTRY_COMPARE_WITH_TIMEOUT(probe.Pictures(), spec.frames, kWait_ms);

    QVERIFY(PlayApi_QueryInfo(kPort, 1, reinterpret_cast<char*>(fields), sizeof(fields), &returned));
    QCOMPARE(returned, 24);
    const std::time_t last = std::time_t(NyTestStream::FrameTime_ms(spec, spec.frames - 1) / 1000);
    std::tm local{};
    localtime_r(&last, &local);
    const QList<int> expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour,        local.tm_min,     local.tm_sec};
    QCOMPARE(QList<int>(fields, fields + 6), expected);
    // Too small a buffer says how much is needed; other kinds are not answered.
    QVERIFY(!PlayApi_QueryInfo(kPort, 1, reinterpret_cast<char*>(fields), 20, &returned));
    QCOMPARE(returned, 24);
    QVERIFY(!PlayApi_QueryInfo(kPort, 2, reinterpret_cast<char*>(fields), sizeof(fields), &returned));
    Close();
}

void tst_playsdkstream::refusesWhatItCannotTake_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("opens");
    QTest::newRow("port 0") << 0 << 7680000 << true;
    QTest::newRow("talk port 99") << 99 << 1024000 << true;
    QTest::newRow("talk port 100") << 100 << 1024000 << true;
    QTest::newRow("port -1") << -1 << 7680000 << false;
    QTest::newRow("port 128") << 128 << 7680000 << false;
    QTest::newRow("no buffer") << 3 << 0 << false;
}

void tst_playsdkstream::refusesWhatItCannotTake()
{
    QFETCH(int, port);
    QFETCH(int, bufferSize);
    QFETCH(bool, opens);
    const uint8_t byte = 0;
    QVERIFY(!PlayApi_InputData(port, &byte, 1, 0)); // nothing open yet
    QCOMPARE(PlayApi_OpenStreamEx(port, bufferSize, 0, nullptr, true, nullptr), opens);
    if (!opens)
        return;
    QVERIFY(!PlayApi_OpenStreamEx(port, bufferSize, 0, nullptr, true, nullptr)); // already open
    QVERIFY(!PlayApi_CloseFile(port));                                           // a stream is not a file
    QVERIFY(!PlayApi_InputData(port, nullptr, 1, 0));
    QVERIFY(PlayApi_CloseStream(port));
    QVERIFY(!PlayApi_CloseStream(port));
}

void tst_playsdkstream::fullBufferRefusesInputUntilDrained()
{
    NyTestStreamSpec spec;
    spec.frames = 10;
    const auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec));
    const int bufferSize = int(bytes.size()) + 100;
    QVERIFY(PlayApi_OpenStream(kPort, nullptr, 0, bufferSize));
    // Not started: everything stays in the buffer.
    QVERIFY(PlayApi_InputData(kPort, bytes.data(), int(bytes.size()), 0));
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), int(bytes.size()));
    QVERIFY(!PlayApi_InputData(kPort, bytes.data(), 200, 0));
    QVERIFY(PlayApi_ResetSourceBuffer(kPort));
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    QVERIFY(PlayApi_InputData(kPort, bytes.data(), 200, 0));
    QVERIFY(PlayApi_CloseStream(kPort));
}

QTEST_GUILESS_MAIN(tst_playsdkstream)
#include "tst_playsdkstream.moc"
