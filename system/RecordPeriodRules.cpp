#include "RecordPeriodRules.h"

#include <array>

namespace {

// How a slot [sb, se] lies against the added period [pb, pe].
enum class Placement {
    OverlapsEnd,   // sb <= pb <= se <= pe: the slot grows to pe
    Contains,      // sb <= pb, se > pe: the slot stays
    Before,        // se < pb: no contact
    Inside,        // pb < sb, se <= pe: the slot grows to both ends
    OverlapsBegin, // pb < sb <= pe < se: the slot grows to pb
    After,         // sb > pe: no contact
};

Placement Place(int sb, int se, int pb, int pe)
{
    if (sb <= pb) {
        if (se < pb)
            return Placement::Before;
        return se <= pe ? Placement::OverlapsEnd : Placement::Contains;
    }
    if (sb > pe)
        return Placement::After;
    return se <= pe ? Placement::Inside : Placement::OverlapsBegin;
}

} // namespace

bool MergeRecordPeriod(Record_Period_t* periods, Record_Period_t period)
{
    for (int j = 0; j < kRecordPeriodsPerDay && period.Type != 0; ++j) {
        Record_Period_t& slot = periods[j];
        const int shared = slot.Type & period.Type;
        if (shared != 0 && (slot.Type == shared || period.Type == shared)) {
            const int sb = slot.BeginSeconds();
            const int se = slot.EndSeconds();
            const int pb = period.BeginSeconds();
            const int pe = period.EndSeconds();
            const Placement placement = Place(sb, se, pb, pe);
            if (placement == Placement::Before || placement == Placement::After)
                continue;
            const int newBegin = placement == Placement::Inside || placement == Placement::OverlapsBegin ? pb : sb;
            const int newEnd = placement == Placement::OverlapsBegin || placement == Placement::Contains ? se : pe;
            if (slot.Type == period.Type) {
                slot = Record_Period_t::FromSeconds(newBegin, newEnd, slot.Type);
                period.Type = 0;
            } else if (slot.Type == shared) {
                // The period has more types: the slot takes its own, the rest goes on.
                slot = Record_Period_t::FromSeconds(newBegin, newEnd, slot.Type);
                period.Type &= ~shared;
            } else if (placement == Placement::Contains) {
                // The slot already holds the period with all its types.
                period.Type = 0;
            } else {
                // The slot has more types: it keeps the period's ones over the joined range, and
                // its others, over its old range, go on in the period's place.
                const Record_Period_t rest = Record_Period_t::FromSeconds(sb, se, slot.Type & ~shared);
                slot = Record_Period_t::FromSeconds(newBegin, newEnd, shared);
                period = rest;
            }
        } else if (slot.IsFree()) {
            slot = period;
            period.Type = 0;
        }
    }
    return period.Type == 0;
}

void NormalizeRecordPeriods(Record_Period_t* periods)
{
    std::array<Record_Period_t, kRecordPeriodsPerDay> fresh{};
    for (int j = 0; j < kRecordPeriodsPerDay; ++j)
        MergeRecordPeriod(fresh.data(), periods[j]);
    for (int j = 0; j < kRecordPeriodsPerDay; ++j)
        periods[j] = fresh[j];
}
