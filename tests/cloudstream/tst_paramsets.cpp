// Key-frame scan, SPS parsers and decoder configuration records.
#include "CDecGraph.h"
#include "ConfigRecords.h"
#include "CorvTestStreams.h"
#include "NalWriter.h"
#include "SdkLog.h"
#include "SpsParsers.h"
#include "ffmpegH264VideoDecoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Both Annex B start code forms. Positions in a ParamSetTable point past the start code, so a
// first unit sits at 4 behind this one and at 3 behind the short one.
const Bytes kStartCode4 = {0, 0, 0, 1};
const Bytes kStartCode3 = {0, 0, 1};

// Concatenates the parts in order and adds nothing between them, so a test can work out each
// unit's offset by summing the sizes in front of it.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Filled by CollectErrors through the SDK log sink. It is a global because the sink is a plain
// function, so it outlives each test and SetUp has to clear it.
std::vector<std::string> g_errors;
void CollectErrors(void*, int level, const char* text)
{
    // Level 4 is the only level kept, so a check that g_errors is empty is not upset by messages
    // of lower levels.
    if (level == 4)
        g_errors.emplace_back(text);
}

class NalScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_errors.clear();
        // The sink is process-wide. TearDown takes it out again so that the log lines of later
        // tests do not land in g_errors.
        SdkSetLogSink(&CollectErrors, nullptr);
    }
    void TearDown() override { SdkSetLogSink(nullptr, nullptr); }
};

// The prefix is everything in front of the slice's own start code: 4 + 10 + 4 + 4 = 22 bytes, so
// the IDR's 00 00 00 01 begins at offset 22. The table points at NAL header bytes instead, past
// the start codes: the SPS at 4, the PPS at 4 + 10 + 4 = 18. Lengths leave the next start code
// out.
TEST_F(NalScanTest, H264PrefixEndsBeforeTheIdrStartCode)
{
    const Bytes sps = {0x67, 0x42, 0x00, 0x1e, 0x95, 0xa8, 0x28, 0x0f, 0x64, 0x40};
    const Bytes pps = {0x68, 0xce, 0x3c, 0x80};
    const Bytes idr = {0x65, 0x88, 0x84, 0x00, 0x33};
    const Bytes frame = Join({kStartCode4, sps, kStartCode4, pps, kStartCode4, idr});
    int prefix = -1;
    ParamSetTable table;
    ASSERT_EQ(CDecGraph::FindNalUnits(frame.data(), static_cast<int>(frame.size()), kEncTypeH264, prefix, table), 0);
    EXPECT_EQ(prefix, 4 + 10 + 4 + 4);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.position[0], 4);
    EXPECT_EQ(table.length[0], 10);
    EXPECT_EQ(table.position[1], 18);
    EXPECT_EQ(table.length[1], 4);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(NalScanTest, ThreeByteStartCodesAndOtherUnitsInFront)
{
    const Bytes sei = {0x06, 0x05, 0x01, 0x80};
    const Bytes sps = {0x67, 0x42, 0x00, 0x1e, 0x95};
    const Bytes pps = {0x68, 0xce, 0x3c, 0x80};
    const Bytes idr = {0x65, 0x88, 0x84, 0x00, 0x33};
    // The SEI stands between the two sets. It counts towards the prefix (3 + 5 + 3 + 4 + 3 + 4 =
    // 22) and shifts the PPS to 18, but gets no table entry, so table entries need not be adjacent
    // in the frame.
    const Bytes frame = Join({kStartCode3, sps, kStartCode3, sei, kStartCode3, pps, kStartCode3, idr});
    int prefix = -1;
    ParamSetTable table;
    ASSERT_EQ(CDecGraph::FindNalUnits(frame.data(), static_cast<int>(frame.size()), kEncTypeH264, prefix, table), 0);
    EXPECT_EQ(prefix, 3 + 5 + 3 + 4 + 3 + 4);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.length[0], 5);
    EXPECT_EQ(table.position[1], 3 + 5 + 3 + 4 + 3);
    EXPECT_EQ(table.length[1], 4);
}

// A key picture need not carry its parameter sets (an open GOP's I picture, muxers): its slice is
// found with nothing in front of it, and whether the sets in hand decode it is the caller's call.
TEST_F(NalScanTest, SliceWithoutParameterSetsIsFoundWithNothingInFront)
{
    // 0x65 is an IDR slice header (0x65 & 0x1F = 5). The filler is 0xAB throughout, so no second
    // start code can turn up in the 300 bytes.
    Bytes frame = Join({kStartCode4, {0x65, 0x88}});
    frame.resize(300, 0xAB);
    int prefix = -1;
    ParamSetTable table;
    EXPECT_EQ(CDecGraph::FindNalUnits(frame.data(), static_cast<int>(frame.size()), kEncTypeH264, prefix, table), 0);
    EXPECT_EQ(prefix, 0);
    EXPECT_EQ(table.count, 0);
    EXPECT_TRUE(g_errors.empty());
}

// The scan gives up after ten units. The ten SEI units use that up, so the IDR slice, as the
// eleventh unit, is not reached and the result is -1 rather than a prefix.
TEST_F(NalScanTest, NoSliceAmongTheFirstTenUnitsFails)
{
    Bytes frame;
    for (int i = 0; i < 10; ++i)
        frame = Join({frame, kStartCode4, {0x06, 0x01, 0x02}});
    frame = Join({frame, kStartCode4, {0x65, 0x88, 0x84}});
    int prefix = -1;
    ParamSetTable table;
    EXPECT_EQ(CDecGraph::FindNalUnits(frame.data(), static_cast<int>(frame.size()), kEncTypeH264, prefix, table), -1);
    // Said with a short hex dump of the frame's start.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[0], "find sps error, enc type=0");
    // The dump writes each byte without zero padding and with a space after it. Eighteen
    // characters therefore cover nine bytes: the start code, the SEI's 6 1 2 and the first two
    // zeros of the next start code.
    EXPECT_EQ(g_errors[1].substr(0, 18), "0 0 0 1 6 1 2 0 0 ");
}

// H.265 keeps the unit type in bits 1 to 6 of the first header byte: 0x40 >> 1 = 32 (VPS), 0x42
// gives 33 (SPS), 0x44 gives 34 (PPS) and 0x2a gives 21 (CRA). A CRA ends the scan just as an IDR
// does. The 00 00 03 inside the SPS must not be taken for a start code, or its length would fall
// short of 10.
TEST_F(NalScanTest, H265ParameterSetsInFrontOfACra)
{
    const Bytes vps = {0x40, 0x01, 0x0c, 0x01, 0xff, 0xff};
    const Bytes sps = {0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0x90};
    const Bytes pps = {0x44, 0x01, 0xc1, 0x72, 0xb4};
    const Bytes cra = {0x2a, 0x01, 0xaf, 0x00};
    const Bytes frame = Join({kStartCode4, vps, kStartCode4, sps, kStartCode4, pps, kStartCode4, cra});
    int prefix = -1;
    ParamSetTable table;
    ASSERT_EQ(CDecGraph::FindNalUnits(frame.data(), static_cast<int>(frame.size()), kEncTypeH265, prefix, table), 0);
    EXPECT_EQ(prefix, static_cast<int>(frame.size() - cra.size() - 4));
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(table.length[0], 6);
    EXPECT_EQ(table.length[1], 10);
    EXPECT_EQ(table.length[2], 5);
    // 4 + 6 + 4 + 10 + 4 = 28; the PPS then runs to 33, which is the prefix.
    EXPECT_EQ(table.position[2], 4 + 6 + 4 + 10 + 4);
}

// One SPS and what its parser must answer. The name becomes part of the test's name, so it has to
// be unique and made of letters, digits and underscores.
struct SpsCase
{
    const char* name;
    int encType;
    Bytes nal;
    int result;
    int width;
    int height;
};

class SpsParseTest : public ::testing::TestWithParam<SpsCase>
{};

TEST_P(SpsParseTest, GivesThePictureSize)
{
    const SpsCase& c = GetParam();
    // A size no SPS can give. The failing cases expect -7 back, which holds the parsers to leaving
    // width and height untouched when they return -1.
    int width = -7;
    int height = -7;
    const int size = static_cast<int>(c.nal.size());
    // The two parsers take different starts: ParseH265Sps gets the unit with its header,
    // ParseH264Sps gets it from behind its one-byte header, so pointer and size both move by one.
    const int result = c.encType == kEncTypeH265 ? ParseH265Sps(c.nal.data(), size, width, height)
                                                 : ParseH264Sps(c.nal.data() + 1, size - 1, width, height);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

// The height is mapUnits * 16 for frame-only coding and twice that otherwise, so 68 map units and
// 34 field ones both give 1088 lines. A crop unit is 2 lines in the first case and 4 in the
// second: cropBottom 4 and cropBottom 2 each take off 8 lines and leave 1080.
H264SpsSpec H264Spec(int cropBottom, bool frameMbsOnly = true, int mapUnits = 68)
{
    H264SpsSpec spec;
    spec.cropBottom = cropBottom;
    spec.frameMbsOnly = frameMbsOnly;
    spec.mapUnits = mapUnits;
    return spec;
}

// The window offset counts in steps of two luma lines, so 4 takes 8 lines off 1088 and leaves
// 1080.
H265SpsSpec H265Spec(int windowBottom)
{
    H265SpsSpec spec;
    spec.windowBottom = windowBottom;
    return spec;
}

// An SPS whose payload begins 00 00 03 (profile 0, no constraint flags, level 3), which the
// encoder escapes as 00 00 03 03.
Bytes H264SpsWithEmulationPrevention()
{
    H264SpsSpec spec = H264Spec(4);
    // Profile 0, the zero constraint byte and level 3 together make the 00 00 03. A parser that
    // kept the inserted 03 would read each later field eight bits too early and miss the 1920x1080
    // expected of this SPS.
    spec.profileIdc = 0;
    spec.levelIdc = 3;
    return MakeH264Sps(spec);
}

Bytes ShortH265Sps()
{
    Bytes nal = MakeH265Sps(H265Spec(4));
    // The whole unit parses as 1920x1080 in another case, so it is the length, one byte under 20,
    // that gets this one refused.
    nal.resize(19);
    return nal;
}

// H.264 defines picture order count types 0 to 2. Type 3 must be refused, while type 0 has a field
// of its own that the parser has to step over to reach the size, here the uncropped 1088.
Bytes H264SpsWithPocType(int pocType)
{
    H264SpsSpec spec = H264Spec(0);
    spec.pocType = pocType;
    return MakeH264Sps(spec);
}

// The cases pair up: the same 1088 coded lines with and without cropping for each codec, so a
// parser that ignored the crop or always applied one would fail one of the two.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SpsParseTest,
    ::testing::Values(SpsCase{"h264_cropped_1080", kEncTypeH264, MakeH264Sps(H264Spec(4)), 0, 1920, 1080},
                      SpsCase{"h264_uncropped_1088", kEncTypeH264, MakeH264Sps(H264Spec(0)), 0, 1920, 1088},
                      SpsCase{"h264_fields_1080", kEncTypeH264, MakeH264Sps(H264Spec(2, false, 34)), 0, 1920, 1080},
                      SpsCase{"h264_emulation_prevention", kEncTypeH264, H264SpsWithEmulationPrevention(), 0, 1920,
                              1080},
                      SpsCase{"h264_poc_type_3", kEncTypeH264, H264SpsWithPocType(3), -1, -7, -7},
                      SpsCase{"h264_poc_type_0", kEncTypeH264, H264SpsWithPocType(0), 0, 1920, 1088},
                      SpsCase{"h265_window_1080", kEncTypeH265, MakeH265Sps(H265Spec(4)), 0, 1920, 1080},
                      SpsCase{"h265_no_window_1088", kEncTypeH265, MakeH265Sps(H265Spec(0)), 0, 1920, 1088},
                      SpsCase{"h265_under_20_bytes", kEncTypeH265, ShortH265Sps(), -1, -7, -7}),
    [](const ::testing::TestParamInfo<SpsCase>& info) { return std::string(info.param.name); });

// Guards the h264_emulation_prevention case: if the writer stopped inserting the escape, that case
// would still pass but no longer test the unescaping. The parameterised tests register as
// Sizes/SpsParseTest, so this plain TEST does not clash with their fixture.
TEST(SpsParseTest, EmulationPreventionFixtureHoldsTheEscape)
{
    const Bytes nal = H264SpsWithEmulationPrevention();
    const Bytes escape = {0, 0, 3, 3};
    EXPECT_NE(std::search(nal.begin(), nal.end(), escape.begin(), escape.end()), nal.end());
}

TEST(SpsParseTest, PocCycleLongerThanItsTableIsRefused)
{
    // Written field by field because the cycle has to be laid out by hand: profile 66, no
    // constraint flags, level 40, then the fields in the order of the H.264 syntax.
    NalWriter w;
    w.Bits(66, 8);
    w.Bits(0, 8);
    w.Bits(40, 8);
    w.Ue(0); // sps id
    w.Ue(0); // log2_max_frame_num_minus4
    w.Ue(1); // pic_order_cnt_type 1
    w.Bit(0);
    w.Se(0);
    w.Se(0);
    // The standard allows at most 255 entries, so 256 is the smallest count to refuse. All 256
    // offsets follow, so the data does not run out inside the cycle.
    w.Ue(256); // num_ref_frames_in_pic_order_cnt_cycle
    for (int i = 0; i < 256; ++i)
        w.Se(1);
    const Bytes nal = w.Nal({0x67});
    int width = 0;
    int height = 0;
    EXPECT_EQ(ParseH264Sps(nal.data() + 1, static_cast<int>(nal.size()) - 1, width, height), -1);
}

TEST(ConfigRecordTest, AvcRecordOfATenByteSpsAndFourBytePps)
{
    const Bytes sps = {0x67, 0x64, 0x00, 0x28, 0xac, 0xd9, 0x40, 0x78, 0x02, 0x27};
    const Bytes pps = {0x68, 0xeb, 0xe3, 0xcb};
    const Bytes prefix = Join({kStartCode4, sps, kStartCode4, pps});
    ParamSetTable table;
    // The table is filled by hand rather than by FindNalUnits, so this test depends on
    // BuildAvcConfig alone. The offsets skip the start codes: 4, then 4 + 10 + 4 = 18.
    table.position[0] = 4;
    table.length[0] = 10;
    table.position[1] = 18;
    table.length[1] = 4;
    table.count = 2;
    uint8_t record[kConfigRecordBytes] = {};
    int length = 0;
    ASSERT_EQ(BuildAvcConfig(prefix.data(), table, record, kConfigRecordBytes, length), 0);
    // 8 bytes up to and including the SPS length, 10 of SPS, 3 of PPS count and length, 4 of PPS.
    ASSERT_EQ(length, 25);
    // Version 1, then profile, constraint flags and level copied from SPS bytes 1 to 3. 0xFF is
    // six set reserved bits and length size minus one (3, so four-byte lengths); 0xE1 is three
    // reserved bits and one SPS. The SPS length follows in big-endian order, 0x000A.
    EXPECT_EQ(Bytes(record, record + 8), (Bytes{0x01, 0x64, 0x00, 0x28, 0xFF, 0xE1, 0x00, 0x0A}));
    EXPECT_EQ(Bytes(record + 8, record + 18), sps);
    EXPECT_EQ(Bytes(record + 18, record + 21), (Bytes{0x01, 0x00, 0x04}));
    EXPECT_EQ(Bytes(record + 21, record + 25), pps);

    // An SPS without a PPS makes no record, although the bytes in the prefix are unchanged: the
    // builder goes by the table's count.
    table.count = 1;
    EXPECT_EQ(BuildAvcConfig(prefix.data(), table, record, kConfigRecordBytes, length), -1);
}

// By the layout of the previous test the AVC record would take 8 + 700 + 3 + 400 = 1111 bytes. The
// HEVC one would take 23 fixed bytes, 5 for each of the three arrays and 1100 of sets, 1138 in
// all. Both must give -1 instead of writing past the record.
TEST(ConfigRecordTest, RecordsOverTheBufferAreRefused)
{
    Bytes sps(700, 0x11);
    sps[0] = 0x67;
    Bytes pps(400, 0x22);
    pps[0] = 0x68;
    const Bytes prefix = Join({kStartCode4, sps, kStartCode4, pps});
    ParamSetTable table;
    table.position[0] = 4;
    table.length[0] = 700;
    table.position[1] = 708;
    table.length[1] = 400;
    table.count = 2;
    uint8_t record[kConfigRecordBytes] = {};
    int length = 0;
    EXPECT_EQ(BuildAvcConfig(prefix.data(), table, record, kConfigRecordBytes, length), -1);

    // The header bytes are set so that the three units keep their types 32, 33 and 34; the rest is
    // filler. Offsets run 4, 4 + 300 + 4 = 308 and 308 + 500 + 4 = 812.
    Bytes vps(300, 0x33);
    vps[0] = 0x40;
    vps[1] = 0x01;
    Bytes hsps(500, 0x44);
    hsps[0] = 0x42;
    hsps[1] = 0x01;
    Bytes hpps(300, 0x55);
    hpps[0] = 0x44;
    hpps[1] = 0x01;
    const Bytes hevcPrefix = Join({kStartCode4, vps, kStartCode4, hsps, kStartCode4, hpps});
    ParamSetTable hevcTable;
    hevcTable.position[0] = 4;
    hevcTable.length[0] = 300;
    hevcTable.position[1] = 308;
    hevcTable.length[1] = 500;
    hevcTable.position[2] = 812;
    hevcTable.length[2] = 300;
    hevcTable.count = 3;
    EXPECT_EQ(BuildHevcConfig(hevcPrefix.data(), hevcTable, record, kConfigRecordBytes, length), -1);
}

// Decodes the first key frame of a real stream with the record as extradata and the slice as
// one length-prefixed NAL unit, the way the player's decoder is fed.
class RecordAsExtradataTest : public ::testing::TestWithParam<int>
{};

// Takes one encoded frame through the whole chain: FindNalUnits locates the sets, the SPS parser
// reads the size, the record builder packs the sets, and libavcodec decodes the slice with nothing
// but that record to configure it.
TEST_P(RecordAsExtradataTest, LibavcodecDecodesTheKeyFrame)
{
    const int encType = GetParam();
    CorvTestStreamSpec spec;
    spec.encType = encType;
    spec.frames = 1;
    const std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(frames.empty());
    const Bytes& key = frames[0].bytes;
    int prefix = 0;
    ParamSetTable table;
    ASSERT_EQ(CDecGraph::FindNalUnits(key.data(), static_cast<int>(key.size()), encType, prefix, table), 0);
    int width = 0;
    int height = 0;
    for (int i = 0; i < table.count; ++i) {
        const uint8_t* nal = key.data() + table.position[i];
        if (encType == kEncTypeH265 && NalUnitType(nal, encType) == kH265NalSps) {
            EXPECT_EQ(ParseH265Sps(nal, table.length[i], width, height), 0);
        }
        if (encType == kEncTypeH264 && NalUnitType(nal, encType) == kH264NalSps) {
            EXPECT_EQ(ParseH264Sps(nal + 1, table.length[i] - 1, width, height), 0);
        }
    }
    // Both start at 0 and are set only from an SPS in the table, so these checks also fail when
    // the scan found no SPS.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    uint8_t record[kConfigRecordBytes] = {};
    int length = 0;
    const int built = encType == kEncTypeH265 ? BuildHevcConfig(key.data(), table, record, kConfigRecordBytes, length)
                                              : BuildAvcConfig(key.data(), table, record, kConfigRecordBytes, length);
    ASSERT_EQ(built, 0);
    if (encType == kEncTypeH265) {
        EXPECT_EQ(record[0], 1);
        EXPECT_EQ(record[1] & 0x1F, 1); // Main profile
        EXPECT_EQ(record[21] & 3, 3);   // four-byte lengths
        EXPECT_EQ(record[22], 3);       // VPS, SPS and PPS arrays
    }

    const AVCodec* codec = avcodec_find_decoder(encType == kEncTypeH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The context owns this block and avcodec_free_context frees it, so it must come from the
    // av_malloc family. The zeroed padding is required because libavcodec's readers may run past
    // the end of the data.
    context->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, record, static_cast<size_t>(length));
    context->extradata_size = length;
    // The extradata has to be in place before this call: from its form the decoder learns that
    // packets carry four-byte lengths instead of start codes.
    ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);
    // Skip the slice's start code and write the NAL unit length in its place.
    int start = prefix;
    // prefix is the offset of the slice's start code. The loop stops on its 01 and the step after
    // it lands on the NAL header, for three-byte and four-byte codes alike: a code at 40 of four
    // bytes gives 44.
    while (key[static_cast<size_t>(start)] == 0)
        ++start;
    ++start;
    // Everything up to the frame's end goes out as one NAL unit, which holds for a key frame of a
    // single slice.
    const int nalBytes = static_cast<int>(key.size()) - start;
    AVPacket* packet = av_packet_alloc();
    av_new_packet(packet, nalBytes + 4);
    // Big-endian, in the four bytes that the record's length size announces; 300 bytes are written
    // as 00 00 01 2C.
    packet->data[0] = static_cast<uint8_t>(nalBytes >> 24);
    packet->data[1] = static_cast<uint8_t>(nalBytes >> 16);
    packet->data[2] = static_cast<uint8_t>(nalBytes >> 8);
    packet->data[3] = static_cast<uint8_t>(nalBytes);
    std::memcpy(packet->data + 4, key.data() + start, static_cast<size_t>(nalBytes));
    EXPECT_EQ(avcodec_send_packet(context, packet), 0);
    // A null packet starts draining, so the decoder hands out its only picture instead of holding
    // it back for reordering.
    avcodec_send_packet(context, nullptr);
    AVFrame* picture = av_frame_alloc();
    EXPECT_EQ(avcodec_receive_frame(context, picture), 0);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// A key frame's parameter sets as the player's decoder takes them: the frame behind its sets
// (prefix bytes of them), one extra byte in front, as the graph hands it over.
struct KeyFrameInput
{
    // The byte at index 0 is the extra one. prefix and the table's positions count from index 1,
    // so they go with data.data() + 1.
    Bytes data;
    int prefix = 0;
    ParamSetTable table;
};

KeyFrameInput KeyFrameBehind(const Bytes& sets, const Bytes& key)
{
    KeyFrameInput input;
    input.data.push_back(0);
    input.data.insert(input.data.end(), sets.begin(), sets.end());
    input.data.insert(input.data.end(), key.begin(), key.end());
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void. The scan covers the added sets and the frame's own, so the table lists both.
    EXPECT_EQ(CDecGraph::FindNalUnits(input.data.data() + 1, static_cast<int>(input.data.size()) - 1, kEncTypeH264,
                                      input.prefix, input.table),
              0);
    return input;
}

// Decodes the key frame; true when the decoder took it.
bool DecodeKeyFrame(ffmpegH264VideoDecoder& decoder, KeyFrameInput& input)
{
    // The two calls take the same buffer differently: the sets are given from behind the extra
    // byte, the request from the extra byte on with a size that includes it. prefixBytes leaves it
    // out in both.
    decoder.SetParameterSets(input.data.data() + 1, input.prefix, 320, 240, input.table);
    decoder.OpenIfClosed();
    DecodeRequest request;
    request.data = input.data.data();
    request.size = static_cast<int>(input.data.size());
    request.keyFrame = true;
    request.prefixBytes = input.prefix;
    request.timeStamp = 1000;
    return decoder.decode(request) >= 0;
}

// The decoder is reopened (and decoding begins again at a key picture) only for parameter sets
// whose bytes it lacks: a stream's first IDR picture may carry the configuration record's sets
// and its own copies of them, and its later key pictures (recovery points of a periodic intra
// refresh) the record's alone, where a reopen would leave nothing to decode from.
TEST(DecoderParameterSets, OnlySetsOfOtherBytesReopenTheDecoder)
{
    CorvTestStreamSpec spec;
    spec.frames = 1;
    const std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(frames.empty());
    const Bytes& key = frames[0].bytes;
    KeyFrameInput alone = KeyFrameBehind({}, key);
    ASSERT_EQ(alone.table.count, 2);
    // With nothing added, alone.prefix is also an offset into key, so this is the frame's own sets
    // with their start codes. Putting them in front of the frame again gives SPS, PPS, SPS, PPS,
    // the four entries expected below.
    const Bytes sets(key.begin(), key.begin() + alone.prefix);
    KeyFrameInput copies = KeyFrameBehind(sets, key);
    ASSERT_EQ(copies.table.count, 4);

    ffmpegH264VideoDecoder decoder(false);
    decoder.Open(kEncTypeH264);
    ASSERT_TRUE(DecodeKeyFrame(decoder, copies));
    // The starting point for the checks below: after a decoded key frame the decoder is no longer
    // waiting to begin, so a later true can only come from SetParameterSets.
    ASSERT_FALSE(decoder.BeginsDecoding());
    // From four entries to two and then back to four, with the same bytes each time. Comparing
    // counts or whole prefixes would see a change here; comparing the distinct sets does not.
    decoder.SetParameterSets(alone.data.data() + 1, alone.prefix, 320, 240, alone.table);
    EXPECT_FALSE(decoder.BeginsDecoding()) << "fewer copies of the same sets reopened the decoder";
    decoder.SetParameterSets(copies.data.data() + 1, copies.prefix, 320, 240, copies.table);
    EXPECT_FALSE(decoder.BeginsDecoding()) << "more copies of the same sets reopened the decoder";

    // Another picture size changes the SPS bytes, which is the case that must reopen the decoder.
    spec.width = 640;
    spec.height = 480;
    const std::vector<CorvTestFrame> larger = CorvTestStreams::Encode(spec);
    ASSERT_FALSE(larger.empty());
    KeyFrameInput other = KeyFrameBehind({}, larger[0].bytes);
    decoder.SetParameterSets(other.data.data() + 1, other.prefix, 640, 480, other.table);
    EXPECT_TRUE(decoder.BeginsDecoding()) << "other sets kept the decoder";
}

INSTANTIATE_TEST_SUITE_P(Codecs, RecordAsExtradataTest, ::testing::Values(kEncTypeH264, kEncTypeH265),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kEncTypeH265 ? "h265" : "h264");
                         });

} // namespace
