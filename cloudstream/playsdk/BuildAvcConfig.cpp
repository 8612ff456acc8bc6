/*
 * Builds an avcC record from H.264 parameter sets already located in a frame's prefix. It picks
 * one SPS and one PPS, checks the sizes, and then writes the record front to back. All checks come
 * before the first write, so a return of -1 leaves record and length untouched.
 */
#include "ConfigRecords.h"

#include <cstring>

namespace {

// Bytes of the record besides the two NAL units.
constexpr int kAvcRecordOverheadBytes = 11;
// The SPS bytes 1..3 become the profile, compatibility and level of the record.
constexpr int kMinAvcSpsBytes = 4;

} // namespace

int BuildAvcConfig(const uint8_t* prefix, const ParamSetTable& table, uint8_t* record, int capacity, int& length)
{
    int sps = -1;
    int pps = -1;
    // A later set of the same type replaces an earlier one.
    for (int i = 0; i < table.count; ++i) {
        const int type = NalUnitType(prefix + table.position[i], kEncTypeH264);
        if (type == kH264NalSps)
            sps = i;
        else if (type == kH264NalPps)
            pps = i;
    }
    if (sps < 0 || pps < 0 || table.length[sps] < kMinAvcSpsBytes)
        return -1;
    const int spsBytes = table.length[sps];
    const int ppsBytes = table.length[pps];
    // The 11 bytes are 6 up to the SPS count, 2 of SPS length, 1 of PPS count and 2 of PPS length:
    // 20 + 4 bytes of units give 35.
    const int total = kAvcRecordOverheadBytes + spsBytes + ppsBytes;
    if (total > capacity || spsBytes > 0xFFFF || ppsBytes > 0xFFFF)
        return -1;
    const uint8_t* spsNal = prefix + table.position[sps];
    uint8_t* out = record;
    *out++ = 1; // configurationVersion
    *out++ = spsNal[1];
    *out++ = spsNal[2];
    *out++ = spsNal[3];
    *out++ = 0xFF; // lengthSizeMinusOne 3
    *out++ = 0xE1; // one SPS
    *out++ = static_cast<uint8_t>(spsBytes >> 8);
    *out++ = static_cast<uint8_t>(spsBytes);
    std::memcpy(out, spsNal, static_cast<size_t>(spsBytes));
    out += spsBytes;
    *out++ = 1; // one PPS
    *out++ = static_cast<uint8_t>(ppsBytes >> 8);
    *out++ = static_cast<uint8_t>(ppsBytes);
    std::memcpy(out, prefix + table.position[pps], static_cast<size_t>(ppsBytes));
    length = total;
    return 0;
}
