// One picture to a JPEG file through FFmpeg's MJPEG encoder and its "mjpeg" output format.
#include "Frame2JPG.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <cstdio>

namespace {

// Keeps width * height * 3 (the packet size) within an int.
constexpr int kMaxSide = 16384;

// Returns -1 every time, so a failing step can report and leave in one statement. The flush makes
// the message appear at once even when standard output is buffered.
int Fail(const char* message)
{
    std::fputs(message, stdout);
    std::fflush(stdout);
    return -1;
}

// Owns all FFmpeg objects of one encoding, so every early return frees what was made so far.
// Members still null are skipped or accepted by the free functions.
struct JpegJob
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~JpegJob()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            // Freeing the format context does not close its file, so the file is closed first; pb
            // is still null when opening it failed.
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

} // namespace

int Frame2JPG(const uint8_t* i420, int width, int height, const char* path)
{
    // The chroma planes are read at half size; an odd side would read past the caller's buffer.
    if (i420 == nullptr || path == nullptr || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 ||
        width > kMaxSide || height > kMaxSide)
        return Fail("Frame2JPG: picture size must be positive and even.\n");

    JpegJob job;
    // The format is chosen by name, so the extension of path has no influence.
    if (avformat_alloc_output_context2(&job.format, nullptr, "mjpeg", nullptr) < 0 || job.format == nullptr)
        return Fail("support mjpeg error.\n");
    // Write-only opening truncates, so a shorter picture never keeps the tail of an older file.
    if (avio_open(&job.format->pb, path, AVIO_FLAG_WRITE) < 0)
        return Fail("Couldn't open output file\n");
    AVStream* stream = avformat_new_stream(job.format, nullptr);
    if (stream == nullptr)
        return Fail("Frame2JPG::avformat_new_stream error.\n");

    const AVCodec* encoder = avcodec_find_encoder(job.format->oformat->video_codec);
    if (encoder == nullptr)
        return Fail("avcodec_find_encoder() error.\n");
    job.codec = avcodec_alloc_context3(encoder);
    if (job.codec == nullptr)
        return Fail("Could not open codec.\n");
    job.codec->codec_id = job.format->oformat->video_codec;
    job.codec->codec_type = AVMEDIA_TYPE_VIDEO;
    job.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // Samples are taken as full range (0 to 255) and are not converted, so limited-range video
    // would come out with weaker contrast.
    job.codec->color_range = AVCOL_RANGE_JPEG;
    job.codec->width = width;
    job.codec->height = height;
    // The encoder needs a time base to open; with a single picture at time 0 the rate has no
    // visible effect.
    job.codec->time_base = AVRational{1, 25};
    if (avcodec_open2(job.codec, encoder, nullptr) < 0)
        return Fail("Could not open codec.\n");
    // Must come after the encoder is opened and before the header is written, since the muxer
    // reads the stream's parameters from here.
    avcodec_parameters_from_context(stream->codecpar, job.codec);
    stream->time_base = job.codec->time_base;
    if (avformat_write_header(job.format, nullptr) < 0)
        return Fail("avformat_write_header() error.\n");

    job.packet = av_packet_alloc();
    job.frame = av_frame_alloc();
    if (job.packet == nullptr || job.frame == nullptr)
        return Fail("avcodec_encode_video2() error.\n");
    // The planes point into the caller's buffer; the encoder copies what it keeps.
    const int lumaBytes = width * height;
    // The cast is needed because AVFrame has no const planes. No buffer reference is attached to
    // the frame, so freeing it leaves the caller's memory alone.
    uint8_t* base = const_cast<uint8_t*>(i420);
    job.frame->format = job.codec->pix_fmt;
    job.frame->width = width;
    job.frame->height = height;
    job.frame->data[0] = base;
    job.frame->data[1] = base + lumaBytes;
    // Y takes width * height bytes and U a quarter of that. For 640 x 480, U starts at 307,200, V
    // at 384,000 and the picture ends at 460,800. Multiplying by 5 first still fits an int at the
    // largest side: 16,384 * 16,384 * 5 is 1,342,177,280.
    job.frame->data[2] = base + lumaBytes * 5 / 4;
    // Rows are taken as tightly packed; a source with padded rows must be repacked before the
    // call.
    job.frame->linesize[0] = width;
    job.frame->linesize[1] = width / 2;
    job.frame->linesize[2] = width / 2;
    job.frame->pts = 0;

    // The null frame tells the encoder that no more pictures follow, so the loop below can drain
    // it to the end.
    if (avcodec_send_frame(job.codec, job.frame) < 0 || avcodec_send_frame(job.codec, nullptr) < 0)
        return Fail("avcodec_encode_video2() error.\n");
    for (;;) {
        const int received = avcodec_receive_packet(job.codec, job.packet);
        if (received == AVERROR_EOF || received == AVERROR(EAGAIN))
            break;
        if (received < 0)
            return Fail("avcodec_encode_video2() error.\n");
        job.packet->stream_index = stream->index;
        // Writing the header may change the stream's time base, so the packet's times are
        // converted even though both started equal.
        av_packet_rescale_ts(job.packet, job.codec->time_base, stream->time_base);
        if (av_write_frame(job.format, job.packet) < 0)
            return Fail("avcodec_encode_video2() error.\n");
        av_packet_unref(job.packet);
    }
    // Has to run while the file is still open; the destructor of job closes it only after the
    // return. A failure at this stage leaves an incomplete file at path.
    if (av_write_trailer(job.format) < 0)
        return Fail("avcodec_encode_video2() error.\n");
    return 0;
}
