// How a recording's server is steered by the buffer length, and where a recording goes on after
// a seek, a resume or a reopened connection: the steps for the frames a server sends, as nginx
// sends them (from the start, from the key picture after the position, or where it paused). And
// the time of a stream whose 32-bit (or FFmpeg's 31-bit) stamps wrap.
#include "RecordingPacer.h"
#include "RecordingReposition.h"
#include "RtmpTimeUnwrap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Step = RecordingReposition::Step;

TEST(RecordingPacer, TellsNothingBeforeTheServersFirstMessage)
{
    RecordingPacer pacer;
    uint32_t length = 0;
    EXPECT_FALSE(pacer.Steer(1000, 2000, &length));
}

// The server's clock starts at its first message; it sends a second past its clock and the
// length: told the length that puts that point lead_ms past what was received.
TEST(RecordingPacer, PutsTheServersEndLeadPastWhatWasReceived)
{
    RecordingPacer pacer;
    pacer.Received(10000, 5000, 5000);
    uint32_t length = 0;
    ASSERT_TRUE(pacer.Steer(10000, 2000, &length));
    EXPECT_EQ(length, 1000u); // 5000 + 2000 = 5000 + 1000 + 1000
    // The server has run ahead of its clock: received 8000 after 500 ms.
    for (uint64_t time = 5040; time <= 8000; time += 40)
        pacer.Received(10500, time, static_cast<uint32_t>(time));
    ASSERT_TRUE(pacer.Steer(10500, 0, &length));
    EXPECT_EQ(length, 1500u); // 8000 = 5500 + 1000 + 1500
    // Less than a step of change is not told; its clock passing what is wanted gives 0.
    EXPECT_FALSE(pacer.Steer(10600, 0, &length));
    ASSERT_TRUE(pacer.Steer(13000, 0, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(pacer.Steer(20000, 0, &length));
}

// 100 pictures a second: a second of them is all nginx's output queue may hold at once, and the
// server's own second takes it.
TEST(RecordingPacer, NeverLetsMoreMessagesRunAheadThanHalfTheServersQueue)
{
    RecordingPacer pacer;
    for (uint64_t time = 0; time <= 2000; time += 10)
        pacer.Received(1000, time, static_cast<uint32_t>(time));
    uint32_t length = 0;
    ASSERT_TRUE(pacer.Steer(1000, 2000, &length));
    // 201 messages over 2000 ms: 128 of them span 1273 ms, 273 past the server's second.
    EXPECT_EQ(length, 2000u + 273u - 1000u);
}

// A seek, resume or new connection: the server is told 0 with the ask, and its clock starts
// again with its next message.
TEST(RecordingPacer, StartsAgainFromTheServersNextMessage)
{
    RecordingPacer pacer;
    pacer.Received(1000, 0, 0);
    uint32_t length = 0;
    ASSERT_TRUE(pacer.Steer(1000, 2000, &length));
    pacer.Restart();
    EXPECT_FALSE(pacer.Steer(1100, 2000, &length));
    pacer.Received(1200, 60000, 60000);
    ASSERT_TRUE(pacer.Steer(1200, 2000, &length));
    EXPECT_EQ(length, 1000u);
}

// nginx compares the end it sends to with the stamps in 32 bits: an end put past their wrap at 2^32
// while messages before it are still to come has it wait 49.7 days. The end told stays a margin
// short of the wrap until the messages before it have come, and moves on past it after them.
// FFmpeg's 31-bit stamps wrap far below that: nothing holds their end back.
TEST(RecordingPacer, KeepsTheServersEndShortOfAWrapOfItsStampsUntilTheMessagesBeforeItCame)
{
    constexpr uint64_t kWrap = uint64_t{1} << 32;
    constexpr uint64_t k31 = uint64_t{1} << 31;
    constexpr uint64_t kLead = 2000;
    // 25 pictures a second from first to last, their stamps lap_ms behind their times.
    const auto feed = [](RecordingPacer& pacer, uint64_t first, uint64_t last, uint64_t lap_ms) {
        for (uint64_t time = first; time <= last; time += 40)
            pacer.Received(1500, time, static_cast<uint32_t>(time - lap_ms));
    };
    RecordingPacer pacer;
    RecordingPacer ffmpegs;
    pacer.Received(1000, kWrap - 5000, static_cast<uint32_t>(kWrap - 5000));
    ffmpegs.Received(1000, k31 - 5000, static_cast<uint32_t>(k31 - 5000));
    // The server ran ahead of its clock: received 1520 ms short of the wrap after 500 ms, where
    // lead_ms more would reach past it.
    feed(pacer, kWrap - 4960, kWrap - 1520, 0);
    feed(ffmpegs, k31 - 4960, k31 - 1520, 0);
    const uint64_t serverEnd = kWrap - 5000 + 500 + RecordingPacer::kServerExtra_ms;
    uint32_t length = 0;
    ASSERT_TRUE(pacer.Steer(1500, kLead, &length));
    EXPECT_EQ(serverEnd + length, kWrap - RecordingPacer::kWrapMargin_ms);
    ASSERT_TRUE(ffmpegs.Steer(1500, kLead, &length));
    EXPECT_EQ(serverEnd - kWrap + k31 + length, k31 - 1520 + kLead);
    // Past the wrap, the stamps small again, the end goes lead_ms past what was received.
    feed(pacer, kWrap - 1480, kWrap + 400, kWrap);
    ASSERT_TRUE(pacer.Steer(1500, kLead, &length));
    EXPECT_EQ(serverEnd + length, kWrap + 400 + kLead);
}

// A hole in the stamps nginx waits out ends before they wrap at 2^32: a silence longer than the
// stamps had left from the latest message is nginx stuck, not waiting. Far from a wrap, any
// silence may be a hole.
TEST(RecordingPacer, TellsASilencePastTheWrapOfTheStamps)
{
    constexpr uint64_t kWrap = uint64_t{1} << 32;
    RecordingPacer pacer;
    EXPECT_FALSE(pacer.SilentPastTheWrap(1000));
    pacer.Received(1000, 60000, 60000);
    pacer.Received(1040, kWrap - 300, static_cast<uint32_t>(kWrap - 300));
    EXPECT_FALSE(pacer.SilentPastTheWrap(1340));
    EXPECT_TRUE(pacer.SilentPastTheWrap(1341));
    // Past the wrap, the stamps have lapped: a long way to the next.
    pacer.Received(1400, kWrap + 60, 60);
    EXPECT_FALSE(pacer.SilentPastTheWrap(1400 + 3600000));
    pacer.Restart();
    EXPECT_FALSE(pacer.SilentPastTheWrap(1400 + 3600000));
}

// One thing that happens to a reposition, and what is expected of it.
struct Op
{
    enum Kind { Seek, Resume, Restarted, Video, Audio, Ended, ReopenFrom };
    Kind kind;
    uint64_t time = 0; // target, position, decode time or sound time
    bool key = false;
    Step step = Step::Pass; // video and sound
    bool result = false;    // restarted, ended
    uint64_t askFrom = 0;   // after AskAgain
};

Op SeekTo(uint64_t target)
{
    return {Op::Seek, target};
}
Op ResumeFrom(uint64_t position)
{
    return {Op::Resume, position};
}
// Where a reopened connection would be asked to start.
Op ReopensFrom(uint64_t position)
{
    return {Op::ReopenFrom, position};
}
Op Restart(bool firstOfSeek)
{
    return {Op::Restarted, 0, false, Step::Pass, firstOfSeek};
}
Op End(bool flush)
{
    return {Op::Ended, 0, false, Step::Pass, flush};
}
Op Key(uint64_t time, Step step)
{
    return {Op::Video, time, true, step};
}
Op Picture(uint64_t time, Step step)
{
    return {Op::Video, time, false, step};
}
Op Sound(uint64_t time, Step step)
{
    return {Op::Audio, time, false, step};
}
Op AskedAgainFrom(uint64_t time, uint64_t askFrom)
{
    return {Op::Video, time, true, Step::AskAgain, false, askFrom};
}

// Pictures from first to last, 40 ms apart, a key picture every second, all with one step.
std::vector<Op> Pictures(uint64_t first, uint64_t last, Step step)
{
    std::vector<Op> ops;
    for (uint64_t time = first; time <= last; time += 40)
        ops.push_back(time % 1000 == 0 ? Key(time, step) : Picture(time, step));
    return ops;
}

struct RepositionCase
{
    const char* name;
    std::vector<std::vector<Op>> script;
};

void PrintTo(const RepositionCase& c, std::ostream* out)
{
    *out << c.name;
}

class Reposition : public ::testing::TestWithParam<RepositionCase>
{};

TEST_P(Reposition, GivesEachFrameItsStep)
{
    RecordingReposition reposition;
    int index = 0;
    for (const std::vector<Op>& part : GetParam().script) {
        for (const Op& op : part) {
            SCOPED_TRACE("op " + std::to_string(index++) + " at " + std::to_string(op.time));
            switch (op.kind) {
            case Op::Seek:
                reposition.Seek(op.time);
                break;
            case Op::Resume:
                reposition.Resume(op.time);
                break;
            case Op::Restarted:
                EXPECT_EQ(reposition.Restarted(), op.result);
                break;
            case Op::Ended:
                EXPECT_EQ(reposition.Ended(), op.result);
                break;
            case Op::ReopenFrom:
                EXPECT_EQ(reposition.ReopenFrom(), op.time);
                break;
            case Op::Video:
                ASSERT_EQ(reposition.OnVideo(op.time, op.key), op.step);
                EXPECT_EQ(reposition.TakeAsk(), op.step == Step::AskAgain);
                if (op.step == Step::AskAgain)
                    EXPECT_EQ(reposition.AskFrom(), op.askFrom);
                break;
            case Op::Audio:
                ASSERT_EQ(reposition.OnAudio(op.time), op.step);
                break;
            }
        }
    }
    EXPECT_FALSE(reposition.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, Reposition,
    ::testing::Values(
        RepositionCase{"everythingPassesUntilAsked", {Pictures(0, 2000, Step::Pass), {Sound(1000, Step::Pass)}}},
        // nginx plays a file without a key-frame index from its start on a resume.
        RepositionCase{"aResumeSkipsWhatComesAgain",
                       {Pictures(0, 3000, Step::Pass),
                        {Sound(3000, Step::Pass), ResumeFrom(3000), Sound(0, Step::Skip)},
                        Pictures(0, 3000, Step::Skip),
                        {Sound(3000, Step::Skip), Picture(3040, Step::Pass), Sound(3040, Step::Pass)}}},
        // A server that honours pause goes on with the next frame.
        RepositionCase{"aResumeWhereItPausedPassesTheNextFrame",
                       {Pictures(0, 1000, Step::Pass), {ResumeFrom(1000), Picture(1040, Step::Pass)}}},
        // nginx with an index resumes at the key picture after the position: asked again from
        // two key picture intervals back, its frames dropped until it has restarted.
        RepositionCase{"aResumePastTheNextFrameAsksFromFurtherBack",
                       {Pictures(0, 5000, Step::Pass),
                        {ResumeFrom(5000), AskedAgainFrom(6000, 3000), Picture(6040, Step::Skip),
                         Sound(6040, Step::Skip), Restart(false)},
                        Pictures(4000, 5000, Step::Skip),
                        {Picture(5040, Step::Pass)}}},
        // A reopen asks from just before the last key picture handed on: nginx with an index starts
        // at it, a server that starts at the key picture before the point one group earlier.
        RepositionCase{"aReopenStartingAtTheLastKeyPictureSkipsUpToTheLastFrame",
                       {Pictures(0, 2520, Step::Pass),
                        {ReopensFrom(1500), ResumeFrom(1500)},
                        Pictures(2000, 2520, Step::Skip),
                        {Picture(2560, Step::Pass), ReopensFrom(1500)}}},
        RepositionCase{"aReopenStartingAGroupEarlierSkipsUpToTheLastFrame",
                       {Pictures(0, 2520, Step::Pass),
                        {ResumeFrom(1500)},
                        Pictures(1000, 2520, Step::Skip),
                        {Picture(2560, Step::Pass)}}},
        RepositionCase{
            "aReopenBeforeAnyKeyPictureIsAskedFromTheStart",
            {{ReopensFrom(0), Picture(40, Step::Pass), Picture(80, Step::Pass), ReopensFrom(0), ResumeFrom(0)},
             Pictures(0, 80, Step::Skip),
             {Picture(120, Step::Pass)}}},
        RepositionCase{"aReopenDuringASeekAsksForItsTarget",
                       {Pictures(0, 3000, Step::Pass),
                        {SeekTo(5500), ReopensFrom(5500), ResumeFrom(5500)},
                        {Key(5000, Step::HoldAnew), Picture(5520, Step::Flush), ReopensFrom(4000)}}},
        RepositionCase{"aSeekKeepsFromTheKeyPictureAtOrBeforeItsTarget",
                       {Pictures(0, 1000, Step::Pass),
                        {SeekTo(2500), Picture(1040, Step::Skip), Restart(true), Sound(0, Step::Skip),
                         Key(0, Step::HoldAnew), Sound(20, Step::Hold)},
                        Pictures(40, 960, Step::Hold),
                        {Key(1000, Step::HoldAnew), Key(2000, Step::HoldAnew)},
                        Pictures(2040, 2480, Step::Hold),
                        {Picture(2520, Step::Flush), Picture(2560, Step::Pass), Sound(2560, Step::Pass)}}},
        // With B-frames a key picture decoded at or before the target is shown a little after it
        // (at 5040 here): the target still names it, not the key picture a group before.
        RepositionCase{"aSeekWithBFramesKeepsTheKeyPictureDecodedAtOrBeforeTheTarget",
                       {{SeekTo(5000), Restart(true), Key(3960, Step::HoldAnew), Key(4960, Step::HoldAnew),
                         Picture(5000, Step::Hold), Picture(5040, Step::Flush)}}},
        // nginx with an index starts at the key picture after the position asked for.
        RepositionCase{
            "aSeekLandingPastItsTargetAsksFromFurtherBack",
            {{SeekTo(5500), Restart(true), Picture(5960, Step::Skip), AskedAgainFrom(6000, 3500), Restart(false),
              Key(4000, Step::HoldAnew), Key(5000, Step::HoldAnew), Picture(5520, Step::Flush)}}},
        RepositionCase{"aSeekBeforeTheFirstKeyPictureStartsAtIt",
                       {{SeekTo(0), Restart(true), Picture(40, Step::Skip), Key(80, Step::Pass)}}},
        // A seek past the last key picture: the server ends while it is kept.
        RepositionCase{
            "theEndHandsOnWhatIsKept",
            {{SeekTo(9000), Restart(true), Key(8000, Step::HoldAnew), Picture(8040, Step::Hold), End(true)}}}),
    [](const ::testing::TestParamInfo<RepositionCase>& info) { return std::string(info.param.name); });

struct WrapCase
{
    const char* name;
    std::vector<uint32_t> stamps;
    std::vector<uint64_t> times;
};

void PrintTo(const WrapCase& c, std::ostream* out)
{
    *out << c.name;
}

class Unwrap : public ::testing::TestWithParam<WrapCase>
{};

TEST_P(Unwrap, GivesEachStampItsTime)
{
    RtmpTimeUnwrap unwrap;
    std::vector<uint64_t> times;
    for (const uint32_t stamp : GetParam().stamps)
        times.push_back(unwrap.Unwrap(stamp));
    EXPECT_EQ(times, GetParam().times);
}

constexpr uint32_t k31 = 1u << 31;
constexpr uint64_t k32 = uint64_t{1} << 32;

INSTANTIATE_TEST_SUITE_P(
    Streams, Unwrap,
    ::testing::Values(
        WrapCase{"ffmpegsThirtyOneBits", {k31 - 73, k31 - 33, 7, 47}, {k31 - 73, k31 - 33, k31 + 7, k31 + 47}},
        WrapCase{"thirtyTwoBits", {k31 - 33, k31 + 7, 0xFFFFFFF0u, 24, 64}, {k31 - 33, k31 + 7, 0xFFFFFFF0u, k32 + 24, k32 + 64}},
        WrapCase{"soundSentBeforeTheWrapComesAfterIt", {k31 - 40, 0, k31 - 20, 40}, {k31 - 40, k31, k31 - 20, k31 + 40}},
        WrapCase{"twoWraps",
                 {k31 - 1, 0, k31 / 2, k31 - 1, 0},
                 {k31 - 1, k31, k31 + k31 / 2, 2 * uint64_t{k31} - 1, 2 * uint64_t{k31}}},
        WrapCase{"aRestartIsNoWrap", {600000, 40, 80, 10000}, {600000, 40, 80, 10000}},
        WrapCase{"aSeekBackIsNoWrap", {3600000, 1800000}, {3600000, 1800000}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The player's clock counts modulo 2^31: a time on it, after a wrap and across one either way,
// is the stream's time nearest where the stream is.
struct PositionCase
{
    const char* name;
    std::vector<uint32_t> stamps; // received before the seek
    int position_ms;
    uint64_t time;
};

void PrintTo(const PositionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SeekPosition : public ::testing::TestWithParam<PositionCase>
{};

TEST_P(SeekPosition, IsTheTimeNearestTheStreams)
{
    RtmpTimeUnwrap unwrap;
    for (const uint32_t stamp : GetParam().stamps)
        unwrap.Unwrap(stamp);
    EXPECT_EQ(RtmpTimeUnwrap::NearestTime(static_cast<uint32_t>(GetParam().position_ms), RtmpTimeUnwrap::kWrap31_ms,
                                          unwrap.Latest_ms()),
              GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SeekPosition,
    ::testing::Values(
        PositionCase{"noWrap", {1000}, 5000, 5000},
        PositionCase{"noWrapFarAhead", {1000}, static_cast<int>(k31 - 100), k31 - 100},
        PositionCase{"beforeAWrapAt32BitsToAfterIt", {static_cast<uint32_t>(k32 - 3000)}, 2000, k32 + 2000},
        PositionCase{"afterAWrapAt32BitsToBeforeIt",
                     {static_cast<uint32_t>(k32 - 3000), 1000},
                     static_cast<int>(k31 - 4000),
                     k32 - 4000},
        PositionCase{"afterAWrapAt32BitsWithinIt", {static_cast<uint32_t>(k32 - 3000), 1000}, 400, k32 + 400},
        PositionCase{"beforeAWrapAt31BitsToAfterIt", {k31 - 3000}, 2000, k31 + 2000},
        PositionCase{"afterAWrapAt31BitsToBeforeIt", {k31 - 3000, 1000}, static_cast<int>(k31 - 4000), k31 - 4000}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

} // namespace
