#include "LogTimeText.h"

#include <QDateTime>

namespace {

const QString kLogTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr qint64 kDay_s = 86400;
constexpr int kTextLength = 19;

// The number in a fixed-width field of digits; -1 when a character is not a digit.
int FieldNumber(QStringView text, int from, int width)
{
    int value = 0;
    for (const QChar c : text.mid(from, width)) {
        if (!c.isDigit())
            return -1;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// A local calendar day without a change of UTC offset: a time of it is its start plus the
// seconds since local midnight. Every conversion through the time zone asks the C library,
// which looks at the zone file each time; the log writes and searches convert a time per row,
// and rows of one day follow one another, so each thread keeps the last day it met.
struct UniformDay
{
    QDate date;
    qint64 start_s = 0;
    bool uniform = false;
};

UniformDay DayOf(const QDate& date)
{
    UniformDay day;
    day.date = date;
    const QDateTime start = date.startOfDay();
    const QDateTime next = date.addDays(1).startOfDay();
    day.start_s = start.toSecsSinceEpoch();
    const qint64 end_s = next.toSecsSinceEpoch();
    day.uniform = end_s - day.start_s == kDay_s &&
                  start.offsetFromUtc() == QDateTime::fromSecsSinceEpoch(end_s - 1).offsetFromUtc();
    return day;
}

thread_local UniformDay t_lastDay;

// The last day met by this thread, made the day of `date` when it was another.
const UniformDay& CachedDay(const QDate& date)
{
    if (t_lastDay.date != date)
        t_lastDay = DayOf(date);
    return t_lastDay;
}

void AppendDigits(QString& text, int value, int width)
{
    for (int divisor = width == 4 ? 1000 : 10; divisor > 0; divisor /= 10)
        text += QChar(u'0' + value / divisor % 10);
}

} // namespace

QString LogTimeText(qint64 seconds)
{
    const UniformDay& last = t_lastDay;
    if (!last.uniform || seconds < last.start_s || seconds >= last.start_s + kDay_s) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
        if (!CachedDay(time.date()).uniform || time.date().year() < 0 || time.date().year() > 9999)
            return time.toString(kLogTimeFormat);
    }
    const int ofDay_s = static_cast<int>(seconds - t_lastDay.start_s);
    const QDate& date = t_lastDay.date;
    QString text;
    text.reserve(kTextLength);
    AppendDigits(text, date.year(), 4);
    text += u'-';
    AppendDigits(text, date.month(), 2);
    text += u'-';
    AppendDigits(text, date.day(), 2);
    text += u' ';
    AppendDigits(text, ofDay_s / 3600, 2);
    text += u':';
    AppendDigits(text, ofDay_s / 60 % 60, 2);
    text += u':';
    AppendDigits(text, ofDay_s % 60, 2);
    return text;
}

// Read field by field: a search turns every row's text back into a time, and Qt's general
// format parser costs tens of microseconds per text.
qint64 LogTimeFromText(const QString& text)
{
    if (text.size() != kTextLength || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return 0;
    const QDate date(FieldNumber(text, 0, 4), FieldNumber(text, 5, 2), FieldNumber(text, 8, 2));
    const QTime time(FieldNumber(text, 11, 2), FieldNumber(text, 14, 2), FieldNumber(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return 0;
    const UniformDay& day = CachedDay(date);
    if (!day.uniform)
        return QDateTime(date, time).toSecsSinceEpoch();
    return day.start_s + time.msecsSinceStartOfDay() / 1000;
}
