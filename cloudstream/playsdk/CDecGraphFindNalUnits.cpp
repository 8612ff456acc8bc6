/*
 * Finds the first slice of an Annex B key frame and the parameter sets ahead of it. One pass over
 * the start codes notes where each NAL unit begins and stops at the slice; a second measures the
 * parameter sets between those marks. The outputs are written only on success: with no slice
 * found, the head of the data is logged and -1 returned.
 */
#include "CDecGraph.h"

#include "PlaySdkLogTag.h"
#include "SdkLog.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kHexDumpBytes = 200;

// The first slice of a key frame. An H.264 key frame need not be an IDR picture: encoders with
// open GOPs, and muxers at a scene cut's I picture, mark I slices with a recovery point as key.
bool IsSliceType(int type, int codec)
{
    if (codec == kEncTypeH265)
        return type >= kH265NalIdrWRadl && type <= kH265NalCra;
    return type == kH264NalIdr || type == kH264NalSlice;
}

bool IsParamSetType(int type, int codec)
{
    // The VPS, SPS and PPS type numbers are consecutive, so this range takes exactly those three.
    if (codec == kEncTypeH265)
        return type >= kH265NalVps && type <= kH265NalPps;
    return type == kH264NalSps || type == kH264NalPps;
}

void LogScanFailure(const uint8_t* data, int size, int codec)
{
    SdkLog(4, kPlaySdkLogTag, "find sps error, enc type=%d\n", codec);
    std::string dump;
    const int count = size < kHexDumpBytes ? size : kHexDumpBytes;
    for (int i = 0; i < count; ++i) {
        char hex[4] = {};
        std::snprintf(hex, sizeof(hex), "%x ", data[i]);
        dump += hex;
    }
    SdkLog(4, kPlaySdkLogTag, "%s", dump.c_str());
}

} // namespace

int CDecGraph::FindNalUnits(const uint8_t* data, int size, int codec, int& prefixLength, ParamSetTable& table)
{
    int positions[kMaxParamSets] = {};
    int found = 0;
    int slice = -1;
    int prefix = 0;
    // Five bytes must remain: the start code and the two bytes of an H.265 header. Units of other
    // types use a slot too, so the slice has to be among the first kMaxParamSets units.
    for (int i = 0; i + 5 <= size && found < kMaxParamSets; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        positions[found] = i + 3;
        if (IsSliceType(NalUnitType(data + i + 3, codec), codec)) {
            slice = found;
            prefix = i;
            // Zeros before the three-byte start code belong to it, not to the prefix: with 00 00
            // 00 01 at offset 40 the match is at 41 and the prefix is 40.
            if (i > 0 && data[i - 1] == 0) {
                --prefix;
                if (i > 1 && data[i - 2] == 0)
                    --prefix;
            }
            break;
        }
        ++found;
        i += 2;
    }
    if (slice < 0) {
        LogScanFailure(data, size, codec);
        return -1;
    }
    table = ParamSetTable();
    for (int n = 0; n < slice; ++n) {
        const int position = positions[n];
        if (!IsParamSetType(NalUnitType(data + position, codec), codec))
            continue;
        const int next = positions[n + 1];
        int length = next - position - 3;
        // The same zeros are taken off the unit before. From position 4 to a next of 24 the length
        // is 17, or 16 when byte 20 is a start code's leading zero. The 01 before position ends
        // the trimming, so the length cannot go negative.
        if (data[next - 4] == 0) {
            --length;
            if (data[next - 5] == 0)
                --length;
        }
        table.position[table.count] = position;
        table.length[table.count] = length;
        ++table.count;
    }
    prefixLength = prefix;
    SdkLog(2, kPlaySdkLogTag, "sps_pps_vps len=%d", prefix);
    return 0;
}
