// Parameter sets a stream carries in its key frames rather than in its sequence header.
#include "CStreamUnit.h"

#include "AnnexBPayload.h"

#include <cstring>

namespace {

constexpr int kH264NalSps = 7;
constexpr int kH264NalPps = 8;
constexpr int kH264NalFirstSlice = 1;
constexpr int kH264NalLastSlice = 5;
constexpr int kH265NalVps = 32;
constexpr int kH265NalSps = 33;
constexpr int kH265NalPps = 34;
constexpr int kH265NalFirstNonVcl = 32;

struct ParamSet
{
    const uint8_t* nal = nullptr;
    int len = 0;
};

} // namespace

// Notes the first set of each kind ahead of the picture, then stores them together. False means a
// needed kind was missing, and the sets stored earlier stay untouched.
bool CStreamUnit::TakeInBandParamSets(const uint8_t* payload, int len, bool annexB)
{
    const bool hevc = m_nVideoCodec == 1;
    ParamSet vps;
    ParamSet sps;
    ParamSet pps;
    // The first of each kind in front of the picture's first slice.
    auto take = [&](const uint8_t* nal, int nalLen) {
        // H.265 keeps the type in the six bits above the lowest: 0x42 gives 33, an SPS. H.264 uses
        // the low five: 0x67 gives 7.
        const int type = hevc ? (nal[0] >> 1) & 0x3F : nal[0] & 0x1F;
        if (hevc ? type < kH265NalFirstNonVcl : type >= kH264NalFirstSlice && type <= kH264NalLastSlice)
            return false;
        ParamSet* set = nullptr;
        if (type == (hevc ? kH265NalSps : kH264NalSps))
            set = &sps;
        else if (type == (hevc ? kH265NalPps : kH264NalPps))
            set = &pps;
        else if (hevc && type == kH265NalVps)
            set = &vps;
        // An oversized set leaves its slot empty, so a later one of that kind can still fill it.
        // Only a pointer into the payload is kept here.
        if (set && !set->nal && nalLen < kParamSetBytes)
            *set = {nal, nalLen};
        return true;
    };
    if (annexB) {
        int offset = 0;
        const uint8_t* nal = nullptr;
        int nalLen = 0;
        while (NextAnnexBNalUnit(payload, len, offset, nal, nalLen) && take(nal, nalLen)) {
        }
    } else {
        // More than four bytes must remain, so that a NAL byte follows the length prefix.
        for (int at = 0; len - at > 4;) {
            const uint32_t nalLen = static_cast<uint32_t>(payload[at]) << 24 | static_cast<uint32_t>(payload[at + 1]) << 16 |
                                    static_cast<uint32_t>(payload[at + 2]) << 8 | payload[at + 3];
            // Compared unsigned, before the cast, so a huge length cannot turn negative. A prefix
            // of 00 00 00 19 moves on by 29 bytes.
            if (nalLen == 0 || nalLen > static_cast<uint32_t>(len - at - 4) ||
                !take(payload + at + 4, static_cast<int>(nalLen)))
                break;
            at += 4 + static_cast<int>(nalLen);
        }
    }
    if (!sps.nal || !pps.nal || (hevc && !vps.nal))
        return false;
    std::memcpy(m_sps, sps.nal, static_cast<size_t>(sps.len));
    m_nSpsLen = sps.len;
    std::memcpy(m_pps, pps.nal, static_cast<size_t>(pps.len));
    m_nPpsLen = pps.len;
    if (hevc)
        std::memcpy(m_vps, vps.nal, static_cast<size_t>(vps.len));
    // Zero for H.264, whatever bytes m_vps still holds.
    m_nVpsLen = hevc ? vps.len : 0;
    m_bInBandParamSets = true;
    return true;
}
