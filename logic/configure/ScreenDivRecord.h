#pragma once

// The screen split of a decoder, configuration command 5 (2624 bytes): int32; int32 split mode
// (0 one channel, 2 all channels); int32 channel mask (bit n = channel n); byte channel; byte 0;
// the rest as the device reported it.
constexpr int kScreenDivBytes = 2624;
constexpr int kScreenDivModeOffset = 4;
constexpr int kScreenDivMaskOffset = 8;
constexpr int kScreenDivChannelOffset = 12;

// The split mode stored in a block read from the device.
int ScreenDivMode(const unsigned char* record);
// One channel shown alone (mode 0, that channel's bit) or every channel of the decoder (mode 2,
// its lowest totalChannels bits; 32 or more set them all).
void SetSingleChannelDiv(unsigned char* record, int channel);
void SetAllChannelsDiv(unsigned char* record, int totalChannels);
