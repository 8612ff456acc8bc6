#pragma once

#include <QString>

// Times of the log database: local time as "yyyy-MM-dd hh:mm:ss", which sorts like the time,
// so range conditions compare the texts.
QString LogTimeText(qint64 seconds);
// Seconds since 1970 of such a text; 0 when it is not one.
qint64 LogTimeFromText(const QString& text);
