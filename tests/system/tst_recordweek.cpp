// The record plan's week editor on a real backup-period store: loading, saving, the day dialog
// and the record type boxes.
#include "../widgets/ModalAnswer.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "RecordDayText.h"
#include "RecordPlanFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

// Runs the week editor CRecordTimeWidget against a real CXmlBackupPeriodTimeManager and its file.
// Stored periods go from the file through the store into seven rows, one for each day from Sunday
// 0. Mouse clicks or the day dialog change the rows, and the save button writes them back. Saved
// results are read from the file by a fresh store, not from the one in use. Tests that click on
// cells need the window shown and laid out first; the others work on a hidden widget. Modal
// dialogs and message boxes get their answerer before the click that opens them.
class tst_RecordWeek : public QObject
{
    Q_OBJECT
private slots:
    void firstCellSaved();
    void lastCellSavedAsMidnight();
    void storedPeriodsLoaded_data();
    void storedPeriodsLoaded();
    void untouchedWeekSavesFreeSlots();
    void dayDialogWritesFlaggedDays();
    void dayDialogCancelled();
    void onlySundayHasRuler();
    void failedSaveReported();
    void typeBoxesExclusive();
    void demoWeekLoads();
};

namespace {

// A store loaded from a file of these Week elements, or from no file.
QByteArray PlanFile(const QByteArray& weeks)
{
    // The elements are inserted as they are, so callers pass complete Week elements with their
    // WeekNo.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Weeks>" + weeks + "</Weeks></BackupManager>\n";
}

// The stored periods of a day as "start-end/type" in file order, Status checked to be 2.
QString StoredDay(const QString& path, int weekNo)
{
    // A store of its own makes sure that the text shows what reached the file and not what the
    // editor's store holds in memory.
    CXmlBackupPeriodTimeManager store;
    if (store.Load(path) != 0)
        return QStringLiteral("unreadable");
    // Failures are returned as text, so the comparison in the calling test prints them beside the
    // expected periods.
    CXmlBackupWeek* week = store.GetWeek(weekNo);
    if (!week)
        return QStringLiteral("no week");
    QStringList periods;
    for (const auto& period : week->Periods()) {
        periods << QStringLiteral("%1-%2/%3").arg(period->StartTime).arg(period->EndTime).arg(period->type);
        // A wrong Status adds an extra entry, which makes the comparison fail without a check of
        // its own in each test.
        if (period->Status != 2)
            periods << QStringLiteral("status %1").arg(period->Status);
    }
    return periods.join(QLatin1Char(' '));
}

void Click(CRecordTable* row, int x)
{
    // The point is in the row's own coordinates. Its height lies below the top 30 pixels, the
    // strip that onlySundayHasRuler examines as being above the bands.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(x, 37));
}

int FirstCellX(const CRecordTable* row)
{
    // Aims at the middle of the cell, so a pixel of rounding at the edges does not hit the margin
    // or the next cell.
    return CRecordTable::kMargin + row->CellWidth() / 2;
}

int LastCellX(const CRecordTable* row)
{
    // Counts back half a cell from the right end of the grid. This cell is the last half hour,
    // 23:30 to 24:00.
    return CRecordTable::kMargin + row->GridWidth() - row->CellWidth() / 2;
}

// Shows a week editor at a fixed size for tests that click or grab pixels. The tests create the
// store before it, so the store is still there when the widget goes.
class ShownWeek
{
public:
    explicit ShownWeek(CXmlBackupPeriodTimeManager* store)
        : widget(store, nullptr)
    {
        widget.resize(800, 420);
        widget.show();
    }
    // Must be called before a cell position is computed. With a cell width of 0, the first and
    // last cell positions would fall on the edges of the grid.
    bool Exposed() { return QTest::qWaitForWindowExposed(&widget) && widget.Row(6)->CellWidth() > 0; }
    void Save() { widget.findChild<QPushButton*>(QStringLiteral("btnSave"))->click(); }

    CRecordTimeWidget widget;
};

// A free slot is stored as 00:00:00 to 23:59:59 in seconds, 23 * 3600 + 59 * 60 + 59 = 86399, with
// no type. A real period up to midnight ends at 86400 instead.
const QString kFreeStored = QStringLiteral("0-86399/0");

} // namespace

void tst_RecordWeek::firstCellSaved()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    ShownWeek week(&store);
    QVERIFY(week.Exposed());
    QSignalSpy saved(&week.widget, &CRecordTimeWidget::sig_save);

    // One click marks a cell of half an hour, 0 to 1800 seconds, with Regular, the type that is
    // set when the editor opens.
    Click(week.widget.Row(1), FirstCellX(week.widget.Row(1)));
    week.Save();
    QCOMPARE(saved.count(), 1);
    // A saved day has six periods, with the unused slots written out as free ones.
    QCOMPARE(StoredDay(fixture.StorePath(), 1),
             QStringList({"0-1800/4", kFreeStored, kFreeStored, kFreeStored, kFreeStored, kFreeStored}).join(' '));
}

void tst_RecordWeek::lastCellSavedAsMidnight()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    {
        // The block ends the editor's life before the file is read, so the second half of the test
        // depends on the file alone.
        ShownWeek week(&store);
        QVERIFY(week.Exposed());
        Click(week.widget.Row(4), LastCellX(week.widget.Row(4)));
        week.Save();
    }
    // 84600 is 23:30 in seconds. The blank at the end makes sure that the type is exactly 4 and
    // that another period follows.
    QVERIFY(StoredDay(fixture.StorePath(), 4).startsWith(QLatin1String("84600-86400/4 ")));

    // Loading must give 24:00:00 again. An end cut to 23:59:59 on the way would show in the row's
    // text.
    CXmlBackupPeriodTimeManager reloaded;
    QCOMPARE(reloaded.Load(fixture.StorePath()), 0);
    CRecordTimeWidget widget(&reloaded, nullptr);
    QCOMPARE(DayText(widget.Row(4)->Periods()), QStringLiteral("23:30:00-24:00:00/4"));
}

void tst_RecordWeek::storedPeriodsLoaded_data()
{
    QTest::addColumn<QByteArray>("periods");
    QTest::addColumn<QString>("expected");

    const QByteArray ten = "<Period Status=\"2\" StartTime=\"36000\" EndTime=\"37800\" type=\"4\"/>";
    QTest::newRow("10:00 to 10:30") << ten << "10:00:00-10:30:00/4";
    QByteArray eight;
    QStringList six;
    // Builds eight periods of one hour, two hours apart so that none touch, with types 1 to 7 and
    // then 1 again. For i = 3 that is 21600 to 25200 with type 4, expected as 06:00:00-07:00:00/4.
    // Only the first six are expected, as a day has six slots.
    for (int i = 0; i < 8; ++i) {
        eight += QStringLiteral("<Period Status=\"2\" StartTime=\"%1\" EndTime=\"%2\" type=\"%3\"/>")
                     .arg(i * 7200)
                     .arg(i * 7200 + 3600)
                     .arg(1 + i % 7)
                     .toUtf8();
        if (i < 6)
            six << QString::asprintf("%02d:00:00-%02d:00:00/%d", i * 2, i * 2 + 1, 1 + i % 7);
    }
    QTest::newRow("of eight, the first six") << eight << six.join(' ');
    // In order: no length, a begin before the day, an end beyond 86400, and an end before the
    // begin. The valid period comes last to show that loading goes on after the bad ones.
    QTest::newRow("empty and out-of-day periods skipped")
        << QByteArray("<Period Status=\"2\" StartTime=\"500\" EndTime=\"500\" type=\"4\"/>"
                      "<Period Status=\"2\" StartTime=\"-60\" EndTime=\"100\" type=\"4\"/>"
                      "<Period Status=\"2\" StartTime=\"80000\" EndTime=\"90000\" type=\"2\"/>"
                      "<Period Status=\"2\" StartTime=\"700\" EndTime=\"600\" type=\"1\"/>" +
                      ten)
        << "10:00:00-10:30:00/4";
    // 14 is 8 + 4 + 2. The 8 is no record type, so 6 remains and the period itself is kept.
    QTest::newRow("unknown type bits dropped")
        << QByteArray("<Period Status=\"1\" StartTime=\"0\" EndTime=\"86400\" type=\"14\"/>") << "00:00:00-24:00:00/6";
}

void tst_RecordWeek::storedPeriodsLoaded()
{
    QFETCH(QByteArray, periods);
    QFETCH(QString, expected);
    RecordPlanFixture fixture;
    // The file has to be written before Load. Its only Week has number 3, so a row chosen by
    // position in the file instead of WeekNo would fill Sunday.
    fixture.Tree().WriteFile(QStringLiteral("Organization/backupPeriod.xml"),
                             PlanFile("<Week WeekNo=\"3\">" + periods + "</Week>"));
    CXmlBackupPeriodTimeManager store;
    QCOMPARE(store.Load(fixture.StorePath()), 0);
    CRecordTimeWidget widget(&store, nullptr);
    QCOMPARE(DayText(widget.Row(3)->Periods()), expected);
    for (int day : {0, 2, 4})
        QCOMPARE(DayText(widget.Row(day)->Periods()), QString());
}

// Saving an unedited week still writes days 0 to 6, each with six free slots, and no day 7.
void tst_RecordWeek::untouchedWeekSavesFreeSlots()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    CRecordTimeWidget widget(&store, nullptr);
    widget.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    const QString freeDay = QStringList(6, kFreeStored).join(' ');
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(StoredDay(fixture.StorePath(), day), freeDay);
    QCOMPARE(StoredDay(fixture.StorePath(), 7), QStringLiteral("no week"));
}

// Edits Tuesday through the dialog and ticks Friday as well. Both get the new period, while
// Monday's stored one has to stay as it was.
void tst_RecordWeek::dayDialogWritesFlaggedDays()
{
    RecordPlanFixture fixture;
    fixture.Tree().WriteFile(
        QStringLiteral("Organization/backupPeriod.xml"),
        PlanFile("<Week WeekNo=\"1\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"1800\" type=\"1\"/></Week>"));
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    CRecordTimeWidget widget(&store, nullptr);
    // The answer is set up before the button is clicked, because the click does not return until
    // the dialog is closed.
    ModalAnswer<CTimeSect> answer([](CTimeSect* dialog) {
        dialog->findChild<QTimeEdit*>(QStringLiteral("m_edbeg1"))->setTime(QTime(8, 0));
        dialog->findChild<QTimeEdit*>(QStringLiteral("m_edend1"))->setTime(QTime(9, 0));
        dialog->findChild<QCheckBox*>(QStringLiteral("ckb11"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("m_ckfr"))->click();
        dialog->findChild<QToolButton*>(QStringLiteral("btnOk"))->click();
    });
    widget.findChild<QPushButton*>(QStringLiteral("btnSetTues"))->click();
    // Makes sure that the dialog did open, since otherwise the steps in the lambda would not have
    // run.
    QCOMPARE(answer.Count(), 1);
    const QStringList expected = {"", "00:00:00-00:30:00/1", "08:00:00-09:00:00/4", "", "", "08:00:00-09:00:00/4", ""};
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(DayText(widget.Row(day)->Periods()), expected.at(day));
}

// Checks a type and all days before pressing Cancel, so that anything taken over by mistake would
// show up as a period in some row.
void tst_RecordWeek::dayDialogCancelled()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    CRecordTimeWidget widget(&store, nullptr);
    ModalAnswer<CTimeSect> answer([](CTimeSect* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("ckb11"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("m_copyall_checkbox"))->click();
        dialog->findChild<QToolButton*>(QStringLiteral("btnCancel"))->click();
    });
    widget.EditDay(0);
    QCOMPARE(answer.Count(), 1);
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(DayText(widget.Row(day)->Periods()), QString());
}

void tst_RecordWeek::onlySundayHasRuler()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    ShownWeek week(&store);
    QVERIFY(week.Exposed());
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(week.widget.Row(day)->HasRuler(), day == 0);

    // Above the bands, Monday's row is blank and Sunday's holds the ticks and hour numbers.
    const QImage sunday = week.widget.Row(0)->grab(QRect(0, 0, week.widget.Row(0)->width(), 30)).toImage();
    const QImage monday = week.widget.Row(1)->grab(QRect(0, 0, week.widget.Row(1)->width(), 30)).toImage();
    // Counts the different colours in the strip. A blank strip has exactly one, so the check does
    // not depend on which colour the style uses.
    const auto colours = [](const QImage& image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    QCOMPARE(colours(monday), 1);
    QVERIFY(colours(sunday) > 1);
}

// A failed save must show one message and must not emit sig_save, so that listeners do not take
// the plan for stored.
void tst_RecordWeek::failedSaveReported()
{
    RecordPlanFixture fixture;
    // A folder where the file should be: the write fails, also for root.
    QVERIFY(QDir().mkpath(fixture.StorePath()));
    CXmlBackupPeriodTimeManager store;
    store.Load(fixture.StorePath());
    CRecordTimeWidget widget(&store, nullptr);
    QSignalSpy saved(&widget, &CRecordTimeWidget::sig_save);
    MessageBoxAnswer boxes;
    widget.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("RecordPlan.The record plan could not be saved!")});
    QCOMPARE(saved.count(), 0);
}

void tst_RecordWeek::typeBoxesExclusive()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    CRecordTimeWidget widget(&store, nullptr);
    auto* regular = widget.findChild<QCheckBox*>(QStringLiteral("ckbRegular"));
    auto* md = widget.findChild<QCheckBox*>(QStringLiteral("ckbMD"));
    auto* alarm = widget.findChild<QCheckBox*>(QStringLiteral("ckbAlarm"));
    QVERIFY(regular->isChecked());
    QCOMPARE(widget.Row(3)->RecordType(), kRecordRegular);

    // Clicking the box that is already checked must not clear it, as the rows would then have no
    // type to draw with.
    regular->click();
    QVERIFY(regular->isChecked());
    md->click();
    QVERIFY(md->isChecked() && !regular->isChecked() && !alarm->isChecked());
    // The choice applies to the whole week, so each row must have taken over the new type, not
    // just one of them.
    for (int day = 0; day < kRecordPlanDays; ++day)
        QCOMPARE(widget.Row(day)->RecordType(), kRecordMD);
    alarm->click();
    QVERIFY(alarm->isChecked() && !md->isChecked());
    QCOMPARE(widget.Row(6)->RecordType(), kRecordAlarm);
}

void tst_RecordWeek::demoWeekLoads()
{
    RecordPlanFixture fixture;
    CXmlBackupPeriodTimeManager store;
    // The path starts from the environment variable WELO_SOURCE_DIR. If it is not set, the path
    // begins at the file system's root and does not lead to the source tree.
    QCOMPARE(store.Load(qEnvironmentVariable("WELO_SOURCE_DIR") +
                        QStringLiteral("/resources/Organization/backupPeriod.xml")),
             0);
    CRecordTimeWidget widget(&store, nullptr);
    QCOMPARE(DayText(widget.Row(0)->Periods()), QString());
    // Tuesday's last two periods touch at 18:00 and share MD, yet they stay two periods, so
    // loading takes the stored periods as they are and does not join them.
    QCOMPARE(DayText(widget.Row(2)->Periods()),
             QStringLiteral("00:00:00-06:00:00/1 08:00:00-12:00:00/4 13:00:00-18:00:00/6 18:00:00-24:00:00/2"));
    QCOMPARE(DayText(widget.Row(6)->Periods()), QStringLiteral("00:00:00-24:00:00/1"));
}

// Unlike the test of the day rules, this one needs a full application object, because it creates
// widgets.
QTEST_MAIN(tst_RecordWeek)
#include "tst_recordweek.moc"
