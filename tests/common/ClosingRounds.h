#pragma once

#include <QtGlobal>

// The rounds of a test that closes pages while they play: its own count, or
// WELO_CLOSING_ROUNDS when that asks for more, so a sanitizer run can go longer than the
// default suite.
inline int ClosingRounds(int defaultRounds)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("WELO_CLOSING_ROUNDS", &ok);
    return ok && asked > defaultRounds ? asked : defaultRounds;
}
