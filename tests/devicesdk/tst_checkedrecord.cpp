// The size-checked access through which NySDK writes the caller's records.

#include "CheckedRecord.h"

#include <QtTest>

class tst_CheckedRecord : public QObject
{
    Q_OBJECT
private slots:
    void writesStayInsideTheRecord_data();
    void writesStayInsideTheRecord();
    void readsOutsideGiveZeros();
    void textsAreCutAndTheFieldCleared();
    void copiesCheckBothSides();
};

// The rows are judged against a record of 8 bytes: 4 + 4 ends at 8 and fits, 6 + 4 ends at 10 and
// does not.
void tst_CheckedRecord::writesStayInsideTheRecord_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("written");
    QTest::newRow("inside") << 0 << 8 << true;
    QTest::newRow("up to the end") << 4 << 4 << true;
    QTest::newRow("across the end") << 6 << 4 << false;
    QTest::newRow("past the end") << 8 << 1 << false;
    QTest::newRow("negative offset") << -1 << 2 << false;
    QTest::newRow("negative length") << 0 << -1 << false;
    // 4 + 0x7ffffffe is more than an int holds, so a check that added the two as ints could see a
    // negative end and accept it.
    QTest::newRow("beyond int range") << 4 << 0x7ffffffe << false;
}

void tst_CheckedRecord::writesStayInsideTheRecord()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    QFETCH(bool, written);
    // The record is the middle 8 bytes; the guards around it must never change.
    QByteArray memory(16, '\xee');
    CheckedRecord record(memory.data() + 4, 8);
    // Clamped to 0..16 so that the rows with length -1 and 0x7ffffffe can still build an array;
    // the calls below get the raw length.
    const QByteArray source(qMax(0, qMin(length, 16)), '\x11');
    QCOMPARE(record.Fill(offset, length, 0x22), written);
    // The huge row tests Fill only, as the source never holds more than 16 bytes.
    if (length <= 16)
        QCOMPARE(record.PutBytes(offset, source.constData(), length), written);
    QCOMPARE(memory.left(4), QByteArray(4, '\xee'));
    QCOMPARE(memory.right(4), QByteArray(4, '\xee'));
    // An int at 6 would need bytes 6 to 9, and byte 8 is the first past the end.
    QCOMPARE(record.PutInt(6, 1), false);
    QCOMPARE(record.PutByte(8, 1), false);
}

void tst_CheckedRecord::readsOutsideGiveZeros()
{
    // The explicit length keeps the embedded zeros, which would otherwise end the text after one
    // byte.
    QByteArray bytes("\x01\x00\x00\x00\x02", 5);
    const CheckedRecord record(&bytes);
    QCOMPARE(record.Int(0), 1);
    QCOMPARE(record.Int(2), 0); // crosses the end
    QCOMPARE(record.Byte(4), 2);
    QCOMPARE(record.Byte(5), 0);
    // Bytes 3 to 6 are asked for and byte 4 holds 2, yet the answer is all zeros: a range partly
    // outside gives no partial data.
    QCOMPARE(record.Bytes(3, 4), QByteArray(4, '\0'));
    QCOMPARE(CheckedRecord(nullptr, 10).Size(), 0);
}

void tst_CheckedRecord::textsAreCutAndTheFieldCleared()
{
    QByteArray bytes(12, 'x');
    CheckedRecord record(&bytes);
    QVERIFY(record.PutText(2, 6, "abcdefgh"));
    // The field is bytes 2 to 7: five letters and the closing zero fit, and the x bytes on both
    // sides stay.
    QCOMPARE(bytes, QByteArray("xxabcde\0xxxx", 12));
    QCOMPARE(record.Text(2, 6), std::string("abcde"));
    QVERIFY(!record.PutText(8, 6, "a"));
    QCOMPARE(bytes.right(4), QByteArray("xxxx"));
    QCOMPARE(record.Text(8, 4), std::string("xxxx")); // a full field without a zero
}

void tst_CheckedRecord::copiesCheckBothSides()
{
    QByteArray from("0123456789", 10);
    QByteArray to(6, '-');
    const CheckedRecord source(&from);
    CheckedRecord target(&to);
    QVERIFY(target.CopyFrom(1, source, 4, 4));
    QCOMPARE(to, QByteArray("-4567-"));
    QVERIFY(!target.CopyFrom(4, source, 0, 4)); // the target is too small
    QVERIFY(!target.CopyFrom(0, source, 8, 4)); // the source is
    QCOMPARE(to, QByteArray("-4567-"));
}

QTEST_GUILESS_MAIN(tst_CheckedRecord)
#include "tst_checkedrecord.moc"
