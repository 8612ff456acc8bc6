// bench_corvpull: the stream puller through its exports against bare FFmpeg on the same live
// stream. A 720p 25 fps H.264 publisher sends through nginx-rtmp on loopback with its capture
// time drawn into each picture as a bar code; each way reads the code back from every decoded
// picture. For 1, 4 and 16 streams each way, both ways at once: CPU per stream, pictures per
// second and the pictures shown again by their stream (repeats), and by window the puller's CPU
// time per picture over bare FFmpeg's (min, median, max; the goal is judged on the median). Each
// way is charged the CPU time of its own threads from the kernel's per-thread clocks, so the
// publisher's thread and the bench's own are in neither. Then the publish-to-picture latency
// (median, p95) of the one-stream windows: Corv_Stream_Open at display buffering 0 against
// libavformat + libavcodec with low-delay flags. Then, against the simulated cloud, its relay
// and a mosquitto broker: Corv_Stream_RealPlay to the first picture and to the P2P takeover,
// and the latency of event 11 from the cloud's publication.
//
//   bench_corvpull [--long]            under a minute, also on a busy machine (7 windows of
//                                      1 s per stream count); --long: 31 windows of 2 s and
//                                      the latency at display buffering 200 ms too
//   bench_corvpull --way puller|bare N one way with N streams for 30 s, nothing else (a steady
//                                      load for a profiler)
#include "BenchThreadCpu.h"
#include "CloudSimProcess.h"
#include "CorvBarcodeStream.h"
#include "CorvBareDecode.h"
#include "CorvanePullStream.h"
#include "MosquittoBroker.h"
#include "MqttTestPeer.h"
#include "NginxRtmpServer.h"
#include "RelaySimProcess.h"
#include "TestCloud.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both ways run side by side, each charged the CPU time of its own threads: the machine's load
// changes both alike within a window. Windows start 600 ms after every stream showed its first
// picture; each gives one ratio, and the goal is judged on their median.
constexpr auto kFirstPictureWait = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(600);
// Seven 1 s windows per stream count, and the cloud figures: the run stays under a minute also
// on a busy machine. --long: 31 windows of 2 s.
constexpr auto kWindow = std::chrono::seconds(1);
constexpr int kWindows = 7;
constexpr auto kLongWindow = std::chrono::seconds(2);
constexpr int kLongWindows = 31;
constexpr auto kProfileWindow = std::chrono::seconds(30);
constexpr auto kLongBufferingWindow = std::chrono::seconds(12);

enum WayIndex { kPuller = 0, kBare = 1, kWays = 2 };

// Pictures by way and by the stream that showed them (`stream` tells the streams apart); a
// picture whose bar code is the one its stream showed last is a repeat.
struct Collector
{
    std::mutex lock;
    std::condition_variable streamShown;
    std::vector<double> latencies_ms[kWays];
    std::map<std::pair<int, intptr_t>, uint32_t> lastShown;
    std::atomic<int> pictures[kWays] = {};
    std::atomic<int> repeats[kWays] = {};
    bool sample = false;

    void Picture(int way, intptr_t stream, const uint8_t* luma, int stride, int width, int height)
    {
        ++pictures[way];
        if (width != kBarcodeWidth || height != kBarcodeHeight)
            return;
        const uint32_t sent = ReadBarcode(luma, stride, width, height);
        const int32_t latency = static_cast<int32_t>(BarcodeNow_ms() - sent);
        std::lock_guard<std::mutex> guard(lock);
        const auto last = lastShown.find({way, stream});
        if (last == lastShown.end()) {
            lastShown.emplace(std::make_pair(way, stream), sent);
            streamShown.notify_all();
        } else {
            if (last->second == sent)
                ++repeats[way];
            last->second = sent;
        }
        if (sample && latency >= 0 && latency < 10000)
            latencies_ms[way].push_back(latency);
    }
    // Before streams are opened: none has shown a picture yet.
    void ForgetStreams()
    {
        std::lock_guard<std::mutex> guard(lock);
        lastShown.clear();
    }
    bool WaitForStreams(int way, size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return streamShown.wait_for(guard, kFirstPictureWait, [&] {
            return static_cast<size_t>(std::count_if(lastShown.begin(), lastShown.end(),
                                                     [way](const auto& shown) { return shown.first.first == way; })) >=
                   count;
        });
    }
    void StartSampling()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& latencies : latencies_ms)
            latencies.clear();
        sample = true;
    }
};

Collector g_collector;

// When each (port, event) and each port's first picture came, and event 11 latencies.
struct CloudTimes
{
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::pair<int, int>, BenchClock::time_point> events;
    std::map<int, BenchClock::time_point> firstPicture;
    std::vector<double> event11_ms;

    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), done);
    }
};

CloudTimes g_cloud;

void OnDisplay(int port, uint8_t* picture, int, int width, int height, int, void*)
{
    g_collector.Picture(kPuller, port, picture, width, width, height);
    std::lock_guard<std::mutex> guard(g_cloud.lock);
    if (g_cloud.firstPicture.emplace(port, BenchClock::now()).second)
        g_cloud.changed.notify_all();
}

void OnEvent(int port, int code, const char* text, int len, void*)
{
    const auto now = BenchClock::now();
    std::lock_guard<std::mutex> guard(g_cloud.lock);
    g_cloud.events.emplace(std::make_pair(port, code), now);
    if (code == CORV_EVENT_THING_MESSAGE && text && len > 0) {
        const uint32_t sent = static_cast<uint32_t>(std::strtoul(std::string(text, len).c_str(), nullptr, 10));
        g_cloud.event11_ms.push_back(static_cast<int32_t>(BarcodeNow_ms() - sent));
    }
    g_cloud.changed.notify_all();
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * (values.size() - 1))];
}

// One stream read and decoded by FFmpeg alone, with its low-delay settings, until stop.
void BareStream(const std::string& url, const std::atomic<bool>& stop)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "fflags", "nobuffer", 0);
    av_dict_set(&options, "flags", "low_delay", 0);
    av_dict_set(&options, "probesize", "32768", 0);
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, url.c_str(), nullptr, &options) < 0) {
        av_dict_free(&options);
        return;
    }
    av_dict_free(&options);
    input->max_analyze_duration = 0;
    avformat_find_stream_info(input, nullptr);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, input->streams[video]->codecpar);
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_count = 2;
    context->thread_type = FF_THREAD_SLICE;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    while (!stop && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(context, packet) == 0)
            while (avcodec_receive_frame(context, picture) == 0)
                g_collector.Picture(kBare, reinterpret_cast<intptr_t>(context), picture->data[0],
                                    picture->linesize[0], picture->width, picture->height);
        av_packet_unref(packet);
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&input);
}

struct Way
{
    const char* name;
    std::function<std::function<void()>(const std::string&)> open; // returns the closer
};

struct Figures
{
    double median_ms = 0;
    double p95_ms = 0;
    size_t samples = 0;
};

// One way's totals over all windows of a measurement.
struct WayLoad
{
    double cpu_ms = 0;
    int pictures = 0;
    int repeats = 0;
    Figures latency;
};

struct Comparison
{
    int streams = 0;
    double elapsed_ms = 0;
    WayLoad ways[kWays];
    // By window: the puller's CPU time per picture over bare FFmpeg's.
    std::vector<double> ratios;
    double publisher_ms = 0;
};

// Opens the streams of each way asked for (bare FFmpeg first: the threads that start while it
// opens are its own, every other thread started since the bench began is the puller's) and
// measures windows of both side by side, then closes them. The publisher's thread is in
// neither way.
Comparison Measure(const Way* const ways[kWays], const std::string& url, int streams,
                   const std::set<pid_t>& benchThreads, const BarcodePublisher& publisher, int windows,
                   std::chrono::milliseconds window)
{
    g_collector.ForgetStreams();
    std::vector<std::function<void()>> closers;
    std::set<pid_t> bareThreads;
    for (const int way : {kBare, kPuller}) {
        if (!ways[way])
            continue;
        const std::set<pid_t> before = ThreadIds();
        for (int i = 0; i < streams; ++i)
            closers.push_back(ways[way]->open(url));
        if (!g_collector.WaitForStreams(way, static_cast<size_t>(streams)))
            std::fprintf(stderr, "%s: not every stream showed a picture within %lld s\n", ways[way]->name,
                         static_cast<long long>(kFirstPictureWait.count()));
        if (way == kBare) {
            for (const pid_t thread : ThreadIds())
                if (!before.count(thread))
                    bareThreads.insert(thread);
        }
    }
    const auto isBare = [&](pid_t thread) { return bareThreads.count(thread) > 0; };
    const auto isPuller = [&](pid_t thread) { return !benchThreads.count(thread) && !bareThreads.count(thread); };
    std::this_thread::sleep_for(kSettle);
    Comparison comparison;
    comparison.streams = streams;
    g_collector.StartSampling();
    const double publisherStart_ms = publisher.CpuMs();
    for (int i = 0; i < windows; ++i) {
        int pictures[kWays];
        int repeats[kWays];
        for (int way = 0; way < kWays; ++way) {
            g_collector.pictures[way].exchange(0);
            g_collector.repeats[way].exchange(0);
        }
        const auto start = BenchClock::now();
        const auto cpuStart = ThreadCpuSample();
        std::this_thread::sleep_for(window);
        const auto cpuEnd = ThreadCpuSample();
        comparison.elapsed_ms += MillisecondsSince(start);
        for (int way = 0; way < kWays; ++way) {
            pictures[way] = g_collector.pictures[way].exchange(0);
            repeats[way] = g_collector.repeats[way].exchange(0);
        }
        const double cpu_ms[kWays] = {ThreadCpuBetween(cpuStart, cpuEnd, isPuller),
                                      ThreadCpuBetween(cpuStart, cpuEnd, isBare)};
        for (int way = 0; way < kWays; ++way) {
            comparison.ways[way].cpu_ms += cpu_ms[way];
            comparison.ways[way].pictures += pictures[way];
            comparison.ways[way].repeats += repeats[way];
        }
        // By the pictures each way showed: a bare decoder that falls behind spends less on fewer.
        if (pictures[kPuller] > 0 && pictures[kBare] > 0 && cpu_ms[kBare] > 0)
            comparison.ratios.push_back((cpu_ms[kPuller] / pictures[kPuller]) / (cpu_ms[kBare] / pictures[kBare]));
    }
    comparison.publisher_ms = publisher.CpuMs() - publisherStart_ms;
    {
        std::lock_guard<std::mutex> guard(g_collector.lock);
        g_collector.sample = false;
        for (int way = 0; way < kWays; ++way) {
            std::vector<double>& latencies = g_collector.latencies_ms[way];
            comparison.ways[way].latency = {Percentile(latencies, 0.5), Percentile(latencies, 0.95), latencies.size()};
        }
    }
    for (auto& close : closers)
        close();
    return comparison;
}

void PrintLoad(const Comparison& comparison, int way, const char* name)
{
    const WayLoad& load = comparison.ways[way];
    const double seconds = comparison.elapsed_ms / 1000.0;
    std::printf("%7d  %-18s %12.2f %11.1f %10.1f\n", comparison.streams, name,
                load.cpu_ms * 100.0 / comparison.elapsed_ms / comparison.streams, load.pictures / seconds,
                load.repeats / seconds);
}

void PrintLatency(const char* way, const Figures& f)
{
    std::printf("%-31s %9.1f %8.1f %8zu\n", way, f.median_ms, f.p95_ms, f.samples);
}

// RealPlay and event 11 against the simulated cloud; prints its lines, false when it could not run.
bool CloudFigures()
{
    RelaySimProcess relay;
    CloudSimProcess sim;
    MosquittoBroker broker;
    MqttTestPeer cloud;
    const std::string base = "/sys/a1TestProduct/client-device";
    const std::string clientId = "client-device&a1TestProduct";
    if (!relay.Start())
        return false;
    const std::string live = "{\"relayUrl\":\"" + relay.Url("h264-aac-enc-bench") +
                             "\",\"relayDecryptKey\":{\"key\":\"MDEyMzQ1Njc4OWFiY2RlZg==\",\"iv\":\"ZmVkY2JhOTg3NjU0MzIxMA==\"}"
                             ",\"signalUrl\":\"wss://127.0.0.1/signal?client=1&session=bench\",\"stunUrl\":\"127.0.0.1:" +
                             std::to_string(relay.P2pPort()) + "?key=p2p-test-key\"}";
    if (!sim.Start(TestCloudConfig("[{\"iotId\":\"dev-1\",\"deviceName\":\"camera-1\",\"productKey\":\"a1Camera\","
                                   "\"status\":1,\"owned\":1,\"live\":" + live + "}]")) ||
        !broker.Start({{clientId, DevicePassword(clientId, "client-secret"), {"topic readwrite " + base + "/#"}},
                       {"cloud", "cloud-bench-pass", {"topic readwrite #"}}}))
        return false;
    sim.WriteSettings("MqttHost=127.0.0.1\nMqttPort=" + std::to_string(broker.Port()));
    if (!cloud.Connect(broker.Port(), "cloud", "cloud-bench-pass") || !cloud.Subscribe("/sys/#"))
        return false;
    cloud.AnswerOffers(base + "/vision/p2p/app/data/upstream", base + "/vision/p2p/app/data/downstream", "127.0.0.1",
                       relay.P2pPort());
    CorvSessionRecord session{};
    std::snprintf(session.appKey, sizeof session.appKey, "%s", kTestAppKey);
    std::snprintf(session.appSecret, sizeof session.appSecret, "%s", kTestAppSecret);
    std::snprintf(session.apiBaseUrl, sizeof session.apiBaseUrl, "%s", sim.BaseUrl().c_str());
    std::snprintf(session.loginId, sizeof session.loginId, "%s", kTestLoginId);
    std::snprintf(session.password, sizeof session.password, "%s", kTestPassword);
    if (!Corv_Stream_CreateSessionByAuth(&session))
        return false;

    std::vector<double> firstPicture_ms;
    std::vector<double> takeover_ms;
    for (int round = 0; round < 5; ++round) {
        const auto start = BenchClock::now();
        const int port = Corv_Stream_RealPlay("dev-1", 0);
        const bool seen = g_cloud.WaitFor([&] {
            return g_cloud.firstPicture.count(port) && g_cloud.events.count({port, CORV_EVENT_P2P_FIRST_I_FRAME});
        });
        if (seen) {
            std::lock_guard<std::mutex> guard(g_cloud.lock);
            firstPicture_ms.push_back(std::chrono::duration<double, std::milli>(g_cloud.firstPicture[port] - start).count());
            takeover_ms.push_back(std::chrono::duration<double, std::milli>(
                                      g_cloud.events[{port, CORV_EVENT_P2P_FIRST_I_FRAME}] - start)
                                      .count());
        }
        Corv_Stream_Close(port);
    }
    std::printf("\nCorv_Stream_RealPlay (5 rounds)   median ms   p95 ms\n");
    std::printf("to the first picture             %9.1f %8.1f\n", Percentile(firstPicture_ms, 0.5),
                Percentile(firstPicture_ms, 0.95));
    std::printf("to the P2P takeover (event 8)    %9.1f %8.1f\n", Percentile(takeover_ms, 0.5),
                Percentile(takeover_ms, 0.95));

    constexpr size_t kMessages = 100;
    for (size_t i = 0; i < kMessages; ++i) {
        cloud.Publish(base + "/app/down/thing/status", std::to_string(BarcodeNow_ms()));
        g_cloud.WaitFor([&] { return g_cloud.event11_ms.size() > i; });
    }
    {
        std::lock_guard<std::mutex> guard(g_cloud.lock);
        std::printf("event 11 from the cloud's publication: median %.1f ms, p95 %.1f ms (%zu messages)\n",
                    Percentile(g_cloud.event11_ms, 0.5), Percentile(g_cloud.event11_ms, 0.95),
                    g_cloud.event11_ms.size());
    }
    // A simulator that crashed or reported a sanitizer's fault spoils the figures.
    if (!sim.Stop()) {
        std::fprintf(stderr, "bench_corvpull: %s\n", sim.ErrorText().c_str());
        return false;
    }
    return relay.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    bool longMode = false;
    std::string onlyWay;
    int onlyStreams = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--long") {
            longMode = true;
        } else if (argument == "--way" && i + 2 < argc) {
            onlyWay = argv[++i];
            onlyStreams = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_corvpull [--long] | --way puller|bare <streams>\n");
            return 2;
        }
    }
    // The simulators are found through these when the bench is run by hand.
    setenv("WELO_SOURCE_DIR", WELO_SOURCE_DIR, 0);
    setenv("WELO_DIST_DIR", WELO_DIST_DIR, 0);
    NginxRtmpServer nginx;
    if (!nginx.Start()) {
        std::fprintf(stderr, "nginx-rtmp: %s\n", nginx.ErrorText().c_str());
        return 1;
    }
    const std::string url = nginx.Url("live", "bench");
    BarcodePublisher publisher;
    if (!publisher.Start(url)) {
        std::fprintf(stderr, "the publisher did not start (libx264?)\n");
        return 1;
    }

    Corv_Stream_SetLogLevel(4);
    // No display buffering: the latency is compared with bare FFmpeg's.
    Corv_Stream_SetDisplyBuf(0);
    Corv_Stream_SetDisplayCallBack(&OnDisplay, nullptr);
    const Way puller{"Corv_Stream_Open", [](const std::string& target) {
                         const int port = Corv_Stream_Open(target.c_str(), false, nullptr, nullptr, 1, 0);
                         return std::function<void()>([port] { Corv_Stream_Close(port); });
                     }};
    const Way bare{"bare FFmpeg", [](const std::string& target) {
                       auto stop = std::make_shared<std::atomic<bool>>(false);
                       auto thread = std::make_shared<std::thread>([target, stop] { BareStream(target, *stop); });
                       return std::function<void()>([stop, thread] {
                           *stop = true;
                           thread->join();
                       });
                   }};

    // Threads of the bench itself (and the publisher's): charged to neither way.
    const std::set<pid_t> benchThreads = ThreadIds();
    std::printf("bench_corvpull: 720p 25 fps H.264 through nginx-rtmp on loopback, both ways side by side\n\n");
    std::printf("streams  way                 CPU %%/stream  pictures/s  repeats/s\n");
    if (!onlyWay.empty()) {
        const bool bareOnly = onlyWay == "bare";
        const Way* const ways[kWays] = {bareOnly ? nullptr : &puller, bareOnly ? &bare : nullptr};
        const Comparison comparison =
            Measure(ways, url, std::max(1, onlyStreams), benchThreads, publisher, 1, kProfileWindow);
        const int way = bareOnly ? kBare : kPuller;
        PrintLoad(comparison, way, ways[way]->name);
        PrintLatency("latency, publish to picture", comparison.ways[way].latency);
        Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
        return 0;
    }
    const std::chrono::milliseconds window = longMode ? kLongWindow : kWindow;
    const int windows = longMode ? kLongWindows : kWindows;
    const Way* const both[kWays] = {&puller, &bare};
    Comparison oneStream;
    for (int streams : {1, 4, 16}) {
        const Comparison comparison = Measure(both, url, streams, benchThreads, publisher, windows, window);
        PrintLoad(comparison, kPuller, puller.name);
        PrintLoad(comparison, kBare, bare.name);
        const Spread ratio = SpreadOf(comparison.ratios);
        std::printf("%7d  CPU per picture, puller / bare: min %.2f  median %.2f  max %.2f  (%zu windows of %lld ms)\n",
                    streams, ratio.min, ratio.median, ratio.max, ratio.count, static_cast<long long>(window.count()));
        if (streams == 1)
            oneStream = comparison;
        const std::string goal = "corvpull_" + std::to_string(streams) + "_streams_";
        PrintGoalAtMost((goal + "cpu_vs_bare").c_str(), ratio.median, "x", 1.2);
        const double seconds = comparison.elapsed_ms / 1000.0;
        // A 25 fps stream gives 25 pictures a second; more are repeats. Half a picture a second of
        // slack for the edges of the windows.
        PrintGoalAtMost((goal + "pictures_per_stream").c_str(), comparison.ways[kPuller].pictures / seconds / streams,
                        "fps", 25.5);
        // Pictures shown again with the bar code their stream showed last.
        PrintGoalAtMost((goal + "repeats_per_stream").c_str(), comparison.ways[kPuller].repeats / seconds / streams,
                        "fps", 0);
    }
    std::printf("the publisher's own thread: %.1f%% CPU, charged to neither way\n\n",
                oneStream.publisher_ms * 100.0 / std::max(1.0, oneStream.elapsed_ms));

    std::printf("%-31s %9s %8s %8s\n", "latency, publish to picture", "median ms", "p95 ms", "samples");
    PrintLatency("Corv_Stream_Open, buffering   0", oneStream.ways[kPuller].latency);
    if (longMode) {
        Corv_Stream_SetDisplyBuf(5);
        const Way* const pullerOnly[kWays] = {&puller, nullptr};
        PrintLatency("Corv_Stream_Open, buffering 200",
                     Measure(pullerOnly, url, 1, benchThreads, publisher, 1, kLongBufferingWindow).ways[kPuller].latency);
        Corv_Stream_SetDisplyBuf(0);
    }
    PrintLatency("bare FFmpeg, low delay", oneStream.ways[kBare].latency);
    publisher.Stop();

    setenv("PEERCONN_ANSWER_WAIT_MS", "5000", 1);
    Corv_Stream_Init();
    Corv_Stream_SetEventCallBack(&OnEvent, nullptr);
    if (!CloudFigures())
        std::printf("\nthe simulated cloud, its relay or mosquitto did not start: no RealPlay and event 11 figures\n");
    Corv_Stream_SetEventCallBack(nullptr, nullptr);
    Corv_Stream_SetDisplayCallBack(nullptr, nullptr);
    Corv_Stream_Exit();
    return 0;
}
