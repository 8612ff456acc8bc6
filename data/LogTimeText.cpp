#include "LogTimeText.h"

#include <QDateTime>

namespace {
const QString kLogTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

QString LogTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(kLogTimeFormat);
}

qint64 LogTimeFromText(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, kLogTimeFormat);
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}
