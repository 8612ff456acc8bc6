// Log times as text and back, in a zone with daylight saving: the texts and times must be
// those of Qt's own local-time conversion on ordinary days, across both changes of offset
// and across midnight.
#include "LogTimeText.h"

#include <QtTest>

namespace {

// One pattern serves both directions: Qt formats a time with it, LogTimeText must give the same
// text, and then Qt and LogTimeFromText both read that text back and must agree.
const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Takes the fields as local time, so the result depends on TZ, which main sets before the data
// functions call this.
qint64 LocalTime(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch();
}

} // namespace

class tst_LogTimeText : public QObject
{
    Q_OBJECT

private slots:
    void textsAndTimesAreQtsOwn_data();
    void textsAndTimesAreQtsOwn();
    void malformedTextsAreNoTime_data();
    void malformedTextsAreNoTime();
};

void tst_LogTimeText::textsAndTimesAreQtsOwn_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("step_s");

    QTest::newRow("ordinary day, every minute") << LocalTime(2024, 6, 11, 0) << LocalTime(2024, 6, 12, 0) << 60;
    // Steps of 61 and 59 seconds make the seconds field change from sample to sample. This range
    // lasts 31 real hours, not 32, so 111600 / 61 gives 1830 samples; the autumn row lasts 33.
    QTest::newRow("clocks go forward") << LocalTime(2024, 3, 30, 20) << LocalTime(2024, 4, 1, 4) << 61;
    QTest::newRow("clocks go back") << LocalTime(2024, 10, 26, 20) << LocalTime(2024, 10, 28, 4) << 59;
    QTest::newRow("new year, every second") << LocalTime(2024, 12, 31, 23) << LocalTime(2025, 1, 1, 1) << 1;
    QTest::newRow("the start of the epoch") << qint64(0) << qint64(7200) << 17;
}

void tst_LogTimeText::textsAndTimesAreQtsOwn()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, step_s);
    for (qint64 time = from; time < to; time += step_s) {
        const QString expected = QDateTime::fromSecsSinceEpoch(time).toString(kFormat);
        QCOMPARE(LogTimeText(time), expected);
        // Compared with Qt's reading of the text, not with time: in the autumn row 02:30:00 occurs
        // twice, an hour apart, and the text alone cannot tell which was meant.
        QCOMPARE(LogTimeFromText(expected), QDateTime::fromString(expected, kFormat).toSecsSinceEpoch());
    }
}

void tst_LogTimeText::malformedTextsAreNoTime_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("date only") << QStringLiteral("2024-06-11");
    QTest::newRow("letters") << QStringLiteral("2024-06-1x 10:00:00");
    QTest::newRow("no such day") << QStringLiteral("2024-02-30 10:00:00");
    QTest::newRow("no such hour") << QStringLiteral("2024-06-11 24:00:00");
    QTest::newRow("slashes") << QStringLiteral("2024/06/11 10:00:00");
}

void tst_LogTimeText::malformedTextsAreNoTime()
{
    QFETCH(QString, text);
    // 0 marks a refused text, and it is also the epoch's first second, 01:00:00 in Berlin.
    QCOMPARE(LogTimeFromText(text), qint64(0));
}

int main(int argc, char** argv)
{
    // A zone whose offset changes twice a year, whatever the machine's own.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    tst_LogTimeText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logtimetext.moc"
