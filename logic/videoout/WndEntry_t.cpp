/*
 * Counts the references on a window entry and deletes it with the last one.
 */
#include "WndEntry_t.h"

void WndEntryAddRef(WndEntry_t* entry)
{
    entry->refCount.fetch_add(1, std::memory_order_relaxed);
}

void WndEntryRelease(WndEntry_t* entry)
{
    // fetch_sub returns the count before the subtraction, so 1 means none is left.
    if (entry->refCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete entry;
}
