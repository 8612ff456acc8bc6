/*
 * Converts a replay time in minutes to its list position and back.
 */
#include "SystemConfigValues.h"

#include <iterator>

namespace {
// Must stay ascending, as ReplayTimeIndex keeps the last entry reached: 20 minutes gives index 3.
const int kReplayMinutes[] = {1, 5, 10, 15, 30, 60};
} // namespace

int ReplayTimeIndex(int minutes)
{
    int index = 0;
    for (int i = 1; i < static_cast<int>(std::size(kReplayMinutes)); ++i) {
        if (minutes >= kReplayMinutes[i])
            index = i;
    }
    return index;
}

int ReplayTimeMinutes(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kReplayMinutes)))
        return kReplayMinutes[0];
    return kReplayMinutes[index];
}
