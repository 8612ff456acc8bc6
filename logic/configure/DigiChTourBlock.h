#pragma once

#include "DEVICEINFO.h"

#include <vector>

// The digital-channel tours of a decoder, configuration command 49: int32, then 64 channel
// entries of 42328 bytes.
constexpr int kDigiChTourChannels = 64;
constexpr int kDigiChEntryBytes = 42328;
constexpr int kDigiChTourBytes = 4 + kDigiChTourChannels * kDigiChEntryBytes;

using DigiChTourBlock = std::vector<char>;

constexpr int DigiChEntryOffset(int channel)
{
    return 4 + channel * kDigiChEntryBytes;
}

// Binds a decoder channel's entry to one source channel of another device. The channel must be
// 0-63.
void LinkDigiChEntry(char* block, int channel, const DEVICEINFO& source, int sourceChannel);
