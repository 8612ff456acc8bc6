// The decode graph's video decoding and audio path, driven through a test listener.
#include "AudioDecoder.h"
#include "CDecGraph.h"
#include "CPictureAllocator.h"
#include "CorvPlayEvents.h"
#include "CorvTestStreams.h"
#include "TestDecListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kDecoderSoftware = 1;
constexpr int kDecoderHardwareFirst = 0;

Corv_Play_Frame AudioFrame(std::vector<uint8_t>& bytes, int encType, uint64_t timeStamp)
{
    Corv_Play_Frame record{};
    record.data = bytes.empty() ? nullptr : bytes.data();
    record.size = static_cast<int32_t>(bytes.size());
    record.encType = encType;
    record.timeStamp = timeStamp;
    record.bitsPerSample = 16;
    record.samplesPerSec = 8000;
    record.channels = 1;
    return record;
}

std::vector<CorvTestFrame> Stream(int encType, int width, int height, int frames, int keyInterval = 5,
                                  uint64_t start_ms = 1000, int bFrames = 0)
{
    CorvTestStreamSpec spec;
    spec.bFrames = bFrames;
    spec.encType = encType;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.keyInterval = keyInterval;
    spec.start_ms = start_ms;
    return CorvTestStreams::Encode(spec);
}

// A graph as a player opens it: listener, queue, threads not started (tests drive them).
struct Graph
{
    explicit Graph(int transmode = 1, int decoderType = kDecoderSoftware)
        : graph(std::make_unique<CDecGraph>(decoderType, displayBuffer_ms))
    {
        graph->Init(1, &listener, transmode == 0 ? CDecGraph::kQueueCapacityRecorded : CDecGraph::kQueueCapacityLive,
                    transmode);
        graph->Resume();
    }
    ~Graph() { graph->Stop(); }

    void Immediate(std::vector<CorvTestFrame>& frames)
    {
        for (CorvTestFrame& frame : frames)
            graph->InputFrame(CorvTestStreams::PlayFrame(frame), true);
    }

    std::atomic<int> displayBuffer_ms{200};
    TestDecListener listener;
    std::unique_ptr<CDecGraph> graph;
};

// The pictures delivered equal libavcodec's own, in order; the decoder may still hold the last
// ones.
void ExpectReferencePictures(const std::vector<TestDecListener::Picture>& pictures,
                             const std::vector<std::string>& reference, size_t heldBack)
{
    ASSERT_GE(pictures.size() + heldBack, reference.size());
    ASSERT_LE(pictures.size(), reference.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].md5, reference[i]) << "picture " << i;
}

struct StreamCase
{
    const char* name;
    int encType;
    int width;
    int height;
};

class DecodeMd5Test : public ::testing::TestWithParam<StreamCase>
{};

// Under ThreadSanitizer every picture row the decoder copies out of libavcodec's frame threads
// costs a race check against writes it cannot tie to their synchronisation, so 1080p H.265 took
// twenty minutes: such builds decode a quarter of each side (a multiple of 16), through the same
// graph, decoder and thread count. AddressSanitizer keeps the full sizes, whose buffers it checks.
#if defined(__SANITIZE_THREAD__)
constexpr int kSideDivisor = 4;
#else
constexpr int kSideDivisor = 1;
#endif

int TestSide(int side)
{
    return kSideDivisor == 1 ? side : side / kSideDivisor / 16 * 16;
}

TEST_P(DecodeMd5Test, PicturesEqualLibavcodecsOwn)
{
    const StreamCase& param = GetParam();
    const StreamCase c{param.name, param.encType, TestSide(param.width), TestSide(param.height)};
    std::vector<CorvTestFrame> frames = Stream(c.encType, c.width, c.height, 8, 4);
    ASSERT_EQ(frames.size(), 8u);
    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(frames);
    LogCapture log;
    Graph g;
    g.Immediate(frames);
    const auto pictures = g.listener.pictures();
    ExpectReferencePictures(pictures, reference, 2);
    for (const auto& picture : pictures) {
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 1);
    EXPECT_TRUE(g.graph->softwareDecoding());
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeMd5Test,
                         ::testing::Values(StreamCase{"h264_720p", 0, 1280, 720}, StreamCase{"h265_720p", 1, 1280, 720},
                                           StreamCase{"h264_1080p", 0, 1920, 1080},
                                           StreamCase{"h265_1080p", 1, 1920, 1080}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

struct DelayCase
{
    const char* name;
    int transmode;
    int encType;
    size_t heldBack;
};

class PictureDelayTest : public ::testing::TestWithParam<DelayCase>
{};

// A live H.264 player shows each picture as its frame comes, not one frame later; H.265 and
// recordings hold one back in the decoder.
TEST_P(PictureDelayTest, PicturesHeldBackByTheDecoder)
{
    const DelayCase& c = GetParam();
    std::vector<CorvTestFrame> frames = Stream(c.encType, 640, 360, 4, 4);
    Graph g(c.transmode);
    for (size_t i = 0; i < frames.size(); ++i) {
        g.graph->InputFrame(CorvTestStreams::PlayFrame(frames[i]), true);
        EXPECT_EQ(g.listener.pictures().size() + c.heldBack, i + 1) << "after frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Players, PictureDelayTest,
                         ::testing::Values(DelayCase{"live_h264", 1, 0, 0}, DelayCase{"recording_h264", 0, 0, 1},
                                           DelayCase{"live_h265", 1, 1, 1}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

struct EndCase
{
    const char* name;
    int transmode;
    int encType;
    int bFrames;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndOfStreamTest : public ::testing::TestWithParam<EndCase>
{};

// What the decoder holds back (a picture in the frame threads of a recording, the reordered
// pictures of B-frames) comes out at the end of the stream: every picture, as libavcodec decodes
// it, in presentation order with its own time. A stream after the end starts again at its key
// frame.
TEST_P(EndOfStreamTest, ShowsEveryPictureTheDecoderHeldBack)
{
    const EndCase& c = GetParam();
    std::vector<CorvTestFrame> frames = Stream(c.encType, 320, 240, 12, 6, 1000, c.bFrames);
    ASSERT_EQ(frames.size(), 12u);
    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(frames);
    std::vector<int> times;
    for (const CorvTestFrame& frame : frames)
        times.push_back(static_cast<int>(frame.timeStamp_ms));
    std::sort(times.begin(), times.end());
    Graph g(c.transmode);
    for (int round = 1; round <= 2; ++round) {
        g.Immediate(frames);
        g.graph->InputFrame(CorvTestStreams::EndOfStream(c.encType), true);
        const auto pictures = g.listener.pictures();
        ASSERT_EQ(pictures.size(), reference.size() * round) << "round " << round;
        for (size_t i = 0; i < reference.size(); ++i) {
            const TestDecListener::Picture& picture = pictures[reference.size() * (round - 1) + i];
            EXPECT_EQ(picture.md5, reference[i]) << "round " << round << ", picture " << i;
            EXPECT_EQ(picture.time, times[i]) << "round " << round << ", picture " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, EndOfStreamTest,
                         ::testing::Values(EndCase{"recording_h264", 0, 0, 0}, EndCase{"live_h265", 1, 1, 0},
                                           EndCase{"live_h264_bframes", 1, 0, 3},
                                           EndCase{"recording_h264_bframes", 0, 0, 3},
                                           EndCase{"recording_h265_bframes", 0, 1, 3}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

class ResetHeldBackTest : public ::testing::TestWithParam<EndCase>
{};

// What the decoder held back at a reset (a seek) belongs to the position left: an end of the
// stream before the new position's first key frame (a seek past the last one) shows none of it,
// and the new position's pictures then come whole, each once.
TEST_P(ResetHeldBackTest, TheEndAfterAResetShowsNoPictureOfThePositionLeft)
{
    const EndCase& c = GetParam();
    std::vector<CorvTestFrame> left = Stream(c.encType, 320, 240, 12, 6, 1000, c.bFrames);
    std::vector<CorvTestFrame> target = Stream(c.encType, 320, 240, 12, 6, 9000, c.bFrames);
    ASSERT_EQ(left.size(), 12u);
    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(target);
    ASSERT_EQ(reference.size(), 12u);
    Graph g(c.transmode);
    g.Immediate(left);
    const size_t shownBeforeReset = g.listener.pictures().size();
    ASSERT_LT(shownBeforeReset, left.size()); // some are held back
    g.graph->Reset();
    g.graph->InputFrame(CorvTestStreams::EndOfStream(c.encType), true);
    EXPECT_EQ(g.listener.pictures().size(), shownBeforeReset);
    EXPECT_EQ(g.graph->RemainingFrames(), 0);
    g.Immediate(target);
    g.graph->InputFrame(CorvTestStreams::EndOfStream(c.encType), true);
    const auto pictures = g.listener.pictures();
    ASSERT_GE(pictures.size(), shownBeforeReset);
    std::vector<std::string> shownAfter;
    for (size_t i = shownBeforeReset; i < pictures.size(); ++i)
        shownAfter.push_back(pictures[i].md5);
    EXPECT_EQ(shownAfter, reference);
}

INSTANTIATE_TEST_SUITE_P(Streams, ResetHeldBackTest,
                         ::testing::Values(EndCase{"recording_h264", 0, 0, 0}, EndCase{"live_h265", 1, 1, 0},
                                           EndCase{"recording_h264_bframes", 0, 0, 3},
                                           EndCase{"recording_h265_bframes", 0, 1, 3}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(DecodeTest, HardwareFirstFallsBackToSoftwareAtTheFirstDecode)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 4);
    LogCapture log;
    Graph g(1, kDecoderHardwareFirst);
    EXPECT_FALSE(g.graph->softwareDecoding());
    g.Immediate(frames);
    EXPECT_TRUE(g.graph->softwareDecoding());
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 1);
    EXPECT_GE(g.listener.pictures().size(), 2u);
}

TEST(DecodeTest, SameParameterSetsDoNotReopenAChangedSpsDoes)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 9, 3);
    std::vector<CorvTestFrame> larger = Stream(0, 640, 360, 6, 3, 1360);
    const std::vector<std::string> referenceSmall = CorvTestStreams::ReferenceMd5(frames);
    const std::vector<std::string> referenceLarge = CorvTestStreams::ReferenceMd5(larger);
    LogCapture log;
    Graph g;
    g.Immediate(frames);
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 1);
    EXPECT_EQ(log.Count("!!!!sps changed"), 0);
    const size_t small = g.listener.pictures().size();
    ExpectReferencePictures(g.listener.pictures(), referenceSmall, 2);

    g.Immediate(larger);
    EXPECT_EQ(log.Count("!!!!sps changed, need reset codec, extra_size="), 1);
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 2);
    const auto pictures = g.listener.pictures();
    const std::vector<TestDecListener::Picture> after(pictures.begin() + static_cast<std::ptrdiff_t>(small),
                                                      pictures.end());
    ExpectReferencePictures(after, referenceLarge, 2);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().width, 640);
    EXPECT_EQ(after.back().height, 360);
    int width = 0;
    int height = 0;
    g.graph->pictures().CurrentSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
}

struct SizeChangeCase
{
    const char* name;
    int encType;
    std::vector<std::pair<int, int>> sizes; // width, height of each run of frames, in order
};

class SizeChangeTest : public ::testing::TestWithParam<SizeChangeCase>
{};

// Pictures handed out from a megabyte on lie on memory of their own (huge pages), smaller ones
// on the heap: a stream whose size crosses that bound both ways, or moves between two sizes above
// it, keeps showing libavcodec's own pictures at the new size. Every picture before a change is
// shown too: those the decoder held back when the new parameter sets came.
TEST_P(SizeChangeTest, PicturesEqualLibavcodecsOwnAcrossSizeChanges)
{
    const SizeChangeCase& c = GetParam();
    constexpr int kFramesPerSize = 6;
    Graph g;
    uint64_t start_ms = 1000;
    std::vector<std::string> reference;
    for (const auto& size : c.sizes) {
        CorvTestStreamSpec spec;
        spec.encType = c.encType;
        spec.width = TestSide(size.first);
        spec.height = TestSide(size.second);
        spec.frames = kFramesPerSize;
        spec.keyInterval = 3;
        spec.start_ms = start_ms;
        spec.textured = true;
        start_ms += kFramesPerSize * 40;
        std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
        ASSERT_EQ(frames.size(), static_cast<size_t>(kFramesPerSize));
        const std::vector<std::string> run = CorvTestStreams::ReferenceMd5(frames);
        reference.insert(reference.end(), run.begin(), run.end());
        g.Immediate(frames);
        const auto pictures = g.listener.pictures();
        ASSERT_GE(pictures.size() + 2, reference.size()) << spec.width << "x" << spec.height;
        EXPECT_EQ(pictures.back().width, spec.width);
        EXPECT_EQ(pictures.back().height, spec.height);
        int width = 0;
        int height = 0;
        g.graph->pictures().CurrentSize(width, height);
        EXPECT_EQ(width, spec.width);
        EXPECT_EQ(height, spec.height);
    }
    ExpectReferencePictures(g.listener.pictures(), reference, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeChangeTest,
    ::testing::Values(SizeChangeCase{"h264_720p_360p_720p", 0, {{1280, 720}, {640, 360}, {1280, 720}}},
                      SizeChangeCase{"h264_1080p_720p", 0, {{1920, 1080}, {1280, 720}}},
                      SizeChangeCase{"h265_720p_360p_720p", 1, {{1280, 720}, {640, 360}, {1280, 720}}}),
    [](const ::testing::TestParamInfo<SizeChangeCase>& info) { return std::string(info.param.name); });

struct PictureMemoryCase
{
    const char* name;
    size_t bytes;
    bool hugeAligned;
};

class PictureMemoryTest : public ::testing::TestWithParam<PictureMemoryCase>
{};

TEST_P(PictureMemoryTest, BigPicturesStartOnAHugePageBoundaryAndEveryByteIsUsable)
{
    const PictureMemoryCase& c = GetParam();
    PictureBuffer picture(c.bytes, 0x5a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(picture.data()) % PictureMemory::kHugePage_bytes == 0, c.hugeAligned);
    picture.front() = 1;
    picture.back() = 2;
    EXPECT_EQ(picture[c.bytes / 2], 0x5a);
    PictureBuffer other(c.bytes / 2 + 1, 0);
    picture.swap(other);
    EXPECT_EQ(other.back(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureMemoryTest,
                         ::testing::Values(PictureMemoryCase{"cif", 352 * 288 * 3 / 2, false},
                                           PictureMemoryCase{"just_below", PictureMemory::kHugeFrom_bytes - 1, false},
                                           PictureMemoryCase{"bound", PictureMemory::kHugeFrom_bytes, true},
                                           PictureMemoryCase{"p720", 1280 * 720 * 3 / 2, true},
                                           PictureMemoryCase{"uhd", 3840 * 2160 * 3 / 2, true}),
                         [](const ::testing::TestParamInfo<PictureMemoryCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DecodeTest, H265KeyFrameAfterH264SwitchesAndClearsTheQueue)
{
    std::vector<CorvTestFrame> h264 = Stream(0, 320, 240, 4);
    std::vector<CorvTestFrame> h265 = Stream(1, 352, 288, 6, 5, 1160);
    LogCapture log;
    Graph g;
    for (CorvTestFrame& frame : h264)
        EXPECT_EQ(g.graph->InputFrame(CorvTestStreams::PlayFrame(frame), false), 0);
    EXPECT_EQ(g.graph->render().frames().Count(), 4);
    EXPECT_EQ(g.graph->InputFrame(CorvTestStreams::PlayFrame(h265[0]), false), 0);
    EXPECT_EQ(g.graph->render().frames().Count(), 1);

    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(h265);
    g.graph->render().frames().Clear();
    g.Immediate(h265);
    ExpectReferencePictures(g.listener.pictures(), reference, 2);
    EXPECT_EQ(g.listener.pictures().back().width, 352);
}

TEST(DecodeTest, UnknownCodingStopsVideoUntilTheNextKnownKeyFrame)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 6, 3);
    Graph g;
    CorvTestFrame unknown = frames[0];
    unknown.encType = 7;
    g.graph->InputFrame(CorvTestStreams::PlayFrame(unknown), true);
    g.graph->InputFrame(CorvTestStreams::PlayFrame(frames[1]), true);
    g.graph->InputFrame(CorvTestStreams::PlayFrame(frames[2]), true);
    EXPECT_TRUE(g.listener.pictures().empty());
    g.Immediate(frames);
    EXPECT_GE(g.listener.pictures().size(), 4u);
}

TEST(DecodeTest, ImmediateFramesLeaveTheCallersBufferAlone)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 3);
    const std::vector<CorvTestFrame> copy = frames;
    Graph g;
    g.Immediate(frames);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].bytes, copy[i].bytes) << "frame " << i;
}

TEST(DecodeTest, BadFramesNeverCrashAndDecodingResumesAtTheNextKeyFrame)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 10, 5);
    Graph g;
    g.Immediate(frames);

    std::vector<CorvTestFrame> bad;
    uint32_t seed = 12345;
    for (int i = 0; i < 12; ++i) {
        CorvTestFrame garbage;
        garbage.key = i % 3 == 0;
        garbage.timeStamp_ms = 2000 + static_cast<uint64_t>(i) * 40u;
        garbage.bytes.resize(static_cast<size_t>(i * 97 + 1));
        for (uint8_t& byte : garbage.bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        bad.push_back(garbage);
    }
    for (int cut : {5, 6, 7, 30}) {
        CorvTestFrame truncated = frames[5];
        truncated.bytes.resize(static_cast<size_t>(cut));
        bad.push_back(truncated);
    }
    for (const CorvTestFrame& source : {frames[5], frames[6]}) {
        CorvTestFrame half = source;
        half.bytes.resize(half.bytes.size() / 2);
        bad.push_back(half);
    }
    for (int size : {0, 1, 4}) {
        CorvTestFrame shortFrame;
        shortFrame.key = true;
        shortFrame.bytes.assign(static_cast<size_t>(size), 0);
        bad.push_back(shortFrame);
    }
    g.Immediate(bad);
    Corv_Play_Frame nullData{};
    nullData.isVideo = 1;
    nullData.keyFrame = 1;
    nullData.size = 100;
    g.graph->InputFrame(nullData, true);

    // Broken slices may have raised the decoder's reordering delay: give it a few frames.
    std::vector<CorvTestFrame> again = Stream(0, 320, 240, 10, 10, 3000);
    const size_t before = g.listener.pictures().size();
    g.Immediate(again);
    const auto pictures = g.listener.pictures();
    ASSERT_GE(pictures.size(), before + again.size() - 2);
    EXPECT_EQ(pictures.back().width, 320);
    EXPECT_EQ(pictures.back().height, 240);
    EXPECT_EQ(pictures.back().time, 3360);
}

// A key frame that cannot be decoded (without its parameter sets and none in hand, or without a
// slice) is dropped with what follows it, and the caller hears of it (event 2): at most once a
// second, with the count of those lost since it last heard.
TEST(DecodeTest, KeyFramesWithoutParameterSetsInHandAreToldAtMostOnceASecond)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 10, 5);
    // The key frame from its slice on, or up to it.
    auto cut = [&](size_t index, bool keepSlice) {
        CorvTestFrame frame = frames[index];
        const std::vector<uint8_t> idr = {0, 0, 1, 0x65};
        auto at = std::search(frame.bytes.begin(), frame.bytes.end(), idr.begin(), idr.end());
        EXPECT_NE(at, frame.bytes.end());
        if (at != frame.bytes.begin() && *(at - 1) == 0)
            --at; // a four-byte start code
        if (keepSlice)
            frame.bytes.erase(frame.bytes.begin(), at);
        else
            frame.bytes.erase(at, frame.bytes.end());
        return frame;
    };
    auto withoutSets = [&](size_t index) { return cut(index, true); };
    FakeTick tick(100000);
    Graph g;
    std::vector<CorvTestFrame> input = {withoutSets(0), frames[1], withoutSets(5), frames[6]};
    g.Immediate(input);
    EXPECT_TRUE(g.listener.pictures().empty());
    std::vector<TestDecListener::Event> events = g.listener.events(CORV_PLAY_EVENT_DAMAGED);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 1);
    EXPECT_NE(events[0].text.find("parameter sets"), std::string::npos) << events[0].text;
    // The sets come with the next key frame: its run decodes, and a later key frame without a
    // slice, a second on, is told with the one not told before.
    std::vector<CorvTestFrame> decoding(frames.begin(), frames.begin() + 5);
    for (size_t i = 0; i < decoding.size(); ++i)
        decoding[i].timeStamp_ms = frames[9].timeStamp_ms + 40 * (i + 1);
    g.Immediate(decoding);
    EXPECT_GE(g.listener.pictures().size(), 3u);
    EXPECT_EQ(g.listener.events(CORV_PLAY_EVENT_DAMAGED).size(), 1u);
    tick.Advance(CDecGraph::kReportInterval_ms);
    std::vector<CorvTestFrame> lostAgain = {cut(5, false)};
    lostAgain[0].timeStamp_ms = decoding.back().timeStamp_ms + 40;
    g.Immediate(lostAgain);
    events = g.listener.events(CORV_PLAY_EVENT_DAMAGED);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value, 2);
}

// Key frames that fail to decode are told a second apart at most, each time with the count of
// failures since: none is lost, nothing is told more often.
TEST(DecodeTest, FailingKeyFramesAreToldAtMostOnceASecondWithTheirCount)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 2);
    FakeTick tick(100000);
    LogCapture log;
    Graph g;
    // Parameter sets of a real key frame in front of an I slice naming PPS 255, which does not
    // exist: libavcodec decodes nothing from it.
    auto badKey = [&](uint64_t timeStamp) {
        CorvTestFrame frame = frames[0];
        const std::vector<uint8_t> idr = {0, 0, 1, 0x65};
        auto at = std::search(frame.bytes.begin(), frame.bytes.end(), idr.begin(), idr.end());
        EXPECT_NE(at, frame.bytes.end());
        frame.bytes.erase(at + 4, frame.bytes.end());
        frame.bytes.insert(frame.bytes.end(), {0x88, 0x00, 0x80, 0x7F, 0xFF, 0xFF});
        frame.timeStamp_ms = timeStamp;
        return frame;
    };
    std::vector<CorvTestFrame> first = {badKey(5000), badKey(5040), badKey(5080)};
    g.Immediate(first);
    tick.Advance(9000);
    std::vector<CorvTestFrame> second = {badKey(14000), badKey(14040)};
    g.Immediate(second);
    EXPECT_GE(log.Count("decode error"), 5);
    const std::vector<TestDecListener::Event> events = g.listener.events(CORV_PLAY_EVENT_DAMAGED);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value, 1);
    EXPECT_EQ(events[1].value, 3);
    EXPECT_NE(events[1].text.find("could not decode"), std::string::npos) << events[1].text;
}

TEST(AudioTest, AlawOf4095BytesGives8190BytesOfPcm)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 1);
    Graph g(2);
    std::vector<uint8_t> alaw = CorvTestStreams::Alaw(4095);
    EXPECT_EQ(g.graph->decodeAudio(AudioFrame(alaw, CORV_ENC_ALAW, 1040)), 0);
    ASSERT_TRUE(g.listener.WaitForAudio(1));
    const auto audio = g.listener.audio();
    EXPECT_EQ(audio[0].size, 8190);
    EXPECT_EQ(audio[0].time, 1040);
    EXPECT_EQ(audio[0].bits, 16);
    EXPECT_EQ(audio[0].rate, 8000);
    // ITU-T G.711: the A-law code D4 expands to 24, D5 to 8.
    int16_t sample = 0;
    std::memcpy(&sample, audio[0].data.data(), sizeof(sample));
    EXPECT_EQ(sample, 24);
    std::memcpy(&sample, audio[0].data.data() + 16, sizeof(sample));
    EXPECT_EQ(sample, 8);
}

// Frames longer than one buffer of the player (MP3's 1152 stereo samples, AAC of six channels,
// long A-law tags) are taken whole, in pieces of whole samples, each at its own time.
struct LongSoundCase
{
    const char* name;
    int encType;
    int bytes;
    int channels;
    int pcmBytes; // what comes out
};

void PrintTo(const LongSoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongSoundFrame : public ::testing::TestWithParam<LongSoundCase>
{};

TEST_P(LongSoundFrame, IsTakenWholeInPieces)
{
    const LongSoundCase& c = GetParam();
    Graph g(2);
    std::vector<uint8_t> bytes(static_cast<size_t>(c.bytes));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    Corv_Play_Frame frame = AudioFrame(bytes, c.encType, 5000);
    frame.channels = c.channels;
    frame.samplesPerSec = 48000;
    EXPECT_EQ(g.graph->decodeAudio(frame), 0);
    const int sampleBytes = (c.encType == CORV_ENC_PCM ? 2 : 1) * c.channels;
    const int limit = c.encType == CORV_ENC_ALAW ? AudioDecoder::kMaxAlawBytes : CDecGraph::kMaxAudioFrameBytes;
    const int pieceBytes = limit - limit % sampleBytes;
    const size_t pieces = static_cast<size_t>((c.bytes + pieceBytes - 1) / pieceBytes);
    ASSERT_TRUE(g.listener.WaitForAudio(pieces));
    const auto audio = g.listener.audio();
    int total = 0;
    uint64_t expectedTime = 5000;
    for (const auto& piece : audio) {
        EXPECT_EQ(piece.time, expectedTime);
        EXPECT_EQ(piece.size % (2 * c.channels), 0);
        total += piece.size;
        expectedTime = 5000 + uint64_t(total / (2 * c.channels)) * 1000 / 48000;
    }
    EXPECT_EQ(total, c.pcmBytes);
    if (c.encType == CORV_ENC_PCM) {
        std::vector<uint8_t> joined;
        for (const auto& piece : audio)
            joined.insert(joined.end(), piece.data.begin(), piece.data.begin() + piece.size);
        EXPECT_EQ(joined, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, LongSoundFrame,
                         ::testing::Values(LongSoundCase{"mp3Stereo", CORV_ENC_PCM, 4608, 2, 4608},
                                           LongSoundCase{"aacSixChannels", CORV_ENC_PCM, 12288, 6, 12288},
                                           LongSoundCase{"alawOf4096", CORV_ENC_ALAW, 4096, 1, 8192},
                                           LongSoundCase{"alawOf9000Stereo", CORV_ENC_ALAW, 9000, 2, 18000}),
                         [](const ::testing::TestParamInfo<LongSoundCase>& info) { return std::string(info.param.name); });

class AudioBeforeKeyFrameTest : public ::testing::TestWithParam<int>
{};

TEST_P(AudioBeforeKeyFrameTest, DroppedUnlessTransmodeTwo)
{
    const int transmode = GetParam();
    Graph g(transmode);
    std::vector<uint8_t> pcm(320, 1);
    EXPECT_EQ(g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000)), 0);
    if (transmode == 2) {
        ASSERT_TRUE(g.listener.WaitForAudio(1));
        EXPECT_EQ(g.listener.audio()[0].size, 320);
    } else {
        EXPECT_EQ(g.graph->render().audioPool().ReadyCount(), 0);
        EXPECT_FALSE(g.graph->render().audioThreadStarted());
    }
}

INSTANTIATE_TEST_SUITE_P(Transmodes, AudioBeforeKeyFrameTest, ::testing::Values(0, 1, 2));

// Three buffers waiting make a backlog; one that has lasted 20 inputs and a second is emptied by
// the next input, one that came in a burst (a server's start) is not.
TEST(AudioTest, A21stInputWithThreeBuffersWaitingForASecondEmptiesThePool)
{
    Graph g(2);
    g.listener.HoldAudio();
    std::vector<uint8_t> pcm(320, 1);
    EXPECT_EQ(g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000)), 0);
    ASSERT_TRUE(g.listener.WaitUntilAudioHeld());
    CPicturePool& pool = g.graph->render().audioPool();
    EXPECT_EQ(pool.ReadyCount(), 0);
    for (int i = 0; i < 3; ++i)
        g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1040));
    EXPECT_EQ(pool.ReadyCount(), 3);
    const auto backlog = std::chrono::steady_clock::now();
    for (int i = 1; i <= 20; ++i)
        g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 2000));
    g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 3000));
    EXPECT_GE(pool.ReadyCount(), 24);
    // Inputs at a live pace go on until the backlog has lasted its second.
    while (pool.ReadyCount() > 1 && std::chrono::steady_clock::now() - backlog < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 3000));
    }
    EXPECT_EQ(pool.ReadyCount(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - backlog, std::chrono::seconds(1));
    g.listener.ReleaseAudio();
}

// A recording's sound refused is offered again, at any speed: sound dropped at another speed
// left a hole that stayed once back at normal speed.
TEST(AudioTest, FullPoolRefusesInTransmodeZeroAtEverySpeed)
{
    std::vector<CorvTestFrame> frames = Stream(0, 320, 240, 1);
    Graph g(0);
    g.graph->InputFrame(CorvTestStreams::PlayFrame(frames[0]), false);
    g.listener.HoldAudio();
    std::vector<uint8_t> pcm(320, 1);
    g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000));
    ASSERT_TRUE(g.listener.WaitUntilAudioHeld());
    for (int i = 0; i < H264VideoRender::kAudioSlots; ++i)
        EXPECT_EQ(g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000)), 0);
    EXPECT_EQ(g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000)), -1);
    std::vector<uint8_t> longer(3 * CDecGraph::kMaxAudioFrameBytes, 1); // goes on in pieces, all or none
    for (const int speed : {5, 6, 3, 0}) {
        g.graph->SetSpeed(speed);
        EXPECT_EQ(g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000)), -1) << "at speed " << speed;
        EXPECT_EQ(g.graph->decodeAudio(AudioFrame(longer, CORV_ENC_PCM, 1000)), -1) << "at speed " << speed;
    }
    g.listener.ReleaseAudio();
}

TEST(AudioTest, SoundRefusedBeforeASeekIsNotOfferedAgainAfterIt)
{
    Graph g(0);
    std::vector<CorvTestFrame> before = Stream(0, 320, 240, 1, 5, 1000);
    g.graph->InputFrame(CorvTestStreams::PlayFrame(before[0]), false);
    g.listener.HoldAudio();
    std::vector<uint8_t> pcm(320, 1);
    g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 1000));
    ASSERT_TRUE(g.listener.WaitUntilAudioHeld());
    g.graph->Reset();
    std::vector<CorvTestFrame> after = Stream(0, 320, 240, 1, 5, 9000);
    g.graph->InputFrame(CorvTestStreams::PlayFrame(after[0]), false);
    g.graph->decodeAudio(AudioFrame(pcm, CORV_ENC_PCM, 9000));
    g.listener.ReleaseAudio(); // the held delivery returns refused
    ASSERT_TRUE(g.listener.WaitForAudio(1));
    EXPECT_EQ(g.listener.audio()[0].time, 9000);
}

} // namespace
