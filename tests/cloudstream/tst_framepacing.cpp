// Render times, speed, buffering notices, queue limits, pause and reset of the decode graph,
// read with the SDK tick driven by hand; the tests run the render steps themselves.
#include "CDecGraph.h"
#include "CorvTestStreams.h"
#include "SpeedScale.h"
#include "TestDecListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr uint64_t kStart_ms = 1000000;

const std::vector<CorvTestFrame>& Frames()
{
    static const std::vector<CorvTestFrame> frames = [] {
        CorvTestStreamSpec spec;
        spec.frames = 6;
        spec.keyInterval = 3;
        return CorvTestStreams::Encode(spec);
    }();
    return frames;
}

struct Player
{
    explicit Player(int transmode = 1)
        : tick(kStart_ms)
        , graph(std::make_unique<CDecGraph>(1, displayBuffer_ms))
    {
        graph->Init(1, &listener, transmode == 0 ? CDecGraph::kQueueCapacityRecorded : CDecGraph::kQueueCapacityLive,
                    transmode);
        graph->Resume();
        frames = Frames();
    }
    ~Player() { graph->Stop(); }

    int Input(int index, uint64_t timeStamp)
    {
        return graph->InputFrame(CorvTestStreams::PlayFrame(frames[index], timeStamp), false);
    }
    // Render time of the oldest queued frame: popped at the first tick it is due.
    uint64_t PopRenderTime()
    {
        std::unique_ptr<DecVideoFrame> frame = graph->render().frames().PopDue(UINT64_MAX);
        return frame ? frame->renderTime : 0;
    }
    int Queued() { return graph->render().frames().Count(); }

    FakeTick tick;
    std::atomic<int> displayBuffer_ms{200};
    TestDecListener listener;
    std::unique_ptr<CDecGraph> graph;
    std::vector<CorvTestFrame> frames;
};

TEST(PacingTest, FirstKeyFrameIsDueAfterTheBufferingAndTheNextFortyMsLater)
{
    Player p;
    EXPECT_EQ(p.Input(0, 5000), 0);
    p.tick.Advance(1);
    EXPECT_EQ(p.Input(1, 5040), 0);
    EXPECT_EQ(p.graph->render().frames().PopDue(kStart_ms + 199), nullptr);
    std::unique_ptr<DecVideoFrame> first = p.graph->render().frames().PopDue(kStart_ms + 200);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->renderTime, kStart_ms + 200);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 240);
}

TEST(PacingTest, AQueuedKeyFrameOfARecordingOpensTheDecoderBeforeItIsDue)
{
    LogCapture log;
    Player p(0);
    EXPECT_EQ(p.Input(1, 5000), 0); // a P frame before any key frame opens nothing
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 0);
    EXPECT_EQ(p.Input(0, 5040), 0);
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 1);
    EXPECT_EQ(p.Queued(), 1);
    EXPECT_EQ(p.graph->render().RenderStep(), -1); // not due yet: nothing decoded
    EXPECT_TRUE(p.listener.pictures().empty());
    p.tick.Advance(200);
    EXPECT_EQ(p.Input(1, 5080), 0);
    while (p.graph->render().RenderStep() == 0) {
    }
    EXPECT_EQ(log.Count("avcodec_open2 by software ok"), 1);
    EXPECT_EQ(log.Count("SPS: ret=[0] width=[320], height=[240]"), 1);
}

TEST(PacingTest, TheRenderThreadRestsUntilTheNextFrameIsDueOrWithNothingQueuedUntilTheDryCheck)
{
    Player p;
    H264VideoRender& render = p.graph->render();
    EXPECT_EQ(p.Input(0, 5000), 0); // due 200 ms from now
    EXPECT_EQ(render.RestMs(), H264VideoRender::kLongestRestMs);
    p.tick.Advance(190);
    EXPECT_EQ(render.RestMs(), 10u);
    p.tick.Advance(10);
    EXPECT_EQ(render.RenderStep(), 0);
    // Nothing queued: a frame that comes wakes the thread, nothing else is due before the dry check.
    EXPECT_EQ(render.RestMs(), H264VideoRender::kDryIntervalMs + 1);
    p.tick.Advance(150);
    EXPECT_EQ(render.RestMs(), H264VideoRender::kDryIntervalMs + 1 - 150);
    // Paused: the last picture is shown again every kRepeatIntervalMs.
    p.graph->Pause();
    EXPECT_EQ(render.RestMs(), H264VideoRender::kLongestRestMs);
}

// A recording with B-frames, read ahead of playback: the frames come in decode order and are
// due at their decode times (no re-basing on the presentation times that go back), and the
// pictures come out in presentation order 40 ms apart, those the decoder held back until the
// end of the stream too.
TEST(PacingTest, BFramesArePacedByDecodeTimeAndEveryPictureIsShownFortyMsApart)
{
    CorvTestStreamSpec spec;
    spec.frames = 12;
    spec.keyInterval = 12;
    spec.bFrames = 3;
    spec.start_ms = 5000;
    std::vector<CorvTestFrame> frames = CorvTestStreams::Encode(spec);
    ASSERT_EQ(frames.size(), 12u);
    LogCapture log;
    Player p(0);
    for (CorvTestFrame& frame : frames)
        ASSERT_EQ(p.graph->InputFrame(CorvTestStreams::PlayFrame(frame), false), 0);
    EXPECT_EQ(p.graph->InputFrame(CorvTestStreams::EndOfStream(CORV_ENC_H264), false), 0);
    EXPECT_EQ(log.Count("_last_video_time"), 0);
    std::vector<uint64_t> shown;
    for (int ms = 0; ms < 2000 && shown.size() < frames.size(); ++ms, p.tick.Advance(1)) {
        while (p.graph->render().RenderStep() == 0) {
        }
        while (shown.size() < p.listener.pictures().size())
            shown.push_back(p.tick.now());
    }
    const auto pictures = p.listener.pictures();
    ASSERT_EQ(pictures.size(), frames.size());
    EXPECT_EQ(pictures[0].md5, CorvTestStreams::ReferenceMd5(frames)[0]);
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].time, static_cast<int>(spec.start_ms + 40 * i)) << "picture " << i;
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], 40u) << "picture " << i;
}

struct SpeedCase
{
    int speedIndex;
    uint64_t gap_ms;
};

class SpeedTest : public ::testing::TestWithParam<SpeedCase>
{};

TEST_P(SpeedTest, FramesFortyMsApartAreDueScaledApart)
{
    Player p;
    p.graph->SetSpeed(GetParam().speedIndex);
    p.Input(0, 5000);
    p.Input(1, 5040);
    p.Input(2, 5080);
    const uint64_t first = p.PopRenderTime();
    EXPECT_EQ(first, kStart_ms + 200);
    EXPECT_EQ(p.PopRenderTime(), first + GetParam().gap_ms);
    EXPECT_EQ(p.PopRenderTime(), first + 2 * GetParam().gap_ms);
}

INSTANTIATE_TEST_SUITE_P(Indexes, SpeedTest,
                         ::testing::Values(SpeedCase{6, 10}, SpeedCase{5, 20}, SpeedCase{4, 40}, SpeedCase{0, 640}));

// A change of speed restamps the queue at once, the next picture due in as long as was left of
// its wait at the old speed; the speed in force set again changes nothing.
TEST(PacingTest, AChangeOfSpeedKeepsWhatIsLeftOfTheNextPicturesWait)
{
    Player p(0);
    p.Input(0, 5000);
    p.Input(1, 5040);
    p.Input(2, 5080);
    p.tick.Advance(220); // the frame of 5040 is due in 20 ms
    ASSERT_NE(p.graph->render().frames().PopDue(p.tick.now()), nullptr);
    for (int i = 0; i < 5; ++i)
        p.graph->SetSpeed(kSpeedIndexNormal);
    EXPECT_EQ(p.graph->render().frames().FrontRenderTime(), p.tick.now() + 20);
    p.graph->SetSpeed(kSpeedIndexNormal + 1);
    EXPECT_EQ(p.graph->render().frames().FrontRenderTime(), p.tick.now() + 10);
    p.graph->SetSpeed(kSpeedIndexNormal - 1);
    EXPECT_EQ(p.graph->render().frames().FrontRenderTime(), p.tick.now() + 40);
    EXPECT_EQ(p.PopRenderTime(), p.tick.now() + 40);
    EXPECT_EQ(p.PopRenderTime(), p.tick.now() + 40 + 80);
    // A frame input now follows the queue at the new speed, without the display buffering again.
    p.Input(1, 5120);
    EXPECT_EQ(p.PopRenderTime(), p.tick.now() + 40 + 160);
}

TEST(PacingTest, SpeedOutsideTheTableIsIgnored)
{
    Player p;
    p.graph->SetSpeed(7);
    p.graph->SetSpeed(-1);
    p.Input(0, 5000);
    p.Input(1, 5040);
    p.PopRenderTime();
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 240);
}

// A live stream whose stamps jump: the new time line starts now, or a picture after the newest
// frame still waiting, whichever is later.
TEST(PacingTest, JumpAheadAndStepBackReBaseTheClock)
{
    Player p;
    p.Input(0, 5000);
    p.tick.Advance(100);
    p.Input(1, 11000); // 6 s ahead
    p.tick.Advance(20);
    p.Input(2, 10000); // back
    p.tick.Advance(20);
    p.Input(3, 10040);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 200);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 100 + 200);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 100 + 200 + 40);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 100 + 200 + 80);
}

struct ReadAheadJump
{
    const char* name;
    uint64_t secondLineFrom_ms; // the stamp after 5000, 5040, ... 5960
    uint64_t gap_ms;            // between the render times of 5960 and the next
};

void PrintTo(const ReadAheadJump& c, std::ostream* out)
{
    *out << c.name;
}

class ReadAheadJumpTest : public ::testing::TestWithParam<ReadAheadJump>
{};

// A recording is read seconds ahead of its render times: a jump of its stamps either way goes on
// a picture after the frames still waiting, rather than now among them (which showed seconds of
// pictures at once); a hole shorter than a jump is waited through; the same after a change of
// speed and back restamps the queue.
TEST_P(ReadAheadJumpTest, TheNewTimeLineStartsAPictureAfterTheFramesWaiting)
{
    for (const bool respeed : {false, true}) {
        SCOPED_TRACE(respeed ? "speed set again after the jump" : "as read");
        Player p(0);
        std::vector<uint64_t> stamps;
        for (uint64_t t = 5000; t < 6000; t += 40)
            stamps.push_back(t);
        for (uint64_t t = GetParam().secondLineFrom_ms; stamps.size() < 50; t += 40)
            stamps.push_back(t);
        for (size_t i = 0; i < stamps.size(); ++i) {
            p.tick.Advance(1);
            ASSERT_EQ(p.Input(i % 3 == 0 ? 0 : 1, stamps[i]), 0);
            if (respeed && i == 30) {
                p.graph->SetSpeed(kSpeedIndexNormal + 1);
                p.graph->SetSpeed(kSpeedIndexNormal);
            }
        }
        std::vector<uint64_t> gaps;
        uint64_t previous = p.PopRenderTime();
        for (size_t i = 1; i < stamps.size(); ++i) {
            const uint64_t renderTime = p.PopRenderTime();
            gaps.push_back(renderTime - previous);
            previous = renderTime;
        }
        // The frames after a restamped queue follow it without the display buffering again.
        for (size_t i = 0; i < gaps.size(); ++i)
            EXPECT_EQ(gaps[i], i == 24 ? GetParam().gap_ms : 40) << "before the frame of " << stamps[i + 1];
    }
}

INSTANTIATE_TEST_SUITE_P(Jumps, ReadAheadJumpTest,
                         ::testing::Values(ReadAheadJump{"back", 1000, 40}, ReadAheadJump{"backToZero", 40, 40},
                                           ReadAheadJump{"holeOfFiveSeconds", 5960 + 40 + 5000, 40},
                                           ReadAheadJump{"holeOfAMinute", 66000, 40},
                                           ReadAheadJump{"holeJustShortOfAJump", 5960 + 40 + 4999, 5039},
                                           ReadAheadJump{"holeOfThreeSeconds", 9000, 3040}),
                         [](const ::testing::TestParamInfo<ReadAheadJump>& info) { return std::string(info.param.name); });

TEST(PacingTest, DisplayBufferingIsReadForEveryFrame)
{
    Player p;
    p.Input(0, 5000);
    p.displayBuffer_ms = 600;
    p.Input(1, 5040);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 200);
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 640);
}

class BufferingTest : public ::testing::TestWithParam<int>
{};

TEST_P(BufferingTest, RunningDryRaisesEventZeroOnceInTransmodeZero)
{
    const int transmode = GetParam();
    Player p(transmode);
    p.Input(0, 5000);
    p.tick.Advance(200);
    EXPECT_EQ(p.graph->render().RenderStep(), 0);
    ASSERT_EQ(p.listener.pictures().size() + static_cast<size_t>(p.listener.nullPictures()), 1u);
    p.tick.Advance(200);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    EXPECT_TRUE(p.listener.events().empty());
    p.tick.Advance(1);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    p.tick.Advance(500);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    const std::vector<int> expected = transmode == 0 ? std::vector<int>{0} : std::vector<int>{};
    EXPECT_EQ(p.listener.events(), expected);

    p.Input(1, 5040);
    const std::vector<int> after = transmode == 0 ? std::vector<int>{0, 1} : std::vector<int>{};
    EXPECT_EQ(p.listener.events(), after);
    if (transmode == 0)
        EXPECT_EQ(p.PopRenderTime(), p.tick.now() + 200); // re-based on the frame
}

INSTANTIATE_TEST_SUITE_P(Transmodes, BufferingTest, ::testing::Values(0, 1));

// A recording that ran dry in a hole of its stamps (the server pacing by them): the frame after
// the hole, come before its time, keeps it, and buffering still ends with event 1.
TEST(BufferingTest, AFrameStillDueLaterAfterRunningDryKeepsItsTime)
{
    Player p(0);
    p.Input(0, 5000);
    p.tick.Advance(200);
    EXPECT_EQ(p.graph->render().RenderStep(), 0);
    p.tick.Advance(201);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    ASSERT_EQ(p.listener.events(), std::vector<int>{0});
    p.Input(1, 8000); // a hole of 3 s, 401 ms into it
    EXPECT_EQ(p.listener.events(), (std::vector<int>{0, 1}));
    EXPECT_EQ(p.PopRenderTime(), kStart_ms + 200 + 3000);
}

// A recording that has ended is over, not buffering; after a seek (a reset) it plays again and
// running dry is buffering again.
TEST(BufferingTest, RunningDryAfterTheEndRaisesNoEvent)
{
    Player p(0);
    p.Input(0, 5000);
    Corv_Play_Frame end = {};
    end.isVideo = 1;
    ASSERT_EQ(p.graph->InputFrame(end, false), 0);
    for (int step = 0; step < 10; ++step) {
        p.tick.Advance(100);
        p.graph->render().RenderStep();
    }
    ASSERT_EQ(p.graph->RemainingFrames(), 0);
    p.tick.Advance(1000);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    EXPECT_TRUE(p.listener.events().empty());

    p.graph->Reset();
    p.Input(0, 1000);
    p.tick.Advance(200);
    EXPECT_EQ(p.graph->render().RenderStep(), 0);
    p.tick.Advance(1000);
    p.graph->render().RenderStep();
    EXPECT_EQ(p.listener.events(), std::vector<int>{0});
}

TEST(QueueTest, FourHundredAndFirstFrameIsRefusedInTransmodeZero)
{
    Player p(0);
    EXPECT_EQ(p.Input(0, 5000), 0);
    for (int i = 1; i < 400; ++i)
        ASSERT_EQ(p.Input(1, 5000 + static_cast<uint64_t>(i) * 40), 0) << i;
    EXPECT_EQ(p.Input(1, 5000 + 400 * 40), -1);
    EXPECT_EQ(p.Queued(), 400);
    p.PopRenderTime();
    EXPECT_EQ(p.Input(1, 5000 + 401 * 40), 0); // still started: P-frames go on
    EXPECT_EQ(p.Queued(), 400);
}

TEST(QueueTest, HundredAndFiftyFirstFrameIsRefusedThenFramesWaitForAKeyFrame)
{
    Player p(1);
    EXPECT_EQ(p.Input(0, 5000), 0);
    for (int i = 1; i < 150; ++i)
        ASSERT_EQ(p.Input(1, 5000 + static_cast<uint64_t>(i) * 40), 0) << i;
    EXPECT_EQ(p.Input(1, 5000 + 150 * 40), -1);
    p.PopRenderTime();
    p.PopRenderTime();
    EXPECT_EQ(p.Input(1, 5000 + 151 * 40), 0);
    EXPECT_EQ(p.Queued(), 148);
    EXPECT_EQ(p.Input(3, 5000 + 152 * 40), 0); // the next key frame
    EXPECT_EQ(p.Queued(), 149);
    EXPECT_EQ(p.Input(4, 5000 + 153 * 40), 0);
    EXPECT_EQ(p.Queued(), 150);
}

TEST(PauseTest, RepeatsThePictureEveryFortyMsWithTimeZeroAndDropsAudio)
{
    Player p(1);
    p.graph->InputFrame(CorvTestStreams::PlayFrame(p.frames[0], 5000), true);
    p.graph->InputFrame(CorvTestStreams::PlayFrame(p.frames[1], 5040), true);
    ASSERT_FALSE(p.listener.pictures().empty());
    const TestDecListener::Picture shown = p.listener.pictures().back();
    const size_t before = p.listener.pictures().size();
    p.graph->Pause();
    p.Input(2, 5080);
    EXPECT_EQ(p.Queued(), 1); // video input fills the queue meanwhile
    std::vector<uint8_t> pcm(320, 1);
    Corv_Play_Frame audio{};
    audio.data = pcm.data();
    audio.size = 320;
    audio.encType = CORV_ENC_PCM;
    EXPECT_EQ(p.graph->decodeAudio(audio), 0);
    EXPECT_EQ(p.graph->render().audioPool().ReadyCount(), 0);

    p.tick.Advance(41);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    p.tick.Advance(20);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    p.tick.Advance(21);
    EXPECT_EQ(p.graph->render().RenderStep(), -1);
    const auto pictures = p.listener.pictures();
    ASSERT_EQ(pictures.size(), before + 2);
    for (size_t i = before; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].time, 0);
        EXPECT_EQ(pictures[i].md5, shown.md5);
    }
    EXPECT_EQ(p.Queued(), 1);

    p.graph->Resume();
    p.Input(3, 5120); // restamps the queue from now
    EXPECT_EQ(p.PopRenderTime(), p.tick.now());
}

TEST(ResetTest, CurrentTimeIsZeroAndPFramesWaitForAKeyFrame)
{
    Player p(1);
    p.Input(0, 5000);
    p.Input(1, 5040);
    p.tick.Advance(300);
    EXPECT_EQ(p.graph->render().RenderStep(), 0);
    EXPECT_EQ(p.graph->currentTime(), 5000u);
    p.graph->Reset();
    EXPECT_EQ(p.graph->currentTime(), 0u);
    EXPECT_EQ(p.Queued(), 0);
    EXPECT_EQ(p.Input(2, 5080), 0);
    EXPECT_EQ(p.Queued(), 0);
    EXPECT_EQ(p.Input(3, 5120), 0);
    EXPECT_EQ(p.Queued(), 1);
}

TEST(QueueTest, ThreeThousandBytesFillThreeBlocks)
{
    CDecVideoFrameList list;
    std::vector<uint8_t> frame(3000);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_TRUE(list.Push(frame.data(), 3000, true, false, 10, 20, 20));
    std::unique_ptr<DecVideoFrame> queued = list.PopDue(10);
    ASSERT_NE(queued, nullptr);
    ASSERT_EQ(queued->blocks.size(), 3u);
    EXPECT_EQ(queued->blocks[0]->used, 1024);
    EXPECT_EQ(queued->blocks[1]->used, 1024);
    EXPECT_EQ(queued->blocks[2]->used, 953);
    EXPECT_EQ(queued->blocks[0]->data[0], 0);
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 1023, queued->blocks[0]->data + 1));
    EXPECT_TRUE(std::equal(frame.begin() + 1023, frame.begin() + 2047, queued->blocks[1]->data));
    EXPECT_TRUE(std::equal(frame.begin() + 2047, frame.end(), queued->blocks[2]->data));
    queued.reset();
    EXPECT_EQ(list.blockPool().freeCount(), 3u); // recycled
}

// The real render thread and clock: queued frames come out decoded, in order.
TEST(RenderThreadTest, QueuedFramesAreDecodedOnTheRenderThread)
{
    std::vector<CorvTestFrame> frames = Frames();
    const std::vector<std::string> reference = CorvTestStreams::ReferenceMd5(frames);
    std::atomic<int> displayBuffer_ms{0};
    TestDecListener listener;
    CDecGraph graph(1, displayBuffer_ms);
    graph.Init(1, &listener, CDecGraph::kQueueCapacityLive, 1);
    graph.Resume();
    graph.StartRenderThread();
    graph.SetSpeed(6);
    for (CorvTestFrame& frame : frames)
        EXPECT_EQ(graph.InputFrame(CorvTestStreams::PlayFrame(frame, frame.timeStamp_ms), false), 0);
    ASSERT_TRUE(listener.WaitForPictures(frames.size() - 2));
    graph.Stop();
    const auto pictures = listener.pictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].md5, reference[i]);
}

} // namespace
