// The talk frames built from captured buffers: header, lengths and payload per audio type.

#include "G711Encoder.h"
#include "TalkFrame.h"

#include <QtTest>

class tst_TalkFrame : public QObject
{
    Q_OBJECT
private slots:
    void audioTypes_data();
    void audioTypes();
    void frames_data();
    void frames();
    void captureThatCannotFitSendsNothing();
};

void tst_TalkFrame::audioTypes_data()
{
    QTest::addColumn<int>("audioType");
    QTest::addColumn<int>("capture_bytes");
    QTest::addColumn<int>("playPort");
    QTest::newRow("raw PCM 0") << 0 << 1024 << 100;
    QTest::newRow("raw PCM 1") << 1 << 1024 << 99;
    QTest::newRow("A-law") << 2 << 960 << 99;
    QTest::newRow("silent 3") << 3 << 320 << 99;
    QTest::newRow("mu-law") << 4 << 320 << 99;
    // An unlisted type gets the same values as raw PCM 1.
    QTest::newRow("unknown") << 9 << 1024 << 99;
}

void tst_TalkFrame::audioTypes()
{
    QFETCH(int, audioType);
    QFETCH(int, capture_bytes);
    QFETCH(int, playPort);
    const TalkFrame::AudioTypeInfo info = TalkFrame::InfoOfAudioType(audioType);
    QCOMPARE(info.captureBuffer_bytes, capture_bytes);
    QCOMPARE(info.playPort, playPort);
}

void tst_TalkFrame::frames_data()
{
    QTest::addColumn<int>("audioType");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("capture_bytes");
    QTest::addColumn<QByteArray>("header");
    // The last two header bytes are the payload length, low byte first: E0 01 is 0x01E0 = 480, one
    // byte for each sample in 960 captured bytes. Raw PCM keeps its size, so 00 04 is 0x0400 =
    // 1024.
    QTest::newRow("A-law, 480 samples") << 2 << 16 << 960 << QByteArray::fromHex("000001F00E02E001");
    QTest::newRow("raw PCM, 8 bits") << 0 << 8 << 1024 << QByteArray::fromHex("000001F007020004");
    QTest::newRow("raw PCM 0, 16 bits") << 0 << 16 << 1024 << QByteArray::fromHex("000001F00C020004");
    QTest::newRow("raw PCM 1, 16 bits") << 1 << 16 << 1024 << QByteArray::fromHex("000001F00C020004");
    QTest::newRow("mu-law, 160 samples") << 4 << 16 << 320 << QByteArray::fromHex("000001F00A02A000");
    // An empty header marks the types for which Build must return 0.
    QTest::newRow("type 3 sends nothing") << 3 << 16 << 320 << QByteArray();
    QTest::newRow("unknown type sends nothing") << 7 << 16 << 1024 << QByteArray();
}

void tst_TalkFrame::frames()
{
    QFETCH(int, audioType);
    QFETCH(int, bitsPerSample);
    QFETCH(int, capture_bytes);
    QFETCH(QByteArray, header);
    QByteArray capture(capture_bytes, '\0');
    // The shifted index keeps the pattern from repeating every 256 bytes: index 0 gives 0, index
    // 256 gives 32. A payload copied from the wrong block would therefore show.
    for (int i = 0; i < capture.size(); ++i)
        capture[i] = char((i * 131) ^ (i >> 3));
    const QByteArray captured = capture;
    // Filled with a non-zero value, so zeros found after the call prove that Build cleared the
    // buffer.
    QByteArray frame(TalkFrame::kBuffer_bytes, '\x77');
    auto* const bytes = reinterpret_cast<unsigned char*>(frame.data());

    const int frame_bytes = TalkFrame::Build(audioType, bitsPerSample, capture.constData(), capture.size(), bytes);

    QCOMPARE(capture, captured); // the capture buffer is the play SDK's and stays as it was
    if (header.isEmpty()) {
        QCOMPARE(frame_bytes, 0);
        QCOMPARE(frame, QByteArray(TalkFrame::kBuffer_bytes, '\0'));
        return;
    }
    // The casts stop sign extension: as a signed char, the E0 of a 480-byte length would count as
    // -32.
    const int payload_bytes = (quint8(header[6]) | (quint8(header[7]) << 8));
    QCOMPARE(frame_bytes, payload_bytes + TalkFrame::kHeader_bytes);
    QCOMPARE(frame.left(TalkFrame::kHeader_bytes), header);
    QByteArray expected(payload_bytes, '\0');
    auto* const out = reinterpret_cast<unsigned char*>(expected.data());
    int encoded = 0;
    // Types 2 and 4 must match the encoders' output. The other types that get here are raw PCM,
    // where each byte is raised by 0x80 modulo 256, also within 16-bit samples: 0x10 becomes 0x90,
    // and 0x90 becomes 0x10.
    if (audioType == 2)
        EncodeALaw(capture.constData(), out, capture.size(), &encoded);
    else if (audioType == 4)
        EncodeMuLaw(capture.constData(), out, capture.size(), &encoded);
    else
        for (int i = 0; i < capture.size(); ++i)
            expected[i] = char(quint8(capture[i]) + 0x80);
    QCOMPARE(frame.mid(TalkFrame::kHeader_bytes, payload_bytes), expected);
    // Everything behind the frame must be zero, not left over from the fill.
    QCOMPARE(frame.mid(frame_bytes), QByteArray(TalkFrame::kBuffer_bytes - frame_bytes, '\0'));
}

void tst_TalkFrame::captureThatCannotFitSendsNothing()
{
    const int payloadLimit_bytes = TalkFrame::kBuffer_bytes - TalkFrame::kHeader_bytes;
    // Covers the longest length passed below, 2 * payloadLimit_bytes + 2, because the header takes
    // 8 bytes.
    const QByteArray capture(2 * TalkFrame::kBuffer_bytes, '\x10');
    QByteArray frame(TalkFrame::kBuffer_bytes, '\x77');
    auto* const bytes = reinterpret_cast<unsigned char*>(frame.data());
    // Raw PCM keeps its size, so the limit itself fills the buffer to the last byte and one byte
    // more is refused.
    QCOMPARE(TalkFrame::Build(0, 8, capture.constData(), payloadLimit_bytes, bytes), TalkFrame::kBuffer_bytes);
    QCOMPARE(TalkFrame::Build(0, 8, capture.constData(), payloadLimit_bytes + 1, bytes), 0);
    // A-law halves its input, so twice the limit still fits. The next length to refuse is one
    // whole sample more, 2 bytes.
    QCOMPARE(TalkFrame::Build(2, 16, capture.constData(), 2 * payloadLimit_bytes, bytes), TalkFrame::kBuffer_bytes);
    QCOMPARE(TalkFrame::Build(2, 16, capture.constData(), 2 * payloadLimit_bytes + 2, bytes), 0);
    // The accepted call before filled this buffer, so the refused one must have cleared it again.
    QCOMPARE(frame, QByteArray(TalkFrame::kBuffer_bytes, '\0'));
}

QTEST_APPLESS_MAIN(tst_TalkFrame)
#include "tst_talkframe.moc"
