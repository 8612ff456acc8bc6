#include "NyStreamFormat.h"
#include "NyTestStream.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

// InputData takes whatever a network hands it. Random bytes, plausible headers over random
// payloads and bit-flipped streams must never crash the port, and a clean stream afterwards
// decodes again. Kept to a few seconds: a fixed seed and a bounded amount of input.
class tst_playsdkfuzz : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void garbageNeverBreaksThePort_data();
    void garbageNeverBreaksThePort();
};

namespace {

constexpr int kPort = 42;
constexpr int kCleanStreamWait_ms = 90000;

std::vector<uint8_t> RandomBytes(QRandomGenerator& random, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (auto& byte : bytes)
        byte = uint8_t(random.bounded(256));
    return bytes;
}

// Headers that pass every check, followed by random payloads: garbage reaches the decoders.
std::vector<uint8_t> PlausibleFrames(QRandomGenerator& random, int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        NyFrameHeader header{};
        std::memcpy(header.magic, NY_FRAME_MAGIC, 4);
        header.codec = uint8_t(random.bounded(1, 3));
        header.type = uint8_t(random.bounded(2));
        header.width = uint32_t(random.bounded(8193));
        header.height = uint32_t(random.bounded(8193));
        header.pts_ms = random.generate64();
        header.length = uint32_t(random.bounded(4000));
        const auto* raw = reinterpret_cast<const uint8_t*>(&header);
        bytes.insert(bytes.end(), raw, raw + sizeof(header));
        const auto payload = RandomBytes(random, header.length);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return bytes;
}

// A real stream with a flipped bit in every 200th byte, headers included.
std::vector<uint8_t> FlippedStream(QRandomGenerator& random, int codec)
{
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.frames = 20;
    auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec));
    for (size_t i = size_t(random.bounded(200)); i < bytes.size(); i += 200)
        bytes[i] ^= uint8_t(1u << random.bounded(8));
    return bytes;
}

void FeedInRandomPieces(QRandomGenerator& random, const std::vector<uint8_t>& bytes)
{
    for (size_t offset = 0; offset < bytes.size();) {
        const int length = int(std::min<size_t>(size_t(random.bounded(1, 4097)), bytes.size() - offset));
        if (PlayApi_InputData(kPort, bytes.data() + offset, length, 0))
            offset += size_t(length);
        else
            QThread::msleep(1);
    }
}

} // namespace

void tst_playsdkfuzz::cleanup()
{
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
}

void tst_playsdkfuzz::garbageNeverBreaksThePort_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("codec");
    QTest::newRow("seed 1, H.264") << 1u << int(NY_CODEC_H264);
    QTest::newRow("seed 2, H.265") << 2u << int(NY_CODEC_H265);
    QTest::newRow("seed 3, H.264") << 3u << int(NY_CODEC_H264);
}

void tst_playsdkfuzz::garbageNeverBreaksThePort()
{
    QFETCH(quint32, seed);
    QFETCH(int, codec);
    QRandomGenerator random(seed);
    PlaySdkProbe probe;
    probe.SetExpectedPort(kPort);
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, 0, &PlaySdkProbe::OnPicture, true, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, 0));
    FeedInRandomPieces(random, RandomBytes(random, 512 * 1024));
    FeedInRandomPieces(random, PlausibleFrames(random, 200));
    FeedInRandomPieces(random, FlippedStream(random, codec));
    // A clean stream of a size nothing before had decodes in full, and every picture handed
    // out on the way had a length that matched its size.
    NyTestStreamSpec clean;
    clean.codec = codec;
    clean.width = 240;
    clean.height = 160;
    clean.frames = 10;
    const auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(clean));
    FeedInRandomPieces(random, bytes);
    // The decoder first works through all the garbage: on a loaded machine that takes a while.
    QTRY_COMPARE_WITH_TIMEOUT(probe.PicturesOfSize(QSize(clean.width, clean.height)), clean.frames,
                              kCleanStreamWait_ms);
    QCOMPARE(probe.Malformed(), 0);
}

QTEST_GUILESS_MAIN(tst_playsdkfuzz)
#include "tst_playsdkfuzz.moc"
