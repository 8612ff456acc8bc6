/*
 * Fills zeroed PTZ records for moves, lens commands and function commands, and maps a function
 * command to the mode it leaves behind. Nothing is stored here.
 */
#include "PtzParamRecord.h"

PtzParamRecord PtzMoveParams(int speed, bool stop)
{
    PtzParamRecord record;
    record.nWord[0] = speed;
    record.nWord[1] = speed;
    record.byStop = stop ? 1 : 0;
    return record;
}

PtzParamRecord PtzLensParams(int speed, bool stop)
{
    PtzParamRecord record;
    record.nWord[1] = speed;
    record.byStop = stop ? 1 : 0;
    return record;
}

PtzParamRecord PtzFunctionParams(int command, int value, bool stop)
{
    PtzParamRecord record;
    switch (command) {
    case PTZ_FUNC_PRESET_CALL:
        record.nWord[1] = value;
        break;
    case PTZ_FUNC_TOUR:
        record.nWord[0] = value;
        record.byStop = stop ? 1 : 0;
        break;
    // The value goes in word 0. The stop argument is ignored, as scan and pattern have separate
    // stop commands (45, 49).
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 53:
    case 54:
        record.nWord[0] = value;
        break;
    default:
        break;
    }
    return record;
}

int PtzModeAfterFunction(int command, bool stop)
{
    switch (command) {
    // One tour command both starts and stops, so the flag picks the mode.
    case PTZ_FUNC_TOUR:
        return stop ? 0 : 3;
    case PTZ_FUNC_PAN_START:
        return 4;
    case PTZ_FUNC_SCAN_START:
        return 1;
    case PTZ_FUNC_PATTERN_START:
        return 2;
    case PTZ_FUNC_PAN_STOP:
    case PTZ_FUNC_SCAN_STOP:
    case PTZ_FUNC_PATTERN_STOP:
        return 0;
    default:
        return -1;
    }
}
