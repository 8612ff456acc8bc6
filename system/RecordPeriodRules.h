#pragma once

#include "Record_Period_t.h"

// The rules that keep a record-plan day's kRecordPeriodsPerDay slots in order, shared by the day
// row and the day dialog. Unlike the kit's schedules, a period carries several record types,
// and periods join only with periods whose types contain, or are contained in, their own.

// Adds `period` to the day: it extends the first slot of related types it overlaps or touches,
// takes the first free slot otherwise, and types split off on the way go on to the following
// slots. Returns false when a split-off part found no slot and was dropped.
bool MergeRecordPeriod(Record_Period_t* periods, Record_Period_t period);

// Rebuilds the day by merging its slots, in order, into fresh free slots: periods of a type that
// overlap or touch a slot met earlier are joined, and the periods fill the first slots. One
// pass, so periods that become neighbours only later stay apart.
void NormalizeRecordPeriods(Record_Period_t* periods);
