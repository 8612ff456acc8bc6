// The record plan's day dialog: times to the second, record types, checking and joining on OK,
// and the days that OK writes to.
#include "../widgets/ModalAnswer.h"
#include "CTimeSect.h"
#include "RecordDayText.h"
#include "RecordPlanFixture.h"

#include <QCheckBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

// Drives the day dialog CTimeSect through its child widgets, which are looked up by object name. A
// day of periods goes in through SetSections, the tests edit times and type boxes as a user would,
// and after OK the joined result is read back with Sections. SetCurrentDay fixes the day being
// edited, and IsCopyDay tells which days the result is meant for. Each test creates its
// RecordPlanFixture before the dialog, so the fixture outlives it. Tests that run the dialog with
// exec queue their clicks beforehand, as exec returns only once the dialog is closed.
class tst_RecordTimeSect : public QObject
{
    Q_OBJECT
private slots:
    void formTexts_data();
    void formTexts();
    void sectionsShown();
    void sectionsOnOk_data();
    void sectionsOnOk();
    void beginAfterEndKeepsDialogOpen();
    void titleBarCloseReturnsZero();
    void currentDayAlwaysCopied();
    void copyDays_data();
    void copyDays();
};

namespace {

// Builds the object name from its parts, so "beg" and 1 give m_edbeg1. An unknown name gives null,
// and the callers use the result without checking it.
QTimeEdit* Editor(const CTimeSect& dialog, const char* kind, int section)
{
    return dialog.findChild<QTimeEdit*>(QStringLiteral("m_ed%1%2").arg(QLatin1String(kind)).arg(section));
}

// Serves the type boxes, the day boxes and the copy-all box alike. The result is null if the form
// has no check box of that name.
QCheckBox* Box(const CTimeSect& dialog, const QString& name)
{
    return dialog.findChild<QCheckBox*>(name);
}

// Section 1 to 6: begin, end, and the checked types as a bit set.
void SetSection(const CTimeSect& dialog, int section, const QTime& begin, const QTime& end, int type)
{
    Editor(dialog, "beg", section)->setTime(begin);
    Editor(dialog, "end", section)->setTime(end);
    // The order follows the last digit of the box names: 1 is Regular, 2 is MD, 3 is Alarm. Type 6
    // in section 2 checks ckb21 and ckb22 and clears ckb23.
    const int bits[3] = {kRecordRegular, kRecordMD, kRecordAlarm};
    for (int t = 0; t < 3; ++t)
        Box(dialog, QStringLiteral("ckb%1%2").arg(section).arg(t + 1))->setChecked(type & bits[t]);
}

// Clicks OK without showing the dialog and tells whether it was accepted. It is for input that the
// dialog takes; a refusal opens a message box, which needs a MessageBoxAnswer.
bool PressOk(CTimeSect& dialog)
{
    // Resetting the result first makes sure that an Accepted comes from this click and not from an
    // earlier one.
    dialog.setResult(QDialog::Rejected);
    dialog.findChild<QToolButton*>(QStringLiteral("btnOk"))->click();
    return dialog.result() == QDialog::Accepted;
}

// The index is the day number used by SetCurrentDay and IsCopyDay, from Sunday 0 to Saturday 6.
// The spellings are the form's object names and have to match them exactly.
const char* const kDayBoxNames[kRecordPlanDays] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                                   "m_cksurs", "m_ckfr",  "m_cksat"};

} // namespace

void tst_RecordTimeSect::formTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "labtitle"
                           << "RecordPlan.Record Plan Time";
    QTest::newRow("start") << "m_lbStart"
                           << "RecordPlan.StartTime";
    QTest::newRow("stop") << "m_lbStop"
                          << "RecordPlan.StopTime";
    QTest::newRow("Regular") << "labRegular"
                             << "RecordPlan.Regular";
    QTest::newRow("MD") << "labMD"
                        << "RecordPlan.MD";
    QTest::newRow("Alarm") << "labAlarm"
                           << "RecordPlan.Alarm";
    QTest::newRow("section 6") << "m_lbSect_6"
                               << "RecordPlan.Sect_6";
    QTest::newRow("copy all") << "m_copyall_checkbox"
                              << "RecordPlan.CopyAll";
    QTest::newRow("Wednesday") << "m_ckwed"
                               << "RecordPlan.Webnesday";
    QTest::newRow("OK") << "btnOk"
                        << "RecordPlan.OK";
    QTest::newRow("Cancel") << "btnCancel"
                            << "RecordPlan.Cancel";
}

void tst_RecordTimeSect::formTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    RecordPlanFixture fixture;
    CTimeSect dialog(nullptr);
    // Looking up a plain QObject and reading its text property lets one test cover labels, check
    // boxes and buttons. A part without that property gives an empty text and fails the
    // comparison.
    QObject* part = dialog.findChild<QObject*>(name);
    QVERIFY(part);
    QCOMPARE(part->property("text").toString(), text);
    QCOMPARE(Editor(dialog, "end", 6)->displayFormat(), QStringLiteral("HH:mm:ss"));
}

void tst_RecordTimeSect::sectionsShown()
{
    RecordPlanFixture fixture;
    Record_Period_t day[kRecordPeriodsPerDay];
    // Type 5 is Regular and Alarm, so the first and third box of section 1 are expected. The later
    // period stands first to show that sections follow slot order, not time.
    SetDay(day, QStringLiteral("22:00:00-24:00:00/5 08:30:15-09:00:00/2"));
    CTimeSect dialog(nullptr);
    dialog.SetSections(day);
    QCOMPARE(Editor(dialog, "beg", 1)->time(), QTime(22, 0));
    // QTime cannot hold 24:00, so a period that ends at midnight is shown as ending at 23:59:59.
    QCOMPARE(Editor(dialog, "end", 1)->time(), QTime(23, 59, 59));
    QCOMPARE(Editor(dialog, "beg", 2)->time(), QTime(8, 30, 15));
    QVERIFY(Box(dialog, "ckb11")->isChecked());
    QVERIFY(!Box(dialog, "ckb12")->isChecked());
    QVERIFY(Box(dialog, "ckb13")->isChecked());
    QVERIFY(Box(dialog, "ckb22")->isChecked());
    // A free slot.
    QCOMPARE(Editor(dialog, "beg", 3)->time(), QTime(0, 0));
    QCOMPARE(Editor(dialog, "end", 3)->time(), QTime(23, 59, 59));
    for (const char* name : {"ckb31", "ckb32", "ckb33"})
        QVERIFY(!Box(dialog, name)->isChecked());

    // OK without an edit must give back the same day: 23:59:59 becomes 24:00:00 again, and the
    // four sections without a type add no period.
    QVERIFY(PressOk(dialog));
    QCOMPARE(DayText(dialog.Sections()), QStringLiteral("22:00:00-24:00:00/5 08:30:15-09:00:00/2"));
}

// A second begin of QTime() is invalid on purpose and means that the row fills in one section
// only.
void tst_RecordTimeSect::sectionsOnOk_data()
{
    QTest::addColumn<QTime>("begin1");
    QTest::addColumn<QTime>("end1");
    QTest::addColumn<int>("type1");
    QTest::addColumn<QTime>("begin2");
    QTest::addColumn<QTime>("end2");
    QTest::addColumn<int>("type2");
    QTest::addColumn<QString>("expected");

    // This row and the next lie on both sides of the limit for midnight: 23:59:30 is raised to
    // 24:00:00, while 23:58:59 is kept to the second.
    QTest::newRow("23:59:30 is the end of the day")
        << QTime(20, 0) << QTime(23, 59, 30) << 4 << QTime() << QTime() << 0 << "20:00:00-24:00:00/4";
    QTest::newRow("23:58:59 stays") << QTime(20, 0) << QTime(23, 58, 59) << 4 << QTime() << QTime() << 0
                                    << "20:00:00-23:58:59/4";
    QTest::newRow("Regular and MD make one period")
        << QTime(8, 0) << QTime(12, 0) << 6 << QTime() << QTime() << 0 << "08:00:00-12:00:00/6";
    QTest::newRow("overlapping Regular sections join")
        << QTime(8, 0) << QTime(10, 0) << 4 << QTime(9, 0) << QTime(11, 0) << 4 << "08:00:00-11:00:00/4";
    QTest::newRow("an untyped section is dropped")
        << QTime(8, 0) << QTime(10, 0) << 0 << QTime(11, 0) << QTime(12, 0) << 1 << "11:00:00-12:00:00/1";
    // Only a begin later than the end is refused, so a period of no length passes and is kept.
    QTest::newRow("equal times are accepted")
        << QTime(8, 0) << QTime(8, 0) << 2 << QTime() << QTime() << 0 << "08:00:00-08:00:00/2";
}

void tst_RecordTimeSect::sectionsOnOk()
{
    QFETCH(QTime, begin1);
    QFETCH(QTime, end1);
    QFETCH(int, type1);
    QFETCH(QTime, begin2);
    QFETCH(QTime, end2);
    QFETCH(int, type2);
    QFETCH(QString, expected);
    RecordPlanFixture fixture;
    const Record_Period_t free[kRecordPeriodsPerDay] = {};
    CTimeSect dialog(nullptr);
    dialog.SetSections(free);
    // Sections 2 and 5 are used, with free ones before and between them, so the result also shows
    // that periods move up to the first slots.
    SetSection(dialog, 2, begin1, end1, type1);
    if (begin2.isValid())
        SetSection(dialog, 5, begin2, end2, type2);
    QVERIFY(PressOk(dialog));
    QCOMPARE(DayText(dialog.Sections()), expected);
    // No row expects an empty day, so the number of parts is the number of used slots. The slots
    // behind them must hold the free value, not remains of the edited sections.
    for (int k = int(expected.split(' ').size()); k < kRecordPeriodsPerDay; ++k)
        QCOMPARE(PeriodText(dialog.Sections()[k]), QStringLiteral("00:00:00-23:59:59/0"));
}

// Enters a section from 10:00 to 09:00 and presses OK. The dialog has to report it, stay open and
// leave its stored sections alone.
void tst_RecordTimeSect::beginAfterEndKeepsDialogOpen()
{
    RecordPlanFixture fixture;
    Record_Period_t day[kRecordPeriodsPerDay];
    SetDay(day, QStringLiteral("08:00:00-09:00:00/4"));
    CTimeSect dialog(nullptr);
    dialog.SetSections(day);
    dialog.SetCurrentDay(3);
    SetSection(dialog, 4, QTime(10, 0), QTime(9, 0), 4);

    // Has to exist before OK is clicked, because the message box would otherwise wait for a user.
    // It also records the text shown.
    MessageBoxAnswer boxes;
    bool openAfterRefusal = false;
    // The timer fires inside exec, once the dialog runs its own event loop. The visible state is
    // stored between the two clicks, since Cancel closes the dialog, and is checked after exec
    // because a failing QVERIFY in the lambda would leave only the lambda.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QToolButton*>(QStringLiteral("btnOk"))->click();
        openAfterRefusal = dialog.isVisible();
        dialog.findChild<QToolButton*>(QStringLiteral("btnCancel"))->click();
    });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(openAfterRefusal);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("RecordPlan.The begin time should smaller than the end time")});
    // Nothing was taken over.
    QCOMPARE(DayText(dialog.Sections()), QStringLiteral("08:00:00-09:00:00/4"));
}

// The title bar's own button must end exec with the same 0 as Cancel, so that a caller does not
// take the closing for an OK.
void tst_RecordTimeSect::titleBarCloseReturnsZero()
{
    RecordPlanFixture fixture;
    CTimeSect dialog(nullptr);
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QToolButton*>(QStringLiteral("close"))->click(); });
    QCOMPARE(dialog.exec(), 0);
}

// The edited day's box is ticked and locked, so the day cannot be left out of its own edit. The
// other six start free and unticked.
void tst_RecordTimeSect::currentDayAlwaysCopied()
{
    RecordPlanFixture fixture;
    CTimeSect dialog(nullptr);
    dialog.SetCurrentDay(2);
    QCheckBox* tuesday = Box(dialog, QStringLiteral("m_cktue"));
    QVERIFY(tuesday->isChecked());
    QVERIFY(!tuesday->isEnabled());
    for (int day = 0; day < kRecordPlanDays; ++day) {
        if (day != 2) {
            QVERIFY(Box(dialog, QLatin1String(kDayBoxNames[day]))->isEnabled());
            QVERIFY(!Box(dialog, QLatin1String(kDayBoxNames[day]))->isChecked());
        }
    }
    QVERIFY(PressOk(dialog));
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(dialog.IsCopyDay(day), day == 2);
}

// Day 2, Tuesday, is the current day. The expected text has one digit for each day from Sunday on,
// so 0010010 means Tuesday and Friday.
void tst_RecordTimeSect::copyDays_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("expectedDays");
    QTest::addColumn<bool>("copyAllChecked");
    QTest::newRow("copy all sets the six others") << QStringList{"m_copyall_checkbox"} << "1111111" << true;
    QTest::newRow("copy all and back keeps the current day")
        << QStringList{"m_copyall_checkbox", "m_copyall_checkbox"} << "0010000" << false;
    // Unticking one day must clear the copy-all box without clearing the other days: only the
    // sixth digit, Friday, becomes 0.
    QTest::newRow("copy all, then untick Friday") << QStringList{"m_copyall_checkbox", "m_ckfr"} << "1111101" << false;
    // Copy all also follows the day boxes: it becomes checked once the last of the six is ticked
    // by hand.
    QTest::newRow("tick all six by hand")
        << QStringList{"m_ckSun", "m_skMon", "m_ckwed", "m_cksurs", "m_ckfr", "m_cksat"} << "1111111" << true;
    QTest::newRow("tick all six, untick one")
        << QStringList{"m_ckSun", "m_skMon", "m_ckwed", "m_cksurs", "m_ckfr", "m_cksat", "m_skMon"} << "1011111"
        << false;
    QTest::newRow("tick Friday") << QStringList{"m_ckfr"} << "0010010" << false;
}

void tst_RecordTimeSect::copyDays()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, expectedDays);
    QFETCH(bool, copyAllChecked);
    RecordPlanFixture fixture;
    CTimeSect dialog(nullptr);
    dialog.SetCurrentDay(2);
    // click() is used because setChecked() does not emit clicked, so a handler tied to a user's
    // click would not run.
    for (const QString& name : clicks)
        Box(dialog, name)->click();

    QCOMPARE(Box(dialog, QStringLiteral("m_copyall_checkbox"))->isChecked(), copyAllChecked);
    QString days;
    for (int day = 0; day < kRecordPlanDays; ++day) {
        // The flags are read without pressing OK, so they have to follow the boxes at once.
        days += dialog.IsCopyDay(day) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(Box(dialog, QLatin1String(kDayBoxNames[day]))->isChecked(), dialog.IsCopyDay(day));
        QCOMPARE(Box(dialog, QLatin1String(kDayBoxNames[day]))->isEnabled(), day != 2);
    }
    QCOMPARE(days, expectedDays);
}

QTEST_MAIN(tst_RecordTimeSect)
#include "tst_recordtimesect.moc"
