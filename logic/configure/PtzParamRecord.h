#pragma once

#include <cstdint>

// The parameter record of every PTZ call (24 bytes, zero-filled first).
struct PtzParamRecord
{
    int32_t nWord[5] = {};
    uint8_t byStop = 0; // byte 20: the stop flag of moves, lens and command 14
    uint8_t byRead = 0; // byte 21: 1 when presets or tours are read
    uint8_t byReserved[2] = {};
};
static_assert(sizeof(PtzParamRecord) == 24);

// The PTZ function commands that carry parameters or change a channel's PTZ mode.
enum PtzFunctionCommand {
    PTZ_FUNC_PRESET_CALL = 11,
    PTZ_FUNC_TOUR = 14,
    PTZ_FUNC_PAN_START = 40,
    PTZ_FUNC_PAN_STOP = 41,
    PTZ_FUNC_SCAN_START = 44,
    PTZ_FUNC_SCAN_STOP = 45,
    PTZ_FUNC_PATTERN_START = 48,
    PTZ_FUNC_PATTERN_STOP = 49,
};

// Direction moves and lens commands: the speed in word 0 and 1 (moves) or word 1 (lens).
PtzParamRecord PtzMoveParams(int speed, bool stop);
PtzParamRecord PtzLensParams(int speed, bool stop);
// A function command's record by its command number.
PtzParamRecord PtzFunctionParams(int command, int value, bool stop);
// The PTZ mode a successful function command leaves on its channel; -1 when it leaves the
// stored state alone.
int PtzModeAfterFunction(int command, bool stop);
