#pragma once

#include <QString>

// The alarm types the log page offers as a filter, in list order, with their text keys. The
// first, ALARM_TYPE_ANY, is the filter for every type and is no record's type.
struct LogAlarmType
{
    int code;
    const char* key;
};

constexpr int kLogAlarmTypeCount = 12;
extern const LogAlarmType kLogAlarmTypes[kLogAlarmTypeCount];

// The translated text of a record's alarm type; empty for codes without one (9, 10, above 12).
QString LogAlarmTypeText(int code);
