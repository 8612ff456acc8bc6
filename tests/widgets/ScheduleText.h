#pragma once

#include "Time_Section_t.h"

#include <QString>
#include <QStringList>

// Days of a week schedule written as text for readable comparisons: the used slots as
// "hh:mm:ss-hh:mm:ss" joined by spaces, empty slots left out unless asked for.
inline QString SlotText(const Time_Section_t& slot)
{
    return QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d", slot.BeginHour, slot.BeginMin, slot.BeginSec,
                             slot.EndHour, slot.EndMin, slot.EndSec);
}

inline QString DayText(const Time_Section_t* day, bool withEmpty = false)
{
    QStringList used;
    for (int k = 0; k < kSectionsPerDay; ++k) {
        if (withEmpty || !day[k].IsEmpty())
            used << SlotText(day[k]);
    }
    return used.join(QLatin1Char(' '));
}

// The inverse for used slots: "09:00:00-10:00:00 11:00:00-12:00:00" fills slots 0 and 1.
inline void SetDay(Time_Section_t* day, const QString& text)
{
    for (int k = 0; k < kSectionsPerDay; ++k)
        day[k] = Time_Section_t();
    const QStringList periods = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < periods.size() && k < kSectionsPerDay; ++k) {
        const QStringList ends = periods.at(k).split(QLatin1Char('-'));
        const QStringList begin = ends.at(0).split(QLatin1Char(':'));
        const QStringList end = ends.at(1).split(QLatin1Char(':'));
        day[k] = {begin.at(0).toInt(), begin.at(1).toInt(), begin.at(2).toInt(),
                  end.at(0).toInt(),   end.at(1).toInt(),   end.at(2).toInt()};
    }
}
