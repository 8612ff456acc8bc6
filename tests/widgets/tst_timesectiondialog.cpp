// The day dialog of a week schedule: the end of the day in the editors, checking and merging
// on OK, and the days that OK writes to.
#include "CDefTimeSet.h"
#include "ModalAnswer.h"
#include "ScheduleText.h"
#include "WidgetFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

// Drives the day dialog through its own editors, check boxes and OK button, found by object name,
// and compares what Sections() and IsCopyDay() report afterwards. The period tests load a day with
// SetSections, set rows counted from 1, press OK and read the stored day back as text. The copy
// tests call SetDay first and then click boxes. Each test builds its own WidgetFixture before its
// dialog, so that one test leaves nothing for the next.
class tst_TimeSectionDialog : public QObject
{
    Q_OBJECT
private slots:
    void formTexts_data();
    void formTexts();
    void dayEndShownAsLastSecond();
    void storedEnd_data();
    void storedEnd();
    void periodsMergedOnOk();
    void invertedRowRefusedUntilCorrected();
    void openedDayIsAlwaysWritten();
    void copyDays_data();
    void copyDays();
    void wheelChangesOnlyAClickedTime();
};

namespace {

// The object name is built from both arguments: ("beg", 1) looks for m_edbeg1. Callers use the
// result unchecked, so kind has to be beg or end and row between 1 and kSectionsPerDay.
QTimeEdit* Editor(const CDefTimeSet& dialog, const char* kind, int row)
{
    return dialog.findChild<QTimeEdit*>(QStringLiteral("m_ed%1%2").arg(QLatin1String(kind)).arg(row));
}

void SetRow(const CDefTimeSet& dialog, int row, const QTime& begin, const QTime& end)
{
    Editor(dialog, "beg", row)->setTime(begin);
    Editor(dialog, "end", row)->setTime(end);
}

bool PressOk(CDefTimeSet& dialog)
{
    // A dialog accepted earlier keeps that result, so it is reset first; otherwise an OK that is
    // refused would read as accepted. No exec is needed, because click() runs the handlers before
    // it returns.
    dialog.setResult(QDialog::Rejected);
    dialog.findChild<QToolButton*>(QStringLiteral("btnOk"))->click();
    return dialog.result() == QDialog::Accepted;
}

QCheckBox* Box(const CDefTimeSet& dialog, const QString& name)
{
    return dialog.findChild<QCheckBox*>(name);
}

// As the mouse turns it over the editor: spontaneous, so that what the editor does not take
// goes on to the dialog.
void TurnWheel(QWidget* editor, int delta)
{
    const QPoint inside = editor->rect().center();
    // A real wheel event goes to the innermost widget under the pointer, which may be a child of
    // the editor, so the event starts there and its position is converted to that widget's
    // coordinates.
    QWidget* under = editor->childAt(inside) ? editor->childAt(inside) : editor;
    const QPoint at = under->mapFrom(editor, inside);
    QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify is called directly because sendEvent would clear the spontaneous flag set just
    // before.
    qApp->notify(under, &event);
}

// The index is the day number that SetDay and IsCopyDay use, with Sunday as 0, so index 3 is
// m_ckwed. The names must match the form letter for letter, since a box that is not found would be
// dereferenced as null.
const char* const kDayBoxNames[kScheduleDays] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                                 "m_cksurs", "m_ckfr",  "m_cksat"};

} // namespace

// Texts are compared letter for letter, so a spelling such as Webnesday is part of the expected
// value.
void tst_TimeSectionDialog::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "labtitle"
                           << "EventCfg.Defence Time";
    QTest::newRow("start") << "m_lbStart"
                           << "RecordPlan.StartTime";
    QTest::newRow("stop") << "m_lbStop"
                          << "RecordPlan.StopTime";
    QTest::newRow("row 6") << "m_lbSect_6"
                           << "RecordPlan.Sect_6";
    QTest::newRow("dash") << "label_9"
                          << "——";
    QTest::newRow("copy all") << "m_copyall_checkbox"
                              << "RecordPlan.CopyAll";
    QTest::newRow("Wednesday") << "m_ckwed"
                               << "RecordPlan.Webnesday";
    QTest::newRow("OK") << "btnOk"
                        << "RecordPlan.OK";
    QTest::newRow("Cancel") << "btnCancel"
                            << "RecordPlan.Cancel";
}

void tst_TimeSectionDialog::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    WidgetFixture fixture;
    CDefTimeSet dialog(nullptr);
    // Looking for a plain QObject and reading its text property lets labels, check boxes and tool
    // buttons share one check.
    QObject* part = dialog.findChild<QObject*>(name);
    QVERIFY(part);
    QCOMPARE(part->property("text").toString(), text);
    // findChild does not consider the dialog itself, so this asks for a second QDialog of that
    // name inside it.
    QVERIFY(dialog.findChild<QDialog*>(QStringLiteral("CDefTimeSet")));
}

void tst_TimeSectionDialog::dayEndShownAsLastSecond()
{
    WidgetFixture fixture;
    Time_Section_t day[kSectionsPerDay];
    SetDay(day, QStringLiteral("22:00:00-24:00:00 08:30:15-09:00:00"));
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(day);
    QCOMPARE(Editor(dialog, "beg", 1)->time(), QTime(22, 0));
    // QTime has no 24:00:00, so a stored end of the day is shown as the last second it can hold.
    QCOMPARE(Editor(dialog, "end", 1)->time(), QTime(23, 59, 59));
    QCOMPARE(Editor(dialog, "beg", 2)->time(), QTime(8, 30, 15));
    QCOMPARE(Editor(dialog, "end", 3)->displayFormat(), QStringLiteral("HH:mm:ss"));
    QVERIFY(PressOk(dialog));
    // OK turns 23:59:59 back into 24:00:00. The later period also stays in front, so periods that
    // do not touch are not sorted.
    QCOMPARE(DayText(dialog.Sections()), QStringLiteral("22:00:00-24:00:00 08:30:15-09:00:00"));
}

// The minute decides: an end from 23:59:00 on is stored as 24:00:00, while one second earlier,
// 23:58:59, is kept as entered.
void tst_TimeSectionDialog::storedEnd_data()
{
    QTest::addColumn<QTime>("stop");
    QTest::addColumn<QString>("stored");
    QTest::newRow("23:59:00 is the end of the day") << QTime(23, 59, 0) << "20:00:00-24:00:00";
    QTest::newRow("23:59:30 is the end of the day") << QTime(23, 59, 30) << "20:00:00-24:00:00";
    QTest::newRow("23:58:59 stays") << QTime(23, 58, 59) << "20:00:00-23:58:59";
    QTest::newRow("21:15:07 stays") << QTime(21, 15, 7) << "20:00:00-21:15:07";
}

void tst_TimeSectionDialog::storedEnd()
{
    QFETCH(QTime, stop);
    QFETCH(QString, stored);
    WidgetFixture fixture;
    const Time_Section_t empty[kSectionsPerDay] = {};
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(empty);
    SetRow(dialog, 4, QTime(20, 0), stop);
    QVERIFY(PressOk(dialog));
    QCOMPARE(DayText(dialog.Sections()), stored);
}

void tst_TimeSectionDialog::periodsMergedOnOk()
{
    WidgetFixture fixture;
    const Time_Section_t empty[kSectionsPerDay] = {};
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(empty);
    // These two overlap from 11:00 to 12:00, so OK joins them into 10:00 to 13:00.
    SetRow(dialog, 1, QTime(10, 0), QTime(12, 0));
    SetRow(dialog, 2, QTime(11, 0), QTime(13, 0));
    // Equal times are accepted and give an empty slot.
    SetRow(dialog, 5, QTime(12, 0), QTime(12, 0));
    QVERIFY(PressOk(dialog));
    QCOMPARE(DayText(dialog.Sections()), QStringLiteral("10:00:00-13:00:00"));
    // Slots count from 0 while rows count from 1; slot 0 holds the merged period and the rest must
    // be empty.
    for (int k = 1; k < kSectionsPerDay; ++k)
        QVERIFY(dialog.Sections()[k].IsEmpty());
}

void tst_TimeSectionDialog::invertedRowRefusedUntilCorrected()
{
    WidgetFixture fixture;
    const Time_Section_t empty[kSectionsPerDay] = {};
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(empty);
    // One second is the smallest inversion; equal times would be accepted.
    SetRow(dialog, 3, QTime(12, 0), QTime(11, 59, 59));
    // It has to exist before OK is pressed in order to collect the message that the refusal shows.
    MessageBoxAnswer answer;
    QVERIFY(!PressOk(dialog));
    QCOMPARE(answer.texts, QStringList{QStringLiteral("RecordPlan.The begin time should smaller than the end time")});
    // The input stays for the operator to correct.
    QCOMPARE(Editor(dialog, "end", 3)->time(), QTime(11, 59, 59));

    Editor(dialog, "end", 3)->setTime(QTime(12, 30));
    QVERIFY(PressOk(dialog));
    // Still one message, so the corrected row was accepted without another.
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(DayText(dialog.Sections()), QStringLiteral("12:00:00-12:30:00"));
}

void tst_TimeSectionDialog::openedDayIsAlwaysWritten()
{
    WidgetFixture fixture;
    CDefTimeSet dialog(nullptr);
    dialog.SetDay(3);
    QCheckBox* wednesday = Box(dialog, QStringLiteral("m_ckwed"));
    QVERIFY(wednesday->isChecked());
    // The box of the opened day is ticked and locked, so the operator cannot leave that day out;
    // with no other box clicked, OK writes to day 3 alone.
    QVERIFY(!wednesday->isEnabled());
    QVERIFY(PressOk(dialog));
    for (int day = 0; day < kScheduleDays; ++day)
        QCOMPARE(dialog.IsCopyDay(day), day == 3);
}

// Each digit of expectedDays is one day, Sunday first. The test opens Monday, so the second digit
// is 1 in every row: 0100010 means Monday and Friday.
void tst_TimeSectionDialog::copyDays_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("expectedDays");
    QTest::addColumn<bool>("copyAllChecked");
    QTest::newRow("copy to all") << QStringList{"m_copyall_checkbox"} << "1111111" << true;
    QTest::newRow("copy to all, then untick Friday")
        << QStringList{"m_copyall_checkbox", "m_ckfr"} << "1111101" << false;
    QTest::newRow("untick Friday and tick it again")
        << QStringList{"m_copyall_checkbox", "m_ckfr", "m_ckfr"} << "1111111" << true;
    QTest::newRow("copy to all and back")
        << QStringList{"m_copyall_checkbox", "m_copyall_checkbox"} << "0100000" << false;
    // Monday is not in the list because its box is locked; ticking the other six makes the
    // copy-all box tick itself.
    QTest::newRow("tick every other day by hand")
        << QStringList{"m_ckSun", "m_cktue", "m_ckwed", "m_cksurs", "m_ckfr", "m_cksat"} << "1111111" << true;
    QTest::newRow("tick Friday") << QStringList{"m_ckfr"} << "0100010" << false;
}

void tst_TimeSectionDialog::copyDays()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, expectedDays);
    QFETCH(bool, copyAllChecked);
    WidgetFixture fixture;
    CDefTimeSet dialog(nullptr);
    dialog.SetDay(1);
    // click() emits clicked as well as toggled, as the operator's mouse does; setChecked would
    // emit toggled only.
    for (const QString& name : clicks)
        Box(dialog, name)->click();

    QCOMPARE(Box(dialog, QStringLiteral("m_copyall_checkbox"))->isChecked(), copyAllChecked);
    QString days;
    for (int day = 0; day < kScheduleDays; ++day) {
        days += dialog.IsCopyDay(day) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(Box(dialog, QLatin1String(kDayBoxNames[day]))->isChecked(), dialog.IsCopyDay(day));
        QCOMPARE(Box(dialog, QLatin1String(kDayBoxNames[day]))->isEnabled(), day != 1);
    }
    QCOMPARE(days, expectedDays);
}

// The twelve times under a wheel turned on the way past: none changes, none takes the focus;
// the one the operator clicked takes the wheel.
void tst_TimeSectionDialog::wheelChangesOnlyAClickedTime()
{
    WidgetFixture fixture;
    const Time_Section_t empty[kSectionsPerDay] = {};
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(empty);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char* kind : {"beg", "end"}) {
        for (int row = 1; row <= kSectionsPerDay; ++row) {
            QTimeEdit* editor = Editor(dialog, kind, row);
            // Showing the dialog may give an editor the focus, which would spoil the check that
            // the wheel does not take it.
            editor->clearFocus();
            const QTime before = editor->time();
            // Both directions are tried, because an editor already at its lowest time might ignore
            // a turn down for that reason alone.
            for (int delta : {120, -120}) {
                TurnWheel(editor, delta);
                QCOMPARE(editor->time(), before);
                QVERIFY2(!editor->hasFocus(), editor->objectName().toLatin1().constData());
            }
        }
    }
    QTimeEdit* clicked = Editor(dialog, "end", 4);
    clicked->setFocus(Qt::MouseFocusReason);
    TurnWheel(clicked, 120);
    // Only a change is required, since the amount depends on which section of the time is current.
    QVERIFY2(clicked->time() != QTime(0, 0), qPrintable(clicked->time().toString()));
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include has to follow because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_TimeSectionDialog)
#include "tst_timesectiondialog.moc"
