/*
 * Finds a type's block by its position in kChannelTypes: type 3 gives channelBlocks[2].
 */
#include "DeviceAlarmState.h"

AlarmBlock<ALARM_STATE_CHANNELS>* DeviceAlarmState::ChannelBlock(int msgType)
{
    for (int index = 0; index < kChannelTypeCount; ++index) {
        if (kChannelTypes[index] == msgType)
            return &channelBlocks[index];
    }
    return nullptr;
}
