#pragma once

// The cloud player's throughput benches measure against this: one libavcodec decoder with the
// two threads of a live player's decoder (both benches open live players), each picture copied
// into one I420 buffer as the player does, and the CPU time the process spent per picture (all
// threads, from getrusage, which a busy machine changes little).

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CorvTestStreams.h"
#include "ffmpegH264VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <sys/resource.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct Rate
{
    double picturesPerSecond = 0;
    double cpuMsPerPicture = 0;
};

inline double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

inline Rate RateOf(int pictures, BenchClock::time_point start, double cpuStart_ms)
{
    Rate rate;
    rate.picturesPerSecond = pictures * 1000.0 / MillisecondsSince(start);
    rate.cpuMsPerPicture = pictures > 0 ? (CpuMs() - cpuStart_ms) / pictures : 0;
    return rate;
}
inline Rate BareRun(const std::vector<CorvTestFrame>& frames)
{
    {
        const AVCodec* codec = avcodec_find_decoder(frames[0].encType == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = 2;
        context->thread_type = ffmpegH264VideoDecoder::ThreadType(frames[0].encType, true);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        std::vector<uint8_t> i420;
        int pictures = 0;
        const auto start = BenchClock::now();
        const double cpuStart_ms = CpuMs();
        for (const CorvTestFrame& frame : frames) {
            av_new_packet(packet, static_cast<int>(frame.bytes.size()));
            std::memcpy(packet->data, frame.bytes.data(), frame.bytes.size());
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(context, picture) == 0) {
                // The same copy into one I420 buffer as the graph makes.
                const int w = picture->width;
                const int h = picture->height;
                i420.resize(static_cast<size_t>(w * h * 3 / 2));
                uint8_t* out = i420.data();
                const int widths[3] = {w, w / 2, w / 2};
                const int heights[3] = {h, h / 2, h / 2};
                for (int plane = 0; plane < 3; ++plane) {
                    for (int row = 0; row < heights[plane]; ++row) {
                        std::memcpy(out, picture->data[plane] + static_cast<ptrdiff_t>(row) * picture->linesize[plane],
                                    static_cast<size_t>(widths[plane]));
                        out += widths[plane];
                    }
                }
                ++pictures;
                av_frame_unref(picture);
            }
        }
        const Rate rate = RateOf(pictures, start, cpuStart_ms);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        return rate;
    }
}

// A goal's name from a case's name: "H.264 720p" -> "<prefix>h264_720p".
inline std::string GoalName(const char* prefix, const char* caseName)
{
    std::string name = prefix;
    for (const char* c = caseName; *c; ++c) {
        if (*c == ' ')
            name += '_';
        else if (*c != '.')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name;
}

// Runs the measured path and bare libavcodec over the same frames in turns, runs pairs after a
// warm-up pair, and prints the medians and the spread of the measured path's share of the bare
// speed by CPU time, pair by pair.

inline void CompareWithBare(const char* name, const char* what, const std::string& goal,
                            std::vector<CorvTestFrame>& frames, int runs,
                            const std::function<Rate(std::vector<CorvTestFrame>&)>& measured)
{
    // A first pair warms caches, allocators and decoder threads up for both ways and is not
    // counted; then each pair, taken in turns, gives one ratio, and the goal is judged on their
    // median: the load of a busy machine changes a pair's two runs alike more than two pairs.
    measured(frames);
    BareRun(frames);
    std::vector<double> rates, cpu, bareRates, bareCpu, shares;
    for (int run = 0; run < runs; ++run) {
        const Rate mine = measured(frames);
        const Rate bare = BareRun(frames);
        rates.push_back(mine.picturesPerSecond);
        cpu.push_back(mine.cpuMsPerPicture);
        bareRates.push_back(bare.picturesPerSecond);
        bareCpu.push_back(bare.cpuMsPerPicture);
        if (mine.cpuMsPerPicture > 0)
            shares.push_back(100.0 * bare.cpuMsPerPicture / mine.cpuMsPerPicture);
    }
    const Spread share = SpreadOf(shares);
    std::printf("%-12s %s %6.1f pictures/s %5.2f CPU ms/picture, bare libavcodec %6.1f pictures/s %5.2f CPU "
                "ms/picture (medians), share of bare by CPU per pair: min %5.1f%% median %5.1f%% max %5.1f%% "
                "(%zu pairs; goal >= 95%%)\n",
                name, what, Median(rates), Median(cpu), Median(bareRates), Median(bareCpu), share.min, share.median,
                share.max, share.count);
    PrintGoalAtLeast(goal.c_str(), share.median, "%", 95);
}
