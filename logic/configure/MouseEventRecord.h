#pragma once

#include <cstdint>

// A mouse event for a device's own screen, as BRAV_MouseClick takes it (12 bytes).
struct MouseEventRecord
{
    int32_t nEvent = 0;
    int16_t nReserved1 = 0;
    int16_t nX = 0;
    int16_t nY = 0;
    int16_t nReserved2 = 0;
};
static_assert(sizeof(MouseEventRecord) == 12);

// Button 0 (left) down 1, up 2; button 1 (right) down 4, up 5; any other button 3; any other
// action of the first two buttons 0.
int MouseEventCode(int button, int action);
MouseEventRecord MakeMouseEvent(int x, int y, int button, int action);
