// The day timeline of a playback by time: one colour value for each second of the day.

#include "CPlaybackHandle.h"

#include <QDateTime>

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
    for (int i = 0; i < result.nTotal; ++i) {
        const Record_File_Info_t& entry = result.pRecords[i];
        const int fromName = ParseRecordTypeFromName(entry.szFileName, sizeof(entry.szFileName));
        const int code = fromName >= 0 ? fromName : entry.nRecordType;
        // Picture codes have no colour of their own.
        if (code < 0 || code >= int(kColours.size()))
            continue;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.tBegin);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.tEnd);
        const QDate day = searchedDay.isValid() ? searchedDay : start.date();
        const int first = start.date() < day ? 0 : SecondOfDay(start);
        const int last = end.date() > day ? kLastSecond : SecondOfDay(end);
        for (int second = first; second < last && second < TIMELINE_SECONDS; ++second)
            picture[second] = kColours[size_t(code)];
    }
}
