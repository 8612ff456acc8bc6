#pragma once

#include "Time_Section_t.h"

// Merges a period read from alarmlink.xml into the six periods of its day. The slots are tested
// from 0: a slot whose period lies strictly inside the new one is replaced; a slot that covers
// the new one stays; a slot whose begin lies in (begin, end] of the new one takes its begin; a
// slot that begins exactly where the new one begins takes its end; an empty slot that matches
// none of these takes the new period. The first slot that acts ends the merge; when none acts
// the period is dropped. A new period that begins inside a slot and ends after it therefore
// becomes a period of its own, and a day's used slots stay in front of its empty ones.
void MergeAlarmPeriod(Time_Section_t* day, const Time_Section_t& period);
