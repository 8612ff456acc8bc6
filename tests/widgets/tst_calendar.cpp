// The calendar pop-up and the date-time edit: list navigation without wrapping, Today within
// the allowed years, confirming with OK, the cell colours of both skins and the edit's text.
#include "DefDateTimeEdit.h"
#include "DefineCalendar.h"
#include "WidgetFixture.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

// Operates the calendar through its own child buttons, lists and time field, and checks that page,
// selection and lists agree afterwards. ClockedCalendar replaces the current time with a settable
// one, which makes Today predictable, and CalendarParts looks up the children by object name. The
// last tests cover the date-time edit: its text, the way OK hands over date and time and closes
// the pop-up, and the style sheet. Each test creates its WidgetFixture before the widgets, so the
// context exists when they are built.
class tst_Calendar : public QObject
{
    Q_OBJECT
private slots:
    void listsHoldYearsAndMonths();
    void arrowsStopAtTheEnds_data();
    void arrowsStopAtTheEnds();
    void pageTurnedByTheGridMovesTheLists();
    void todayStaysInTheAllowedYears_data();
    void todayStaysInTheAllowedYears();
    void clearThenOkConfirmsMidnight();
    void cellColours_data();
    void cellColours();
    void editText_data();
    void editText();
    void okSetsTheEditAndClosesThePopup();
    void editReadsTheSkinSheet();
};

namespace {

// Indexes CalendarParts::arrows, so the order must stay that in which the calendar creates its
// four arrow buttons.
enum Arrow { PREV_YEAR, NEXT_YEAR, PREV_MONTH, NEXT_MONTH };

// A calendar on a fixed clock, with its cell painter reachable.
class ClockedCalendar : public DefineCalendar
{
public:
    using DefineCalendar::DefineCalendar;
    using DefineCalendar::paintCell;

    // Public so that a test can move the clock after construction. It is initialised after the
    // base class, whose constructor cannot reach the override below.
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15));

protected:
    QDateTime CurrentDateTime() const override { return now; }
};

// The calendar's parts, found by their object names in the order they were built.
struct CalendarParts
{
    // The calendar owns all of these; the pointers are valid only as long as it lives.
    QList<QPushButton*> arrows;
    QComboBox* years = nullptr;
    QComboBox* months = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* today = nullptr;
    QPushButton* ok = nullptr;
    QTimeEdit* time = nullptr;

    explicit CalendarParts(const QCalendarWidget& calendar)
    {
        arrows = calendar.findChildren<QPushButton*>(QStringLiteral("CalPushBtnT1"));
        const QList<QComboBox*> lists = calendar.findChildren<QComboBox*>(QStringLiteral("CalComboBox"));
        const QList<QPushButton*> timeButtons = calendar.findChildren<QPushButton*>(QStringLiteral("CalPushBtnT2"));
        // Checked before indexing, since the lists could be shorter. On a mismatch the pointers
        // stay null and Complete() returns false.
        if (arrows.size() != 4 || lists.size() != 2 || timeButtons.size() != 3)
            return;
        years = lists[0];
        months = lists[1];
        clear = timeButtons[0];
        today = timeButtons[1];
        ok = timeButtons[2];
        time = calendar.findChild<QTimeEdit*>(QStringLiteral("CalTimeEdit"));
    }
    // years being set implies that there are four arrows and that clear and today are set as well;
    // time is looked up separately and so needs its own check.
    bool Complete() const { return years && months && ok && time; }
};

} // namespace

void tst_Calendar::listsHoldYearsAndMonths()
{
    WidgetFixture context;
    ClockedCalendar calendar;
    const CalendarParts parts(calendar);
    QVERIFY(parts.Complete());
    // 2000 to 2050 inclusive makes 51 entries, so a year's index is the year minus 2000.
    QCOMPARE(parts.years->count(), 51);
    QCOMPARE(parts.years->itemText(0), QStringLiteral("2000"));
    QCOMPARE(parts.years->itemText(50), QStringLiteral("2050"));
    QCOMPARE(parts.months->count(), 12);
    QCOMPARE(parts.months->itemText(0), QStringLiteral("MyCtrl.Jan"));
    QCOMPARE(calendar.minimumDate(), QDate(2000, 1, 1));
    // The range ends on the first day of 2050, not the last, so January is the only month of that
    // year with a selectable day.
    QCOMPARE(calendar.maximumDate(), QDate(2050, 1, 1));

    // Refilling the years starts the list, and the page, over at 2000; the month stays.
    calendar.setCurrentPage(2024, 6);
    // Before the call the indexes are 24 and 5 for June 2024; afterwards the year index is 0 while
    // the month index is still 5.
    calendar.UpdateYear();
    QCOMPARE(parts.years->count(), 51);
    QCOMPARE(parts.years->currentIndex(), 0);
    QCOMPARE(parts.months->currentIndex(), 5);
    QCOMPARE(calendar.yearShown(), 2000);
    QCOMPARE(calendar.monthShown(), 6);
}

void tst_Calendar::arrowsStopAtTheEnds_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("shownYear");
    QTest::addColumn<int>("shownMonth");

    // The month arrows do not carry into the neighbouring year: back from January 2024 does not
    // lead to December 2023.
    QTest::newRow("January back stays") << 2024 << 1 << int(PREV_MONTH) << 2024 << 1;
    QTest::newRow("December on stays") << 2024 << 12 << int(NEXT_MONTH) << 2024 << 12;
    QTest::newRow("June back") << 2024 << 6 << int(PREV_MONTH) << 2024 << 5;
    QTest::newRow("June on") << 2024 << 6 << int(NEXT_MONTH) << 2024 << 7;
    QTest::newRow("2000 back stays") << 2000 << 4 << int(PREV_YEAR) << 2000 << 4;
    // Uses January, the one month of 2050 inside the allowed range.
    QTest::newRow("2050 on stays") << 2050 << 1 << int(NEXT_YEAR) << 2050 << 1;
    QTest::newRow("2024 on") << 2024 << 8 << int(NEXT_YEAR) << 2025 << 8;
    QTest::newRow("2024 back") << 2024 << 8 << int(PREV_YEAR) << 2023 << 8;
}

void tst_Calendar::arrowsStopAtTheEnds()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, arrow);
    QFETCH(int, shownYear);
    QFETCH(int, shownMonth);

    WidgetFixture context;
    ClockedCalendar calendar;
    const CalendarParts parts(calendar);
    QVERIFY(parts.Complete());
    calendar.setCurrentPage(year, month);
    // Confirms that the lists followed the page before the arrow is clicked, so a wrong result
    // afterwards is down to the arrow.
    QCOMPARE(parts.years->currentIndex(), year - 2000);
    QCOMPARE(parts.months->currentIndex(), month - 1);

    parts.arrows[arrow]->click();
    QCOMPARE(calendar.yearShown(), shownYear);
    QCOMPARE(calendar.monthShown(), shownMonth);
    QCOMPARE(parts.years->currentIndex(), shownYear - 2000);
    QCOMPARE(parts.months->currentIndex(), shownMonth - 1);
}

void tst_Calendar::pageTurnedByTheGridMovesTheLists()
{
    WidgetFixture context;
    ClockedCalendar calendar;
    const CalendarParts parts(calendar);
    // Turns to March 2024 by the fixed clock, the page on which the search below relies.
    calendar.SetToday();
    calendar.show();
    // The grid needs its final layout before a cell's rectangle can be clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));

    // A day of February on the March 2024 page: the first row of dates starts in February
    // (1 March 2024 is a Friday), whichever day the week starts on.
    auto* grid = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // The name is the one QCalendarWidget gives its inner view, not one set by the calendar under
    // test.
    QVERIFY(grid);
    QModelIndex february;
    for (int row = 0; row < grid->model()->rowCount() && !february.isValid(); ++row) {
        const QModelIndex cell = grid->model()->index(row, 0);
        // Text such as a day name converts to 0 and is passed over. The first number above 20 in
        // this column is a February day: 26 if weeks start on Monday, 25 if on Sunday.
        if (grid->model()->data(cell).toInt() > 20)
            february = cell;
    }
    QVERIFY(february.isValid());
    const QDate clickedDay(2024, 2, grid->model()->data(february).toInt());
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(february).center());

    QCOMPARE(calendar.selectedDate(), clickedDay);
    QCOMPARE(calendar.monthShown(), 2);
    QCOMPARE(parts.years->currentIndex(), 24);
    QCOMPARE(parts.months->currentIndex(), 1);
}

void tst_Calendar::todayStaysInTheAllowedYears_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("selected");

    QTest::newRow("inside") << QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)) << QDate(2024, 3, 5);
    QTest::newRow("first day") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << QDate(2000, 1, 1);
    QTest::newRow("before 2000") << QDateTime(QDate(1999, 12, 31), QTime(23, 0)) << QDate(2000, 1, 1);
    // Still within 2050, but past the last allowed day, so it is pulled back to 1 January.
    QTest::newRow("after 1 January 2050") << QDateTime(QDate(2050, 6, 1), QTime(8, 0)) << QDate(2050, 1, 1);
    QTest::newRow("far after") << QDateTime(QDate(2107, 9, 9), QTime(8, 0)) << QDate(2050, 1, 1);
}

void tst_Calendar::todayStaysInTheAllowedYears()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, selected);

    WidgetFixture context;
    ClockedCalendar calendar;
    const CalendarParts parts(calendar);
    // The clock is read when Today is clicked, so it has to be changed before that.
    calendar.now = now;
    parts.today->click();

    QCOMPARE(calendar.selectedDate(), selected);
    QCOMPARE(parts.years->currentIndex(), selected.year() - 2000);
    QCOMPARE(parts.months->currentIndex(), selected.month() - 1);
    QCOMPARE(calendar.yearShown(), selected.year());
    QCOMPARE(calendar.monthShown(), selected.month());
    // Only the date is limited, not the time: 31 December 1999 at 23:00 selects 1 January 2000 and
    // keeps 23:00.
    QCOMPARE(parts.time->time(), now.time());
}

void tst_Calendar::clearThenOkConfirmsMidnight()
{
    WidgetFixture context;
    ClockedCalendar calendar;
    const CalendarParts parts(calendar);
    calendar.SetToday();
    // The spies are attached after SetToday, so they record only what Clear and OK cause.
    QSignalSpy finished(&calendar, &DefineCalendar::setFinished);
    QSignalSpy clicked(&calendar, &QCalendarWidget::clicked);
    QSignalSpy activated(&calendar, &QCalendarWidget::activated);

    parts.clear->click();
    parts.ok->click();
    QCOMPARE(finished.count(), 1);
    // Clear resets the time from 13:14:15 to midnight but keeps the selected day; OK joins both
    // into one value.
    QCOMPARE(finished.at(0).at(0).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // OK also raises the base class's clicked and activated once each, just as choosing a day
    // would.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toDate(), QDate(2024, 3, 5));
    QCOMPARE(calendar.monthShown(), 3);
}

void tst_Calendar::cellColours_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QColor>("fill");

    const QDate selected(2024, 3, 5);
    // Belongs to the page before the selected day's month, so it gets the fill for days outside
    // the month shown.
    const QDate february(2024, 2, 27);
    QTest::newRow("dark, selected") << 1 << selected << QColor(198, 1, 35);
    QTest::newRow("light, selected") << 2 << selected << QColor(0, 120, 215);
    QTest::newRow("dark, neighbouring month") << 1 << february << QColor(25, 28, 32);
    QTest::newRow("light, neighbouring month") << 2 << february << QColor(174, 182, 197);
    QTest::newRow("dark, next month") << 1 << QDate(2024, 4, 2) << QColor(25, 28, 32);
}

void tst_Calendar::cellColours()
{
    QFETCH(int, style);
    QFETCH(QDate, date);
    QFETCH(QColor, fill);

    WidgetFixture context(style);
    ClockedCalendar calendar;
    // Selects 5 March 2024 and shows its month; the dates in the table are selected or
    // neighbouring relative to that.
    calendar.SetToday();

    QImage cell(40, 30, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    {
        // The inner block destroys the painter before the pixels are read.
        QPainter painter(&cell);
        calendar.paintCell(&painter, cell.rect(), date);
    }
    // A corner, clear of the day's number.
    QCOMPARE(cell.pixelColor(2, 2), fill);
    // The opposite corner shows that the fill spans the whole cell.
    QCOMPARE(cell.pixelColor(37, 27), fill);
}

void tst_Calendar::editText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");

    // Month, day and hour are written without padding, minutes and seconds with two digits:
    // 7:04:09.
    QTest::newRow("no leading zeros") << QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)) << "2024/3/5 7:04:09";
    QTest::newRow("two-digit fields") << QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59)) << "2049/12/31 23:59:59";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << "2000/1/1 0:00:00";
}

void tst_Calendar::editText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);

    WidgetFixture context;
    DefDateTimeEdit edit;
    // Despite its name, this call passes the value in; the edit must then hold it, both as text
    // and as a date and time.
    edit.getDateTime(value);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.dateTime(), value);
}

void tst_Calendar::okSetsTheEditAndClosesThePopup()
{
    WidgetFixture context;
    QWidget page;
    auto* edit = new DefDateTimeEdit(&page);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Qt returns a calendar here only while the edit's calendar pop-up is enabled.
    auto* calendar = qobject_cast<DefineCalendar*>(edit->calendarWidget());
    QVERIFY(calendar);
    const CalendarParts parts(*calendar);
    QWidget* popup = calendar->window();
    // Makes sure that the later visibility check concerns a separate window and not the page.
    QVERIFY(popup != &page);
    popup->show();

    // A click on a day only selects it; the pop-up stays open.
    calendar->setSelectedDate(QDate(2031, 7, 14));
    // setSelectedDate does not emit clicked, so the signal is raised by hand to stand for the
    // user's click.
    emit calendar->clicked(QDate(2031, 7, 14));
    QVERIFY(popup->isVisible());
    QCOMPARE(edit->date(), QDate(2031, 7, 14));

    // Changed in the calendar's own time field; OK must carry it to the edit together with the
    // day.
    parts.time->setTime(QTime(18, 30, 5));
    parts.ok->click();
    QCOMPARE(edit->dateTime(), QDateTime(QDate(2031, 7, 14), QTime(18, 30, 5)));
    QVERIFY(!popup->isVisible());
}

void tst_Calendar::editReadsTheSkinSheet()
{
    WidgetFixture context(2);
    // Written before the edit is constructed, since the sheet is compared right after
    // construction. Both occurrences of the .*? placeholder must become the skin folder's path.
    context.WriteSkinFile(QStringLiteral("Qss/Calendarsheet.qss"),
                          "#CalPushBtnT1{image:url(.*?/Playback/al.png);}#CalTopWidget{background:url(.*?/x.png);}");
    DefDateTimeEdit edit;
    const QString skin = context.SkinFolder();
    QCOMPARE(edit.styleSheet(),
             QStringLiteral("#CalPushBtnT1{image:url(%1/Playback/al.png);}#CalTopWidget{background:url(%1/x.png);}")
                 .arg(skin));

    // This fixture's skin folder has no Calendarsheet.qss, and the edit is then expected to have
    // an empty style sheet.
    WidgetFixture bare;
    DefDateTimeEdit plain;
    QVERIFY(plain.styleSheet().isEmpty());
}

QTEST_MAIN(tst_Calendar)
#include "tst_calendar.moc"
