/*
 * Compares one slot at a time with the new period, in seconds of the day, and writes the first
 * result other than None into the day's slots in place.
 */
#include "AlarmPeriodMerge.h"

namespace {

enum class MergeAction { None, Take, Covered, ExtendBegin, ExtendEnd };

MergeAction ActionFor(const Time_Section_t& slot, int newBegin, int newEnd)
{
    const int slotBegin = slot.BeginSeconds();
    const int slotEnd = slot.EndSeconds();
    if (slotBegin > newBegin && slotEnd < newEnd)
        return MergeAction::Take;
    if (slotBegin <= newBegin && slotEnd >= newEnd)
        return MergeAction::Covered;
    // Touching ends join: slot 12:00-18:00 with new 08:00-12:00 becomes 08:00-18:00. The slot ends
    // no earlier than the new period here, so its own end is kept.
    if (slotBegin > newBegin && slotBegin <= newEnd)
        return MergeAction::ExtendBegin;
    // Only equal begins get this far. An unused 00:00-00:00 slot does too when the new period
    // starts at midnight, and setting its end gives the same result as Take.
    if (slotBegin >= newBegin && slotBegin < newEnd)
        return MergeAction::ExtendEnd;
    return slot.IsEmpty() ? MergeAction::Take : MergeAction::None;
}

} // namespace

void MergeAlarmPeriod(Time_Section_t* day, const Time_Section_t& period)
{
    const int newBegin = period.BeginSeconds();
    const int newEnd = period.EndSeconds();
    for (int index = 0; index < kSectionsPerDay; ++index) {
        Time_Section_t& slot = day[index];
        switch (ActionFor(slot, newBegin, newEnd)) {
        case MergeAction::None:
            continue;
        case MergeAction::Take:
            slot = period;
            return;
        case MergeAction::Covered:
            return;
        case MergeAction::ExtendBegin:
            slot.BeginHour = period.BeginHour;
            slot.BeginMin = period.BeginMin;
            slot.BeginSec = period.BeginSec;
            return;
        case MergeAction::ExtendEnd:
            slot.EndHour = period.EndHour;
            slot.EndMin = period.EndMin;
            slot.EndSec = period.EndSec;
            return;
        }
    }
}
