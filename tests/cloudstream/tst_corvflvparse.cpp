// FLV tag parsing of a stream unit on crafted tags: parameter sets, key frames, composition
// times, NAL lengths, audio formats, encrypted payloads and truncated headers. The unit runs in stream-callback
// mode, so every parsed frame reaches the test.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "CorvAes.h"
#include "FfmpegProgram.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Captured
{
    Corv_Stream_FrameInfo info = {};
    Bytes data;
};

bool Collect(int, const Corv_Stream_FrameInfo* frame, void* user)
{
    Captured captured;
    captured.info = *frame;
    captured.data.assign(frame->data, frame->data + frame->len);
    static_cast<std::vector<Captured>*>(user)->push_back(captured);
    return true;
}

void Put16(Bytes& out, int value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void Put32(Bytes& out, uint32_t value)
{
    Put16(out, static_cast<int>(value >> 16));
    Put16(out, static_cast<int>(value & 0xFFFF));
}

Bytes Filled(int len, uint8_t first)
{
    Bytes bytes(len, 0x5A);
    if (len > 0)
        bytes[0] = first;
    return bytes;
}

Bytes AvcSequenceHeader(int spsLen, int ppsCount, int ppsLen)
{
    Bytes body = {0x17, 0x00, 0x00, 0x00, 0x00, 0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1};
    Put16(body, spsLen);
    const Bytes sps = Filled(spsLen, 0x67);
    body.insert(body.end(), sps.begin(), sps.end());
    body.push_back(static_cast<uint8_t>(ppsCount));
    for (int i = 0; i < ppsCount; ++i) {
        Put16(body, ppsLen);
        const Bytes pps = Filled(ppsLen, 0x68);
        body.insert(body.end(), pps.begin(), pps.end());
    }
    return body;
}

Bytes HevcSequenceHeader(int vpsLen, int spsLen, int ppsLen)
{
    Bytes body = {0x1C, 0x00, 0x00, 0x00, 0x00};
    Bytes record(22, 0x01);
    record.push_back(3); // arrays
    const int types[3] = {32, 33, 34};
    const int lens[3] = {vpsLen, spsLen, ppsLen};
    for (int i = 0; i < 3; ++i) {
        record.push_back(static_cast<uint8_t>(types[i]));
        Put16(record, 1);
        Put16(record, lens[i]);
        const Bytes nal = Filled(lens[i], static_cast<uint8_t>(types[i] << 1));
        record.insert(record.end(), nal.begin(), nal.end());
    }
    body.insert(body.end(), record.begin(), record.end());
    return body;
}

// A video frame tag with the given NAL units, each behind its 4-byte length, and the given
// composition time (3 bytes, signed).
Bytes VideoFrame(uint8_t first, const std::vector<Bytes>& nals, int32_t compositionTime = 0)
{
    Bytes body = {first, 0x01, static_cast<uint8_t>(compositionTime >> 16), static_cast<uint8_t>(compositionTime >> 8),
                  static_cast<uint8_t>(compositionTime)};
    for (const Bytes& nal : nals) {
        Put32(body, static_cast<uint32_t>(nal.size()));
        body.insert(body.end(), nal.begin(), nal.end());
    }
    return body;
}

// A key frame tag of exactly len bytes: one NAL unit (an IDR slice by default) filling it.
Bytes KeyFrameOfLength(uint8_t first, int len, uint8_t nalHeader = 0x65)
{
    return VideoFrame(first, {Filled(len - 9, nalHeader)});
}

Bytes AnnexB(const std::vector<Bytes>& nals)
{
    Bytes out;
    for (const Bytes& nal : nals) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

class FlvParseTest : public ::testing::Test
{
protected:
    void SetUp() override { registry.SetStreamCallBack(&Collect, &frames); }

    int Video(const Bytes& body)
    {
        Corv_Play_Frame frame = {};
        frame.isVideo = 1;
        frame.timeStamp = 4000;
        return unit.OnVideoTag(body.data(), static_cast<int>(body.size()), frame);
    }
    int Audio(const Bytes& body)
    {
        Corv_Play_Frame frame = {};
        frame.timeStamp = 4000;
        return unit.OnAudioTag(body.data(), static_cast<int>(body.size()), frame);
    }

    CStreamMdl registry;
    PullEvents events{registry};
    std::vector<Captured> frames;
    CStreamUnit unit{&registry};
};

struct SpsCase
{
    int spsLen;
    int ppsCount;
    int ppsLen;
    int result;
    int keptSps;
    int keptPps;
};

class AvcSequenceHeaderTest : public FlvParseTest, public ::testing::WithParamInterface<SpsCase>
{};

TEST_P(AvcSequenceHeaderTest, KeepsParameterSetsWithinTheBounds)
{
    const SpsCase& c = GetParam();
    EXPECT_EQ(Video(AvcSequenceHeader(c.spsLen, c.ppsCount, c.ppsLen)), c.result);
    EXPECT_EQ(unit.SpsLen(), c.keptSps);
    EXPECT_EQ(unit.PpsLen(), c.keptPps);
}

INSTANTIATE_TEST_SUITE_P(Bounds, AvcSequenceHeaderTest,
                         ::testing::Values(SpsCase{127, 1, 4, 0, 127, 4}, SpsCase{128, 1, 4, -1, 0, 0},
                                           SpsCase{0, 1, 4, -1, 0, 0}, SpsCase{20, 2, 4, -1, 20, 0},
                                           SpsCase{20, 0, 4, -1, 20, 0}, SpsCase{20, 1, 127, 0, 20, 127},
                                           SpsCase{20, 1, 128, -1, 20, 0}));

TEST_F(FlvParseTest, FramesBeforeParameterSetsAreRefused)
{
    EXPECT_EQ(Video(KeyFrameOfLength(0x17, 200)), -1);
    EXPECT_TRUE(frames.empty());
}

TEST_F(FlvParseTest, AvcKeyFramesCarryTheParameterSetsInFront)
{
    ASSERT_EQ(Video(AvcSequenceHeader(10, 1, 4)), 0);
    const Bytes key = KeyFrameOfLength(0x17, 100);
    ASSERT_EQ(Video(key), 0);
    ASSERT_EQ(frames.size(), 1u);
    const Bytes nal(key.begin() + 9, key.end());
    EXPECT_EQ(frames[0].data, AnnexB({Filled(10, 0x67), Filled(4, 0x68), nal}));
    EXPECT_EQ(frames[0].info.keyFrame, 1);
    EXPECT_EQ(frames[0].info.codec, 0);
    EXPECT_EQ(frames[0].info.isAudio, 0);
    EXPECT_EQ(frames[0].info.timestamp, 4000u);

    // Inter frames: NAL units only, several per frame.
    const Bytes a = Filled(30, 0x41);
    const Bytes b = Filled(7, 0x41);
    ASSERT_EQ(Video(VideoFrame(0x27, {a, b})), 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].data, AnnexB({a, b}));
    EXPECT_EQ(frames[1].info.keyFrame, 0);
}

TEST_F(FlvParseTest, HevcKeyFramesCarryVpsSpsAndPps)
{
    ASSERT_EQ(Video(HevcSequenceHeader(24, 40, 8)), 0);
    EXPECT_EQ(unit.VpsLen(), 24);
    const Bytes key = KeyFrameOfLength(0x1C, 100);
    ASSERT_EQ(Video(key), 0);
    ASSERT_EQ(frames.size(), 1u);
    const Bytes nal(key.begin() + 9, key.end());
    EXPECT_EQ(frames[0].data, AnnexB({Filled(24, 64), Filled(40, 66), Filled(8, 68), nal}));
    EXPECT_EQ(frames[0].info.codec, 1);
}

// A video tag whose payload is the encoder's Annex B byte stream, with 4-byte start codes or
// 3-byte ones.
Bytes AnnexBFrame(uint8_t first, const std::vector<Bytes>& nals, bool shortStartCodes = false)
{
    Bytes body = {first, 0x01, 0x00, 0x00, 0x00};
    for (const Bytes& nal : nals) {
        if (!shortStartCodes)
            body.push_back(0);
        body.insert(body.end(), {0, 0, 1});
        body.insert(body.end(), nal.begin(), nal.end());
    }
    return body;
}

struct InBandCase
{
    const char* name;
    uint8_t keyTag; // 0x17 H.264, 0x1C H.265
    std::vector<Bytes> keyFrame;
    enum Payload { kLengthPrefixed, kAnnexB, kShortStartCodes } payload;
    bool shown; // the key frame carries its parameter sets
};

class InBandParamSetTest : public FlvParseTest, public ::testing::WithParamInterface<InBandCase>
{
protected:
    Bytes Tag(uint8_t first, const std::vector<Bytes>& nals) const
    {
        const InBandCase& c = GetParam();
        return c.payload == InBandCase::kLengthPrefixed
                   ? VideoFrame(first, nals)
                   : AnnexBFrame(first, nals, c.payload == InBandCase::kShortStartCodes);
    }
};

// A sequence header without parameter sets (5 bytes, as FFmpeg's tee muxer writes it), and key
// frames that carry their own, as the encoder's Annex B stream or behind lengths: the key frame
// goes as it came, its parameter sets once, and the frames after it follow. Without parameter
// sets in the key frame nothing is shown.
TEST_P(InBandParamSetTest, KeyFramesCarryTheirOwn)
{
    const InBandCase& c = GetParam();
    const bool hevc = c.keyTag == 0x1C;
    EXPECT_EQ(Video(Bytes{c.keyTag, 0x00, 0x00, 0x00, 0x00}), -1);
    EXPECT_EQ(Video(Tag(c.keyTag, c.keyFrame)), c.shown ? 0 : -1);
    const Bytes inter = Filled(30, hevc ? 1 << 1 : 0x41);
    EXPECT_EQ(Video(Tag(hevc ? 0x2C : 0x27, {inter})), c.shown ? 0 : -1);
    if (!c.shown) {
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(unit.SpsLen(), 0);
        return;
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, AnnexB(c.keyFrame));
    EXPECT_EQ(frames[0].info.keyFrame, 1);
    EXPECT_EQ(frames[0].info.codec, hevc ? 1 : 0);
    EXPECT_EQ(frames[1].data, AnnexB({inter}));
    EXPECT_EQ(frames[1].info.keyFrame, 0);
    EXPECT_EQ(unit.SpsLen(), static_cast<int>(c.keyFrame[hevc ? 1 : 0].size()));
    EXPECT_EQ(unit.VpsLen(), hevc ? static_cast<int>(c.keyFrame[0].size()) : 0);
}

const std::vector<Bytes> kAvcKey = {Filled(10, 0x67), Filled(4, 0x68), Filled(60, 0x65)};
const std::vector<Bytes> kHevcKey = {Filled(24, 32 << 1), Filled(40, 33 << 1), Filled(8, 34 << 1), Filled(60, 21 << 1)};

INSTANTIATE_TEST_SUITE_P(
    Payloads, InBandParamSetTest,
    ::testing::Values(InBandCase{"AvcAnnexB", 0x17, kAvcKey, InBandCase::kAnnexB, true},
                      InBandCase{"AvcShortStartCodes", 0x17, kAvcKey, InBandCase::kShortStartCodes, true},
                      InBandCase{"AvcLengthPrefixed", 0x17, kAvcKey, InBandCase::kLengthPrefixed, true},
                      InBandCase{"HevcAnnexB", 0x1C, kHevcKey, InBandCase::kAnnexB, true},
                      InBandCase{
                          "AvcWithoutPps", 0x17, {Filled(10, 0x67), Filled(200, 0x65)}, InBandCase::kAnnexB, false},
                      InBandCase{"HevcWithoutVps",
                                 0x1C,
                                 {Filled(40, 33 << 1), Filled(8, 34 << 1), Filled(200, 21 << 1)},
                                 InBandCase::kAnnexB,
                                 false}),
    [](const ::testing::TestParamInfo<InBandCase>& info) { return std::string(info.param.name); });

// Once a key frame brought them, a later key frame without its own gets them in front; a
// sequence header with parameter sets takes over again.
TEST_F(FlvParseTest, InBandParamSetsServeKeyFramesWithoutTheirOwnUntilAHeaderBringsSome)
{
    EXPECT_EQ(Video(Bytes{0x17, 0x00, 0x00, 0x00, 0x00}), -1);
    ASSERT_EQ(Video(AnnexBFrame(0x17, kAvcKey)), 0);
    const Bytes idr = Filled(120, 0x65);
    ASSERT_EQ(Video(AnnexBFrame(0x17, {idr})), 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].data, AnnexB({kAvcKey[0], kAvcKey[1], idr}));
    ASSERT_EQ(Video(AvcSequenceHeader(12, 1, 5)), 0);
    ASSERT_EQ(Video(VideoFrame(0x17, {idr})), 0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].data, AnnexB({Filled(12, 0x67), Filled(5, 0x68), idr}));
}

struct SmallKeyFrameCase
{
    const char* name;
    uint8_t tag; // 0x17 H.264, 0x1C H.265
    uint8_t nalHeader;
    int len;
    bool kept;
};

class SmallKeyFrameTest : public FlvParseTest, public ::testing::WithParamInterface<SmallKeyFrameCase>
{};

// A flat or dark picture makes a key frame of a few dozen bytes: it is one as long as it holds
// its IDR (H.264) or IRAP (H.265) picture. Small ones without it are dropped and logged.
TEST_P(SmallKeyFrameTest, IsDroppedOnlyWithoutItsPicture)
{
    const SmallKeyFrameCase& c = GetParam();
    ASSERT_EQ(Video(c.tag == 0x17 ? AvcSequenceHeader(10, 1, 4) : HevcSequenceHeader(24, 40, 8)), 0);
    EXPECT_EQ(Video(KeyFrameOfLength(c.tag, c.len, c.nalHeader)), c.kept ? 0 : -1);
    ASSERT_EQ(frames.size(), c.kept ? 1u : 0u);
    if (c.kept)
        EXPECT_EQ(frames[0].info.keyFrame, 1);
    EXPECT_EQ(events.Logged("key frame of " + std::to_string(c.len) + " bytes dropped"), !c.kept);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SmallKeyFrameTest,
                         ::testing::Values(SmallKeyFrameCase{"H264Idr", 0x17, 0x65, 40, true},
                                           SmallKeyFrameCase{"H264SeiAlone", 0x17, 0x06, 99, false},
                                           SmallKeyFrameCase{"H264NonIdrSlice", 0x17, 0x41, 60, false},
                                           SmallKeyFrameCase{"H264LargeWithoutIdr", 0x17, 0x06, 100, true},
                                           SmallKeyFrameCase{"H265IdrWithRadl", 0x1C, 19 << 1, 40, true},
                                           SmallKeyFrameCase{"H265Cra", 0x1C, 21 << 1, 60, true},
                                           SmallKeyFrameCase{"H265Bla", 0x1C, 16 << 1, 60, true},
                                           SmallKeyFrameCase{"H265Trailing", 0x1C, 1 << 1, 99, false}),
                         [](const ::testing::TestParamInfo<SmallKeyFrameCase>& info) {
                             return std::string(info.param.name);
                         });

struct CompositionCase
{
    const char* name;
    int32_t compositionTime;
    uint32_t timestamp;
};

class CompositionTimeTest : public FlvParseTest, public ::testing::WithParamInterface<CompositionCase>
{};

// A frame's tag time is its decode time; with B-frames it is shown later by the composition
// time, and that presentation time is the frame's time. Times out of range are taken as 0.
TEST_P(CompositionTimeTest, TheFrameCarriesItsPresentationTime)
{
    const CompositionCase& c = GetParam();
    ASSERT_EQ(Video(AvcSequenceHeader(10, 1, 4)), 0);
    ASSERT_EQ(Video(VideoFrame(0x27, {Filled(30, 0x41)}, c.compositionTime)), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].info.timestamp, c.timestamp);
    EXPECT_EQ(events.Logged("composition time"), c.timestamp == 4000 && c.compositionTime != 0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, CompositionTimeTest,
                         ::testing::Values(CompositionCase{"None", 0, 4000}, CompositionCase{"BFrames", 120, 4120},
                                           CompositionCase{"Largest", 32767, 36767},
                                           CompositionCase{"TooLarge", 32768, 4000},
                                           CompositionCase{"Negative", -80, 4000}),
                         [](const ::testing::TestParamInfo<CompositionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FlvParseTest, HevcParameterSetsOutOfRangeAreRefused)
{
    EXPECT_EQ(Video(HevcSequenceHeader(128, 40, 8)), -1);
    EXPECT_EQ(unit.VpsLen(), 0);
    EXPECT_EQ(Video(HevcSequenceHeader(24, 128, 8)), -1);
    EXPECT_EQ(unit.SpsLen(), 0);
    EXPECT_EQ(Video(HevcSequenceHeader(24, 40, 0)), -1);
    EXPECT_EQ(unit.PpsLen(), 0);
}

TEST_F(FlvParseTest, NalLengthsBeyondTheRoomOrTheBodyDropTheFrame)
{
    ASSERT_EQ(Video(AvcSequenceHeader(10, 1, 4)), 0);
    // Larger than the frame buffer's remaining room.
    Bytes tooBig = {0x27, 0x01, 0, 0, 0};
    Put32(tooBig, 200000);
    tooBig.resize(1000, 0x41);
    EXPECT_EQ(Video(tooBig), -1);
    // Within the room but past the end of the body.
    Bytes pastEnd = {0x27, 0x01, 0, 0, 0};
    Put32(pastEnd, 500);
    pastEnd.resize(300, 0x41);
    EXPECT_EQ(Video(pastEnd), -1);
    EXPECT_TRUE(frames.empty());
}

TEST_F(FlvParseTest, EveryTruncatedHeaderIsDroppedSafely)
{
    const std::vector<Bytes> whole = {AvcSequenceHeader(20, 1, 4), HevcSequenceHeader(24, 40, 8)};
    for (const Bytes& body : whole) {
        for (size_t len = 0; len < body.size(); ++len) {
            CStreamUnit fresh(&registry);
            Corv_Play_Frame frame = {};
            EXPECT_EQ(fresh.OnVideoTag(body.data(), static_cast<int>(len), frame), -1) << "length " << len;
        }
    }
    ASSERT_EQ(Video(AvcSequenceHeader(10, 1, 4)), 0);
    const Bytes key = KeyFrameOfLength(0x17, 120);
    for (size_t len = 0; len < 5; ++len) {
        Corv_Play_Frame frame = {};
        EXPECT_EQ(unit.OnVideoTag(key.data(), static_cast<int>(len), frame), -1);
    }
    // A stream in the devices' framing (its header tag first): a cut header is no sample.
    ASSERT_EQ(Audio({0x72, 0x00, 0xB0, 0x00}), 0);
    const std::vector<Bytes> audio = {{0x72, 0x00, 0xB0}, {0xAF, 0x00, 0x15, 0x88}};
    for (const Bytes& body : audio)
        for (size_t len = 0; len < body.size(); ++len) {
            Corv_Play_Frame frame = {};
            EXPECT_EQ(unit.OnAudioTag(body.data(), static_cast<int>(len), frame), -1) << "length " << len;
        }
    EXPECT_TRUE(frames.empty());
}

struct AlawCase
{
    uint8_t header;
    uint8_t rateByte;
    int rate;
    int bits;
    int channels;
};

class AlawFormatTest : public FlvParseTest, public ::testing::WithParamInterface<AlawCase>
{};

TEST_P(AlawFormatTest, TheFormatHeaderSetsTheAudioFormat)
{
    const AlawCase& c = GetParam();
    ASSERT_EQ(Audio({c.header, 0x00, c.rateByte, 0x00}), 0);
    EXPECT_EQ(unit.SamplesPerSec(), c.rate);
    EXPECT_EQ(unit.BitsPerSample(), c.bits);
    EXPECT_EQ(unit.Channels(), c.channels);
    ASSERT_EQ(Audio({c.header, 0x01, 0xD5, 0xD5, 0x55}), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, (Bytes{0xD5, 0xD5, 0x55}));
    EXPECT_EQ(frames[0].info.isAudio, 1);
    EXPECT_EQ(frames[0].info.codec, 1);
    EXPECT_EQ(frames[0].info.samplesPerSec, c.rate);
}

// An index of 13 or more lies outside the table: the previous rate (8000 at first) stays.
INSTANTIATE_TEST_SUITE_P(Rates, AlawFormatTest,
                         ::testing::Values(AlawCase{0x72, 0xB0, 8000, 16, 1}, AlawCase{0x71, 0x80, 16000, 8, 2},
                                           AlawCase{0x72, 0xD0, 8000, 16, 1}, AlawCase{0x72, 0xF0, 8000, 16, 1}));

// A-law as FLV carries it from encoders and servers: the flags, then the samples, none lost; a
// first sample of 0 is a sample, and a later tag shaped like the devices' header too.
TEST_F(FlvParseTest, PlainFlvAlawTagsAreSamplesAfterTheFlags)
{
    ASSERT_EQ(Audio({0x72, 0x00, 0xD5, 0x55}), 0);
    ASSERT_EQ(Audio({0x72, 0x00, 0xB0, 0x00}), 0);
    ASSERT_EQ(Audio({0x73, 0xD4, 0xD5}), 0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, (Bytes{0x00, 0xD5, 0x55}));
    EXPECT_EQ(frames[1].data, (Bytes{0x00, 0xB0, 0x00}));
    EXPECT_EQ(frames[2].data, (Bytes{0xD4, 0xD5}));
    EXPECT_EQ(frames[0].info.samplesPerSec, 8000);
    EXPECT_EQ(frames[1].info.samplesPerSec, 8000);
    EXPECT_EQ(frames[2].info.channels, 2);
}

// Every A-law byte of an FLV file ffmpeg wrote reaches the caller, in order.
TEST_F(FlvParseTest, AnFfmpegFlvOfAlawLosesNoSample)
{
    const std::string flv = "/tmp/corvflvparse-" + std::to_string(getpid()) + "-alaw.flv";
    ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i sine=frequency=300:sample_rate=8000 -t 2 -c:a pcm_alaw -f flv " +
                                  FfmpegProgram::Quoted(flv)),
              "");
    const std::string reference =
        FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(flv) + " -c:a copy -f alaw -");
    std::ifstream file(flv, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(flv.c_str());
    // The header (9 bytes and a previous-tag size), then tags of 11 bytes' header, body and size.
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const size_t size = size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (at + 11 + size > bytes.size())
            break;
        if (bytes[at] == 8)
            Audio(Bytes(bytes.begin() + static_cast<long>(at + 11), bytes.begin() + static_cast<long>(at + 11 + size)));
        at += 11 + size + 4;
    }
    std::string got;
    for (const Captured& frame : frames)
        got.append(reinterpret_cast<const char*>(frame.data.data()), frame.data.size());
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(got.size(), reference.size());
    EXPECT_TRUE(got == reference);
}

struct SoundFormatCase
{
    const char* name;
    const char* encoder;  // ffmpeg's options for the sound
    const char* toldName; // in event 9's text; nullptr: played, nothing told
};

void PrintTo(const SoundFormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundFormatTest : public FlvParseTest, public ::testing::WithParamInterface<SoundFormatCase>
{};

// A sound format the unit does not decode is dropped and the caller told once, with the reason,
// however many of its tags come; the pictures go on. Sound that is played is told nothing.
TEST_P(SoundFormatTest, ASoundNotPlayedIsToldOnce)
{
    const SoundFormatCase& c = GetParam();
    const std::string flv = "/tmp/corvflvparse-" + std::to_string(getpid()) + "-" + c.name + ".flv";
    ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=frequency=300 -t 2 "
                                  "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                                  std::string(c.encoder) + " -f flv " + FfmpegProgram::Quoted(flv)),
              "");
    std::ifstream file(flv, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(flv.c_str());
    int soundTags = 0;
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const size_t size = size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (at + 11 + size > bytes.size())
            break;
        const Bytes body(bytes.begin() + static_cast<long>(at + 11), bytes.begin() + static_cast<long>(at + 11 + size));
        if (bytes[at] == 8) {
            Audio(body);
            ++soundTags;
        } else if (bytes[at] == 9) {
            Video(body);
        }
        at += 11 + size + 4;
    }
    ASSERT_GT(soundTags, 10);
    int pictures = 0;
    int sound = 0;
    for (const Captured& frame : frames)
        (frame.info.isAudio ? sound : pictures) += 1;
    EXPECT_EQ(pictures, 50);
    const std::vector<PullEvents::Event> all = events.Events();
    const long told = std::count_if(all.begin(), all.end(),
                                    [](const PullEvents::Event& e) { return e.code == CORV_EVENT_DECODE_ERRORS; });
    if (!c.toldName) {
        EXPECT_GT(sound, 0);
        EXPECT_EQ(told, 0);
        return;
    }
    EXPECT_EQ(sound, 0);
    ASSERT_EQ(told, 1);
    for (const PullEvents::Event& event : all)
        if (event.code == CORV_EVENT_DECODE_ERRORS)
            EXPECT_NE(event.text.find(c.toldName), std::string::npos) << event.text;
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormatTest,
                         ::testing::Values(SoundFormatCase{"mp3", "-c:a libmp3lame -ar 44100", "MP3"},
                                           SoundFormatCase{"mulaw", "-c:a pcm_mulaw -ar 8000", "G.711 mu-law"},
                                           SoundFormatCase{"nellymoser", "-c:a nellymoser -ar 16000", "Nellymoser"},
                                           SoundFormatCase{"alaw", "-c:a pcm_alaw -ar 8000", nullptr},
                                           SoundFormatCase{"aac", "-c:a aac -ar 16000", nullptr}),
                         [](const ::testing::TestParamInfo<SoundFormatCase>& info) {
                             return std::string(info.param.name);
                         });

// Raw AAC frames of an ADTS stream made by ffmpeg, and its sound as ffmpeg decodes it.
struct AacClip
{
    std::vector<Bytes> frames;
    std::string pcm;
};

AacClip MakeAacClip(int rate, int channels)
{
    const std::string path = "/tmp/corvflvparse-" + std::to_string(getpid()) + "-" + std::to_string(rate) + ".aac";
    AacClip clip;
    if (!FfmpegProgram::Make("-f lavfi -i sine=frequency=700:beep_factor=2:sample_rate=" + std::to_string(rate) +
                             " -t 1 -c:a aac -ac " + std::to_string(channels) + " -f adts " +
                             FfmpegProgram::Quoted(path))
             .empty())
        return clip;
    std::ifstream file(path, std::ios::binary);
    const Bytes adts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + 7 <= adts.size();) {
        const size_t length = (size_t(adts[at + 3] & 3) << 11) | (size_t(adts[at + 4]) << 3) | (adts[at + 5] >> 5);
        const size_t header = (adts[at + 1] & 1) ? 7 : 9;
        if (length <= header || at + length > adts.size())
            break;
        clip.frames.emplace_back(adts.begin() + static_cast<long>(at + header),
                                 adts.begin() + static_cast<long>(at + length));
        at += length;
    }
    clip.pcm = FfmpegProgram::Run("ffmpeg -v error -i " + FfmpegProgram::Quoted(path) + " -f s16le -");
    std::remove(path.c_str());
    return clip;
}

// A publisher started again with another AAC set-up (44.1 kHz stereo, then 8 kHz mono, as after a
// camera's settings changed): its sound is decoded with a decoder of the new set-up, equal to
// ffmpeg's decode of it.
TEST_F(FlvParseTest, AnotherAacSetUpIsDecodedAsItself)
{
    const AacClip first = MakeAacClip(44100, 2);
    const AacClip second = MakeAacClip(8000, 1);
    ASSERT_FALSE(first.frames.empty());
    ASSERT_FALSE(second.frames.empty());
    // AAC-LC, index 4 (44100 Hz), two channels; then index 11 (8000 Hz), one channel.
    ASSERT_EQ(Audio({0xAF, 0x00, 0x12, 0x10}), 0);
    for (const Bytes& frame : first.frames) {
        Bytes tag = {0xAF, 0x01};
        tag.insert(tag.end(), frame.begin(), frame.end());
        Audio(tag);
    }
    const size_t firstFrames = frames.size();
    ASSERT_EQ(Audio({0xAF, 0x00, 0x15, 0x88}), 0);
    EXPECT_EQ(unit.SamplesPerSec(), 8000);
    EXPECT_EQ(unit.Channels(), 1);
    std::string pcm;
    for (const Bytes& frame : second.frames) {
        Bytes tag = {0xAF, 0x01};
        tag.insert(tag.end(), frame.begin(), frame.end());
        Audio(tag);
    }
    for (size_t i = firstFrames; i < frames.size(); ++i)
        pcm.append(reinterpret_cast<const char*>(frames[i].data.data()), frames[i].data.size());
    ASSERT_EQ(pcm.size(), second.pcm.size());
    const auto* got = reinterpret_cast<const int16_t*>(pcm.data());
    const auto* want = reinterpret_cast<const int16_t*>(second.pcm.data());
    size_t differing = 0;
    for (size_t i = 0; i < pcm.size() / 2; ++i)
        differing += std::abs(got[i] - want[i]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

struct AacSetUpCase
{
    const char* name;
    Bytes config;  // the sequence header's AudioSpecificConfig
    int clipRate;  // of the AAC-LC frames behind it, mono
    int rate;      // the sound's, 0: not played, told once
};

void PrintTo(const AacSetUpCase& c, std::ostream* out)
{
    *out << c.name;
}

class AacSetUpTest : public FlvParseTest, public ::testing::WithParamInterface<AacSetUpCase>
{};

// Every AAC set-up FFmpeg decodes plays, at the rate and channels its frames decode to and as
// long as they last; one it cannot is told once, its frames dropped.
TEST_P(AacSetUpTest, PlaysAtItsFramesRateOrIsToldOnce)
{
    const AacSetUpCase& c = GetParam();
    const AacClip clip = MakeAacClip(c.clipRate, 1);
    ASSERT_FALSE(clip.frames.empty());
    Bytes header = {0xAF, 0x00};
    header.insert(header.end(), c.config.begin(), c.config.end());
    Audio(header);
    for (const Bytes& frame : clip.frames) {
        Bytes tag = {0xAF, 0x01};
        tag.insert(tag.end(), frame.begin(), frame.end());
        Audio(tag);
    }
    const std::vector<PullEvents::Event> all = events.Events();
    std::vector<std::string> told;
    for (const PullEvents::Event& event : all)
        if (event.code == CORV_EVENT_DECODE_ERRORS)
            told.push_back(event.text);
    if (c.rate == 0) {
        EXPECT_TRUE(frames.empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("AAC"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("is not played"), std::string::npos) << told[0];
        return;
    }
    EXPECT_TRUE(told.empty()) << told.front();
    ASSERT_FALSE(frames.empty());
    double sound_s = 0;
    for (const Captured& frame : frames) {
        EXPECT_EQ(frame.info.samplesPerSec, c.rate);
        ASSERT_GT(frame.info.channels, 0);
        sound_s += static_cast<double>(frame.data.size()) / (2.0 * frame.info.channels * frame.info.samplesPerSec);
    }
    const double frame_s = 1024.0 / c.clipRate;
    EXPECT_NEAR(sound_s, static_cast<double>(clip.frames.size()) * frame_s, frame_s);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, AacSetUpTest,
    ::testing::Values(AacSetUpCase{"lc", {0x13, 0x08}, 24000, 24000},
                      // AAC-LC with its rate written out in 24 bits.
                      AacSetUpCase{"explicitRate", {0x17, 0x80, 0x2E, 0xE0, 0x08}, 24000, 24000},
                      // HE-AAC: SBR at twice the core's 24 kHz, said explicitly.
                      AacSetUpCase{"heAac", {0x2B, 0x09, 0x88, 0x00}, 24000, 48000},
                      AacSetUpCase{"heAacWithParametricStereo", {0xEB, 0x09, 0x88, 0x00}, 24000, 48000},
                      // A reserved sampling index, an explicit rate not in the table.
                      AacSetUpCase{"rateIndex13", {0x16, 0x88}, 24000, 0},
                      AacSetUpCase{"explicitRateOutsideTheTable", {0x17, 0x80, 0x2E, 0xDF, 0x88}, 24000, 0},
                      // Cut short: before the channels, within the written-out rate, before SBR's rate.
                      AacSetUpCase{"cutShort", {0x13}, 24000, 0},
                      AacSetUpCase{"explicitRateCutShort", {0x17, 0x80, 0x2E}, 24000, 0},
                      AacSetUpCase{"heAacCutShort", {0x2B, 0x08}, 24000, 0}),
    [](const ::testing::TestParamInfo<AacSetUpCase>& info) { return std::string(info.param.name); });

// A set-up the decoder takes whose frames none decode is told once, and so is a sound that plays
// not at all for a frame that does not decode later.
TEST_F(FlvParseTest, AacFramesNoneOfWhichDecodesAreToldOnce)
{
    const AacClip clip = MakeAacClip(24000, 1);
    ASSERT_GE(clip.frames.size(), 2u);
    const Bytes garbage = {0xAF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto told = [&] {
        const std::vector<PullEvents::Event> all = events.Events();
        return std::count_if(all.begin(), all.end(),
                             [](const PullEvents::Event& e) { return e.code == CORV_EVENT_DECODE_ERRORS; });
    };
    ASSERT_EQ(Audio({0xAF, 0x00, 0x13, 0x08}), 0);
    Bytes good = {0xAF, 0x01};
    good.insert(good.end(), clip.frames[0].begin(), clip.frames[0].end());
    EXPECT_EQ(Audio(good), 0);
    for (int i = 0; i < 2 * CStreamUnit::kAacFramesUndecodedTold; ++i)
        Audio(garbage);
    EXPECT_EQ(told(), 0);
    // Another set-up, whose frames never decode.
    ASSERT_EQ(Audio({0xAF, 0x00, 0x12, 0x10}), 0);
    for (int i = 0; i < 2 * CStreamUnit::kAacFramesUndecodedTold; ++i)
        Audio(garbage);
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(frames.size(), 1u);
}

// A-law between AAC frames, with no new AAC set-up: each frame is labelled with its own format.
TEST_F(FlvParseTest, AlawBetweenAacFramesLeavesTheAacSetUpAsItIs)
{
    const AacClip clip = MakeAacClip(44100, 2);
    ASSERT_GE(clip.frames.size(), 4u);
    ASSERT_EQ(Audio({0xAF, 0x00, 0x12, 0x10}), 0);
    for (size_t i = 0; i < 4; ++i) {
        Bytes tag = {0xAF, 0x01};
        tag.insert(tag.end(), clip.frames[i].begin(), clip.frames[i].end());
        ASSERT_EQ(Audio(tag), 0);
        ASSERT_EQ(Audio({0x72, 0xD5, 0xD5, 0x55, 0x55}), 0);
    }
    ASSERT_EQ(frames.size(), 8u);
    for (size_t i = 0; i < frames.size(); i += 2) {
        EXPECT_EQ(frames[i].info.codec, 0);
        EXPECT_EQ(frames[i].info.samplesPerSec, 44100);
        EXPECT_EQ(frames[i].info.channels, 2);
        EXPECT_EQ(frames[i].data.size(), 1024u * 2 * 2);
        EXPECT_EQ(frames[i + 1].info.codec, 1);
        EXPECT_EQ(frames[i + 1].info.samplesPerSec, 8000);
        EXPECT_EQ(frames[i + 1].info.channels, 1);
    }
}

TEST_F(FlvParseTest, OtherSoundFormatsAndAacPacketTypesAreDropped)
{
    EXPECT_EQ(Audio({0x22, 0x01, 0x00, 0x00}), -1);
    EXPECT_EQ(Audio({0xAF, 0x02, 0x00, 0x00}), -1);
    EXPECT_TRUE(frames.empty());
}

const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
const uint8_t kIv[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                         0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

Bytes Encrypted(Bytes plain, const uint8_t* key)
{
    const size_t padding = 16 - plain.size() % 16;
    plain.insert(plain.end(), padding, static_cast<uint8_t>(padding));
    CorvAesCbcEncrypt(key, kIv, plain.data(), plain.size());
    return plain;
}

TEST_F(FlvParseTest, EncryptedAudioLosesItsPadding)
{
    unit.SetKeys(kIv, kKey);
    // 16 bytes of audio and 16 bytes of padding 0x10: a 16-byte body.
    Bytes plain = {0x72, 0x01};
    plain.resize(16, 0xD5);
    const Bytes message = Encrypted(plain, kKey);
    ASSERT_EQ(message.size(), 32u);
    ASSERT_EQ(Audio(message), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, Bytes(14, 0xD5));
}

TEST_F(FlvParseTest, AWrongKeyDropsInsteadOfCutting)
{
    uint8_t wrongKey[16];
    memcpy(wrongKey, kKey, sizeof(wrongKey));
    wrongKey[0] ^= 0x01;
    unit.SetKeys(kIv, kKey);
    Bytes plain = {0x72, 0x01};
    plain.resize(100, 0xD5);
    int dropped = 0;
    // A damaged payload still ends in sound-looking padding now and then; most are dropped.
    for (int i = 0; i < 32; ++i) {
        plain[5] = static_cast<uint8_t>(i);
        if (Audio(Encrypted(plain, wrongKey)) == -1)
            ++dropped;
    }
    EXPECT_GE(dropped, 28);
}

TEST_F(FlvParseTest, EncryptedKeyFramesAndSequenceHeadersDecrypt)
{
    unit.SetKeys(kIv, kKey);
    const Bytes header = AvcSequenceHeader(10, 1, 4);
    Bytes encryptedHeader(header.begin(), header.begin() + 5);
    const Bytes record = Encrypted(Bytes(header.begin() + 5, header.end()), kKey);
    encryptedHeader.insert(encryptedHeader.end(), record.begin(), record.end());
    ASSERT_EQ(Video(encryptedHeader), 0);
    EXPECT_EQ(unit.SpsLen(), 10);

    const Bytes key = KeyFrameOfLength(0x17, 150);
    Bytes encryptedKey(key.begin(), key.begin() + 5);
    const Bytes payload = Encrypted(Bytes(key.begin() + 5, key.end()), kKey);
    encryptedKey.insert(encryptedKey.end(), payload.begin(), payload.end());
    ASSERT_EQ(Video(encryptedKey), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, AnnexB({Filled(10, 0x67), Filled(4, 0x68), Bytes(key.begin() + 9, key.end())}));

    // Inter frames travel in the clear.
    const Bytes inter = Filled(40, 0x41);
    ASSERT_EQ(Video(VideoFrame(0x27, {inter})), 0);
    EXPECT_EQ(frames.back().data, AnnexB({inter}));
}

TEST(Pkcs7Padding, CountsOnlySoundPadding)
{
    Bytes block(32, 0x33);
    block[31] = 0x10;
    EXPECT_EQ(CorvPkcs7PaddingBytes(block.data(), 32), -1);
    std::fill(block.begin() + 16, block.end(), 0x10);
    EXPECT_EQ(CorvPkcs7PaddingBytes(block.data(), 32), 16);
    block[31] = 0x01;
    EXPECT_EQ(CorvPkcs7PaddingBytes(block.data(), 32), 1);
    block[31] = 0x00;
    EXPECT_EQ(CorvPkcs7PaddingBytes(block.data(), 32), -1);
    block[31] = 0x11;
    EXPECT_EQ(CorvPkcs7PaddingBytes(block.data(), 32), -1);
}

} // namespace
