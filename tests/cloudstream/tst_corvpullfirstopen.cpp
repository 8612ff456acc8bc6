// Several streams opened at once as the process's very first RTMP use: the RTMP library sets up
// its process-wide state at its first use, which must happen once, not in several threads
// together (a leak or a crash, which the sanitizers' builds see). Each stream opens and plays.
// Nothing else in this program may touch RTMP before.
#include "CorvanePullStream.h"
#include "FfmpegProgram.h"
#include "NginxRtmpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStreams = 8;

struct Opened
{
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, int> firstPictures; // by port
    std::map<int, int> failures;      // by port

    static void OnEvent(int port, int code, const char*, int, void* user)
    {
        auto& self = *static_cast<Opened*>(user);
        std::lock_guard<std::mutex> guard(self.lock);
        if (code == CORV_EVENT_FIRST_VIDEO_FRAME)
            ++self.firstPictures[port];
        else if (code == CORV_EVENT_RTMP_OPEN_FAILED || code == CORV_EVENT_STREAM_LOST)
            ++self.failures[port];
        self.changed.notify_all();
    }
};

TEST(FirstRtmpUse, StreamsOpenedTogetherEachPlay)
{
    NginxRtmpServer server;
    ASSERT_TRUE(server.Start()) << server.ErrorText();
    ASSERT_EQ(FfmpegProgram::Make("-y -f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -c:v libx264 -preset "
                                  "ultrafast -g 25 -pix_fmt yuv420p -f flv " +
                                  FfmpegProgram::Quoted(server.VodFolder() + "/clip.flv")),
              "");
    Opened opened;
    Corv_Stream_SetEventCallBack(&Opened::OnEvent, &opened);
    const std::string url = server.Url("vod", "clip.flv");

    // Every thread opens as soon as all are ready.
    std::mutex lock;
    std::condition_variable go;
    int ready = 0;
    std::vector<int> ports(kStreams, 0);
    std::vector<std::thread> openers;
    for (int i = 0; i < kStreams; ++i)
        openers.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> guard(lock);
                ++ready;
                go.notify_all();
                go.wait(guard, [&] { return ready == kStreams; });
            }
            const uint8_t noKey[16] = {};
            ports[i] = Corv_Stream_Open(url.c_str(), false, noKey, noKey, 0, 0);
        });
    for (std::thread& opener : openers)
        opener.join();

    {
        std::unique_lock<std::mutex> guard(opened.lock);
        EXPECT_TRUE(opened.changed.wait_for(guard, std::chrono::seconds(60), [&] {
            return opened.firstPictures.size() + opened.failures.size() >= static_cast<size_t>(kStreams);
        }));
        EXPECT_EQ(opened.firstPictures.size(), static_cast<size_t>(kStreams));
        EXPECT_TRUE(opened.failures.empty());
    }
    for (int port : ports) {
        EXPECT_GT(port, 0);
        Corv_Stream_Close(port);
    }
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
}

} // namespace
