// Sixteen live windows: 704x576 H.264 streams at 25 pictures a second, each fed to a decode
// channel on the play SDK (bound through the SDK description), handed to the frame player and
// drawn by the Qt renderer into a 352x288 window. Prints the pictures drawn per second per
// window and the CPU seconds spent per second (getrusage, all threads), then the same for the
// same sixteen streams decoded by bare libavcodec with nothing drawn, then for bare libavcodec
// plus one libswscale conversion of each picture to the window's size in the renderer's pixel
// format (the floor of the whole path), and the ratios of the whole path to the two.
//
// Usage: bench_decodechannels [seconds per measurement, default 10]

#include "BenchTiming.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "DecodeSdkRig.h"
#include "NewPlayer.h"
#include "NyTestStream.h"
#include "VideoWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kStreams = 16;
constexpr int kFps = 25;
constexpr int kWarmUp_ms = 2000;
constexpr size_t kHeader_bytes = 32;
const QSize kPicture(704, 576);
const QSize kWindow(352, 288);

using Frames = std::vector<std::vector<uint8_t>>;

// Calls feed(picture index) every 1/25 s until stop is set.
template <typename Feed>
void Paced(const std::atomic<bool>& stop, Feed feed)
{
    BenchClock::time_point next = BenchClock::now();
    for (int index = 0; !stop; ++index) {
        feed(index);
        next += std::chrono::microseconds(1000000 / kFps);
        std::this_thread::sleep_until(next);
    }
}

struct Figures
{
    double minFps = 0.0;
    double meanFps = 0.0;
    double cpuPerSecond = 0.0;
};

// Measures over a span after the warm-up; counted(i) gives stream i's pictures so far. The
// event loop keeps running, so the windows paint.
template <typename Counted>
Figures Measure(int seconds, Counted counted)
{
    QTest::qWait(kWarmUp_ms);
    std::vector<int> before(kStreams);
    for (int i = 0; i < kStreams; ++i)
        before[size_t(i)] = counted(i);
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double elapsed_s = wall.elapsed() / 1000.0;
    Figures figures;
    figures.cpuPerSecond = (ProcessCpuSeconds() - cpuBefore) / elapsed_s;
    figures.minFps = 1e9;
    for (int i = 0; i < kStreams; ++i) {
        const double fps = (counted(i) - before[size_t(i)]) / elapsed_s;
        figures.minFps = std::min(figures.minFps, fps);
        figures.meanFps += fps / kStreams;
    }
    return figures;
}

Figures DrawnThroughDecodeChannels(CSdkManager& sdkManager, const Frames& frames, int seconds)
{
    CDecodeManager pool(&sdkManager, [] { return qint64(0); });
    pool.CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT);
    std::vector<std::unique_ptr<VideoWindow>> windows;
    std::vector<CDecodeChannel*> channels;
    DrawCounter::Reset();
    for (int i = 0; i < kStreams; ++i) {
        int number = -1;
        pool.AllocChannel(&number);
        pool.SetChannelFree(number, false);
        CDecodeChannel* const channel = pool.GetChannel(number);
        windows.push_back(std::make_unique<VideoWindow>());
        VideoWindow& window = *windows.back();
        window.resize(kWindow);
        window.move((i % 4) * kWindow.width(), (i / 4) * kWindow.height());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "window %d was not shown\n", i);
        channel->AddWindow(&window, window.winId(), 1);
        channel->SetDrawBack(&window, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, i}));
        channel->OpenStreamEx(number, 0, true);
        channel->StartPlay(number, window.winId());
        channels.push_back(channel);
    }
    std::atomic<bool> stop{false};
    std::thread feeder([&]() {
        Paced(stop, [&](int index) {
            const std::vector<uint8_t>& frame = frames[size_t(index) % frames.size()];
            for (CDecodeChannel* channel : channels)
                channel->InputData(channel->GetPort(), frame.data(), int(frame.size()), 0);
        });
    });
    const Figures figures = Measure(seconds, [](int i) { return DrawCounter::Drawn(i); });
    stop = true;
    feeder.join();
    for (CDecodeChannel* channel : channels) {
        channel->StopPlay(channel->GetPort(), 0);
        channel->CloseStream(channel->GetPort());
    }
    QCoreApplication::sendPostedEvents();
    return figures;
}

// One single-threaded decoder per stream, as the play SDK has one per port; with `scale`, each
// picture is also converted to the window's size in the renderer's format, into one buffer.
class BareDecoder
{
public:
    explicit BareDecoder(bool scale)
        : m_scale(scale)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_context = avcodec_alloc_context3(codec);
        m_context->thread_count = 1;
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(m_context, codec, nullptr);
    }
    ~BareDecoder()
    {
        sws_freeContext(m_sws);
        av_frame_free(&m_picture);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
    }

    void Decode(const std::vector<uint8_t>& frame)
    {
        m_packet->data = const_cast<uint8_t*>(frame.data() + kHeader_bytes);
        m_packet->size = static_cast<int>(frame.size() - kHeader_bytes);
        avcodec_send_packet(m_context, m_packet);
        while (avcodec_receive_frame(m_context, m_picture) == 0) {
            if (m_scale)
                Scale();
            ++decoded;
            av_frame_unref(m_picture);
        }
    }

    std::atomic<int> decoded{0};

private:
    void Scale()
    {
        m_sws = sws_getCachedContext(m_sws, m_picture->width, m_picture->height,
                                     static_cast<AVPixelFormat>(m_picture->format), kWindow.width(), kWindow.height(),
                                     AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* const planes[4] = {m_rgb.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {4 * kWindow.width(), 0, 0, 0};
        sws_scale(m_sws, m_picture->data, m_picture->linesize, 0, m_picture->height, planes, strides);
    }

    const bool m_scale;
    SwsContext* m_sws = nullptr;
    std::vector<uint8_t> m_rgb = std::vector<uint8_t>(size_t(4) * kWindow.width() * kWindow.height());
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = av_packet_alloc();
    AVFrame* m_picture = av_frame_alloc();
};

Figures DecodedByBareLibavcodec(const Frames& frames, int seconds, bool scale)
{
    std::vector<std::unique_ptr<BareDecoder>> decoders;
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    for (int i = 0; i < kStreams; ++i)
        decoders.push_back(std::make_unique<BareDecoder>(scale));
    for (int i = 0; i < kStreams; ++i) {
        BareDecoder* const decoder = decoders[size_t(i)].get();
        threads.emplace_back([&stop, &frames, decoder]() {
            Paced(stop, [&](int index) { decoder->Decode(frames[size_t(index) % frames.size()]); });
        });
    }
    const Figures figures = Measure(seconds, [&](int i) { return decoders[size_t(i)]->decoded.load(); });
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The client's debug traces (SDK loading, renderer start) would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    NewPlayer::GetInstance();
    DecodeSdkRig rig;
    if (!rig.IsReady()) {
        std::fprintf(stderr, "the play SDK could not be bound\n");
        return 1;
    }
    NyTestStreamSpec spec;
    spec.width = kPicture.width();
    spec.height = kPicture.height();
    spec.frames = 2 * kFps;
    spec.keyInterval = kFps;
    spec.textured = true;
    const Frames frames = NyTestStream::EncodeFrames(spec);
    if (frames.empty()) {
        std::fprintf(stderr, "no H.264 encoder\n");
        return 1;
    }

    std::printf("%d streams of %dx%d H.264 at %d fps, %d s each after %d ms warm-up, %u cores\n", kStreams,
                kPicture.width(), kPicture.height(), kFps, seconds, kWarmUp_ms, std::thread::hardware_concurrency());
    const Figures drawn = DrawnThroughDecodeChannels(rig.Manager(), frames, seconds);
    std::printf("play SDK -> decode channel -> frame player -> Qt renderer, drawn at %dx%d:\n"
                "  %.1f pictures drawn per second per window (lowest window %.1f), %.2f CPU s/s\n",
                kWindow.width(), kWindow.height(), drawn.meanFps, drawn.minFps, drawn.cpuPerSecond);
    const Figures bare = DecodedByBareLibavcodec(frames, seconds, false);
    std::printf("bare libavcodec, nothing drawn:\n"
                "  %.1f pictures decoded per second per stream (lowest stream %.1f), %.2f CPU s/s\n",
                bare.meanFps, bare.minFps, bare.cpuPerSecond);
    const Figures floor = DecodedByBareLibavcodec(frames, seconds, true);
    std::printf("bare libavcodec + libswscale to %dx%d RGB32 (the floor):\n"
                "  %.1f pictures converted per second per stream (lowest stream %.1f), %.2f CPU s/s\n",
                kWindow.width(), kWindow.height(), floor.meanFps, floor.minFps, floor.cpuPerSecond);
    std::printf("CPU ratio, whole path / bare decoding: %.2f\n",
                bare.cpuPerSecond > 0 ? drawn.cpuPerSecond / bare.cpuPerSecond : 0.0);
    std::printf("CPU ratio, whole path / floor: %.2f\n",
                floor.cpuPerSecond > 0 ? drawn.cpuPerSecond / floor.cpuPerSecond : 0.0);
    return 0;
}
