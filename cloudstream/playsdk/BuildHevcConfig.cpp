/*
 * Builds an hvcC record from the H.265 VPS, SPS and PPS units of a frame's prefix. Each unit is
 * parsed into one shared HevcRecordFields while its table index is kept in an array for its type;
 * the record is then written from the merged fields, followed by the units themselves. The parsers
 * must consume the syntax elements in the standard's order, including those the record does not
 * need, because a single wrong width shifts everything read after it.
 */
#include "ConfigRecords.h"
#include "H265Syntax.h"
#include "RbspBitReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Above the largest valid min_spatial_segmentation_idc: "not given" until a VUI gives one.
constexpr uint32_t kNoSpatialSegmentation = 4097;
// The record is refused when the count of a unit type exceeds its limit here.
constexpr int kMaxVps = 16;
constexpr int kMaxSps = 32;
constexpr int kMaxPps = 256;
// Also the size of the deltaPocs array, so a set count must be checked against it before it is
// used as a loop bound.
constexpr int kMaxShortTermRefPicSets = 64;
constexpr int kMaxDeltaPocs = 32;
constexpr int kMaxCpbCount = 32;

// Every compatibility and constraint flag set, so that AND-combining keeps the common ones.
H265ProfileTierLevel StartingProfileTierLevel()
{
    H265ProfileTierLevel ptl;
    ptl.compatibilityFlags = 0xFFFFFFFFu;
    // 48 bits, the width of the six bytes this field takes in the record.
    ptl.constraintFlags = 0xFFFFFFFFFFFFull;
    return ptl;
}

// What the units have contributed so far. The flags start all set and the segmentation above its
// range, so that AND and minimum take the first real value; the other fields start at 0 and are
// raised or overwritten.
struct HevcRecordFields
{
    H265ProfileTierLevel ptl = StartingProfileTierLevel();
    uint32_t minSpatialSegmentation = kNoSpatialSegmentation;
    uint8_t parallelismType = 0;
    uint8_t chromaFormat = 0;
    uint8_t bitDepthLumaMinus8 = 0;
    uint8_t bitDepthChromaMinus8 = 0;
    uint8_t numTemporalLayers = 0;
    uint8_t temporalIdNested = 0;
};

// Folds one unit's profile, tier and level into the record's, so that the result covers all VPS
// and SPS: the highest tier and profile, and just the flags they have in common.
void MergeProfileTierLevel(HevcRecordFields& fields, const H265ProfileTierLevel& ptl)
{
    H265ProfileTierLevel& merged = fields.ptl;
    merged.profileSpace = ptl.profileSpace;
    // Must run before tierFlag is merged below. A higher tier brings its own level, even a lower
    // one: tier 0 level 120 followed by tier 1 level 93 gives 93. Otherwise the larger level
    // stays, so 93 and 120 in one tier give 120.
    if (merged.tierFlag < ptl.tierFlag)
        merged.levelIdc = ptl.levelIdc;
    else
        merged.levelIdc = std::max(merged.levelIdc, ptl.levelIdc);
    merged.tierFlag = std::max(merged.tierFlag, ptl.tierFlag);
    merged.profileIdc = std::max(merged.profileIdc, ptl.profileIdc);
    merged.compatibilityFlags &= ptl.compatibilityFlags;
    merged.constraintFlags &= ptl.constraintFlags;
}

// Contributes the profile, tier and level alone; the rest of the VPS is left unread.
void ReadVps(RbspBitReader& reader, HevcRecordFields& fields)
{
    reader.SkipBits(4 + 2 + 6); // id, base-layer flags, max layers
    const int maxSubLayersMinus1 = static_cast<int>(reader.ReadBits(3));
    reader.SkipBits(1 + 16); // temporal id nesting, reserved 0xffff
    H265ProfileTierLevel ptl;
    ReadH265ProfileTierLevel(reader, maxSubLayersMinus1, ptl);
    MergeProfileTierLevel(fields, ptl);
}

void SkipScalingListData(RbspBitReader& reader)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        // The largest size has two matrices, ids 0 and 3; the smaller sizes have six.
        for (int matrixId = 0; matrixId < 6; matrixId += (sizeId == 3) ? 3 : 1) {
            // A clear flag means the list is predicted from another one, so a single delta stands
            // in place of the coefficients.
            if (!reader.ReadFlag()) {
                reader.ReadUe(); // scaling_list_pred_matrix_id_delta
                continue;
            }
            // 16 coefficients for size 0 and 64 for size 1; larger sizes would give 256 and 1024
            // but are coded with 64.
            const int coefficients = std::min(64, 1 << (4 + (sizeId << 1)));
            if (sizeId > 1)
                reader.ReadSe(); // scaling_list_dc_coef_minus8
            for (int i = 0; i < coefficients; ++i)
                reader.ReadSe();
        }
    }
}

// st_ref_pic_set(index); false on values outside the standard's bounds.
bool SkipShortTermRefPicSet(RbspBitReader& reader, int index, int (&deltaPocs)[kMaxShortTermRefPicSets])
{
    // The first set cannot be predicted, so the stream has no prediction flag for it and the index
    // test must come first. A later set is predicted from the one just before it.
    if (index > 0 && reader.ReadFlag()) {
        reader.SkipBits(1); // delta_rps_sign
        reader.ReadUe();    // abs_delta_rps_minus1
        int count = 0;
        // One round per picture of the previous set plus one for that set itself: after a set of 2
        // pictures, j runs from 0 to 2.
        for (int j = 0; j <= deltaPocs[index - 1]; ++j) {
            const bool used = reader.ReadFlag();
            // The second flag is in the stream only when the first is 0, so the short-circuit
            // keeps the reader in step.
            const bool useDelta = used || reader.ReadFlag();
            if (useDelta)
                ++count;
        }
        deltaPocs[index] = count;
        // A previous set of 32 pictures can yield 33 here, which is refused.
        return count <= kMaxDeltaPocs;
    }
    const int64_t negative = reader.ReadUe();
    const int64_t positive = reader.ReadUe();
    // Checked before the loop, so that damaged input cannot make it run for long.
    if (negative < 0 || positive < 0 || negative + positive > kMaxDeltaPocs)
        return false;
    for (int64_t i = 0; i < negative + positive; ++i) {
        reader.ReadUe();    // delta_poc_sX_minus1
        reader.SkipBits(1); // used_by_curr_pic_sX_flag
    }
    // Kept because the next set may be predicted from this one and then needs its size.
    deltaPocs[index] = static_cast<int>(negative + positive);
    return true;
}

// Skips the values of one sub-layer, one round per buffer specification. It runs once for the NAL
// and once for the VCL parameters when both are present.
bool SkipSubLayerHrd(RbspBitReader& reader, int64_t cpbCount, bool subPicParams)
{
    for (int64_t i = 0; i < cpbCount; ++i) {
        reader.ReadUe();
        reader.ReadUe();
        if (subPicParams) {
            reader.ReadUe();
            reader.ReadUe();
        }
        reader.SkipBits(1); // cbr_flag
    }
    return true;
}

// Skips hrd_parameters with its common part. False means a buffer count out of bounds, after which
// the reader's position can no longer be trusted to match the syntax.
bool SkipHrdParameters(RbspBitReader& reader, int maxSubLayersMinus1)
{
    const bool nal = reader.ReadFlag();
    const bool vcl = reader.ReadFlag();
    bool subPicParams = false;
    if (nal || vcl) {
        subPicParams = reader.ReadFlag();
        if (subPicParams)
            reader.SkipBits(8 + 5 + 1 + 5);
        reader.SkipBits(4 + 4); // bit_rate_scale, cpb_size_scale
        if (subPicParams)
            reader.SkipBits(4);
        reader.SkipBits(5 + 5 + 5);
    }
    for (int i = 0; i <= maxSubLayersMinus1; ++i) {
        const bool fixedGeneral = reader.ReadFlag();
        // The second flag is coded only when the first is 0; a set first flag implies it.
        const bool fixedWithinCvs = fixedGeneral || reader.ReadFlag();
        bool lowDelay = false;
        if (fixedWithinCvs)
            reader.ReadUe(); // elemental_duration_in_tc_minus1
        else
            lowDelay = reader.ReadFlag();
        // A low-delay sub-layer carries no count, and one specification is then implied.
        int64_t cpbCount = 1;
        if (!lowDelay) {
            cpbCount = reader.ReadUe() + 1;
            if (cpbCount < 1 || cpbCount > kMaxCpbCount)
                return false;
        }
        if (nal)
            SkipSubLayerHrd(reader, cpbCount, subPicParams);
        if (vcl)
            SkipSubLayerHrd(reader, cpbCount, subPicParams);
    }
    return true;
}

// Walks the VUI to reach min_spatial_segmentation_idc, the one value of it that the record needs.
void ReadVui(RbspBitReader& reader, int maxSubLayersMinus1, HevcRecordFields& fields)
{
    // The 8-bit idc is read only when its presence flag is set; 255 announces a width and a height
    // of 16 bits each.
    if (reader.ReadFlag() && reader.ReadBits(8) == 255) // aspect_ratio_idc: extended SAR
        reader.SkipBits(32);
    if (reader.ReadFlag())
        reader.SkipBits(1); // overscan_appropriate_flag
    if (reader.ReadFlag()) {
        reader.SkipBits(3 + 1); // video_format, full range
        if (reader.ReadFlag())
            reader.SkipBits(24); // colour description
    }
    if (reader.ReadFlag()) {
        reader.ReadUe();
        reader.ReadUe();
    }
    reader.SkipBits(3); // neutral chroma, field_seq, frame_field_info
    if (reader.ReadFlag()) {
        for (int i = 0; i < 4; ++i)
            reader.ReadUe(); // default display window
    }
    if (reader.ReadFlag()) {
        reader.SkipBits(64); // num_units_in_tick, time_scale
        if (reader.ReadFlag())
            reader.ReadUe(); // num_ticks_poc_diff_one_minus1
        // Giving up here leaves minSpatialSegmentation as the earlier units set it.
        if (reader.ReadFlag() && !SkipHrdParameters(reader, maxSubLayersMinus1))
            return;
    }
    if (reader.ReadFlag()) {
        reader.SkipBits(3); // tiles_fixed, mvs_over_pic_boundaries, restricted_ref_pic_lists
        const int64_t idc = reader.ReadUe();
        // The smallest value of all SPS is kept, since the record must hold for each of them. The
        // starting 4097 lets the first valid value in.
        if (idc >= 0 && static_cast<uint32_t>(idc) < fields.minSpatialSegmentation)
            fields.minSpatialSegmentation = static_cast<uint32_t>(idc);
    }
}

// Takes layer count, profile, chroma format and bit depths, then skips ahead to the VUI. An early
// return on bad counts keeps what was read until then, and the record can still be built without
// this unit's segmentation value.
void ReadSps(RbspBitReader& reader, HevcRecordFields& fields)
{
    reader.SkipBits(4); // sps_video_parameter_set_id
    const int maxSubLayersMinus1 = static_cast<int>(reader.ReadBits(3));
    // The count is one more than the coded value, and the largest of all SPS is kept. The nesting
    // flag, chroma format and bit depths come from the last SPS instead.
    fields.numTemporalLayers =
        std::max<uint8_t>(fields.numTemporalLayers, static_cast<uint8_t>(maxSubLayersMinus1 + 1));
    fields.temporalIdNested = static_cast<uint8_t>(reader.ReadBits(1));
    H265ProfileTierLevel ptl;
    ReadH265ProfileTierLevel(reader, maxSubLayersMinus1, ptl);
    MergeProfileTierLevel(fields, ptl);
    reader.ReadUe(); // sps_seq_parameter_set_id
    const int64_t chromaFormat = reader.ReadUe();
    fields.chromaFormat = static_cast<uint8_t>(chromaFormat & 3);
    if (chromaFormat == 3)
        reader.SkipBits(1); // separate_colour_plane_flag
    reader.ReadUe();        // pic_width_in_luma_samples
    reader.ReadUe();        // pic_height_in_luma_samples
    if (reader.ReadFlag()) {
        for (int i = 0; i < 4; ++i)
            reader.ReadUe(); // conformance window
    }
    // Coded as depth minus 8, so 10-bit video gives 2. The mask keeps the value inside the three
    // bits the record has for it.
    fields.bitDepthLumaMinus8 = static_cast<uint8_t>(reader.ReadUe() & 7);
    fields.bitDepthChromaMinus8 = static_cast<uint8_t>(reader.ReadUe() & 7);
    const int64_t log2MaxPocLsb = reader.ReadUe() + 4;
    const bool subLayerOrdering = reader.ReadFlag();
    // Without the flag, values are coded for the highest sub-layer alone, so the loop runs once.
    for (int i = subLayerOrdering ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        reader.ReadUe(); // max_dec_pic_buffering_minus1
        reader.ReadUe(); // max_num_reorder_pics
        reader.ReadUe(); // max_latency_increase_plus1
    }
    for (int i = 0; i < 6; ++i)
        reader.ReadUe(); // coding and transform block sizes, hierarchy depths
    // The second flag, which says that lists follow, exists only when scaling lists are enabled.
    if (reader.ReadFlag() && reader.ReadFlag())
        SkipScalingListData(reader);
    reader.SkipBits(2); // amp, sample_adaptive_offset
    if (reader.ReadFlag()) {
        reader.SkipBits(4 + 4); // pcm sample bit depths
        reader.ReadUe();
        reader.ReadUe();
        reader.SkipBits(1); // pcm_loop_filter_disabled_flag
    }
    const int64_t sets = reader.ReadUe();
    // Keeps the index into deltaPocs within the array.
    if (sets < 0 || sets > kMaxShortTermRefPicSets)
        return;
    int deltaPocs[kMaxShortTermRefPicSets] = {};
    for (int i = 0; i < sets; ++i) {
        if (!SkipShortTermRefPicSet(reader, i, deltaPocs))
            return;
    }
    if (reader.ReadFlag()) {
        const int64_t longTerm = reader.ReadUe();
        if (longTerm < 0 || longTerm > 32 || log2MaxPocLsb < 4 || log2MaxPocLsb > 16)
            return;
        // An entry is a picture order count of log2MaxPocLsb bits and a one-bit flag: 8 bits make
        // 9 to skip.
        for (int64_t i = 0; i < longTerm; ++i)
            reader.SkipBits(static_cast<int>(log2MaxPocLsb) + 1);
    }
    reader.SkipBits(2); // temporal mvp, strong intra smoothing
    if (reader.ReadFlag())
        ReadVui(reader, maxSubLayersMinus1, fields);
}

// Skips to the tiles and entropy sync flags, which decide parallelismType. With several PPS the
// last one parsed decides.
void ReadPps(RbspBitReader& reader, HevcRecordFields& fields)
{
    reader.ReadUe();                    // pps_pic_parameter_set_id
    reader.ReadUe();                    // pps_seq_parameter_set_id
    reader.SkipBits(1 + 1 + 3 + 1 + 1); // dependent slices, output flag, extra bits, sign hiding, cabac init
    reader.ReadUe();                    // num_ref_idx_l0_default_active_minus1
    reader.ReadUe();                    // num_ref_idx_l1_default_active_minus1
    reader.ReadSe();                    // init_qp_minus26
    reader.SkipBits(1 + 1);             // constrained intra pred, transform skip
    if (reader.ReadFlag())
        reader.ReadUe();            // diff_cu_qp_delta_depth
    reader.ReadSe();                // pps_cb_qp_offset
    reader.ReadSe();                // pps_cr_qp_offset
    reader.SkipBits(1 + 1 + 1 + 1); // slice chroma qp offsets, weighted pred, bipred, transquant bypass
    const bool tiles = reader.ReadFlag();
    const bool entropySync = reader.ReadFlag();
    if (entropySync && tiles)
        fields.parallelismType = 0; // mixed
    else if (entropySync)
        fields.parallelismType = 3; // wavefront
    else if (tiles)
        fields.parallelismType = 2;
    else
        fields.parallelismType = 1; // slices
}

// Appends big-endian values to a fixed buffer. Once it is full, further bytes are dropped and the
// overflow flag stays set, so one check after the last write is enough.
class RecordWriter
{
public:
    RecordWriter(uint8_t* record, int capacity)
        : m_record(record)
        , m_capacity(capacity)
    {
    }
    void Byte(uint32_t value) { Bytes(value, 1); }
    void Bytes(uint64_t value, int count)
    {
        // Highest byte first: Bytes(0x1234, 2) stores 0x12, then 0x34.
        for (int i = count - 1; i >= 0; --i)
            Put(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Data(const uint8_t* data, int size)
    {
        for (int i = 0; i < size; ++i)
            Put(data[i]);
    }
    bool overflow() const { return m_overflow; }
    int length() const { return m_length; }

private:
    void Put(uint8_t byte)
    {
        if (m_length >= m_capacity) {
            m_overflow = true;
            return;
        }
        m_record[m_length++] = byte;
    }
    uint8_t* m_record;
    int m_capacity;
    int m_length = 0;
    bool m_overflow = false;
};

} // namespace

// Returns 0 with length set, or -1 with length unchanged. When the record does not fit, its buffer
// already holds the part that did.
int BuildHevcConfig(const uint8_t* prefix, const ParamSetTable& table, uint8_t* record, int capacity, int& length)
{
    HevcRecordFields fields;
    std::vector<int> arrays[3]; // VPS, SPS, PPS entries of the table
    for (int i = 0; i < table.count; ++i) {
        const uint8_t* nal = prefix + table.position[i];
        const int type = NalUnitType(nal, kEncTypeH265);
        // Other unit types, and units too short for the two-byte NAL header, are passed over. The
        // array index below relies on this range check.
        if (type < kH265NalVps || type > kH265NalPps || table.length[i] < 2)
            continue;
        arrays[type - kH265NalVps].push_back(i);
        // Parsing starts behind the two-byte NAL header.
        RbspBitReader reader(nal + 2, table.length[i] - 2);
        if (type == kH265NalVps)
            ReadVps(reader, fields);
        else if (type == kH265NalSps)
            ReadSps(reader, fields);
        else
            ReadPps(reader, fields);
    }
    const int vpsCount = static_cast<int>(arrays[0].size());
    const int spsCount = static_cast<int>(arrays[1].size());
    const int ppsCount = static_cast<int>(arrays[2].size());
    // The record needs at least one unit of each type.
    if (vpsCount < 1 || vpsCount > kMaxVps || spsCount < 1 || spsCount > kMaxSps || ppsCount < 1 || ppsCount > kMaxPps)
        return -1;
    // Still 4097 when no VUI gave a value; the record writes 0 for that.
    if (fields.minSpatialSegmentation > 4096)
        fields.minSpatialSegmentation = 0;
    // A parallelism type says nothing without a segmentation value, so it goes back to 0, unknown.
    if (fields.minSpatialSegmentation == 0)
        fields.parallelismType = 0;

    RecordWriter out(record, capacity);
    const H265ProfileTierLevel& ptl = fields.ptl;
    out.Byte(1); // configurationVersion
    // Two bits of profile space, one of tier, five of profile: space 0, tier 1 and profile 1 give
    // 0x21.
    out.Byte(static_cast<uint32_t>(ptl.profileSpace << 6 | ptl.tierFlag << 5 | ptl.profileIdc));
    out.Bytes(ptl.compatibilityFlags, 4);
    out.Bytes(ptl.constraintFlags, 6);
    out.Byte(ptl.levelIdc);
    // The reserved bits above the 12-bit value are ones, as in the four bytes that follow.
    out.Bytes(0xF000 | fields.minSpatialSegmentation, 2);
    out.Byte(0xFC | fields.parallelismType);
    out.Byte(0xFC | fields.chromaFormat);
    out.Byte(0xF8 | fields.bitDepthLumaMinus8);
    out.Byte(0xF8 | fields.bitDepthChromaMinus8);
    out.Bytes(0, 2); // avgFrameRate
    // constantFrameRate 0, numTemporalLayers, temporalIdNested, lengthSizeMinusOne 3
    out.Byte(static_cast<uint32_t>((fields.numTemporalLayers & 7) << 3 | (fields.temporalIdNested & 1) << 2 | 3));
    out.Byte(3); // numOfArrays
    // The units go out grouped by type, VPS first, and within a type in table order. The type byte
    // leaves its top bit, array_completeness, at 0.
    for (int a = 0; a < 3; ++a) {
        out.Byte(static_cast<uint32_t>(kH265NalVps + a));
        out.Bytes(arrays[a].size(), 2);
        for (int entry : arrays[a]) {
            out.Bytes(static_cast<uint64_t>(table.length[entry]), 2);
            out.Data(prefix + table.position[entry], table.length[entry]);
        }
    }
    if (out.overflow())
        return -1;
    length = out.length();
    return 0;
}
