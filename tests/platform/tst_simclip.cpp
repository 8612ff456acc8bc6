// The simulator's encoded loops: H.264 that decodes, key frames once a second with their
// parameter sets, and a picture that shows which device and channel it comes from.

#include "H264ClipEncoder.h"
#include "H264TestDecoder.h"
#include "TestPattern.h"

#include <QtTest>
#include <cstdlib>

namespace {

// Mean absolute luma difference between a decoded picture and a reference, over the pixels
// where the two references differ: the strokes that tell the numbers apart.
double StrokeDistance(const QByteArray& decoded, const Yuv420Picture& reference, const Yuv420Picture& alternative)
{
    const auto* picture = reinterpret_cast<const unsigned char*>(decoded.constData());
    const unsigned char* a = reference.Plane(0);
    const unsigned char* b = alternative.Plane(0);
    const int count = reference.Width() * reference.Height();
    long long sum = 0;
    int pixels = 0;
    for (int i = 0; i < count; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) < 64)
            continue;
        sum += std::abs(int(picture[i]) - int(a[i]));
        ++pixels;
    }
    return pixels ? double(sum) / pixels : 0.0;
}

} // namespace

class tst_SimClip : public QObject
{
    Q_OBJECT
private slots:
    void loopDecodesWithKeyFramesOncePerSecond();
    void pictureNamesDeviceAndChannel_data();
    void pictureNamesDeviceAndChannel();
};

void tst_SimClip::loopDecodesWithKeyFramesOncePerSecond()
{
    EncodedClip clip;
    QString error;
    QVERIFY2(H264ClipEncoder::Encode(ClipKey{3, 1, 1, 176, 144}, &clip, &error), qPrintable(error));
    QCOMPARE(int(clip.frames.size()), H264ClipEncoder::kLoopFrames);
    H264TestDecoder decoder;
    for (size_t index = 0; index < clip.frames.size(); ++index) {
        const EncodedFrame& frame = clip.frames[index];
        QCOMPARE(frame.key, index % H264ClipEncoder::kGopFrames == 0);
        if (frame.key)
            QVERIFY(frame.data.contains(QByteArray("\x00\x00\x00\x01\x67", 5)) &&
                    frame.data.contains(QByteArray("\x00\x01\x68", 3)));
        QVERIFY(decoder.Decode(frame.data));
    }
    // The loop starts over with its first key frame and goes on decoding.
    QVERIFY(decoder.Decode(clip.frames.front().data));
    QCOMPARE(decoder.Width(), 176);
    QCOMPARE(decoder.Height(), 144);
}

void tst_SimClip::pictureNamesDeviceAndChannel_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("otherDevice");
    QTest::addColumn<int>("otherChannel");
    QTest::newRow("channel differs") << 1 << 2 << 1 << 3;
    QTest::newRow("device differs") << 12 << 0 << 21 << 0;
    QTest::newRow("64th channel") << 7 << 63 << 7 << 62;
}

void tst_SimClip::pictureNamesDeviceAndChannel()
{
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(int, otherDevice);
    QFETCH(int, otherChannel);
    EncodedClip clip;
    QString error;
    QVERIFY2(H264ClipEncoder::Encode(ClipKey{device, channel, 0, 352, 288}, &clip, &error), qPrintable(error));
    H264TestDecoder decoder;
    QVERIFY(decoder.Decode(clip.frames.front().data));

    Yuv420Picture own(352, 288);
    TestPattern::Draw(&own, device, channel, 0, 0, H264ClipEncoder::kLoopFrames);
    Yuv420Picture other(352, 288);
    TestPattern::Draw(&other, otherDevice, otherChannel, 0, 0, H264ClipEncoder::kLoopFrames);
    const double to_own = StrokeDistance(decoder.Luma(), own, other);
    const double to_other = StrokeDistance(decoder.Luma(), other, own);
    // Where the numbers differ, the picture carries its own strokes, not the other's.
    QVERIFY2(to_own * 4 < to_other, qPrintable(QStringLiteral("%1 vs %2").arg(to_own).arg(to_other)));
}

QTEST_GUILESS_MAIN(tst_SimClip)
#include "tst_simclip.moc"
