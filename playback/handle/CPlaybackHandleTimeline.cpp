// The day timeline of a playback by time: one colour value for each second of the day.

#include "CPlaybackHandle.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kLastSecond = 86399;

// Opaque ARGB by record type code 0-5.
constexpr std::array<uint32_t, 6> kColours = {
    0xFFFFF100u, // 0 all kinds
    0xFF0000FFu, // 1 alarm input
    0xFFE78127u, // 2 motion
    0xFF00FF00u, // 3 timed
    0xFFFF0000u, // 4 manual
    0xFF9141FFu, // 5 intelligent
};

int SecondOfDay(const QDateTime& time)
{
    return time.time().msecsSinceStartOfDay() / 1000;
}

// A local day by its first second and the first second of the next. Converting each entry's
// times to local dates cost a time-zone look-up each, most of a timeline of a few hundred
// entries; within a day of 86,400 seconds (no clock change) a second of the day is the distance
// from its start.
struct LocalDay
{
    QDate date;
    qint64 begin = 0;
    qint64 end = 0;

    static LocalDay Of(const QDate& date)
    {
        return {date, QDateTime(date, QTime(0, 0)).toSecsSinceEpoch(),
                QDateTime(date.addDays(1), QTime(0, 0)).toSecsSinceEpoch()};
    }
    bool Holds(qint64 time) const { return date.isValid() && time >= begin && time < end; }
    // The entry's first and last second on this day, as the local dates and times give them: 0
    // for a start on an earlier day, kLastSecond for an end on a later one. False where only the
    // local time can tell (a day with a clock change, or an entry starting after the day or
    // ending before it).
    bool SecondsOf(qint64 from, qint64 to, int* first, int* last) const
    {
        if (end - begin != kLastSecond + 1 || from >= end || to < begin)
            return false;
        *first = from < begin ? 0 : int(from - begin);
        *last = to >= end ? kLastSecond : int(to - begin);
        return true;
    }
};

} // namespace

int CPlaybackHandle::ParseRecordTypeFromName(const char* name, size_t size)
{
    const size_t length = strnlen(name, size);
    for (size_t i = 0; i + 2 < length; ++i) {
        if (name[i] != '[' || name[i + 2] != ']')
            continue;
        switch (name[i + 1]) {
        case 'R':
            return 3;
        case 'M':
            return 4;
        case 'A':
            return 1;
        case 'D':
            return 2;
        case 'I':
            return 5;
        case 'H':
            return 0;
        default:
            return -1;
        }
    }
    return -1;
}

void CPlaybackHandle::DrawTimeline(uint32_t* picture, const VG_Record_Result_Info& result, qint64 dayBegin)
{
    if (!result.pRecords)
        return;
    const QDate searchedDay = dayBegin != 0 ? QDateTime::fromSecsSinceEpoch(dayBegin).date() : QDate();
    LocalDay day = searchedDay.isValid() ? LocalDay::Of(searchedDay) : LocalDay();
    for (int i = 0; i < result.nTotal; ++i) {
        const Record_File_Info_t& entry = result.pRecords[i];
        const int fromName = ParseRecordTypeFromName(entry.szFileName, sizeof(entry.szFileName));
        const int code = fromName >= 0 ? fromName : entry.nRecordType;
        // Picture codes have no colour of their own.
        if (code < 0 || code >= int(kColours.size()))
            continue;
        // Without a searched day each entry is drawn on its own start day; entries of one day
        // share the day's bounds.
        if (!searchedDay.isValid() && !day.Holds(entry.tBegin))
            day = LocalDay::Of(QDateTime::fromSecsSinceEpoch(entry.tBegin).date());
        int first = 0;
        int last = 0;
        if (!day.SecondsOf(entry.tBegin, entry.tEnd, &first, &last)) {
            const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.tBegin);
            const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.tEnd);
            first = start.date() < day.date ? 0 : SecondOfDay(start);
            last = end.date() > day.date ? kLastSecond : SecondOfDay(end);
        }
        if (first < last)
            std::fill(picture + first, picture + std::min(last, int(TIMELINE_SECONDS)), kColours[size_t(code)]);
    }
}
