#pragma once

#include "SdkRecords.h"

#include <cstdint>

// One device report as the network SDK's message callback delivered it, queued for the alarm
// worker.
struct AlarmQueueItem
{
    int32_t nDevId = 0;
    int32_t nLoginHandle = 0;
    char szReserved[64] = {};
    int32_t nMsgType = 0;
    uint8_t byData[256] = {}; // one state byte per channel, 0 = no alarm
    int32_t nLength = 0;      // the number of bytes the SDK passed, which may exceed byData
};

// The last reported state of each channel of one alarm type.
template <int Channels>
struct AlarmBlock
{
    static constexpr int kChannels = Channels;
    uint8_t byState[Channels] = {};
    uint32_t nStartTime[Channels] = {}; // seconds since 1970 of the channel's last start
    uint8_t byEndReported[Channels] = {};
};

// What the alarm worker knows of one device's alarms; all zero at every login and logout.
struct DeviceAlarmState
{
    // Types with a state per channel, in block order.
    static constexpr int kChannelTypes[] = {0, 1, 3, 2, 8, 11, 12, 5};
    static constexpr int kChannelTypeCount = 8;
    // The device-wide type (disk full).
    static constexpr int kDeviceType = 4;
    static constexpr int kMotionType = 1;

    AlarmBlock<ALARM_STATE_CHANNELS> channelBlocks[kChannelTypeCount];
    AlarmBlock<1> deviceBlock;
    int32_t nDevId = 0;

    // The block of a per-channel type; null for the device-wide type and unknown types.
    AlarmBlock<ALARM_STATE_CHANNELS>* ChannelBlock(int msgType);
};
