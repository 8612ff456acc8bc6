// Copying texts into fixed fields: cut to the field, on a UTF-8 character boundary, always terminated.
#include "CopyFixedText.h"

#include <QtTest>

#include <vector>

// Runs CopyFixedText() over a table of texts and field sizes, then over a real array whose size
// the call works out itself. The table test copies into a dirty buffer with one extra byte, so it
// sees the text, the zero fill behind it and any write past the field.
class tst_CopyFixedText : public QObject
{
    Q_OBJECT
private slots:
    void copiesWholeCharacters_data();
    void copiesWholeCharacters();
    void arrayFieldTakesItsOwnSize();
};

void tst_CopyFixedText::copiesWholeCharacters_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray twoBytes("\xC3\xA9");            // é
    const QByteArray threeBytes("\xE2\x82\xAC");      // €
    const QByteArray fourBytes("\xF0\x9F\x98\x80");   // 😀

    QTest::newRow("ascii, short") << QByteArray("abc") << false << 8 << QByteArray("abc");
    QTest::newRow("ascii, exact fit") << QByteArray("abcdefg") << false << 8 << QByteArray("abcdefg");
    QTest::newRow("ascii, too long") << QByteArray("abcdefghij") << false << 8 << QByteArray("abcdefg");
    QTest::newRow("empty") << QByteArray("") << false << 8 << QByteArray();
    QTest::newRow("null") << QByteArray() << true << 8 << QByteArray();
    // The single byte is needed for the terminator, so no text fits.
    QTest::newRow("field of one byte") << QByteArray("abc") << false << 1 << QByteArray();

    const struct {
        const char* name;
        QByteArray character;
    } characters[] = {{"2-byte", twoBytes}, {"3-byte", threeBytes}, {"4-byte", fourBytes}};
    for (const auto& c : characters) {
        const int width = int(c.character.size());
        // The character ends exactly at the last byte the field holds, then is cut after each of its bytes.
        for (int kept = width; kept >= 1; --kept) {
            // A field of 8 holds 7 bytes of text. For the 3-byte character with 2 bytes fitting,
            // the prefix is "abcde", the cut would fall inside the character, and "abcde" alone is
            // expected.
            const QByteArray prefix = QByteArray("abcdefg").left(7 - kept);
            const QByteArray text = prefix + c.character + "z";
            const QByteArray expected = kept == width ? prefix + c.character : prefix;
            QTest::addRow("%s, %d of %d bytes fit", c.name, kept, width) << text << false << 8 << expected;
        }
    }
    QTest::newRow("only multi-byte characters") << threeBytes + threeBytes + threeBytes << false << 8
                                                << threeBytes + threeBytes;
    // There is no lead byte to step back to, so looking for one must not empty the field: 7 of the
    // 12 bytes stay.
    QTest::newRow("not UTF-8: a run of continuation bytes is cut as bytes")
        << QByteArray(12, '\x80') << false << 8 << QByteArray(7, '\x80');
}

void tst_CopyFixedText::copiesWholeCharacters()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isNull);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    // One guard byte past the field shows a write beyond it; the field starts dirty.
    std::vector<char> buffer(size_t(size) + 1, 'X');
    CopyFixedText(buffer.data(), size_t(size), isNull ? nullptr : text.constData());

    QCOMPARE(QByteArray(buffer.data()), expected);
    // The whole rest of the field must be zero, not just the byte after the text.
    for (int i = int(expected.size()); i < size; ++i)
        QCOMPARE(buffer[size_t(i)], '\0');
    QCOMPARE(buffer[size_t(size)], 'X');
}

void tst_CopyFixedText::arrayFieldTakesItsOwnSize()
{
    char field[6];
    std::memset(field, 'X', sizeof(field));
    // Five bytes fit: "abc" and two of the three bytes of the last character, which is therefore
    // dropped whole.
    CopyFixedText(field, "abc\xE2\x82\xAC");
    QCOMPARE(QByteArray(field), QByteArray("abc"));
    QCOMPARE(field[5], '\0');
}

QTEST_APPLESS_MAIN(tst_CopyFixedText)
#include "tst_copyfixedtext.moc"
