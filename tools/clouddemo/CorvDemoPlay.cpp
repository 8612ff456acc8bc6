/*
 * Demuxes a media file with libavformat and pushes its video and sound into the player, which
 * draws into an X11 window. Video packets stay compressed and only pass through a bitstream
 * filter; sound is decoded here and resampled to 16-bit PCM. One loop feeds both in the order the
 * file stores them, and it is held back only by the player's own queue. After the last packet an
 * empty video frame marks the end, the queue drains, and only then are the screenshot taken, the
 * recording finished and everything closed, the window last.
 */
#include "CorvDemoPlay.h"

#include "CorvDemoWindow.h"

#include "CorvanePlaysdk.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Time stamps start here: the player takes 0 as "no time".
constexpr int64_t kTimeOffset_ms = 1000;
// Fed ahead of playback at most this many video frames; the player paces the rest.
constexpr int kQueueAhead = 50;
// Polling interval for both kinds of waiting: a frame the player refused, and a queue that is
// still too full or not yet empty.
constexpr auto kRetry = std::chrono::milliseconds(10);
// PCM frames the player takes hold at most this many bytes.
constexpr int kPcmFrameBytes = 4000;
// Wider videos get a window of this width, with the height reduced in proportion.
constexpr int kMaxWindowWidth = 1280;

// An empty string means the option was not given; only the input is required.
struct Options
{
    std::string input;
    std::string mp4;
    std::string screenshot;
};

// The arguments begin after the command word, so the loop starts at 0. An option that needs a
// value but stands last fails its i + 1 test and, as it begins with "--", ends in the false
// branch. A second plain argument is refused too, because the input is already set.
bool ParseOptions(int argc, char* argv[], Options& options)
{
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mp4" && i + 1 < argc)
            options.mp4 = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else if (options.input.empty() && arg.rfind("--", 0) != 0)
            options.input = arg;
        else
            return false;
    }
    return !options.input.empty();
}

// Offers a frame until the player takes it (its queues are full while it is ahead).
void Feed(int handle, const Corv_Play_Frame& frame)
{
    // Returns only once the frame is taken, so callers need no result and frames can't be dropped
    // or change order here.
    while (!Corv_Play_InputFrame(handle, &frame, 0))
        std::this_thread::sleep_for(kRetry);
}

// The file's sound as 16-bit PCM frames of the player.
class SoundFeeder
{
public:
    // May fail halfway; what was built by then is left to the destructor. Feed may be called only
    // after this returned true, since it uses the decoder, resampler and frame without testing
    // them.
    bool Open(AVStream* stream)
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!m_decoder || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0 ||
            avcodec_open2(m_decoder, codec, nullptr) < 0)
            return false;
        // The player gets mono or stereo: a 5.1 track has 6 channels, gives 2 here, and is mixed
        // down by the resampler.
        m_channels = std::min(m_decoder->ch_layout.nb_channels, 2);
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, m_channels);
        // The sample rate is the same on both sides, so only layout and sample format change. That
        // is why Feed can size its buffer from the samples of the decoded frame.
        if (swr_alloc_set_opts2(&m_resampler, &layout, AV_SAMPLE_FMT_S16, m_decoder->sample_rate, &m_decoder->ch_layout,
                                m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0)
            return false;
        m_frame = av_frame_alloc();
        m_timeBase = stream->time_base;
        return m_frame != nullptr;
    }
    // These free functions accept pointers that are still null, so this also works when Open
    // failed or was never called.
    ~SoundFeeder()
    {
        av_frame_free(&m_frame);
        swr_free(&m_resampler);
        avcodec_free_context(&m_decoder);
    }
    // One packet can yield no frame, one or several, so the decoder is emptied before the next
    // packet goes in. A packet it rejects is skipped and the sound goes on with the following one.
    void Feed(int handle, AVPacket* packet)
    {
        if (avcodec_send_packet(m_decoder, packet) < 0)
            return;
        while (avcodec_receive_frame(m_decoder, m_frame) == 0) {
            const int64_t pts = m_frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : m_frame->best_effort_timestamp;
            // Sound and video get the same offset, which keeps them in step. A pts of 48000 in
            // units of 1/48000 s is 1000 ms and goes out as 2000.
            const int64_t time_ms = av_rescale_q(pts, m_timeBase, AVRational{1, 1000}) + kTimeOffset_ms;
            // Two bytes per sample and channel, plus some room: 1024 stereo samples take 1024 * 2
            // * 2 + 64 = 4160 bytes.
            std::vector<uint8_t> pcm(static_cast<size_t>(m_frame->nb_samples) * m_channels * 2 + 64);
            uint8_t* out[1] = {pcm.data()};
            const int samples = swr_convert(m_resampler, out, m_frame->nb_samples,
                                            const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
            // The samples now live in pcm, so the decoder's buffer can go before the slow part,
            // the feeding.
            av_frame_unref(m_frame);
            if (samples <= 0)
                continue;
            const int bytes = samples * m_channels * 2;
            // 1024 stereo samples are 4096 bytes and become one frame of 4000 and one of 96, both
            // with the same time stamp. 4000 divides by 4, so no stereo sample is cut in two.
            for (int offset = 0; offset < bytes; offset += kPcmFrameBytes) {
                Corv_Play_Frame frame{};
                frame.data = pcm.data() + offset;
                frame.size = std::min(kPcmFrameBytes, bytes - offset);
                frame.encType = CORV_ENC_PCM;
                frame.timeStamp = static_cast<uint64_t>(time_ms);
                frame.bitsPerSample = 16;
                frame.samplesPerSec = m_decoder->sample_rate;
                frame.channels = m_channels;
                ::Feed(handle, frame);
            }
        }
    }

private:
    // The three pointers are owned by this object, created in Open and freed in the destructor.
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_resampler = nullptr;
    AVFrame* m_frame = nullptr;
    // Unit of the stream's time stamps, copied from the stream in Open.
    AVRational m_timeBase{1, 1000};
    int m_channels = 1;
};

// Packets of an MP4/MKV video stream become Annex B with parameter sets in front of key frames.
AVBSFContext* AnnexBFilter(const AVStream* stream)
{
    // The caller lets only H.264 and H.265 through, so whatever is not HEVC here is H.264.
    const char* name = stream->codecpar->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb" : "h264_mp4toannexb";
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
    AVBSFContext* context = nullptr;
    if (!filter || av_bsf_alloc(filter, &context) < 0)
        return nullptr;
    // The filter needs the stream's parameters before it is initialised: for MP4 the parameter
    // sets are in the extradata copied here, not in the packets.
    avcodec_parameters_copy(context->par_in, stream->codecpar);
    context->time_base_in = stream->time_base;
    // av_bsf_free sets the pointer to null, so a failed start returns null like the other
    // failures. The read loop then passes over the video packets.
    if (av_bsf_init(context) < 0)
        av_bsf_free(&context);
    return context;
}

} // namespace

// Returns 2 for wrong arguments, 1 when the file, the window or a requested output fails, and 0
// otherwise.
int CorvDemoPlay(int argc, char* argv[])
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: corvdemo play <file> [--mp4 out.mp4] [--screenshot shot.png]\n");
        return 2;
    }
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, options.input.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        std::fprintf(stderr, "corvdemo: cannot read %s\n", options.input.c_str());
        avformat_close_input(&input);
        return 1;
    }
    const int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // AnnexBFilter and the choice of encType below both rely on this check: they tell only HEVC
    // from the rest.
    if (videoIndex < 0 || (input->streams[videoIndex]->codecpar->codec_id != AV_CODEC_ID_H264 &&
                           input->streams[videoIndex]->codecpar->codec_id != AV_CODEC_ID_HEVC)) {
        std::fprintf(stderr, "corvdemo: %s has no H.264 or H.265 video\n", options.input.c_str());
        avformat_close_input(&input);
        return 1;
    }
    AVStream* video = input->streams[videoIndex];
    int width = video->codecpar->width > 0 ? video->codecpar->width : 640;
    int height = video->codecpar->height > 0 ? video->codecpar->height : 360;
    // 1920x1080 becomes 1280x720: 1080 * 1280 / 1920 = 720. The height has to be computed first,
    // while width still holds the old value.
    if (width > kMaxWindowWidth) {
        height = height * kMaxWindowWidth / width;
        width = kMaxWindowWidth;
    }
    CorvDemoWindow demoWindow = OpenDemoWindow(width, height, "corvdemo play");
    if (!demoWindow.display) {
        avformat_close_input(&input);
        return 1;
    }
    Display* display = demoWindow.display;
    const Window window = demoWindow.window;

    const int handle = Corv_Play_OpenStream(0, window);
    Corv_Play_PlaySound(handle);
    // Started before the first frame is fed, so the recording can begin with the file. A failure
    // here is only reported and playback goes on.
    if (!options.mp4.empty() && Corv_Play_StartConvMp4(handle, options.mp4.c_str()) != 1)
        std::fprintf(stderr, "corvdemo: cannot record into %s\n", options.mp4.c_str());

    const int encType = video->codecpar->codec_id == AV_CODEC_ID_HEVC ? CORV_ENC_H265 : CORV_ENC_H264;
    AVBSFContext* annexB = AnnexBFilter(video);
    SoundFeeder sound;
    // Without an audio track, or with one that can't be decoded, the video plays alone.
    const bool withSound = audioIndex >= 0 && sound.Open(input->streams[audioIndex]);
    AVPacket* packet = av_packet_alloc();
    int pictures = 0;
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == audioIndex && withSound) {
            sound.Feed(handle, packet);
        } else if (packet->stream_index == videoIndex && annexB && av_bsf_send_packet(annexB, packet) == 0) {
            // Sending moved the packet's contents into the filter and left the packet blank, so
            // the same packet can receive the output.
            while (av_bsf_receive_packet(annexB, packet) == 0) {
                const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                Corv_Play_Frame frame{};
                frame.data = packet->data;
                frame.size = packet->size;
                frame.isVideo = 1;
                frame.keyFrame = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
                frame.encType = encType;
                // Converted from stream units to milliseconds: a pts of 3600 at 1/90000 s is 40 ms
                // and goes out as 1040.
                frame.timeStamp =
                    static_cast<uint64_t>(av_rescale_q(pts, video->time_base, AVRational{1, 1000}) + kTimeOffset_ms);
                // B-frames: packets come in decode order, each picture shown this much later.
                if (packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->pts > packet->dts)
                    frame.compositionOffset_ms = static_cast<int16_t>(std::min<int64_t>(
                        av_rescale_q(packet->pts - packet->dts, video->time_base, AVRational{1, 1000}), INT16_MAX));
                // Waiting here also holds back the sound packets that follow in the file, so this
                // one check paces both.
                while (Corv_Play_GetRemainFrameCount(handle) >= kQueueAhead)
                    std::this_thread::sleep_for(kRetry);
                Feed(handle, frame);
                ++pictures;
                // The frame only points at the packet's bytes, so the packet must stay until Feed
                // has returned.
                av_packet_unref(packet);
            }
        }
        // Releases packets of other streams, fed sound and whatever the filter refused; on a
        // packet that is already blank it does nothing.
        av_packet_unref(packet);
    }
    // The end of the stream: the player shows the pictures its decoder still holds. They play
    // out before the window is read and the recording ends.
    Corv_Play_Frame end{};
    end.isVideo = 1;
    end.encType = encType;
    Feed(handle, end);
    while (Corv_Play_GetRemainFrameCount(handle) > 0)
        std::this_thread::sleep_for(kRetry);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int exitCode = 0;
    // A failed screenshot sets the exit code but does not return, so the recording is still
    // finished and everything is closed.
    if (!options.screenshot.empty() && !WriteScreenshot(display, window, options.screenshot)) {
        std::fprintf(stderr, "corvdemo: cannot write %s\n", options.screenshot.c_str());
        exitCode = 1;
    }
    if (!options.mp4.empty() && !Corv_Play_StopConvMp4(handle)) {
        std::fprintf(stderr, "corvdemo: the recording %s was not finished\n", options.mp4.c_str());
        exitCode = 1;
    }
    Corv_Play_StopSound();
    // The player draws into the window, so its stream is closed before the window is destroyed.
    Corv_Play_CloseStream(handle);
    std::printf("played %d video frames%s\n", pictures, withSound ? " with sound" : "");
    av_packet_free(&packet);
    av_bsf_free(&annexB);
    avformat_close_input(&input);
    CloseDemoWindow(demoWindow);
    return exitCode;
}
