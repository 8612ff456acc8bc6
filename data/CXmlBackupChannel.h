#pragma once

// One channel of the record plan.
struct CXmlBackupChannel
{
    // 2 a video channel, 3 a port, as the record-plan page writes them.
    int channeltype = 0;
    int DevID = 0;
    int ChannelNo = 0;
    char name[36] = {};
};
