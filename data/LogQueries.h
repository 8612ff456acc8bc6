#pragma once

#include "AlarmLogEntry.h"

#include <QString>

#include <cstdint>

// Alarm type code of a search for every type.
enum { ALARM_TYPE_ANY = 13 };

// One row of the operation log: the entry's time field carries the operation's time.
struct Operate_Log_Record_t
{
    Alarm_Log_Entry_t* pEntry = nullptr;
    char szDescription[256] = {}; // UTF-8, zero-terminated
};

// A search of the alarm log; the rows go to the caller's array, which holds nMax entries.
struct Alarm_Log_Query_t
{
    QString strUser;    // empty: the current user
    int nDevID = 0;     // 0 any device
    int nChannel = -1;  // -1 any channel
    int nAlarmType = 0; // ALARM_TYPE_ANY for every type
    int64_t tStart = 0; // included, seconds since 1970
    int64_t tEnd = 0;   // excluded
    int nMax = 100;
    Alarm_Log_Entry_t* pRecords = nullptr;
};

// A search of the operation log; every element of the caller's array points to its own entry.
struct Operate_Log_Query_t
{
    QString strUser;    // empty: the current user
    int64_t tStart = 0; // included
    int64_t tEnd = 0;   // excluded
    Operate_Log_Record_t* pRecords = nullptr;
    int nMax = 0;
};
