/*
 * Rewrites the mode, mask and channel fields of a split record in place and leaves its other bytes
 * alone. The buffer must reach at least through byte 13.
 */
#include "ScreenDivRecord.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kModeOneChannel = 0;
constexpr int kModeAllChannels = 2;
constexpr int kMaskBits = 32;

void PutInt(unsigned char* record, int offset, uint32_t value)
{
    std::memcpy(record + offset, &value, sizeof(value));
}

} // namespace

int ScreenDivMode(const unsigned char* record)
{
    int32_t mode = 0;
    std::memcpy(&mode, record + kScreenDivModeOffset, sizeof(mode));
    return mode;
}

void SetSingleChannelDiv(unsigned char* record, int channel)
{
    PutInt(record, kScreenDivModeOffset, kModeOneChannel);
    // A channel outside the mask's 32 bits has no bit to set.
    const uint32_t mask = channel >= 0 && channel < kMaskBits ? 1u << channel : 0u;
    PutInt(record, kScreenDivMaskOffset, mask);
    // Only the low byte is kept: channel 40 has an empty mask but still writes 40 here.
    record[kScreenDivChannelOffset] = static_cast<unsigned char>(channel);
    record[kScreenDivChannelOffset + 1] = 0;
}

void SetAllChannelsDiv(unsigned char* record, int totalChannels)
{
    PutInt(record, kScreenDivModeOffset, kModeAllChannels);
    uint32_t mask = 0;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is set directly; 4 channels
    // give 0xF.
    if (totalChannels >= kMaskBits)
        mask = 0xFFFFFFFFu;
    else if (totalChannels > 0)
        mask = (1u << totalChannels) - 1u;
    PutInt(record, kScreenDivMaskOffset, mask);
    record[kScreenDivChannelOffset] = 0;
    record[kScreenDivChannelOffset + 1] = 0;
}
