#include "DeviceAlarmState.h"

AlarmBlock<32>* DeviceAlarmState::ChannelBlock(int msgType)
{
    for (int index = 0; index < kChannelTypeCount; ++index) {
        if (kChannelTypes[index] == msgType)
            return &channelBlocks[index];
    }
    return nullptr;
}
