// The clip dialog: the times it builds on the clip's local day, also across a daylight-saving
// change, the refusal of an empty or reversed clip, and closing without a clip.

#include "CInitLanguage.h"
#include "CTimeClipDialog.h"
#include "../widgets/WidgetFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// QDateTime without a zone argument means local time, so the result follows the TZ that
// initTestCase sets. On 2024-03-05, an hour ahead of UTC, 07:08:09 becomes 06:08:09 UTC, which is
// 1709618889.
qint64 Local(const QDate& day, const QTime& time)
{
    return QDateTime(day, time).toSecsSinceEpoch();
}

} // namespace

// Each test seeds m_clip by hand, drives the dialog's widgets from inside its event loop through
// Run, and checks the result code and m_clip once the dialog has closed.
class tst_TimeClipDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clipTakesTheTimesOnTheClipsDay_data();
    void clipTakesTheTimesOnTheClipsDay();
    void emptyOrReversedClipIsRefused_data();
    void emptyOrReversedClipIsRefused();
    void closingReturnsNoClip();

private:
    // Runs the dialog modally; the action runs inside its event loop.
    int Run(CTimeClipDialog& dialog, const std::function<void()>& action);

    std::unique_ptr<WidgetFixture> m_fixture;
};

void tst_TimeClipDialog::initTestCase()
{
    // Summer time starts on 2024-03-31 here: that day has 23 hours.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ. Both steps must come before the first Local call,
    // or the expected times would be built in the machine's own zone.
    tzset();
}

void tst_TimeClipDialog::init()
{
    m_fixture = std::make_unique<WidgetFixture>();
}

void tst_TimeClipDialog::cleanup()
{
    m_fixture.reset();
}

int tst_TimeClipDialog::Run(CTimeClipDialog& dialog, const std::function<void()>& action)
{
    // The action is queued before exec and runs once the modal loop turns. It has to close the
    // dialog, because exec does not return until then.
    QTimer::singleShot(0, &dialog, action);
    return dialog.exec();
}

void tst_TimeClipDialog::clipTakesTheTimesOnTheClipsDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("playing");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<qint64>("length_s");

    QTest::newRow("defaults cover the day") << QDate(2024, 3, 5) << QTime(7, 8, 9) << QTime(0, 0, 0)
                                            << QTime(23, 59, 59) << qint64(86399);
    QTest::newRow("a short clip") << QDate(2024, 3, 5) << QTime(23, 30, 0) << QTime(7, 8, 9) << QTime(7, 18, 0)
                                  << qint64(591);
    // The clocks skip an hour, so 00:00:00 to 23:59:59 lasts 86399 - 3600 = 82799 seconds.
    QTest::newRow("the day summer time starts") << QDate(2024, 3, 31) << QTime(12, 0, 0) << QTime(0, 0, 0)
                                                << QTime(23, 59, 59) << qint64(86399 - 3600);
    // 01:00 comes before the repeated hour and 23:00 after it, so the 22 hours on the clock last
    // 23 hours, 82800 seconds.
    QTest::newRow("the day summer time ends") << QDate(2024, 10, 27) << QTime(23, 0, 0) << QTime(1, 0, 0)
                                              << QTime(23, 0, 0) << qint64(22 * 3600 + 3600);
}

void tst_TimeClipDialog::clipTakesTheTimesOnTheClipsDay()
{
    QFETCH(QDate, day);
    QFETCH(QTime, playing);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(qint64, length_s);

    CTimeClipDialog dialog(nullptr);
    dialog.m_clip.lDevID = 3;
    dialog.m_clip.nChannel = 2;
    // The playing time tells the dialog which day the clip is on; its time of day must not show up
    // in the result.
    dialog.m_clip.tBegin = int32_t(Local(day, playing));
    dialog.m_clip.tEnd = dialog.m_clip.tBegin;
    const int result = Run(dialog, [&] {
        dialog.findChild<QTimeEdit*>(QStringLiteral("StartTimeEdit"))->setTime(start);
        dialog.findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"))->setTime(end);
        dialog.findChild<QPushButton*>(QStringLiteral("btnDownSeleted"))->click();
    });
    QCOMPARE(result, 1);
    QCOMPARE(qint64(dialog.m_clip.tBegin), Local(day, start));
    QCOMPARE(qint64(dialog.m_clip.tEnd), Local(day, end));
    QCOMPARE(QDateTime::fromSecsSinceEpoch(dialog.m_clip.tBegin).date(), day);
    // Adding seconds of the day to midnight would fail here on 2024-03-31: 86399 seconds after
    // midnight is already 00:59:59 on 1 April.
    QCOMPARE(QDateTime::fromSecsSinceEpoch(dialog.m_clip.tEnd).date(), day);
    QCOMPARE(qint64(dialog.m_clip.tEnd) - dialog.m_clip.tBegin, length_s);
    QCOMPARE(dialog.m_clip.lDevID, 3);
    QCOMPARE(int(dialog.m_clip.nChannel), 2);
}

void tst_TimeClipDialog::emptyOrReversedClipIsRefused_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::newRow("equal") << QTime(8, 0, 0) << QTime(8, 0, 0);
    // One second the wrong way round, the smallest reversal the edits can express.
    QTest::newRow("reversed") << QTime(9, 0, 0) << QTime(8, 59, 59);
}

void tst_TimeClipDialog::emptyOrReversedClipIsRefused()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);

    const QDate day(2024, 3, 5);
    CTimeClipDialog dialog(nullptr);
    dialog.m_clip.tBegin = int32_t(Local(day, QTime(12, 0, 0)));
    auto* startEdit = dialog.findChild<QTimeEdit*>(QStringLiteral("StartTimeEdit"));
    auto* endEdit = dialog.findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"));
    auto* download = dialog.findChild<QPushButton*>(QStringLiteral("btnDownSeleted"));
    auto* hint = dialog.findChild<QLabel*>(QStringLiteral("labHint"));
    bool stayedOpen = false;
    QString shown;
    const int result = Run(dialog, [&] {
        startEdit->setTime(start);
        endEdit->setTime(end);
        download->click();
        // Read while the loop still runs, since the dialog is hidden once exec has returned,
        // whatever the first press did.
        stayedOpen = dialog.isVisible();
        shown = hint->text();
        // A second press recomputes both from the same day.
        endEdit->setTime(QTime(23, 0, 0));
        // This press is accepted, as 23:00 is later than both start times, and it ends the loop so
        // that Run returns 1.
        download->click();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(shown, TranslateKey("PlayBack.Start time is greater than or equal to the end time!"));
    QCOMPARE(result, 1);
    QCOMPARE(qint64(dialog.m_clip.tBegin), Local(day, start));
    QCOMPARE(qint64(dialog.m_clip.tEnd), Local(day, QTime(23, 0, 0)));
}

void tst_TimeClipDialog::closingReturnsNoClip()
{
    CTimeClipDialog dialog(nullptr);
    // 07:08:09 on 2024-03-05 in the test's zone. Closing must leave both ends exactly as they
    // were.
    dialog.m_clip.tBegin = 1709618889;
    dialog.m_clip.tEnd = 1709618889;
    const int result = Run(dialog, [&] { dialog.slot_Closewindow(); });
    QCOMPARE(result, 0);
    QCOMPARE(dialog.m_clip.tBegin, 1709618889);
    QCOMPARE(dialog.m_clip.tEnd, 1709618889);
}

QTEST_MAIN(tst_TimeClipDialog)
#include "tst_timeclipdialog.moc"
