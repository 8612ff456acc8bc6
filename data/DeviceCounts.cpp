/*
 * Checks and limits the counts that a device reports or a file stores. For a login reply
 * LoginCountsInRange comes first, since HoldPortCounts lowers large counts but lets negative ones
 * through.
 */
#include "DeviceCounts.h"

#include "CGlobalContext.h"
#include "SdkRecords.h"

#include <algorithm>

namespace {

// Taken from the size of the shared record's array, so the limit follows when that array changes.
constexpr int kMostVideoChannels =
    static_cast<int>(sizeof(VG_CHANNELNAME_CFG::channels) / sizeof(VG_CHANNELNAME_ENTRY));
constexpr int kMostListedChannels = CGlobalContext::LIVE_WNDS_PER_PAGE;
constexpr int kMostAlarmInputs = ALARM_STATE_CHANNELS;
constexpr int kMostAlarmOutputs = 256;
constexpr int kMostTalkChannels = 256;
// An alarm output's number travels in 16 bits of the switch request.
static_assert(kMostAlarmOutputs <= 65536);

bool InRange(int count, int most)
{
    return count >= 0 && count <= most;
}

// True when the count was lowered.
bool Hold(int* count, int most)
{
    if (*count <= most)
        return false;
    *count = most;
    return true;
}

} // namespace

bool LoginCountsInRange(const DEVLOGININFO& info)
{
    for (int count : {info.nAlarmChannel, info.nAlarmOutChannel, info.nTalkChannel}) {
        if (count < 0)
            return false;
    }
    for (int count : {info.nTotalChannel, info.nAnalogChannel, info.nDigitChannel}) {
        if (!InRange(count, kMostVideoChannels))
            return false;
    }
    // The extra channels get what the total leaves of a page. If the total alone exceeds the page,
    // the limit is negative and every extra count fails, 0 included.
    return InRange(info.nExtraChannel, kMostListedChannels - info.nTotalChannel);
}

bool HoldPortCounts(DEVLOGININFO* info)
{
    // Each result gets its own variable because a single || chain would stop at the first lowered
    // count and leave the rest unheld.
    const bool inputs = Hold(&info->nAlarmChannel, kMostAlarmInputs);
    const bool outputs = Hold(&info->nAlarmOutChannel, kMostAlarmOutputs);
    const bool talk = Hold(&info->nTalkChannel, kMostTalkChannels);
    return inputs || outputs || talk;
}

int BoundedChannelCount(int count)
{
    return std::clamp(count, 0, kMostVideoChannels);
}

int BoundedAlarmInputCount(int count)
{
    return std::clamp(count, 0, kMostAlarmInputs);
}
