#pragma once

#include "SdkRecords.h"

// The small records the central store copies in and out.

// Assignment of a device channel to an organisation.
struct ORGCHANNELINFO
{
    int ID = 0; // device id
    int OrgID = 0;
    int ChannelNo = 0;
};

inline bool operator==(const ORGCHANNELINFO& a, const ORGCHANNELINFO& b)
{
    return a.ID == b.ID && a.OrgID == b.OrgID && a.ChannelNo == b.ChannelNo;
}

// One device of an organisation tree.
struct DEVSTATUSINFO
{
    int nDevId = 0;
    int nOrgId = 0;
    int LoginHandle = 0;
    int DevFac = 0;
    int nStatus = 0; // the store's device status: 2 logged in
};

// One network SDK factory named in the SDK description file.
struct SDKFACINFO
{
    int fac = 0;
    char Info[256] = {}; // display name
};

// A tour point handed to the store.
struct TOURPOINTINFO
{
    unsigned short nChannel = 0;
    unsigned short nTourNo = 0;
    PRESETINFO point = {};
};

// Live-view state of a channel, six words written and read whole.
struct CHANNELSTATEINFO
{
    int nStreamOpen = 0;  // word 0: 1 while the live stream is open
    int nStreamType = 0;  // word 1: the stream type open
    int nStreamTypes = 0; // word 2: bit n-1 set while stream type n is open
    int nOpenResult = 1;  // word 3: 1 once the last open request was answered
    int nOpenArg = 0;     // word 4: the open argument of the first window; 1 lets the stream switch
    int nSwitchReady = 1; // word 5: 0 while a stream switch is under way
};

// The PTZ function running on a channel (16 bytes).
struct PTZSTATEINFO
{
    int nMode = 0; // 0 idle, 1 scan, 2 pattern, 3 tour, 4 pan
    unsigned char byAuxFlag = 0;
    unsigned char byWiperFlag = 0;
    unsigned char byReserved[2] = {};
    int nDevId = 0;
    int nValue = 0;
};

static_assert(sizeof(PTZSTATEINFO) == 16 && sizeof(CHANNELSTATEINFO) == 24);
