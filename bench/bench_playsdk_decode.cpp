// Decode throughput of the play SDK against bare libavcodec on the same generated H.264
// streams: the SDK path is InputData -> parser -> one decode thread -> I420 -> display callback
// on a single live port; the bare path is one single-threaded libavcodec decoder fed the same
// frames. Prints pictures per second of both and their ratio.

#include "NyTestStream.h"
#include "PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kFrames = 300;
constexpr int kRuns = 5;
constexpr int kPort = 0;
constexpr size_t kHeader_bytes = 32;
constexpr size_t kChunk_bytes = 64 * 1024;

using Clock = std::chrono::steady_clock;

std::atomic<int> g_pictures{0};

void CountPicture(int, char*, int, int, int, int, int, void*)
{
    ++g_pictures;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double PlaySdkSeconds(const std::vector<uint8_t>& stream, int frames)
{
    g_pictures = 0;
    PlayApi_OpenStreamEx(kPort, 7680000, 0, &CountPicture, true, nullptr);
    PlayApi_StartPlay(kPort, 0);
    const Clock::time_point start = Clock::now();
    for (size_t offset = 0; offset < stream.size();) {
        const int length = static_cast<int>(std::min(kChunk_bytes, stream.size() - offset));
        if (PlayApi_InputData(kPort, stream.data() + offset, length, 0))
            offset += static_cast<size_t>(length);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    while (g_pictures < frames)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double seconds = Seconds(start);
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
    return seconds;
}

double BareSeconds(const std::vector<std::vector<uint8_t>>& frames)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int decoded = 0;
    const Clock::time_point start = Clock::now();
    for (const auto& frame : frames) {
        packet->data = const_cast<uint8_t*>(frame.data() + kHeader_bytes);
        packet->size = static_cast<int>(frame.size() - kHeader_bytes);
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, picture) == 0) {
            ++decoded;
            av_frame_unref(picture);
        }
    }
    const double seconds = Seconds(start);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded == static_cast<int>(frames.size()) ? seconds : -1.0;
}

void Measure(int width, int height)
{
    NyTestStreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = kFrames;
    spec.keyInterval = 50;
    spec.textured = true;
    const auto frames = NyTestStream::EncodeFrames(spec);
    const auto stream = NyTestStream::Concatenate(frames);
    double sdkBest = 1e9;
    double bareBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        sdkBest = std::min(sdkBest, PlaySdkSeconds(stream, static_cast<int>(frames.size())));
        bareBest = std::min(bareBest, BareSeconds(frames));
    }
    const double sdkFps = frames.size() / sdkBest;
    const double bareFps = frames.size() / bareBest;
    std::printf("%4dx%-4d H.264, %zu pictures, %.1f MB: play SDK %7.1f fps, bare libavcodec %7.1f fps, ratio %5.1f %%\n",
                width, height, frames.size(), stream.size() / 1e6, sdkFps, bareFps, 100.0 * sdkFps / bareFps);
}

} // namespace

int main()
{
    std::printf("Decode throughput, one port, one decode thread (best of %d runs)\n", kRuns);
    Measure(1280, 720);
    Measure(1920, 1080);
    return 0;
}
