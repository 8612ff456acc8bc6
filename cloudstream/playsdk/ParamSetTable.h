#pragma once

#include <cstdint>

// Video codings of a video frame's encType.
constexpr int kEncTypeH264 = 0;
constexpr int kEncTypeH265 = 1;

// NAL unit types the key-frame scan and the record builders look for.
constexpr int kH264NalSlice = 1;
constexpr int kH264NalIdr = 5;
constexpr int kH264NalSps = 7;
constexpr int kH264NalPps = 8;
constexpr int kH265NalIdrWRadl = 19;
constexpr int kH265NalCra = 21;
constexpr int kH265NalVps = 32;
constexpr int kH265NalSps = 33;
constexpr int kH265NalPps = 34;

constexpr int kMaxParamSets = 10;
// Capacity of a decoder configuration record.
constexpr int kConfigRecordBytes = 1024;

// Where a key frame's parameter sets lie: offsets of their NAL unit headers from the start of the
// scanned data and their lengths without the following start code.
struct ParamSetTable
{
    int position[kMaxParamSets] = {};
    int length[kMaxParamSets] = {};
    int count = 0;
};

// NAL unit type of the header byte(s) at nal.
inline int NalUnitType(const uint8_t* nal, int codec)
{
    return codec == kEncTypeH265 ? (nal[0] >> 1) & 0x3F : nal[0] & 0x1F;
}
