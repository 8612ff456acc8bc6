#include "LogTimeText.h"

#include <QDateTime>

namespace {

const QString kLogTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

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

} // namespace

QString LogTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(kLogTimeFormat);
}

// Read field by field: a search turns every row's text back into a time, and Qt's general
// format parser costs tens of microseconds per text.
qint64 LogTimeFromText(const QString& text)
{
    static constexpr int kLength = 19;
    if (text.size() != kLength || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return 0;
    const QDate date(FieldNumber(text, 0, 4), FieldNumber(text, 5, 2), FieldNumber(text, 8, 2));
    const QTime time(FieldNumber(text, 11, 2), FieldNumber(text, 14, 2), FieldNumber(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTime(date, time).toSecsSinceEpoch();
}
