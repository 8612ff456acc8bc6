#pragma once

#include <QString>

// The forms in which the settings dialog shows and stores its values.

// The time check's time in Config.ini, with a leading zero: the form the check compares with.
inline QString CheckTimeFormat()
{
    return QStringLiteral("hh:mm");
}

// The replay-time list: 1, 5, 10, 15, 30 and 60 minutes. A stored time shows as the longest
// entry it reaches; anything below 5 minutes as the first.
int ReplayTimeIndex(int minutes);
// The minutes of a list entry; 1 for an index outside the list.
int ReplayTimeMinutes(int index);
