#pragma once

#include "Record_Period_t.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>

// Record-plan days as text for readable comparisons: the used slots as "hh:mm:ss-hh:mm:ss/type"
// joined by spaces in slot order; free slots are left out unless asked for.
inline QString PeriodText(const Record_Period_t& p)
{
    return QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d/%d", p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour,
                             p.EndMin, p.EndSec, p.Type);
}

inline QString DayText(const Record_Period_t* day, bool withFree = false)
{
    QStringList used;
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        if (withFree || !day[k].IsFree())
            used << PeriodText(day[k]);
    }
    return used.join(QLatin1Char(' '));
}

inline Record_Period_t ParsePeriod(const QString& text)
{
    const QStringList typed = text.split(QLatin1Char('/'));
    const QStringList ends = typed.at(0).split(QLatin1Char('-'));
    const QStringList b = ends.at(0).split(QLatin1Char(':'));
    const QStringList e = ends.at(1).split(QLatin1Char(':'));
    return {b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(),    e.at(0).toInt(),
            e.at(1).toInt(), e.at(2).toInt(), typed.at(1).toInt()};
}

// The inverse: "08:00:00-10:00:00/4 09:00:00-11:00:00/6" fills slots 0 and 1, the rest free.
inline void SetDay(Record_Period_t* day, const QString& text)
{
    for (int k = 0; k < kRecordPeriodsPerDay; ++k)
        day[k] = Record_Period_t();
    const QStringList periods = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < periods.size() && k < kRecordPeriodsPerDay; ++k)
        day[k] = ParsePeriod(periods.at(k));
}

// The minutes of the day covered by each type (Regular, MD, Alarm).
using Coverage = std::array<std::bitset<1440>, 3>;

inline Coverage Covered(const Record_Period_t* day)
{
    Coverage coverage;
    const int bits[3] = {kRecordRegular, kRecordMD, kRecordAlarm};
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        for (int t = 0; t < 3; ++t) {
            if (!(day[k].Type & bits[t]))
                continue;
            for (int minute = day[k].BeginSeconds() / 60; minute < day[k].EndSeconds() / 60; ++minute)
                coverage[t].set(minute);
        }
    }
    return coverage;
}
