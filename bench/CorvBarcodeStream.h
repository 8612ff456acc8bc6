#pragma once

// A live 720p 25 fps H.264 publisher whose every picture carries its capture time as a bar code,
// and the reader of that code from a decoded picture, for latency figures: the time is the low
// 32 bits of a steady-clock millisecond count, one bar per bit across the picture's width.

#include "BenchTiming.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

constexpr int kBarcodeBits = 32;
constexpr int kBarcodeWidth = 1280;
constexpr int kBarcodeHeight = 720;

inline uint32_t BarcodeNow_ms()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(BenchClock::now().time_since_epoch()).count());
}

// The time drawn into a luma plane (16 dark, 235 light), read back from its middle row.
inline uint32_t ReadBarcode(const uint8_t* luma, int stride, int width, int height)
{
    const uint8_t* row = luma + static_cast<size_t>(height / 2) * stride;
    const int bar = width / kBarcodeBits;
    uint32_t value = 0;
    for (int bit = 0; bit < kBarcodeBits; ++bit)
        value = (value << 1) | (row[bit * bar + bar / 2] > 128 ? 1u : 0u);
    return value;
}

inline void DrawBarcode(AVFrame* picture, uint32_t value)
{
    const int bar = picture->width / kBarcodeBits;
    for (int y = 0; y < picture->height; ++y) {
        uint8_t* row = picture->data[0] + static_cast<size_t>(y) * picture->linesize[0];
        for (int bit = 0; bit < kBarcodeBits; ++bit)
            std::memset(row + bit * bar, (value >> (kBarcodeBits - 1 - bit)) & 1 ? 235 : 16, bar);
    }
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < picture->height / 2; ++y)
            std::memset(picture->data[plane] + static_cast<size_t>(y) * picture->linesize[plane], 128,
                        picture->width / 2);
}

// Publishes to an rtmp:// URL (FLV) on its own thread until Stop, one picture every 40 ms.
class BarcodePublisher
{
public:
    ~BarcodePublisher() { Stop(); }

    bool Start(const std::string& url)
    {
        avformat_alloc_output_context2(&m_output, nullptr, "flv", url.c_str());
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!m_output || !codec)
            return false;
        m_encoder = avcodec_alloc_context3(codec);
        m_encoder->width = kBarcodeWidth;
        m_encoder->height = kBarcodeHeight;
        m_encoder->time_base = AVRational{1, 1000};
        m_encoder->framerate = AVRational{25, 1};
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame a second: a new stream shows its first picture within one.
        m_encoder->gop_size = 25;
        m_encoder->max_b_frames = 0;
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(m_encoder->priv_data, "preset", "ultrafast", 0);
        av_opt_set(m_encoder->priv_data, "tune", "zerolatency", 0);
        // All of the publisher's work on its own thread, so its CPU time can be told apart.
        m_encoder->thread_count = 1;
        if (avcodec_open2(m_encoder, codec, nullptr) < 0)
            return false;
        AVStream* stream = avformat_new_stream(m_output, nullptr);
        avcodec_parameters_from_context(stream->codecpar, m_encoder);
        stream->time_base = AVRational{1, 1000};
        if (avio_open(&m_output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(m_output, nullptr) < 0)
            return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // CPU milliseconds the publishing thread has spent so far.
    double CpuMs() const
    {
        clockid_t clock{};
        timespec spent{};
        if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &clock) != 0 ||
            clock_gettime(clock, &spent) != 0)
            return 0;
        return spent.tv_sec * 1000.0 + spent.tv_nsec / 1e6;
    }

    void Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_output) {
            if (m_output->pb)
                avio_closep(&m_output->pb);
            avformat_free_context(m_output);
            m_output = nullptr;
        }
        avcodec_free_context(&m_encoder);
    }

private:
    void Run()
    {
        AVFrame* picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = kBarcodeWidth;
        picture->height = kBarcodeHeight;
        av_frame_get_buffer(picture, 32);
        AVPacket* packet = av_packet_alloc();
        const auto start = BenchClock::now();
        for (int64_t n = 0; !m_bStop; ++n) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * n));
            av_frame_make_writable(picture);
            DrawBarcode(picture, BarcodeNow_ms());
            picture->pts = 40 * n;
            avcodec_send_frame(m_encoder, picture);
            while (avcodec_receive_packet(m_encoder, packet) == 0) {
                packet->stream_index = 0;
                packet->dts = packet->pts;
                av_write_frame(m_output, packet);
                avio_flush(m_output->pb);
                av_packet_unref(packet);
            }
        }
        av_packet_free(&packet);
        av_frame_free(&picture);
    }

    AVFormatContext* m_output = nullptr;
    AVCodecContext* m_encoder = nullptr;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
