// The week schedule: the day's editing rules, strokes on a day bar, the seventh-period refusal,
// painting that leaves the week alone, binding a week, and the day dialog from the week form.
#include "CDefTimeSet.h"
#include "CDefenceTimeWidget.h"
#include "CTimeWidget.h"
#include "DaySections.h"
#include "ModalAnswer.h"
#include "ScheduleText.h"
#include "TestPictures.h"
#include "WidgetFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include <cstring>

// Checks the editing of a week of recording periods from the bare day rules up to the week form.
// The lower tests build a day from text, call the DaySections functions or send mouse events to a
// bar, and compare the day's text afterwards. The upper tests bind a whole week to the form and
// look at the caller's own array, since bars and form edit that array in place. Tests with a _data
// slot run once per row, and each builds its own arrays and widgets, so no state passes from one
// to the next.
class tst_WeekSchedule : public QObject
{
    Q_OBJECT
private slots:
    void dayRules_data();
    void dayRules();
    void mergeMovesUsedSlotsFirst();
    void strokes_data();
    void strokes();
    void seventhPeriodRefused_data();
    void seventhPeriodRefused();
    void paintingLeavesWeekAlone_data();
    void paintingLeavesWeekAlone();
    void shortPeriodDrawnOnePixelWide();
    void bindingMergesCallerWeek();
    void dayDialogWritesTickedDays_data();
    void dayDialogWritesTickedDays();
    void unboundFormIgnoresInput();
};

namespace {

// Bars in the tests have cells 10 pixels wide: 10 + 96 x 10.
constexpr int kCellWidth = 10;
// 96 cells make a day of quarter hours, so cell n starts at n x 15 minutes: cell 37 is 09:15, cell
// 40 is 10:00. The leading 10 is the left margin, where a press hits no cell.
constexpr int kBarWidth = 10 + 96 * kCellWidth;

// Aims at the middle of a cell, so a rounding difference of a pixel cannot move the hit to a
// neighbour. Cell 37 gives 10 + 370 + 5 = 385.
int CellX(int cell)
{
    return 10 + cell * kCellWidth + kCellWidth / 2;
}

// Delivers the event synchronously, so the bar has handled it when this returns. Positions outside
// the widget are passed on as they are, which the drag past the right end relies on.
void Mouse(QWidget* widget, QEvent::Type type, int x)
{
    const QPointF position(x, widget->height() / 2);
    // Qt reports no causing button for a move, while the held buttons still include the left one.
    // For a release it is the other way round: the left button caused it and is no longer held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Uses all six slots of a day. The first five periods are one cell long, the last is four cells,
// so it alone can be cut in the middle, which would need a seventh slot.
const QString kSixPeriods = QStringLiteral(
    "00:00:00-00:15:00 02:00:00-02:15:00 04:00:00-04:15:00 06:00:00-06:15:00 08:00:00-08:15:00 10:00:00-11:00:00");

// Takes times up to 23:59 only. "24:00" is no valid QTime and would come out as 0, the start of
// the day.
int Seconds(const QString& time)
{
    return QTime::fromString(time, QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 1000;
}

} // namespace

// The operation "add" checks AddRange alone, "paint" follows it with Merge, and "remove" calls
// RemoveRange. Where done is false, the expected text is the starting day: a refused edit must
// change nothing.
void tst_WeekSchedule::dayRules_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("expected");

    QTest::newRow("add to an empty day") << ""
                                         << "add"
                                         << "09:15"
                                         << "09:30" << true << "09:15:00-09:30:00";
    QTest::newRow("add over a whole period") << "09:00:00-10:00:00"
                                             << "add"
                                             << "08:00"
                                             << "11:00" << true << "08:00:00-11:00:00";
    QTest::newRow("add inside a period") << "09:00:00-10:00:00"
                                         << "add"
                                         << "09:15"
                                         << "09:30" << true << "09:00:00-10:00:00";
    // The range ends exactly where the period begins. Touching counts as meeting, so the period
    // grows to 08:00 and no second slot is used.
    QTest::newRow("add over a start") << "09:00:00-10:00:00"
                                      << "add"
                                      << "08:00"
                                      << "09:00" << true << "08:00:00-10:00:00";
    QTest::newRow("add over an end") << "09:00:00-10:00:00"
                                     << "add"
                                     << "10:00"
                                     << "10:30" << true << "09:00:00-10:30:00";
    QTest::newRow("add apart") << "09:00:00-10:00:00"
                               << "add"
                               << "11:00"
                               << "12:00" << true << "09:00:00-10:00:00 11:00:00-12:00:00";
    // All slots are taken and 12:00 lies an hour after the last period, so there is nothing to
    // extend and no slot to fill.
    QTest::newRow("add to a full day, touching none") << kSixPeriods << "add"
                                                      << "12:00"
                                                      << "12:15" << false << kSixPeriods;
    // The range extends the first slot to 11:00, then the merge joins the second.
    QTest::newRow("paint between two periods joins them") << "09:00:00-10:00:00 11:00:00-12:00:00"
                                                          << "paint"
                                                          << "10:00"
                                                          << "11:00" << true << "09:00:00-12:00:00";
    QTest::newRow("remove splits into the first free slot") << "08:00:00-10:00:00"
                                                            << "remove"
                                                            << "08:45"
                                                            << "09:00" << true << "08:00:00-08:45:00 09:00:00-10:00:00";
    // Both periods lie wholly inside 08:30-12:30 and are cleared. The day's text leaves out empty
    // slots, so only the third period shows.
    QTest::newRow("remove two whole periods") << "09:00:00-10:00:00 11:00:00-12:00:00 13:00:00-14:00:00"
                                              << "remove"
                                              << "08:30"
                                              << "12:30" << true << "13:00:00-14:00:00";
    QTest::newRow("remove a start") << "09:00:00-10:00:00"
                                    << "remove"
                                    << "08:00"
                                    << "09:15" << true << "09:15:00-10:00:00";
    QTest::newRow("remove an end") << "09:00:00-10:00:00"
                                   << "remove"
                                   << "09:45"
                                   << "11:00" << true << "09:00:00-09:45:00";
    // Cutting 10:15-10:30 out of 10:00-11:00 would leave two pieces, seven periods in all, so the
    // whole removal is refused rather than half done.
    QTest::newRow("remove a split from a full day") << kSixPeriods << "remove"
                                                    << "10:15"
                                                    << "10:30" << false << kSixPeriods;
}

void tst_WeekSchedule::dayRules()
{
    QFETCH(QString, day);
    QFETCH(QString, operation);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, done);
    QFETCH(QString, expected);
    Time_Section_t sections[kSectionsPerDay];
    SetDay(sections, day);
    bool result = false;
    if (operation == QLatin1String("remove")) {
        result = DaySections::RemoveRange(sections, Seconds(begin), Seconds(end));
    } else {
        result = DaySections::AddRange(sections, Seconds(begin), Seconds(end));
        // AddRange may leave two slots that touch, as when 09:00-11:00 meets 11:00-12:00. Merge
        // joins them into 09:00-12:00.
        if (operation == QLatin1String("paint"))
            DaySections::Merge(sections);
    }
    QCOMPARE(result, done);
    QCOMPARE(DayText(sections), expected);
}

// Starts with gaps at slots 0, 1 and 3. The overlapping 09:00-10:00 and 09:30-11:00 become one
// period, the used slots close up to the front and the rest are zeroed. Passing true to DayText
// prints the empty slots too, so positions are checked as well.
void tst_WeekSchedule::mergeMovesUsedSlotsFirst()
{
    Time_Section_t sections[kSectionsPerDay] = {};
    sections[2] = {13, 0, 0, 14, 0, 0};
    sections[4] = {9, 0, 0, 10, 0, 0};
    sections[5] = {9, 30, 0, 11, 0, 0};
    DaySections::Merge(sections);
    // Order of first appearance, not of time.
    QCOMPARE(DayText(sections, true),
             QStringLiteral("13:00:00-14:00:00 09:00:00-11:00:00 00:00:00-00:00:00 00:00:00-00:00:00 "
                            "00:00:00-00:00:00 00:00:00-00:00:00"));
}

// A moveX of -1 means a click without a move. The cell under the press decides the stroke: a free
// cell paints, a painted one erases. Both end cells belong to the range, so cells 40 to 44 cover
// 10:00-11:15.
void tst_WeekSchedule::strokes_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("moveX");
    QTest::addColumn<int>("releaseX");
    QTest::addColumn<QString>("expected");

    QTest::newRow("click on free cell 37") << "" << CellX(37) << -1 << CellX(37) << "09:15:00-09:30:00";
    // x = 10 is the first pixel of cell 0, and x = 970 is one past the last pixel of cell 95. The
    // end must stop at 24:00 there, and also 40 pixels further on in the next row.
    QTest::newRow("drag from end to end") << "" << 10 << kBarWidth << kBarWidth << "00:00:00-24:00:00";
    QTest::newRow("drag past the right end")
        << "" << CellX(94) << kBarWidth + 40 << kBarWidth + 40 << "23:30:00-24:00:00";
    QTest::newRow("click on a painted cell erases it")
        << "08:00:00-10:00:00" << CellX(35) << -1 << CellX(35) << "08:00:00-08:45:00 09:00:00-10:00:00";
    QTest::newRow("paint 10-11 between 09-10 and 11-12")
        << "09:00:00-10:00:00 11:00:00-12:00:00" << CellX(40) << CellX(44) << CellX(44) << "09:00:00-12:00:00";
    QTest::newRow("drag leftwards") << "" << CellX(44) << CellX(40) << CellX(40) << "10:00:00-11:15:00";
    // Cell 48 is 12:00-12:15, already beyond the period. Erasing over free time is harmless, and
    // only 10:00-12:00 goes.
    QTest::newRow("erase by dragging") << "08:00:00-12:00:00" << CellX(40) << CellX(48) << CellX(48)
                                       << "08:00:00-10:00:00";
    QTest::newRow("press in the left margin") << "" << 3 << -1 << 3 << "";
}

void tst_WeekSchedule::strokes()
{
    QFETCH(QString, day);
    QFETCH(int, pressX);
    QFETCH(int, moveX);
    QFETCH(int, releaseX);
    QFETCH(QString, expected);
    WidgetFixture fixture;
    Time_Section_t sections[kSectionsPerDay];
    SetDay(sections, day);
    CTimeWidget bar(nullptr);
    bar.resize(kBarWidth, 30);
    // The bar keeps this pointer and writes strokes through it, so the array is declared before
    // the bar and outlives it.
    bar.SetSections(sections);

    Mouse(&bar, QEvent::MouseButtonPress, pressX);
    if (moveX >= 0)
        Mouse(&bar, QEvent::MouseMove, moveX);
    Mouse(&bar, QEvent::MouseButtonRelease, releaseX);
    QCOMPARE(DayText(sections), expected);
}

// What counts is whether a seventh slot is needed, not that the day is full. Cell 1 (00:15)
// touches the first period and extends it; cell 43 (10:45) only trims the last one. Cell 48
// (12:00) stands alone and cell 41 (10:15) would split a period, so these two are refused with one
// message.
void tst_WeekSchedule::seventhPeriodRefused_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("expected");
    const QString changed = QStringLiteral(
        "00:00:00-00:30:00 02:00:00-02:15:00 04:00:00-04:15:00 06:00:00-06:15:00 08:00:00-08:15:00 10:00:00-11:00:00");
    QTest::newRow("paint touching none") << 48 << 1 << kSixPeriods;
    QTest::newRow("paint extending a period") << 1 << 0 << changed;
    QTest::newRow("erase inside a period") << 41 << 1 << kSixPeriods;
    QTest::newRow("erase the end of a period") << 43 << 0
                                               << "00:00:00-00:15:00 02:00:00-02:15:00 04:00:00-04:15:00 "
                                                  "06:00:00-06:15:00 08:00:00-08:15:00 10:00:00-10:45:00";
}

void tst_WeekSchedule::seventhPeriodRefused()
{
    QFETCH(int, cell);
    QFETCH(int, messages);
    QFETCH(QString, expected);
    WidgetFixture fixture;
    Time_Section_t sections[kSectionsPerDay];
    SetDay(sections, kSixPeriods);
    CTimeWidget bar(nullptr);
    bar.resize(kBarWidth, 30);
    bar.SetSections(sections);
    // Must exist before the press, since a modal message box would otherwise wait for an answer
    // that never comes.
    MessageBoxAnswer answer;

    Mouse(&bar, QEvent::MouseButtonPress, CellX(cell));
    int releaseX = CellX(cell);
    if (messages > 0) {
        // The refusal ends the stroke: dragging on neither asks again nor paints.
        releaseX = CellX(cell + 5);
        // For the erase row the drag reaches cell 46. A stroke still alive would now cover
        // 10:15-11:45, a plain trim needing no extra slot, and would change the day; the unchanged
        // text proves it has ended.
        Mouse(&bar, QEvent::MouseMove, releaseX);
    }
    Mouse(&bar, QEvent::MouseButtonRelease, releaseX);
    // Compared before the text is read: a failed QCOMPARE leaves the function, so first() is not
    // called on an empty list.
    QCOMPARE(answer.Count(), messages);
    if (messages > 0)
        QCOMPARE(answer.texts.first(), QStringLiteral("RecordPlan.The Period amount shall not be more than 6!"));
    QCOMPARE(DayText(sections), expected);
}

void tst_WeekSchedule::paintingLeavesWeekAlone_data()
{
    QTest::addColumn<int>("width");
    // Widths of 10 + 96 x n give whole cells of 1, 2, 6, 10, 15 and 30 pixels. 150 and 330 leave
    // cells of a fractional width, where rounding in the drawing matters most.
    for (int width : {106, 150, 202, 330, 586, 970, 1450, 2890})
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(width))) << width;
}

void tst_WeekSchedule::paintingLeavesWeekAlone()
{
    QFETCH(int, width);
    WidgetFixture fixture;
    Time_Section_t week[kWeekSections] = {};
    // Times off the quarter-hour grid, down to the second, would show any rounding written back
    // into the week.
    SetDay(week, QStringLiteral("10:00:10-10:00:40 10:00:00-10:01:00"));
    SetDay(week + 3 * kSectionsPerDay, QStringLiteral("00:00:00-23:59:59"));
    SetDay(week + 6 * kSectionsPerDay, QStringLiteral("23:59:30-24:00:00 12:00:01-12:00:02"));
    CDefenceTimeWidget form(nullptr);
    form.SetWeekTime(week);
    Time_Section_t bound[kWeekSections];
    // Copied after SetWeekTime, because binding itself merges the week: Sunday's two periods are
    // already one here. Only changes made by painting are left to find.
    std::memcpy(bound, week, sizeof(week));

    for (int day = 0; day < kScheduleDays; ++day) {
        CTimeWidget* bar = form.DayBar(day);
        bar->resize(width, day == 0 ? 60 : 30);
        // Renders the bar into a pixmap at once, running its painting without the form being
        // shown.
        bar->grab();
    }
    QVERIFY(std::memcmp(bound, week, sizeof(week)) == 0);
}

void tst_WeekSchedule::shortPeriodDrawnOnePixelWide()
{
    WidgetFixture fixture;
    fixture.WriteSkinFile(QStringLiteral("Playback/color_green.png"), SolidPng(Qt::red));
    Time_Section_t sections[kSectionsPerDay];
    // One minute is 960 / 1440, or two thirds of a pixel. It must be widened to a full pixel, not
    // dropped, and must not spill onto its neighbours.
    SetDay(sections, QStringLiteral("10:30:00-10:31:00"));
    CTimeWidget bar(nullptr);
    bar.resize(kBarWidth, 30);
    bar.SetSections(sections);

    const QImage shot = bar.grab().toImage();
    // 10:30 lies 420 pixels into a bar of 960.
    QCOMPARE(shot.pixelColor(430, 15), QColor(Qt::red));
    QVERIFY(shot.pixelColor(431, 15) != QColor(Qt::red));
    QVERIFY(shot.pixelColor(429, 15) != QColor(Qt::red));
}

// The first three periods overlap or touch in a chain, 10-12, 11-13 and 13-14, and end up as one.
// Day 4 has a single period in slot 3, which must move to slot 0.
void tst_WeekSchedule::bindingMergesCallerWeek()
{
    WidgetFixture fixture;
    Time_Section_t week[kWeekSections] = {};
    SetDay(week + 2 * kSectionsPerDay, QStringLiteral("10:00:00-12:00:00 11:00:00-13:00:00 13:00:00-14:00:00"));
    week[4 * kSectionsPerDay + 3] = {7, 0, 0, 8, 0, 0};
    CDefenceTimeWidget form(nullptr);
    form.SetWeekTime(week);
    QCOMPARE(DayText(week + 2 * kSectionsPerDay), QStringLiteral("10:00:00-14:00:00"));
    QCOMPARE(DayText(week + 4 * kSectionsPerDay, true).section(QLatin1Char(' '), 0, 0),
             QStringLiteral("07:00:00-08:00:00"));
    // Compares addresses, not contents: the bar works on the caller's week, with no copy between
    // them.
    QCOMPARE(form.DayBar(2)->Sections(), week + 2 * kSectionsPerDay);
}

void tst_WeekSchedule::dayDialogWritesTickedDays_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK writes Monday and the ticked Friday") << true;
    QTest::newRow("Cancel writes nothing") << false;
}

// Gives each day its own period, day 1 having 11:00-11:30, so a day written by mistake shows up.
// OK replaces a ticked day entirely: Friday loses its 15:00-15:30 and takes Monday's two periods.
void tst_WeekSchedule::dayDialogWritesTickedDays()
{
    QFETCH(bool, confirm);
    WidgetFixture fixture;
    Time_Section_t week[kWeekSections] = {};
    for (int day = 0; day < kScheduleDays; ++day)
        SetDay(week + day * kSectionsPerDay, QStringLiteral("%1:00:00-%1:30:00").arg(10 + day));
    Time_Section_t before[kWeekSections];
    std::memcpy(before, week, sizeof(week));
    CDefenceTimeWidget form(nullptr);
    form.SetWeekTime(week);

    // Set up before the click below, because the dialog is modal and the click returns only once
    // it has closed. The lambda finds controls by object name, so renaming one in the dialog
    // breaks this test.
    ModalAnswer<CDefTimeSet> answer([confirm](CDefTimeSet* dialog) {
        dialog->findChild<QTimeEdit*>(QStringLiteral("m_edbeg2"))->setTime(QTime(20, 0));
        dialog->findChild<QTimeEdit*>(QStringLiteral("m_edend2"))->setTime(QTime(21, 0));
        dialog->findChild<QCheckBox*>(QStringLiteral("m_ckfr"))->click();
        dialog->findChild<QToolButton*>(confirm ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
    });
    form.findChild<QPushButton*>(QStringLiteral("btnSetMon"))->click();
    QCOMPARE(answer.Count(), 1);

    const QString edited = QStringLiteral("11:00:00-11:30:00 20:00:00-21:00:00");
    for (int day = 0; day < kScheduleDays; ++day) {
        // Days count from Sunday as 0, so 1 is Monday, whose button was clicked, and 5 is the
        // ticked Friday.
        const bool written = confirm && (day == 1 || day == 5);
        const QString expected = written ? edited : DayText(before + day * kSectionsPerDay);
        QCOMPARE(DayText(week + day * kSectionsPerDay), expected);
    }
}

void tst_WeekSchedule::unboundFormIgnoresInput()
{
    WidgetFixture fixture;
    CDefenceTimeWidget form(nullptr);
    // No dialog is expected. Should one open all the same, it is rejected, so the test fails on
    // the count instead of hanging.
    ModalAnswer<CDefTimeSet> answer([](CDefTimeSet* dialog) { dialog->reject(); });
    form.findChild<QPushButton*>(QStringLiteral("btnSetWed"))->click();
    QCOMPARE(answer.Count(), 0);
    CTimeWidget* bar = form.DayBar(3);
    bar->resize(kBarWidth, 30);
    Mouse(bar, QEvent::MouseButtonPress, CellX(10));
    Mouse(bar, QEvent::MouseButtonRelease, CellX(10));
    // The click on a free cell must neither crash on the missing array nor make the bar create one
    // of its own.
    QVERIFY(!bar->Sections());
}

QTEST_MAIN(tst_WeekSchedule)
#include "tst_weekschedule.moc"
