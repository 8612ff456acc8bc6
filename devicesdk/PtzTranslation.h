#pragma once

#include "NySdkApi.h"

// A client PTZ command as the device library takes it.
struct OutsidePtzCommand
{
    int nCommand = 0;
    int nValue1 = 0;
    int nValue2 = 0;
    int nValue3 = 0;
};

// Translates a client PTZ command and arranges its parameter values; false for a command the
// device library has no equivalent for.
bool TranslatePtzCommand(int command, const BRAV_PTZ_PARAM& param, OutsidePtzCommand* outside);
