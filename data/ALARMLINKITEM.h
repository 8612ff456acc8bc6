#pragma once

#include <cstdint>

// One channel linked to an alarm: opened in a window of the alarm pop-up when the alarm fires.
struct ALARMLINKITEM
{
    int32_t DevID = 0;
    int16_t Channel = 0;
    int16_t Prepoint = 0;       // PTZ preset to call; 0 none
    int16_t window = 0;         // index of the pop-up window
    int32_t stayTime = 0;       // seconds shown
    int32_t Stream = 2;         // 1 main stream, 2 sub stream
    int32_t Decoder = 0;        // device id of a decoder also switched to the channel; 0 none
    int16_t DecoderChanner = 0; // that decoder's channel
};
