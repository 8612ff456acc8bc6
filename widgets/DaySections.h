#pragma once

#include "Time_Section_t.h"

// The editing rules of one day of a week schedule: kSectionsPerDay slots edited in place. The
// bar and the day dialog both go through them, so a day always ends in the same shape: used
// slots first, in order of first appearance, touching or overlapping periods joined.
namespace DaySections {

constexpr int kSecondsPerDay = 24 * 3600;

// A slot holding the period [beginSec, endSec]; 86400 is written as 24:00:00.
Time_Section_t FromSeconds(int beginSec, int endSec);

// Puts [beginSec, endSec] into the first slot it relates to (an empty slot, one it covers, one
// it lies in or overlaps at either end); false, day unchanged, when it relates to none.
bool AddRange(Time_Section_t* day, int beginSec, int endSec);

// Joins touching and overlapping periods in one pass and moves the used slots to the front.
void Merge(Time_Section_t* day);

// Cuts [beginSec, endSec] out of the day: periods inside it go, periods it overlaps shrink, a
// period it lies strictly inside is split into the first free slot. False, day unchanged,
// when that split finds no free slot.
bool RemoveRange(Time_Section_t* day, int beginSec, int endSec);

// Whether some slot holds the whole of [beginSec, endSec].
bool Covers(const Time_Section_t* day, int beginSec, int endSec);
// Whether some slot holds the second (start <= second <= end).
bool Touches(const Time_Section_t* day, int second);
// Whether cutting [beginSec, endSec] would split a period in two.
bool WouldSplit(const Time_Section_t* day, int beginSec, int endSec);
bool IsFull(const Time_Section_t* day);

} // namespace DaySections
