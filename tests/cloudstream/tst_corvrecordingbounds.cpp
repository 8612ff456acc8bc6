// RTMP recordings whose server keeps the caller from a first picture or an end: stamps that claim
// to lie days ahead, a thousand times apart or anywhere (nginx's vod sends by them), a server that
// sends its recording and then only pings and answers pings, and one whose metadata holds over a
// million small values. Each plays or is told within the bounds (event 9 before event 1 when no
// video came at all), a close returns at once, and the recording as made plays to its end.
#include "CStreamMdl.h"
#include "CStreamUnit.h"
#include "FfmpegProgram.h"
#include "FlvRetime.h"
#include "FlvTags.h"
#include "HostileRtmpServer.h"
#include "NginxRtmpServer.h"
#include "PlayerOutput.h"
#include "PullEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t kNoKey[16] = {};
constexpr int kSeconds = 6;
// The bounds shortened: a recording's server silent this long is pinged, and one that sends no
// sound or picture this long is lost; the recording is opened again three times before it is told.
// With room for a loaded machine.
constexpr uint64_t kSilenceLimit_ms = 2000;
constexpr uint64_t kMediaSilenceLimit_ms = 4000;
constexpr int kToldWithin_ms = 90000;
constexpr auto kCloseBound = std::chrono::seconds(3);

class RecordingBounds : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new NginxRtmpServer;
        if (!s_server->Start())
            return;
        s_made = FfmpegProgram::Make(
                     "-y -f lavfi -i testsrc2=size=320x240:rate=25:duration=" + std::to_string(kSeconds) +
                     " -f lavfi -i sine=frequency=1000:sample_rate=8000:duration=" + std::to_string(kSeconds) +
                     " -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -bf 0 -c:a aac -ac 1 -f flv " +
                     FfmpegProgram::Quoted(Source())) == "";
    }
    static void TearDownTestSuite()
    {
        delete s_server; // and its folder, the files with it
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ErrorText().empty()) << s_server->ErrorText();
        ASSERT_TRUE(s_made);
        CStreamUnit::SetSilenceLimit(kSilenceLimit_ms);
        CStreamUnit::SetMediaSilenceLimit(kMediaSilenceLimit_ms);
        output.SoundOff();
    }
    void TearDown() override
    {
        CStreamUnit::SetSilenceLimit(CStreamUnit::kSilenceLimit_ms);
        CStreamUnit::SetMediaSilenceLimit(CStreamUnit::kRecordingMediaSilence_ms);
    }
    static std::string Source() { return s_server->VodFolder() + "/source.flv"; }

    // Waits until the port has ended (event 6) or has been told lost (event 1); false when
    // neither came in time.
    bool PlaysOrIsTold(int port)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kToldWithin_ms);
        while (Clock::now() < deadline) {
            if (events.Count(port, CORV_EVENT_STREAM_LOST) > 0 || events.Count(port, CORV_EVENT_PLAY_COMPLETE) > 0)
                return true;
            events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, 500);
        }
        return false;
    }
    // Event 9 came before the first event 1.
    void ExpectWhyBeforeLost(int port)
    {
        const std::vector<int> codes = events.Codes(port);
        const auto lost = std::find(codes.begin(), codes.end(), CORV_EVENT_STREAM_LOST);
        ASSERT_NE(lost, codes.end());
        EXPECT_NE(std::find(codes.begin(), lost, CORV_EVENT_DECODE_ERRORS), lost) << "no event 9 before event 1";
    }
    // Closes the port; how long that took.
    Clock::duration Close(int port)
    {
        const auto started = Clock::now();
        registry.close(port);
        return Clock::now() - started;
    }

    static NginxRtmpServer* s_server;
    static bool s_made;
    CStreamMdl registry;
    PullEvents events{registry};
    PlayerOutput output;
};

NginxRtmpServer* RecordingBounds::s_server = nullptr;
bool RecordingBounds::s_made = false;

struct StampsCase
{
    const char* name;
    std::function<uint32_t(uint32_t)> restamp; // called once for each tag, in order
    bool healthy;                              // plays to its end, untold
};

void PrintTo(const StampsCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileStamps : public RecordingBounds, public ::testing::WithParamInterface<StampsCase>
{};

TEST_P(HostileStamps, AreShownOrToldWithinTheBound)
{
    const StampsCase& c = GetParam();
    const std::string name = std::string(c.name) + ".flv";
    ASSERT_TRUE(RetimeFlv(Source(), s_server->VodFolder() + "/" + name, c.restamp));
    const int port = registry.open(s_server->Url("vod", name).c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(PlaysOrIsTold(port)) << output.Pictures().size() << " pictures, no end and nothing told";
    EXPECT_LT(Close(port), kCloseBound);
    if (c.healthy) {
        EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 1);
        EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 0);
        EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
        EXPECT_EQ(output.Pictures().size(), static_cast<size_t>(kSeconds * 25));
    }
}

// Each tag's stamp from the one it had and its place in the file.
std::function<uint32_t(uint32_t)> ByPlace(std::function<uint32_t(uint32_t stamp, int place)> restamp)
{
    return [restamp, place = 0](uint32_t stamp) mutable { return restamp(stamp, place++); };
}

std::function<uint32_t(uint32_t)> RandomStamps()
{
    return [random = std::mt19937(123)](uint32_t) mutable { return static_cast<uint32_t>(random()); };
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileStamps,
                         ::testing::Values(StampsCase{"asMade", [](uint32_t t) { return t; }, true},
                                           StampsCase{"everyThirdTagDaysAhead", ByPlace([](uint32_t t, int place) {
                                                          return place % 3 == 2 ? t + 0x7fffff00u : t;
                                                      }),
                                                      false},
                                           StampsCase{"aThousandTimesApart", [](uint32_t t) { return t * 1000; },
                                                      false},
                                           StampsCase{"random", RandomStamps(), false}),
                         [](const ::testing::TestParamInfo<StampsCase>& info) { return std::string(info.param.name); });

// What a server sends before it falls silent but for pings.
enum class Sent { Nothing, TheRecording, ManyValuedMetadataThenTheRecording };

struct PingsCase
{
    const char* name;
    Sent sent;
};

void PrintTo(const PingsCase& c, std::ostream* out)
{
    *out << c.name;
}

class PingsAlone : public RecordingBounds, public ::testing::WithParamInterface<PingsCase>
{};

// Pings and their answers keep no recording: it plays what came and is told lost; metadata the
// library would take seconds to decode is left, logged, and a close waits for no decode.
TEST_P(PingsAlone, KeepNoRecording)
{
    const PingsCase& c = GetParam();
    HostileRtmpServer server(HostileRtmpServer::Behaviour::PlaysTagsThenOnlyPings);
    std::vector<FlvTags::Tag> tags;
    if (c.sent == Sent::ManyValuedMetadataThenTheRecording)
        tags.push_back(FlvTags::ManyPropertiesMetadata(1400000));
    if (c.sent != Sent::Nothing) {
        const std::vector<FlvTags::Tag> recording = FlvTags::Read(Source());
        ASSERT_FALSE(recording.empty());
        tags.insert(tags.end(), recording.begin(), recording.end());
    }
    server.SetFlvTags(tags);
    if (c.sent == Sent::ManyValuedMetadataThenTheRecording) {
        // Closed while the metadata comes, or has just come.
        const int closing = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, 0, 0);
        ASSERT_GT(closing, 0);
        ASSERT_TRUE(events.WaitFor(closing, CORV_EVENT_RTMP_OPEN, 1, 30000));
        EXPECT_LT(Close(closing), kCloseBound);
    }
    const size_t shownBefore = output.Pictures().size();
    const int port = registry.open(server.Url().c_str(), false, kNoKey, kNoKey, 0, 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_STREAM_LOST, 1, kToldWithin_ms));
    const std::string prefix = "port=" + std::to_string(port) + ", ";
    EXPECT_TRUE(events.Logged(prefix + "no sound or picture for"));
    if (c.sent == Sent::Nothing) {
        ExpectWhyBeforeLost(port);
        EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 1);
    } else {
        // The decoder's last picture is shown as the stream ends.
        EXPECT_TRUE(output.WaitForPictures(shownBefore + kSeconds * 25));
        EXPECT_EQ(output.Pictures().size(), shownBefore + kSeconds * 25);
        EXPECT_EQ(events.Count(port, CORV_EVENT_DECODE_ERRORS), 0);
    }
    EXPECT_LT(Close(port), kCloseBound);
    EXPECT_EQ(events.Count(port, CORV_EVENT_STREAM_LOST), 1);
    EXPECT_EQ(events.Count(port, CORV_EVENT_PLAY_COMPLETE), 0);
    EXPECT_EQ(events.Logged(prefix + "a data message of"), c.sent == Sent::ManyValuedMetadataThenTheRecording);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PingsAlone,
    ::testing::Values(PingsCase{"nothing", Sent::Nothing}, PingsCase{"theRecording", Sent::TheRecording},
                      PingsCase{"manyValuedMetadataThenTheRecording", Sent::ManyValuedMetadataThenTheRecording}),
    [](const ::testing::TestParamInfo<PingsCase>& info) { return std::string(info.param.name); });

} // namespace
