#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An AAC AudioSpecificConfig (ISO/IEC 14496-3) as a sequence header carries it, read for what
// FFmpeg's decoder needs: a sampling rate written out in 24 bits that the table holds is
// rewritten as its index (the decoder takes only indices), the rest kept as it came. Any thread.
struct AacSpecificConfig
{
    // Empty when the set-up cannot be read; why then says what is wrong with it.
    std::vector<uint8_t> bytes;
    std::string why;
    int objectType = 0;
    // The rate and channels the sound is played at as far as the set-up says (SBR's doubled
    // rate, parametric stereo's two channels); the decoded frames say for certain. 0: unknown.
    int rate = 0;
    int channels = 0;
};

AacSpecificConfig ReadAacSpecificConfig(const uint8_t* config, int configBytes);
