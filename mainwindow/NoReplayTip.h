#pragma once

#include <QString>

// What the operator is told when an instant replay asked for did not come: why (a
// ReplayRefusal), for which channel ("Demo DVR:CH01", the window's title) and, where the
// recordings were looked for, over how many minutes. Any thread.
QString NoReplayTipText(int refusal, const QString& channelTitle, int replayMinutes);
