/*
 * Packs a click into the device's fixed record: button and action become one event code, and the
 * coordinates are cut to 16 bits.
 */
#include "MouseEventRecord.h"

int MouseEventCode(int button, int action)
{
    if (button != 0 && button != 1)
        return 3;
    if (action == 0)
        return button == 0 ? 1 : 4;
    if (action == 1)
        return button == 0 ? 2 : 5;
    return 0;
}

MouseEventRecord MakeMouseEvent(int x, int y, int button, int action)
{
    MouseEventRecord record;
    record.nEvent = MouseEventCode(button, action);
    record.nX = static_cast<int16_t>(x);
    record.nY = static_cast<int16_t>(y);
    return record;
}
