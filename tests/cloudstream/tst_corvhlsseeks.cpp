// HLS seeks made while another is carried out: from the callback of event 4 that reports the
// first, and a page scrubbing faster than a slow event callback returns. The latest seek wins and
// none is lost: after it the player shows the pictures of its target, from the key picture at or
// before it on, as ffmpeg decodes them, and none of a target left.
#include "CHlsClient.h"
#include "CStreamMdl.h"
#include "FaultyHttpServer.h"
#include "FfmpegProgram.h"
#include "PlayerOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPicture_ms = 40; // 25 pictures a second
constexpr int kKeyInterval_ms = 1000;

class HlsSeekRaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/corvhlsseeks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = new std::string(pattern);
        // 12 s in 2 s segments, a key picture every second, no B-frames.
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=160x120:rate=25 -t 12 -c:v libx264 -preset ultrafast "
                                      "-g 25 -pix_fmt yuv420p -f hls -hls_time 2 -hls_playlist_type vod "
                                      "-hls_segment_filename " +
                                      FfmpegProgram::Quoted(*s_folder + "/s%d.ts") + " " +
                                      FfmpegProgram::Quoted(*s_folder + "/index.m3u8")),
                  "");
        s_md5 = new std::vector<std::string>(FfmpegProgram::PictureMd5(*s_folder + "/index.m3u8"));
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + *s_folder + "'").c_str());
        delete s_folder;
        delete s_md5;
    }

    // The pictures shown from shownBefore on: at most one before the key picture of target_ms
    // (the renderer's picture in hand at the seek), then that key picture and the ones after it
    // as ffmpeg decodes them.
    static void ExpectPicturesOfTarget(const std::vector<PlayerOutput::Picture>& shown, size_t shownBefore,
                                       int target_ms)
    {
        const int key_ms = target_ms / kKeyInterval_ms * kKeyInterval_ms;
        const auto first = std::find_if(shown.begin() + static_cast<long>(shownBefore), shown.end(),
                                        [&](const PlayerOutput::Picture& picture) { return picture.time == key_ms; });
        ASSERT_NE(first, shown.end()) << "the key picture of " << target_ms << " ms never came";
        EXPECT_LE(first - (shown.begin() + static_cast<long>(shownBefore)), 1);
        size_t expected = static_cast<size_t>(key_ms / kPicture_ms);
        for (auto picture = first; picture != shown.end(); ++picture, ++expected) {
            ASSERT_LT(expected, s_md5->size());
            EXPECT_EQ(picture->time, static_cast<int>(expected) * kPicture_ms);
            EXPECT_EQ(picture->md5, (*s_md5)[expected]) << "picture at " << picture->time << " ms";
        }
    }

    static std::string* s_folder;
    static std::vector<std::string>* s_md5;
    CStreamMdl registry;
    PlayerOutput output;
};

std::string* HlsSeekRaceTest::s_folder = nullptr;
std::vector<std::string>* HlsSeekRaceTest::s_md5 = nullptr;

// The first event 4 seeks again, from its callback, back to an earlier target.
struct SeekFromEvent
{
    CStreamMdl* registry = nullptr;
    PlayerOutput* output = nullptr;
    int target_ms = 0;
    std::atomic<int> seeksDone{0};
    std::atomic<size_t> shownAtSeek{0};

    static void OnEvent(int port, int code, const char*, int, void* user)
    {
        auto* self = static_cast<SeekFromEvent*>(user);
        if (code != CORV_EVENT_SEEK_DONE || self->seeksDone++ != 0)
            return;
        self->registry->seek(port, self->target_ms);
        self->shownAtSeek = self->output->Pictures().size();
    }
};

TEST_F(HlsSeekRaceTest, ASeekFromTheSeeksOwnEventIsCarriedOut)
{
    ASSERT_GT(s_md5->size(), 250u);
    FaultyHttpServer server(*s_folder);
    SeekFromEvent seeker;
    seeker.registry = &registry;
    seeker.output = &output;
    seeker.target_ms = 2500;
    registry.SetEventCallBack(&SeekFromEvent::OnEvent, &seeker);
    const int port = registry.OpenHLS(server.Url("index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(output.WaitForPictures(10));
    registry.seek(port, 8000);
    // A second of the callback's target shown.
    ASSERT_TRUE(output.WaitForPictureBetween(3500, 4000));
    registry.close(port);
    registry.SetEventCallBack(nullptr, nullptr);
    EXPECT_GE(seeker.seeksDone.load(), 2);
    ExpectPicturesOfTarget(output.Pictures(), seeker.shownAtSeek, seeker.target_ms);
}

// Event 4's callback takes a while, as a page redrawing its scale does, while the page scrubs on.
struct SlowSeekEvent
{
    static void OnEvent(int, int code, const char*, int, void*)
    {
        if (code == CORV_EVENT_SEEK_DONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

TEST_F(HlsSeekRaceTest, ScrubbingEndsAtTheLastTarget)
{
    ASSERT_GT(s_md5->size(), 250u);
    FaultyHttpServer server(*s_folder);
    registry.SetEventCallBack(&SlowSeekEvent::OnEvent, nullptr);
    const int port = registry.OpenHLS(server.Url("index.m3u8").c_str(), -1, 0);
    ASSERT_TRUE(output.WaitForPictures(10));
    const std::vector<int> targets = {9000, 5000, 1000, 7000, 10000, 6000, 2000, 8000, 4000, 11000, 3000};
    size_t shownAtLastSeek = 0;
    for (int target_ms : targets) {
        if (target_ms != targets.front())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        registry.seek(port, target_ms);
        shownAtLastSeek = output.Pictures().size();
    }
    ASSERT_TRUE(output.WaitForPictureBetween(4000, 4500));
    registry.close(port);
    registry.SetEventCallBack(nullptr, nullptr);
    ExpectPicturesOfTarget(output.Pictures(), shownAtLastSeek, targets.back());
}

// A seek into the block the client holds, then one into another block before the first was
// played: the held block is left, and the other played from its key picture.
TEST_F(HlsSeekRaceTest, ASeekIntoAnotherBlockLeavesTheHeldOne)
{
    FaultyHttpServer server(*s_folder);
    std::vector<int64_t> times;
    CHlsClient client([&](Corv_Play_Frame* frame) {
        if (frame->isVideo)
            times.push_back(static_cast<int64_t>(frame->timeStamp));
        return 0;
    });
    ASSERT_EQ(client.Open(server.Url("index.m3u8")), 0);
    ASSERT_EQ(client.Seek(4000), 0);
    ASSERT_EQ(client.PlaySegment(client.CurrentSegment()), 0);
    ASSERT_EQ(client.Seek(5000), 0);
    ASSERT_EQ(client.Seek(1500), 0);
    EXPECT_FALSE(client.TakeSeekInBlock());
    EXPECT_EQ(client.CurrentSegment(), 0);
    times.clear();
    client.CloseBlock();
    ASSERT_EQ(client.PlaySegment(client.CurrentSegment()), 0);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 1000);
}

} // namespace
