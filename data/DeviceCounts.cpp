#include "DeviceCounts.h"

#include "CGlobalContext.h"
#include "SdkRecords.h"

#include <algorithm>

namespace {

constexpr int kMaxDeviceCount = static_cast<int>(sizeof(VG_CHANNELNAME_CFG::channels) / sizeof(VG_CHANNELNAME_ENTRY));
constexpr int kMaxListedChannels = CGlobalContext::LIVE_WNDS_PER_PAGE;

bool InRange(int count, int most)
{
    return count >= 0 && count <= most;
}

} // namespace

bool LoginCountsInRange(const DEVLOGININFO& info)
{
    for (int count : {info.nTotalChannel, info.nAlarmChannel, info.nAlarmOutChannel, info.nAnalogChannel,
                      info.nDigitChannel, info.nTalkChannel}) {
        if (!InRange(count, kMaxDeviceCount))
            return false;
    }
    return InRange(info.nExtraChannel, kMaxListedChannels - info.nTotalChannel);
}

int BoundedDeviceCount(int count)
{
    return std::clamp(count, 0, kMaxDeviceCount);
}
