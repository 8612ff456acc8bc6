// The record plan's day row: strokes at cell positions, the six-period refusals, and painting.
#include "../widgets/ModalAnswer.h"
#include "CInformation.h"
#include "CRecordTable.h"
#include "RecordDayText.h"
#include "RecordPeriodRules.h"
#include "RecordPlanFixture.h"

#include <QRandomGenerator>

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_recorddayrow {

// Most tests fill the row's periods from a text such as "02:00:00-03:00:00/4", send it mouse
// events and read the periods back as text. The number after the slash is a set of type bits: 4
// Regular, 2 MD, 1 Alarm, so 6 is Regular and MD together.
class tst_RecordDayRow : public QObject
{
    Q_OBJECT
private slots:
    void strokes_data();
    void strokes();
    void lastCellDrawnToGridEdge();
    void shortPeriodKeptWhenPainted();
    void narrowRowIgnoresStrokes();
    void pressRightOfGridPaintsNothing();
    void eraseRemovesOnlyTheRange();
    void cursorFollowsPointer_data();
    void cursorFollowsPointer();
    void coveredCellStartsErasing_data();
    void coveredCellStartsErasing();
};

namespace {

// Rows in the tests have cells 10 pixels wide and bands 15 high.
constexpr int kCellWidth = 10;
// 490 pixels: 10 to the left of the grid, then 48 cells of half an hour each, which makes an hour
// 20 pixels wide.
constexpr int kRowWidth = 10 + 48 * kCellWidth;
constexpr int kRowHeight = 40 + 3 * 15;

// The middle of a cell, clear of its borders. Cell 20 starts at 10:00, and CellX(20) is 10 + 200 +
// 5 = 215.
int CellX(int cell)
{
    return 10 + cell * kCellWidth + kCellWidth / 2;
}

// The event goes straight to the widget, so x may lie outside the row and the row need not be
// shown. The height of 37 lies in the Regular band, whatever type is being painted. As in Qt's own
// events, a move names no changed button but has the left one held, and a release names the left
// one with none held.
void Mouse(QWidget* widget, QEvent::Type type, int x)
{
    const QPointF position(x, 37);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A stroke: a press, moves while held, and the release at the last position.
void Stroke(QWidget* widget, const QList<int>& xs)
{
    // A single position makes a plain click, a press and a release at the same place. The list
    // must not be empty.
    Mouse(widget, QEvent::MouseButtonPress, xs.first());
    for (int i = 1; i < xs.size(); ++i)
        Mouse(widget, QEvent::MouseMove, xs.at(i));
    Mouse(widget, QEvent::MouseButtonRelease, xs.last());
}

// Fills all six places of a day, and the gaps keep the periods from merging. The last one is four
// cells long, 20 to 23, so it can be cut in the middle or shortened at its end.
const QString kSixRegular = QStringLiteral("00:00:00-00:30:00/4 02:00:00-02:30:00/4 04:00:00-04:30:00/4 "
                                           "06:00:00-06:30:00/4 08:00:00-08:30:00/4 10:00:00-12:00:00/4");
// Added to a day to use up places: one period plus these leaves two free, two periods plus these
// leave one. kFiveAlarms plus one period fills the day.
const QString kThreeAlarms = QStringLiteral("20:00:00-20:30:00/1 21:00:00-21:30:00/1 22:00:00-22:30:00/1");
const QString kFiveAlarms = QStringLiteral("18:00:00-18:30:00/1 19:00:00-19:30:00/1 ") + kThreeAlarms;
const QString kLimitText = QStringLiteral("RecordPlan.The Period amount shall not be more than 6!");

} // namespace

// A refused stroke changes nothing, so rows with a refusal expect the day they started with. The
// expected text also fixes the order of the periods.
void tst_RecordDayRow::strokes_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("refusals");

    QTest::newRow("click cell 0 (Regular)") << "" << 4 << QList<int>{CellX(0)} << "00:00:00-00:30:00/4" << 0;
    QTest::newRow("click cell 47") << "" << 4 << QList<int>{CellX(47)} << "23:30:00-24:00:00/4" << 0;
    // Moving right, the cell under the pointer is not yet included: from 3 into 5 paints cells 3
    // and 4, and 5 is added only on reaching 6.
    QTest::newRow("press 3, move into 5") << "" << 4 << QList<int>{CellX(3), CellX(5)} << "01:30:00-02:30:00/4" << 0;
    QTest::newRow("press 3, move into 5, on into 6")
        << "" << 4 << QList<int>{CellX(3), CellX(5), CellX(6)} << "01:30:00-03:00:00/4" << 0;
    // Moving left, both ends count: cells 3, 4 and 5 are painted, 01:30 to 03:00.
    QTest::newRow("press 5, move left into 3")
        << "" << 4 << QList<int>{CellX(5), CellX(3)} << "01:30:00-03:00:00/4" << 0;
    QTest::newRow("drag past the right end")
        << "" << 2 << QList<int>{CellX(46), kRowWidth + 30} << "23:00:00-24:00:00/2" << 0;
    // Position 3 lies left of the grid, which starts at 10, and is taken as cell 0.
    QTest::newRow("press in the legend paints cell 0") << "" << 1 << QList<int>{3} << "00:00:00-00:30:00/1" << 0;
    QTest::newRow("paint touching a Regular period")
        << "02:00:00-03:00:00/4" << 4 << QList<int>{CellX(6)} << "02:00:00-03:30:00/4" << 0;
    QTest::newRow("a seventh separate period") << kSixRegular << 4 << QList<int>{CellX(30)} << kSixRegular << 1;
    // Cell 24 is 12:00 to 12:30 and touches the last period, so the two merge and the count stays
    // at six.
    QTest::newRow("extending one of six") << kSixRegular << 4 << QList<int>{CellX(24)}
                                          << "00:00:00-00:30:00/4 02:00:00-02:30:00/4 04:00:00-04:30:00/4 "
                                             "06:00:00-06:30:00/4 08:00:00-08:30:00/4 10:00:00-12:30:00/4"
                                          << 0;
    // Erasing cell 21, 10:30 to 11:00, would cut the last period in two and make seven.
    QTest::newRow("six in use: erase a middle") << kSixRegular << 4 << QList<int>{CellX(21)} << kSixRegular << 1;
    QTest::newRow("six in use: erase an end") << kSixRegular << 4 << QList<int>{CellX(23)}
                                              << "00:00:00-00:30:00/4 02:00:00-02:30:00/4 04:00:00-04:30:00/4 "
                                                 "06:00:00-06:30:00/4 08:00:00-08:30:00/4 10:00:00-11:30:00/4"
                                              << 0;
    // The press paints because MD does not cover the cell yet, although Regular does. The MD time
    // becomes a period of its own beside the Regular one.
    QTest::newRow("MD press on a Regular-only cell")
        << "02:00:00-03:00:00/4" << 2 << QList<int>{CellX(4)} << "02:00:00-03:00:00/4 02:00:00-02:30:00/2" << 0;
    // The press on a covered cell makes the whole stroke erase. Reaching cell 8 clears up to its
    // start at 04:00, which empties both periods.
    QTest::newRow("erase across two adjacent Regular periods")
        << "02:00:00-03:00:00/4 03:00:00-04:00:00/4" << 4 << QList<int>{CellX(4), CellX(8)} << "" << 0;
    QTest::newRow("erase MD from Regular+MD: Regular keeps the whole period")
        << "02:00:00-04:00:00/6" << 2 << QList<int>{CellX(4)} << "02:30:00-04:00:00/2 02:00:00-04:00:00/4" << 0;
    QTest::newRow("erase the middle of Regular+MD with two slots free")
        << "02:00:00-04:00:00/6 " + kThreeAlarms << 4 << QList<int>{CellX(5)} << "02:00:00-04:00:00/6 " + kThreeAlarms
        << 1;
    // The erase needs more slots than are free in ways the listed refusals do not catch.
    QTest::newRow("two overlapping Regular periods both split, one slot free")
        << "08:00:00-12:00:00/4 07:00:00-13:00:00/4 " + kThreeAlarms << 4 << QList<int>{CellX(20)}
        << "08:00:00-12:00:00/4 07:00:00-13:00:00/4 " + kThreeAlarms << 1;
    QTest::newRow("two Regular+MD periods separated, one slot free")
        << "08:00:00-10:00:00/6 09:30:00-11:00:00/6 " + kThreeAlarms << 4 << QList<int>{CellX(19)}
        << "08:00:00-10:00:00/6 09:30:00-11:00:00/6 " + kThreeAlarms << 1;
    // Painting next to a period with more types splits them; with no slot free that would lose MD.
    QTest::newRow("paint beside Regular+MD on a full day")
        << "09:00:00-11:00:00/6 " + kFiveAlarms << 4 << QList<int>{CellX(17)} << "09:00:00-11:00:00/6 " + kFiveAlarms
        << 1;
}

void tst_RecordDayRow::strokes()
{
    QFETCH(QString, day);
    QFETCH(int, type);
    QFETCH(QList<int>, xs);
    QFETCH(QString, expected);
    QFETCH(int, refusals);
    // Declared before the row, so the fixture is there when the row is built and is destroyed
    // after it.
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(kRowWidth, kRowHeight);
    // CellX assumes cells 10 pixels wide. This check keeps a wrong cell width from showing up as
    // wrong periods further down.
    QCOMPARE(row.CellWidth(), kCellWidth);
    SetDay(row.Periods(), day);
    row.SetRecordType(type);
    MessageBoxAnswer answer;

    Stroke(&row, xs);
    QCOMPARE(DayText(row.Periods()), expected);
    // The box is counted per stroke: the press, moves and release of one refused stroke may raise
    // only one.
    QCOMPARE(answer.Count(), refusals);
    if (refusals > 0)
        QCOMPARE(answer.texts.first(), kLimitText);
}

// Cell 47 must be filled up to the row's last pixel column, 489, with no gap at the edge. No type
// is set beforehand, so this also relies on Regular being the row's starting type.
void tst_RecordDayRow::lastCellDrawnToGridEdge()
{
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(kRowWidth, kRowHeight);
    Stroke(&row, {CellX(47)});
    const QImage image = row.grab().toImage();
    const int y = 37;
    const QColor painted = image.pixelColor(CellX(47), y);
    QCOMPARE(image.pixelColor(kRowWidth - 1, y), painted);
    QVERIFY(image.pixelColor(CellX(46), y) != painted);
    // Only the Regular band.
    QVERIFY(image.pixelColor(CellX(47), y + 15) != painted);
}

// Painting must not drop or round periods that are too short to draw well, so the text is compared
// after the grab. At 20 pixels an hour, 10:15 lies at 10 + 10.25 * 20 = 215, and 30 seconds are a
// sixth of a pixel. Height 52 is one band below 37, the MD band.
void tst_RecordDayRow::shortPeriodKeptWhenPainted()
{
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(kRowWidth, kRowHeight);
    const QString day = QStringLiteral("10:15:00-10:15:30/4 11:15:00-11:16:00/2");
    SetDay(row.Periods(), day);
    const QImage image = row.grab().toImage();
    QCOMPARE(DayText(row.Periods()), day);
    // 30 seconds are too short to show; a minute shows one pixel wide, at 11:15 = 235 px.
    QCOMPARE(image.pixelColor(215, 37), image.pixelColor(217, 37));
    QVERIFY(image.pixelColor(235, 52) != image.pixelColor(237, 52));
}

// A width of 50 leaves 40 pixels for 48 cells, so the cell width rounds down to 0. Strokes,
// IsCovered and painting must all cope with that without dividing by it, and the stored period
// must survive.
void tst_RecordDayRow::narrowRowIgnoresStrokes()
{
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(50, kRowHeight);
    SetDay(row.Periods(), QStringLiteral("10:00:00-12:00:00/4"));
    QCOMPARE(row.CellWidth(), 0);
    MessageBoxAnswer answer;
    Stroke(&row, {15, 30, 45});
    Stroke(&row, {45});
    QVERIFY(!row.IsCovered(15));
    const QImage image = row.grab().toImage();
    QCOMPARE(image.size(), QSize(50, kRowHeight));
    QCOMPARE(DayText(row.Periods()), QStringLiteral("10:00:00-12:00:00/4"));
    QCOMPARE(answer.Count(), 0);
}

void tst_RecordDayRow::pressRightOfGridPaintsNothing()
{
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    // Cells 2 wide: the grid ends at 106, the row at 153.
    row.resize(153, kRowHeight);
    QCOMPARE(row.GridWidth(), 96);
    Stroke(&row, {150});
    QCOMPARE(DayText(row.Periods()), QString());
    // A press right of the grid counts as its right end once the pointer moves in. Position 95 is
    // cell (95 - 10) / 2 = 42, which starts at 21:00, so cells 42 to 47 are painted.
    Stroke(&row, {150, 95});
    QCOMPARE(DayText(row.Periods()), QStringLiteral("21:00:00-24:00:00/4"));
}

// Checks ErasePeriod against a simple model, a set of covered minutes for each type, on random
// days. The fixed seed makes a failure repeatable.
void tst_RecordDayRow::eraseRemovesOnlyTheRange()
{
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    QRandomGenerator random(1234);
    const int types[3] = {kRecordRegular, kRecordMD, kRecordAlarm};
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Record_Period_t day[kRecordPeriodsPerDay];
        // The upper bound of bounded() is exclusive, so a day gets 1 to 6 periods, each at least a
        // minute long, with a type from 1 to 7. They may overlap, and about half of the days are
        // normalized below, so both forms are tried.
        const int count = random.bounded(1, 7);
        for (int k = 0; k < count; ++k) {
            const int begin = random.bounded(0, 1439);
            day[k] =
                Record_Period_t::FromSeconds(begin * 60, random.bounded(begin + 1, 1441) * 60, random.bounded(1, 8));
        }
        if (random.bounded(2))
            NormalizeRecordPeriods(day);
        const int type = types[random.bounded(3)];
        row.SetRecordType(type);
        const int first = random.bounded(0, 48);
        const Record_Period_t range =
            Record_Period_t::FromSeconds(first * 1800, random.bounded(first + 1, 49) * 1800, type);

        const QString before = DayText(day, true);
        // Taken before the call, because ErasePeriod changes the day in place.
        Coverage expected = Covered(day);
        // A refusal must be all or nothing: when it returns false, the day reads exactly as
        // before.
        if (!row.ErasePeriod(day, range)) {
            ++refused;
            QCOMPARE(DayText(day, true), before);
            continue;
        }
        const int t = type == kRecordRegular ? 0 : type == kRecordMD ? 1 : 2;
        // The end is exclusive: erasing 02:00 to 02:30 clears minutes 120 to 149 of the one type,
        // and the other two types must stay as they were.
        for (int minute = range.BeginSeconds() / 60; minute < range.EndSeconds() / 60; ++minute)
            expected[t].reset(minute);
        QVERIFY2(Covered(day) == expected,
                 qPrintable(before + " erasing " + PeriodText(range) + " gave " + DayText(day)));
    }
    // Both outcomes occur.
    QVERIFY(refused > 0 && refused < 3000);
}

void tst_RecordDayRow::cursorFollowsPointer_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("picture");
    QTest::newRow("over the Regular period") << 20 << "/RecordPlan/erase.ico";
    QTest::newRow("over a free cell") << 30 << "/RecordPlan/draw.png";
}

void tst_RecordDayRow::cursorFollowsPointer()
{
    QFETCH(int, cell);
    QFETCH(QString, picture);
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(kRowWidth, kRowHeight);
    SetDay(row.Periods(), QStringLiteral("10:00:00-11:00:00/4"));
    // A move with no press before it may change the cursor but must not paint, which the last
    // check confirms.
    Mouse(&row, QEvent::MouseMove, CellX(cell));
    const QImage expected = QPixmap(CGlobalContext::GetInstance()->m_strSkinPath + picture).toImage();
    QVERIFY(!expected.isNull());
    // Images of different pixel formats do not compare equal, so the cursor's picture is converted
    // to the file's format first.
    QCOMPARE(row.cursor().pixmap().toImage().convertToFormat(expected.format()), expected);
    QCOMPARE(DayText(row.Periods()), QStringLiteral("10:00:00-11:00:00/4"));
}

// The period runs from 10:00 to 11:00 with type 6, so it covers cells 20 and 21 for Regular and
// MD. Cell 22 starts exactly at its end and is free, and Alarm is free throughout.
void tst_RecordDayRow::coveredCellStartsErasing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("covered");
    QTest::newRow("Regular on a Regular cell") << 4 << 20 << true;
    QTest::newRow("Regular on the cell after the period") << 4 << 22 << false;
    QTest::newRow("MD on a Regular+MD cell") << 2 << 21 << true;
    QTest::newRow("Alarm on a Regular+MD cell") << 1 << 21 << false;
}

void tst_RecordDayRow::coveredCellStartsErasing()
{
    QFETCH(int, type);
    QFETCH(int, cell);
    QFETCH(bool, covered);
    RecordPlanFixture fixture;
    CRecordTable row(nullptr);
    row.resize(kRowWidth, kRowHeight);
    SetDay(row.Periods(), QStringLiteral("10:00:00-11:00:00/6"));
    row.SetRecordType(type);
    QCOMPARE(row.IsCovered(CellX(cell)), covered);
    // Positions left and right of the grid are never covered, although a press on the left one is
    // taken as cell 0 when painting.
    QVERIFY(!row.IsCovered(5));
    QVERIFY(!row.IsCovered(kRowWidth + 5));
}

QTEST_MAIN(tst_RecordDayRow)
}  // namespace tst_recorddayrow

#include "tst_recorddayrow.moc"
