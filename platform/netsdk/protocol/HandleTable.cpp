/*
 * Hands out handles from an atomic counter, so concurrent callers get different numbers.
 */
#include "HandleTable.h"

#include <atomic>

int NextStandInHandle()
{
    static std::atomic<int> next{1};
    return next++;
}
