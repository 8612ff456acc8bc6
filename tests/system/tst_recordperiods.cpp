// The record plan's day rules: adding a period to a day's slots, and rebuilding a day.
#include "RecordDayText.h"
#include "RecordPeriodRules.h"

#include <QRandomGenerator>
#include <QtTest>

// Checks two functions that work in place on the fixed slots of one day: MergeRecordPeriod, which
// adds a period, and NormalizeRecordPeriods, which rebuilds the day. Days and periods are written
// as text such as 08:00:00-10:00:00/4, where the number after the slash is a bit set of Regular 4,
// MD 2 and Alarm 1. SetDay turns the text into slots, the function under test changes them, and
// DayText turns them back for the comparison. A last test runs random days through the rebuild and
// compares the time covered.
class tst_RecordPeriods : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs merge() once for each row that merge_data() adds, and pairs the two by the
    // _data suffix, so both names have to change together.
    void merge_data();
    void merge();
    void normalize_data();
    void normalize();
    void normalizeKeepsEveryTypesTime();
};

namespace {

// Five Alarm periods in the early morning, to fill a day.
const QString kFiveAlarms =
    QStringLiteral("00:00:00-00:30:00/1 01:00:00-01:30:00/1 02:00:00-02:30:00/1 03:00:00-03:30:00/1 "
                   "04:00:00-04:30:00/1");

} // namespace

// The digit in a row's name stands for one position of the added period against the slot, and the
// same digit is used for equal, wider and narrower types. Expected texts are in slot order, not in
// time order.
void tst_RecordPeriods::merge_data()
{
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("into an empty day") << ""
                                       << "08:00:00-10:00:00/4" << true << "08:00:00-10:00:00/4";
    // The slot 09:00-11:00/6 and the added 08:00-10:00/4 share Regular, so the slot becomes
    // Regular over the joined 08:00-11:00. MD was only set from 09:00 to 11:00 and moves to a slot
    // of its own with that range.
    QTest::newRow("Regular into Regular+MD: the MD part moves on")
        << "09:00:00-11:00:00/6"
        << "08:00:00-10:00:00/4" << true << "08:00:00-11:00:00/4 09:00:00-11:00:00/2";

    // Equal types, by where the slot lies against the added period.
    QTest::newRow("1 equal: overlaps the slot's end") << "08:00:00-10:00:00/4"
                                                      << "09:00:00-11:00:00/4" << true << "08:00:00-11:00:00/4";
    // A shared end point is enough to join: 10:00 ends the slot and begins the added period, and
    // one period remains.
    QTest::newRow("1 equal: touches the slot's end") << "08:00:00-10:00:00/4"
                                                     << "10:00:00-11:00:00/4" << true << "08:00:00-11:00:00/4";
    QTest::newRow("2 equal: inside the slot") << "08:00:00-12:00:00/4"
                                              << "09:00:00-10:00:00/4" << true << "08:00:00-12:00:00/4";
    QTest::newRow("3 equal: after the slot")
        << "08:00:00-09:00:00/4"
        << "10:00:00-11:00:00/4" << true << "08:00:00-09:00:00/4 10:00:00-11:00:00/4";
    QTest::newRow("4 equal: over the slot") << "09:00:00-10:00:00/4"
                                            << "08:00:00-11:00:00/4" << true << "08:00:00-11:00:00/4";
    QTest::newRow("5 equal: overlaps the slot's begin") << "09:00:00-11:00:00/4"
                                                        << "08:00:00-10:00:00/4" << true << "08:00:00-11:00:00/4";
    QTest::newRow("5 equal: touches the slot's begin") << "09:00:00-11:00:00/4"
                                                       << "08:00:00-09:00:00/4" << true << "08:00:00-11:00:00/4";
    // The later period stays first, because a period that joins nothing goes into the next free
    // slot and the day is not sorted.
    QTest::newRow("6 equal: before the slot")
        << "10:00:00-11:00:00/4"
        << "08:00:00-09:00:00/4" << true << "10:00:00-11:00:00/4 08:00:00-09:00:00/4";

    // The added period has more types: the slot takes its own, the rest goes on.
    QTest::newRow("1 wider") << "08:00:00-10:00:00/4"
                             << "09:00:00-11:00:00/6" << true << "08:00:00-11:00:00/4 09:00:00-11:00:00/2";
    // The slot already covers Regular from 09:00 to 10:00 and stays as it is. Only the MD rest, 6
    // without 4, needs a new slot, with the added period's own range.
    QTest::newRow("2 wider") << "08:00:00-12:00:00/4"
                             << "09:00:00-10:00:00/6" << true << "08:00:00-12:00:00/4 09:00:00-10:00:00/2";
    // Here the slot grows to the added range for MD, and the rest is 7 without 2, so 5, over the
    // same 08:00-11:00.
    QTest::newRow("4 wider") << "09:00:00-10:00:00/2"
                             << "08:00:00-11:00:00/7" << true << "08:00:00-11:00:00/2 08:00:00-11:00:00/5";
    // With a gap between the two there is nothing to join, so the added period keeps both of its
    // types in one slot.
    QTest::newRow("6 wider") << "10:00:00-11:00:00/4"
                             << "08:00:00-09:00:00/6" << true << "10:00:00-11:00:00/4 08:00:00-09:00:00/6";

    // The slot has more types: it keeps the added ones over the joined range.
    QTest::newRow("1 narrower") << "08:00:00-10:00:00/6"
                                << "09:00:00-11:00:00/4" << true << "08:00:00-11:00:00/4 08:00:00-10:00:00/2";
    // Everything the added period asks for is already in the slot, so splitting it would only use
    // up a second slot.
    QTest::newRow("2 narrower: the slot stays whole") << "08:00:00-12:00:00/6"
                                                      << "09:00:00-10:00:00/4" << true << "08:00:00-12:00:00/6";
    QTest::newRow("3 narrower") << "08:00:00-09:00:00/6"
                                << "10:00:00-11:00:00/4" << true << "08:00:00-09:00:00/6 10:00:00-11:00:00/4";
    // MD widens to 08:00-11:00, while Regular, 6 without 2, must keep its old 09:00-10:00 and not
    // grow along with it.
    QTest::newRow("4 narrower") << "09:00:00-10:00:00/6"
                                << "08:00:00-11:00:00/2" << true << "08:00:00-11:00:00/2 09:00:00-10:00:00/4";

    // Types 6 and 5 share Regular, but neither contains the other, so both periods stay whole
    // although they overlap in time.
    QTest::newRow("types that overlap without containing")
        << "08:00:00-10:00:00/6"
        << "09:00:00-11:00:00/5" << true << "08:00:00-10:00:00/6 09:00:00-11:00:00/5";
    // All six slots are taken. Regular still joins to 08:00-11:00, but the MD part of 09:00-11:00
    // finds no slot, so the result is false although the day has changed.
    QTest::newRow("split-off part without a free slot is dropped")
        << "09:00:00-11:00:00/6 " + kFiveAlarms << "08:00:00-10:00:00/4" << false
        << "08:00:00-11:00:00/4 " + kFiveAlarms;
    QTest::newRow("a seventh period is dropped") << "09:00:00-11:00:00/4 " + kFiveAlarms << "20:00:00-21:00:00/2"
                                                 << false << "09:00:00-11:00:00/4 " + kFiveAlarms;
}

// The day is compared after a false result too, since a merge that does not fit may still have
// altered a slot.
void tst_RecordPeriods::merge()
{
    QFETCH(QString, dayText);
    QFETCH(QString, added);
    QFETCH(bool, fits);
    QFETCH(QString, expected);
    Record_Period_t day[kRecordPeriodsPerDay];
    SetDay(day, dayText);
    QCOMPARE(MergeRecordPeriod(day, ParsePeriod(added)), fits);
    QCOMPARE(DayText(day), expected);
}

void tst_RecordPeriods::normalize_data()
{
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QString>("expected");

    // The third period joins the first slot, which becomes 08:00-10:00. It now touches
    // 10:00-11:00, but the slots are not gone through again, so two periods remain.
    QTest::newRow("one pass: a joining period met last stays apart")
        << "08:00:00-09:00:00/4 10:00:00-11:00:00/4 09:00:00-10:00:00/4"
        << "08:00:00-10:00:00/4 10:00:00-11:00:00/4";
    QTest::newRow("free day between are closed up")
        << "00:00:00-23:59:59/0 08:00:00-09:00:00/4 00:00:00-23:59:59/0 12:00:00-13:00:00/1"
        << "08:00:00-09:00:00/4 12:00:00-13:00:00/1";
    // The shared Regular spans both ranges, 08:00-11:00, and MD keeps the range it had, as when
    // merge() adds a period with fewer types.
    QTest::newRow("Regular+MD overlapped by Regular") << "08:00:00-10:00:00/6 09:00:00-11:00:00/4"
                                                      << "08:00:00-11:00:00/4 08:00:00-10:00:00/2";
    QTest::newRow("different types never join") << "08:00:00-10:00:00/4 09:00:00-11:00:00/2"
                                                << "08:00:00-10:00:00/4 09:00:00-11:00:00/2";
}

void tst_RecordPeriods::normalize()
{
    QFETCH(QString, dayText);
    QFETCH(QString, expected);
    Record_Period_t day[kRecordPeriodsPerDay];
    SetDay(day, dayText);
    NormalizeRecordPeriods(day);
    QCOMPARE(DayText(day), expected);
    // DayText leaves free slots out, so a gap between periods would not show in the text. Checking
    // the slots behind the expected count proves that the periods were moved to the front.
    for (int k = int(expected.split(' ', Qt::SkipEmptyParts).size()); k < kRecordPeriodsPerDay; ++k)
        QCOMPARE(PeriodText(day[k]), QStringLiteral("00:00:00-23:59:59/0"));
}

void tst_RecordPeriods::normalizeKeepsEveryTypesTime()
{
    // The fixed seed gives the same days on each run, so a failing day can be reproduced.
    QRandomGenerator random(4711);
    for (int round = 0; round < 2000; ++round) {
        Record_Period_t day[kRecordPeriodsPerDay];
        // The upper bound is exclusive, so one to three of the six slots are filled. That leaves
        // room for split-off parts, as a dropped part would lose covered time.
        const int count = random.bounded(1, 4);
        for (int k = 0; k < count; ++k) {
            const int begin = random.bounded(0, 1439);
            // Minutes run up to 1440, so an end may be 24:00, and it lies at least one minute
            // after the begin.
            const int end = random.bounded(begin + 1, 1441);
            day[k] = Record_Period_t::FromSeconds(begin * 60, end * 60, random.bounded(1, 8));
        }
        // The text and the coverage have to be taken first, because the day is rebuilt in place.
        const QString before = DayText(day);
        const Coverage expected = Covered(day);
        NormalizeRecordPeriods(day);
        QVERIFY2(Covered(day) == expected, qPrintable(before + " became " + DayText(day)));
    }
}

QTEST_APPLESS_MAIN(tst_RecordPeriods)
#include "tst_recordperiods.moc"
