// The G.711 encoders of talk audio against the standard's reference values and libavcodec's
// expansion.

#include "G711Encoder.h"
#include "G711Reference.h"

#include <QtTest>

#include <cstdint>
#include <vector>

class tst_G711Encoder : public QObject
{
    Q_OBJECT
private slots:
    void referenceValues_data();
    void referenceValues();
    void decodedLevelsEncodeToTheirCode_data();
    void decodedLevelsEncodeToTheirCode();
    void negativeSamplesClearTheSignBit();
    void bufferEncodersWriteOneBytePerWholeSample_data();
    void bufferEncodersWriteOneBytePerWholeSample();
};

void tst_G711Encoder::referenceValues_data()
{
    QTest::addColumn<bool>("aLaw");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("code");
    // Mu-law works on 14 bits, so the two lowest bits drop out: 0 to 3 share the zero level 0xFF,
    // and -1 to -3 share its negative twin 0x7F.
    for (int sample : {0, 1, 2, 3})
        QTest::addRow("mu-law %d", sample) << false << sample << 0xFF;
    for (int sample : {-1, -2, -3})
        QTest::addRow("mu-law %d", sample) << false << sample << 0x7F;
    // The standard truncates: the segment borders fall exactly here.
    QTest::newRow("mu-law 123") << false << 123 << 0xF0;
    // In 14 bits 124 is 31, and with the law's bias of 33 that makes 64, the start of the second
    // segment: 0x10, inverted to 0xEF. 123 gives 30 + 33 = 63, the last step of the first segment:
    // 0x0F, inverted to 0xF0.
    QTest::newRow("mu-law 124") << false << 124 << 0xEF;
    // In 13 bits 511 is 63, the last step of its segment: 0x1F, which XOR 0xD5 turns into 0xCA.
    // 512 is 64 and opens the next segment: 0x20, which becomes 0xF5.
    QTest::newRow("A-law 511") << true << 511 << 0xCA;
    QTest::newRow("A-law 512") << true << 512 << 0xF5;
    QTest::newRow("mu-law largest") << false << 32767 << 0x80;
    QTest::newRow("mu-law smallest") << false << -32768 << 0x00;
    // A-law has no zero level: 0 and -1 fall on either side of it and differ only in the sign bit.
    QTest::newRow("A-law 0") << true << 0 << 0xD5;
    QTest::newRow("A-law -1") << true << -1 << 0x55;
    QTest::newRow("A-law largest") << true << 32767 << 0xAA;
    QTest::newRow("A-law -32767") << true << -32767 << 0x2A;
    // The magnitude 32768 does not fit in 16 bits, so this input must end in the same code as its
    // neighbour.
    QTest::newRow("A-law -32768 like -32767") << true << -32768 << 0x2A;
}

void tst_G711Encoder::referenceValues()
{
    QFETCH(bool, aLaw);
    QFETCH(int, sample);
    QFETCH(int, code);
    const short value = static_cast<short>(sample);
    QCOMPARE(int(aLaw ? EncodeALawSample(value) : EncodeMuLawSample(value)), code);
    unsigned char encoded = 0;
    int encoded_bytes = 0;
    // The buffer form, given one 2-byte sample, must agree with the single-sample form and return
    // 1.
    QCOMPARE((aLaw ? EncodeALaw : EncodeMuLaw)(&value, &encoded, 2, &encoded_bytes), 1);
    QCOMPARE(encoded_bytes, 1);
    QCOMPARE(int(encoded), code);
}

void tst_G711Encoder::decodedLevelsEncodeToTheirCode_data()
{
    QTest::addColumn<bool>("aLaw");
    QTest::newRow("A-law") << true;
    QTest::newRow("mu-law") << false;
}

// Every code's level, as libavcodec expands it, lies inside that code's interval. (libavcodec's
// own encoder rounds to the nearest level, so only its decoder is a reference here.)
void tst_G711Encoder::decodedLevelsEncodeToTheirCode()
{
    QFETCH(bool, aLaw);
    QByteArray codes(256, '\0');
    for (int code = 0; code < 256; ++code)
        codes[code] = char(code);
    const std::vector<int16_t> levels = G711Reference::Decode(aLaw, codes);
    QCOMPARE(int(levels.size()), 256);
    QByteArray encoded(256, '\0');
    int encoded_bytes = 0;
    (aLaw ? EncodeALaw : EncodeMuLaw)(levels.data(), reinterpret_cast<unsigned char*>(encoded.data()), 512,
                                      &encoded_bytes);
    QCOMPARE(encoded_bytes, 256);
    for (int code = 0; code < 256; ++code) {
        // Codes 0x7F and 0xFF both expand to 0, and an integer zero has no sign, so 0x7F can only
        // come back as 0xFF.
        if (!aLaw && code == 0x7F)
            continue; // mu-law's negative zero comes back as the positive one
        // Where char is signed, codes from 0x80 up would compare as negative numbers without the
        // cast.
        if (quint8(encoded[code]) != code)
            QFAIL(qPrintable(QStringLiteral("level %1 of code 0x%2 encodes to 0x%3")
                                 .arg(levels[size_t(code)])
                                 .arg(code, 2, 16, QLatin1Char('0'))
                                 .arg(quint8(encoded[code]), 2, 16, QLatin1Char('0'))));
    }
}

void tst_G711Encoder::negativeSamplesClearTheSignBit()
{
    // 0 is left out because it has no separate negative, and -32768 because it has no positive in
    // 16 bits. In A-law, for example, 32767 gives 0xAA and -32767 gives 0x2A.
    for (int value = 1; value <= 32767; ++value) {
        const short positive = static_cast<short>(value);
        const short negative = static_cast<short>(-value);
        QCOMPARE(EncodeALawSample(negative), static_cast<unsigned char>(EncodeALawSample(positive) & 0x7F));
        QCOMPARE(EncodeMuLawSample(negative), static_cast<unsigned char>(EncodeMuLawSample(positive) & 0x7F));
    }
}

void tst_G711Encoder::bufferEncodersWriteOneBytePerWholeSample_data()
{
    QTest::addColumn<bool>("aLaw");
    QTest::addColumn<int>("input_bytes");
    QTest::addColumn<int>("output_bytes");
    for (bool aLaw : {true, false}) {
        const char* law = aLaw ? "A-law" : "mu-law";
        // Five bytes hold two whole samples; the odd last byte must not be encoded.
        QTest::addRow("%s, 5 bytes", law) << aLaw << 5 << 2;
        QTest::addRow("%s, 960 bytes", law) << aLaw << 960 << 480;
        QTest::addRow("%s, 1 byte", law) << aLaw << 1 << 0;
        QTest::addRow("%s, nothing", law) << aLaw << 0 << 0;
    }
}

void tst_G711Encoder::bufferEncodersWriteOneBytePerWholeSample()
{
    QFETCH(bool, aLaw);
    QFETCH(int, input_bytes);
    QFETCH(int, output_bytes);
    // An odd start: capture buffers are plain bytes.
    QByteArray input(input_bytes + 1, '\0');
    for (int i = 1; i < input.size(); ++i)
        input[i] = char(i * 37);
    // One byte longer than the input, so the marker behind the expected end exists even when
    // nothing is written.
    QByteArray output(input_bytes + 1, '\x5A');
    // Starts at -1, so a count of 0 proves that the encoder set it.
    int written = -1;
    QCOMPARE((aLaw ? EncodeALaw : EncodeMuLaw)(input.constData() + 1, reinterpret_cast<unsigned char*>(output.data()),
                                               input_bytes, &written),
             1);
    QCOMPARE(written, output_bytes);
    QCOMPARE(output[output_bytes], '\x5A'); // nothing beyond
    for (int i = 0; i < output_bytes; ++i) {
        short sample = 0;
        // The samples start at odd addresses, where reading through a short pointer would be
        // misaligned.
        std::memcpy(&sample, input.constData() + 1 + 2 * i, 2);
        QCOMPARE(static_cast<unsigned char>(output[i]), aLaw ? EncodeALawSample(sample) : EncodeMuLawSample(sample));
    }
}

QTEST_APPLESS_MAIN(tst_G711Encoder)
#include "tst_g711encoder.moc"
