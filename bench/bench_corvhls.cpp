// bench_corvhls: HLS recordings through the stream puller's exports over HTTPS on loopback
// (nginx with the test CA). Prints the time from Corv_Stream_Open_HLS to the first picture and
// from a seek to its picture, the resident memory while a 200-segment playlist is fed through
// the stream callback, and the time of one 1080p JPEG encode.
#include "BenchGoal.h"
#include "CloudSimProcess.h"
#include "CorvanePullStream.h"
#include "FlvPublisher.h"
#include "NginxRtmpServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kSeekTarget_ms = 61000;

// Shared by the player's callbacks, which write it, and main, which waits on it; every access
// holds the lock.
struct Waiter
{
    std::mutex lock;
    std::condition_variable changed;
    int pictures = 0;
    // Overwritten by each picture and not reset between runs, so it has meaning only once the
    // current run has shown a picture.
    int lastTime_ms = -1;
    int seeks = 0;
    int completes = 0;
};
Waiter g_wait;

void OnDisplay(int, uint8_t*, int, int, int, int time_ms, void*)
{
    std::lock_guard<std::mutex> guard(g_wait.lock);
    ++g_wait.pictures;
    g_wait.lastTime_ms = time_ms;
    g_wait.changed.notify_all();
}

void OnEvent(int, int code, const char*, int, void*)
{
    std::lock_guard<std::mutex> guard(g_wait.lock);
    if (code == CORV_EVENT_SEEK_DONE)
        ++g_wait.seeks;
    if (code == CORV_EVENT_PLAY_COMPLETE)
        ++g_wait.completes;
    g_wait.changed.notify_all();
}

// The condition runs with g_wait.lock held, so it reads the fields directly and must not lock
// again. After 30 seconds it gives the condition's last value, so a stream that never answers
// yields false instead of a hang.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    std::unique_lock<std::mutex> guard(g_wait.lock);
    return g_wait.changed.wait_for(guard, std::chrono::seconds(30), condition);
}

double MillisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Sorts a copy. An even count gives the upper of the two middle values: four values give index 2,
// the third. No values give 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Reads the kernel's own figure: the 6 skips "VmRSS:", and atol passes over the blanks and stops
// before "kB". Without such a line the result is 0.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

std::atomic<int> g_fedFrames{0};
std::mutex g_rssLock;
std::vector<long> g_rss_kb; // every 250 frames

bool OnFrame(int, const Corv_Stream_FrameInfo* frame, void*)
{
    // Audio frames stop at the first test and are not counted. A full feed of 5000 video frames
    // takes 5000 / 250 = 20 samples.
    if (!frame->isAudio && ++g_fedFrames % 250 == 0) {
        std::lock_guard<std::mutex> guard(g_rssLock);
        g_rss_kb.push_back(ResidentKb());
    }
    return true;
}

} // namespace

int main()
{
    setenv("WELO_SOURCE_DIR", WELO_SOURCE_DIR, 0);
    setenv("WELO_DIST_DIR", WELO_DIST_DIR, 0);
    // A writable array, because mkdtemp puts the folder's real name in place of the X's.
    char pattern[] = "/tmp/bench-corvhls-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string root = pattern;
    // 200 segments of 1 s, 320x240 at 25 frames a second with AAC, an I frame each second.
    FlvPublishSpec spec;
    // 5000 frames at 25 a second are 200 s, so one-second segments make 200 of them, and the seek
    // target of 61 s lies well inside.
    spec.frames = 5000;
    spec.format = "hls";
    // The vod type keeps every segment in the playlist instead of the last few. The segments go
    // beside the playlist, in the one folder nginx serves.
    spec.muxerOptions = {{"hls_time", "1"}, {"hls_playlist_type", "vod"},
                         {"hls_segment_filename", root + "/s%d.ts"}};
    if (!FlvPublisher().Write(root + "/index.m3u8", spec)) {
        std::fprintf(stderr, "the recording could not be written (libx264?)\n");
        return 1;
    }
    const std::string& pki = CloudSimProcess::PkiFolder();
    NginxRtmpServer nginx;
    nginx.ServeFiles(root, pki + "/server.pem", pki + "/server.key");
    if (!nginx.Start()) {
        std::fprintf(stderr, "nginx: %s\n", nginx.ErrorText().c_str());
        return 1;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before
    // CORVANE_INI names it. It points to the CA of the test certificate nginx serves with.
    std::ofstream(root + "/Corvane.ini") << "CaFile=" << pki << "/ca.pem\n";
    setenv("CORVANE_INI", (root + "/Corvane.ini").c_str(), 1);
    const std::string url = nginx.HttpsBase() + "/index.m3u8";

    Corv_Stream_SetLogLevel(4);
    Corv_Stream_SetDisplayCallBack(&OnDisplay, nullptr);
    Corv_Stream_SetEventCallBack(&OnEvent, nullptr);
    std::vector<double> first_ms;
    std::vector<double> seek_ms;
    for (int run = 0; run < kRuns; ++run) {
        {
            // Without this reset the pictures and seeks of the run before would satisfy both waits
            // at once.
            std::lock_guard<std::mutex> guard(g_wait.lock);
            g_wait.pictures = 0;
            g_wait.seeks = 0;
        }
        // Started before the open call, so the time spent inside that call counts too. A run that
        // times out adds no value.
        const auto opened = BenchClock::now();
        const int port = Corv_Stream_Open_HLS(url.c_str(), -1, 0);
        if (WaitUntil([] { return g_wait.pictures > 0; }))
            first_ms.push_back(MillisecondsSince(opened));
        const auto sought = BenchClock::now();
        Corv_Stream_Seek(port, kSeekTarget_ms);
        if (WaitUntil([] { return g_wait.seeks > 0 && g_wait.lastTime_ms >= kSeekTarget_ms - 1000; }))
            seek_ms.push_back(MillisecondsSince(sought));
        Corv_Stream_Close(port);
    }
    // From here no pictures are counted. The event callback stays, because the feed below ends on
    // its play-complete event.
    Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
    std::printf("bench_corvhls: 200 segments of 1 s, 320x240 H.264 + AAC, HTTPS on loopback, %d runs\n", kRuns);
    std::printf("Corv_Stream_Open_HLS to first picture  median %7.1f ms  worst %7.1f ms\n", Median(first_ms),
                first_ms.empty() ? 0.0 : *std::max_element(first_ms.begin(), first_ms.end()));
    std::printf("seek to %d ms to its picture        median %7.1f ms  worst %7.1f ms\n", kSeekTarget_ms,
                Median(seek_ms), seek_ms.empty() ? 0.0 : *std::max_element(seek_ms.begin(), seek_ms.end()));
    // If even one run of the five showed no picture, the worst time becomes 1e6 ms and misses the
    // goal, rather than being judged on the runs that worked.
    PrintGoalBelow("corvhls_first_picture_worst",
                   first_ms.size() < size_t(kRuns) ? 1e6 : *std::max_element(first_ms.begin(), first_ms.end()), "ms",
                   500);

    // Memory: the whole playlist fed through the stream callback as fast as it takes frames.
    Corv_Stream_SetStreamCallBack(&OnFrame, nullptr);
    {
        std::lock_guard<std::mutex> guard(g_wait.lock);
        g_wait.completes = 0;
    }
    // Read after the five timed runs, so the baseline already holds whatever memory they left in
    // the process.
    const long before_kb = ResidentKb();
    const auto fed = BenchClock::now();
    const int port = Corv_Stream_Open_HLS(url.c_str(), -1, 0);
    // Gives up after 30 seconds; the report then says "not ended" and its figures cover only the
    // frames fed so far.
    const bool ended = WaitUntil([] { return g_wait.completes > 0; });
    const double feed_ms = MillisecondsSince(fed);
    Corv_Stream_Close(port);
    Corv_Stream_SetStreamCallBack(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(g_rssLock);
    std::printf("feeding 200 blocks (%d video frames%s) in %.0f ms; resident memory before %ld kB",
                g_fedFrames.load(), ended ? "" : ", not ended", feed_ms, before_kb);
    // Prints about five samples: 20 give a step of 4, so those after 250, 1250, 2250, 3250 and
    // 4250 frames. The step is at least 1, as fewer than five samples would divide to 0 and the
    // loop would never advance.
    for (size_t i = 0; i < g_rss_kb.size(); i += std::max<size_t>(1, g_rss_kb.size() / 5))
        std::printf(", after %zu frames %ld kB", (i + 1) * 250, g_rss_kb[i]);
    if (!g_rss_kb.empty())
        std::printf(", at the end %ld kB, peak %ld kB", g_rss_kb.back(),
                    *std::max_element(g_rss_kb.begin(), g_rss_kb.end()));
    std::printf("\n");

    // One 1080p snapshot.
    std::vector<uint8_t> picture(1920 * 1080 * 3 / 2);
    // Fills all planes with a varying pattern, so the encoder does not get a flat picture.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>((i * 7) ^ (i >> 11));
    const std::string jpeg = root + "/shot.jpg";
    const auto encoded = BenchClock::now();
    const bool written = Corv_Stream_ConvertToJPG(picture.data(), 1920, 1080, jpeg.c_str());
    std::printf("Corv_Stream_ConvertToJPG 1920x1080: %.1f ms%s\n", MillisecondsSince(encoded),
                written ? "" : " (failed)");
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
    nginx.Stop();
    // Runs after nginx has stopped, since it serves from this folder.
    std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
