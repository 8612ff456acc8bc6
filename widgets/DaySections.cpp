/*
 * Edits a day's slots as periods in seconds since midnight, in an array of kSectionsPerDay slots
 * that the caller provides. AddRange changes one slot at most, Merge rebuilds the day by feeding
 * its slots through AddRange, and RemoveRange counts on the used slots being at the front, as
 * Merge leaves them.
 */
#include "DaySections.h"

#include <algorithm>
#include <iterator>

namespace DaySections {

namespace {

void SetBegin(Time_Section_t& slot, int second)
{
    // For example, 45296 becomes 12:34:56: 12 hours leave 2096 seconds, which are 34 minutes and
    // 56 seconds.
    slot.BeginHour = second / 3600;
    slot.BeginMin = second % 3600 / 60;
    slot.BeginSec = second % 60;
}

void SetEnd(Time_Section_t& slot, int second)
{
    slot.EndHour = second / 3600;
    slot.EndMin = second % 3600 / 60;
    slot.EndSec = second % 60;
}

// With the used slots at the front, the result is also their count; a full day gives
// kSectionsPerDay.
int FirstEmpty(const Time_Section_t* day)
{
    for (int k = 0; k < kSectionsPerDay; ++k) {
        if (day[k].IsEmpty())
            return k;
    }
    return kSectionsPerDay;
}

} // namespace

Time_Section_t FromSeconds(int beginSec, int endSec)
{
    Time_Section_t slot;
    SetBegin(slot, beginSec);
    SetEnd(slot, endSec);
    return slot;
}

bool AddRange(Time_Section_t* day, int beginSec, int endSec)
{
    // The first related slot takes the range and later ones are not looked at: adding 9-13 to 8-10
    // and 12-14 gives 8-13 and 12-14, which Merge then joins to 8-14.
    for (int k = 0; k < kSectionsPerDay; ++k) {
        Time_Section_t& slot = day[k];
        const int begin = slot.BeginSeconds();
        const int end = slot.EndSeconds();
        // Both comparisons are strict; a slot sharing one end with a longer range is instead
        // stretched at its other end below.
        if (begin == end || (begin > beginSec && end < endSec)) {
            slot = FromSeconds(beginSec, endSec);
            return true;
        }
        if (begin <= beginSec && end >= endSec)
            return true;
        if (beginSec < begin && begin <= endSec) {
            SetBegin(slot, beginSec);
            return true;
        }
        if (beginSec <= end && end < endSec) {
            SetEnd(slot, endSec);
            return true;
        }
    }
    return false;
}

void Merge(Time_Section_t* day)
{
    // Each source period fills at most one empty slot, so the result fits and AddRange's return
    // value is not needed. An empty period leaves an empty slot empty, which closes gaps.
    Time_Section_t merged[kSectionsPerDay] = {};
    for (int k = 0; k < kSectionsPerDay; ++k) {
        const Time_Section_t& source = day[k];
        AddRange(merged, source.BeginSeconds(), source.EndSeconds());
    }
    std::copy(std::begin(merged), std::end(merged), day);
}

bool RemoveRange(Time_Section_t* day, int beginSec, int endSec)
{
    // Worked on a copy: a split with no free slot leaves the caller's day untouched.
    Time_Section_t work[kSectionsPerDay];
    std::copy(day, day + kSectionsPerDay, work);
    int used = FirstEmpty(work);
    int j = 0;
    while (j < used) {
        Time_Section_t& slot = work[j];
        const int begin = slot.BeginSeconds();
        const int end = slot.EndSeconds();
        // Cutting 9-10 out of 8-12 keeps 8-9 here and appends 10-12. The loop reaches the appended
        // part later and leaves it alone, as it starts where the cut ends.
        if (begin < beginSec && end > endSec) {
            if (used == kSectionsPerDay)
                return false;
            work[used] = FromSeconds(endSec, end);
            ++used;
            SetEnd(slot, beginSec);
        } else if (begin >= beginSec && end <= endSec) {
            // The following slots move down by one, so j stays put to examine the one that moved
            // in.
            std::copy(work + j + 1, work + kSectionsPerDay, work + j);
            work[kSectionsPerDay - 1] = Time_Section_t();
            --used;
            continue;
        } else if (beginSec <= begin && begin < endSec) {
            SetBegin(slot, endSec);
        } else if (beginSec < end && end <= endSec) {
            SetEnd(slot, beginSec);
        }
        ++j;
    }
    std::copy(std::begin(work), std::end(work), day);
    return true;
}

bool Covers(const Time_Section_t* day, int beginSec, int endSec)
{
    return std::any_of(day, day + kSectionsPerDay, [=](const Time_Section_t& slot) {
        return slot.BeginSeconds() <= beginSec && slot.EndSeconds() >= endSec;
    });
}

bool Touches(const Time_Section_t* day, int second)
{
    return Covers(day, second, second);
}

bool WouldSplit(const Time_Section_t* day, int beginSec, int endSec)
{
    // This is the strict test RemoveRange uses for a split: a period sharing just one end with the
    // cut only shrinks.
    return std::any_of(day, day + kSectionsPerDay, [=](const Time_Section_t& slot) {
        return slot.BeginSeconds() < beginSec && endSec < slot.EndSeconds();
    });
}

bool IsFull(const Time_Section_t* day)
{
    return FirstEmpty(day) == kSectionsPerDay;
}

} // namespace DaySections
