/*
 * Walks an H.264 sequence parameter set bit by bit to get the picture size and the fields a slice
 * header needs for its picture order count. Fields have no fixed offsets: where one lies depends
 * on the values before it, so even values that go unused are read in order. The local ReadUe puts
 * a tighter limit on the shared bit reader's codes, and its -1 for a refused code falls to the
 * range checks that follow several fields. The outputs are written only on success; a refusal
 * returns a negative number.
 */
#include "RbspBitReader.h"
#include "SpsParsers.h"

#include <cstdio>

namespace {

// Exp-Golomb values of 8191 and above (more than 12 leading zero bits) are refused.
constexpr int kMaxUeLeadingZeros = 12;

int64_t ReadUe(RbspBitReader& reader)
{
    const int64_t value = reader.ReadUe(kMaxUeLeadingZeros);
    if (value < 0)
        std::printf("Invalid UE golomb code\n");
    return value;
}

// These profile_idc values carry the chroma format, bit depth and scaling list fields; a wrong
// answer here would shift the fields that follow.
bool HasChromaFormat(int profile)
{
    switch (profile) {
    case 44:
    case 83:
    case 86:
    case 100:
    case 110:
    case 118:
    case 122:
    case 128:
    case 138:
    case 144:
    case 244:
        return true;
    default:
        return false;
    }
}

// One scaling list; false when a delta lies outside -128..127.
bool SkipScalingList(RbspBitReader& reader, int size)
{
    // A next of 0 ends the deltas for the rest of the list: a first delta of -8 gives (8 - 8 +
    // 256) % 256 = 0, and no more bits are read for it.
    int64_t last = 8;
    int64_t next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            const int64_t delta = reader.ReadSe();
            if (delta < -128 || delta > 127) {
                std::printf("delta scale %d is invalid\n", static_cast<int>(delta));
                return false;
            }
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// The cycle's offsets go into a table of this many values in ITU-T H.264 terms.
constexpr int64_t kMaxPocCycleOffsets = 255;

} // namespace

int ParseH264Sps(const uint8_t* payload, int size, int& width, int& height)
{
    H264PocFields poc;
    return ParseH264Sps(payload, size, width, height, poc);
}

int ParseH264Sps(const uint8_t* payload, int size, int& width, int& height, H264PocFields& poc)
{
    // Filled locally so that a refusal halfway leaves the caller's poc as it was.
    H264PocFields fields;
    RbspBitReader reader(payload, size);
    const uint32_t profile = reader.ReadBits(8);
    reader.SkipBits(8); // constraint flags
    reader.SkipBits(8); // level_idc
    const int64_t spsId = ReadUe(reader);
    if (spsId < 0 || spsId >= 32)
        return -1;

    // 4:2:0, which holds for the profiles that do not carry the field.
    int64_t chromaFormat = 1;
    if (HasChromaFormat(static_cast<int>(profile))) {
        chromaFormat = ReadUe(reader);
        if (chromaFormat < 0 || chromaFormat > 3)
            return -2;
        // The flag exists only for 4:4:4, so the short circuit leaves the bit unread otherwise;
        // separately coded colour planes are refused.
        if (chromaFormat == 3 && reader.ReadFlag())
            return -3;
        const int64_t lumaDepth = ReadUe(reader);
        const int64_t chromaDepth = ReadUe(reader);
        if (lumaDepth != chromaDepth)
            return -4;
        if (lumaDepth < 0 || lumaDepth > 6) {
            std::printf("illegal bit depth value (%d, %d)\n", static_cast<int>(lumaDepth + 8),
                        static_cast<int>(chromaDepth + 8));
            return -1;
        }
        reader.SkipBits(1); // qpprime_y_zero_transform_bypass_flag
        if (reader.ReadFlag()) {
            // Six 4x4 lists come first, then two 8x8 lists, or six of them for 4:4:4.
            const int lists = chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                if (reader.ReadFlag() && !SkipScalingList(reader, i < 6 ? 16 : 64))
                    return -1;
            }
        }
    }

    const int64_t log2MaxFrameNum = ReadUe(reader);
    if (log2MaxFrameNum < 0 || log2MaxFrameNum > 12) {
        std::printf("log2_max_frame_num_minus4 out of range (0-12): %d\n", static_cast<int>(log2MaxFrameNum));
        return -1;
    }
    fields.frameNumBits = static_cast<int>(log2MaxFrameNum) + 4;
    const int64_t pocType = ReadUe(reader);
    fields.pocType = static_cast<int>(pocType);
    if (pocType == 0) {
        const int64_t log2MaxPocLsb = ReadUe(reader);
        if (log2MaxPocLsb < 0 || log2MaxPocLsb > 12) {
            std::printf("log2_max_poc_lsb (%d) is out of range\n", static_cast<int>(log2MaxPocLsb));
            return -1;
        }
        fields.pocLsbBits = static_cast<int>(log2MaxPocLsb) + 4;
    } else if (pocType == 1) {
        reader.SkipBits(1); // delta_pic_order_always_zero_flag
        reader.ReadSe();    // offset_for_non_ref_pic
        reader.ReadSe();    // offset_for_top_to_bottom_field
        const int64_t cycle = ReadUe(reader);
        if (cycle < 0 || cycle > kMaxPocCycleOffsets) {
            std::printf("num_ref_frames_in_pic_order_cnt_cycle out of range: %d\n", static_cast<int>(cycle));
            return -1;
        }
        for (int64_t i = 0; i < cycle; ++i)
            reader.ReadSe();
    } else if (pocType != 2) {
        std::printf("illegal POC type %d\n", static_cast<int>(pocType));
        return -1;
    }

    ReadUe(reader);     // max_num_ref_frames
    reader.SkipBits(1); // gaps_in_frame_num_value_allowed_flag
    const int64_t mbWidth = ReadUe(reader) + 1;
    const int64_t mapUnits = ReadUe(reader) + 1;
    if (mapUnits >= 0x3FFFFFFF) {
        std::printf("height overflow\n");
        return -1;
    }
    const bool frameMbsOnly = reader.ReadFlag();
    fields.frameMbsOnly = frameMbsOnly;
    if (!frameMbsOnly)
        reader.SkipBits(1); // mb_adaptive_frame_field_flag
    // Where field coding is allowed a map unit spans two macroblock rows: 34 units make 68 rows,
    // or 1088 lines.
    const int64_t mbHeight = mapUnits * (frameMbsOnly ? 1 : 2);
    // Below this limit 16 times the count still fits the int outputs.
    if (mbWidth >= 0x7FFFFFF || mbHeight >= 0x7FFFFFF) {
        std::printf("mb_width/height overflow\n");
        return -1;
    }
    reader.SkipBits(1); // direct_8x8_inference_flag

    int64_t w = 16 * mbWidth;
    int64_t h = 16 * mbHeight;
    if (reader.ReadFlag()) {
        const int64_t left = ReadUe(reader);
        const int64_t right = ReadUe(reader);
        const int64_t top = ReadUe(reader);
        const int64_t bottom = ReadUe(reader);
        // Crop offsets count chroma samples, and pairs of rows where fields are allowed: a
        // 1088-line progressive 4:2:0 picture with a bottom offset of 4 loses 2 * 4 lines and
        // gives 1080.
        const int64_t cropUnitX = (chromaFormat == 1 || chromaFormat == 2) ? 2 : 1;
        const int64_t cropUnitY = (frameMbsOnly ? 1 : 2) * (chromaFormat == 1 ? 2 : 1);
        const int64_t croppedW = w - cropUnitX * (left + right);
        const int64_t croppedH = h - cropUnitY * (top + bottom);
        // A crop that would leave nothing is ignored, and the full coded size stands.
        if (croppedW > 0 && croppedH > 0) {
            w = croppedW;
            h = croppedH;
        }
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    poc = fields;
    return 0;
}
