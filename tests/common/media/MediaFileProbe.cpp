/*
 * Opens a media file with libavformat, picks a video stream and decodes it to the end, counting
 * packets and pictures as it goes. Decode sends packets to the decoder and calls Receive after
 * each accepted one to add the finished pictures to the probe. A failure on the way leaves the
 * probe with what was gathered until then, opened staying false.
 */
#include "MediaFileProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

void Receive(AVCodecContext* context, AVFrame* frame, MediaFileProbe* probe)
{
    while (avcodec_receive_frame(context, frame) == 0) {
        ++probe->pictures;
        probe->width = frame->width;
        probe->height = frame->height;
    }
}

} // namespace

MediaFileProbe MediaFileProbe::Decode(const QString& path)
{
    MediaFileProbe probe;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) != 0)
        return probe;
    // A negative index leaves codec and context null, so decoding is skipped but the cleanup below
    // still runs.
    const int video = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    const AVCodec* codec = video >= 0 ? avcodec_find_decoder(format->streams[video]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context && avcodec_parameters_to_context(context, format->streams[video]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) == 0) {
        probe.opened = true;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video) {
                if (probe.packets++ == 0)
                    probe.first_is_key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                if (avcodec_send_packet(context, packet) == 0)
                    Receive(context, frame, &probe);
            }
            av_packet_unref(packet);
        }
        // The null packet starts draining: pictures the decoder held back for reordering come out
        // now and would otherwise be missing from the count.
        avcodec_send_packet(context, nullptr);
        Receive(context, frame, &probe);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return probe;
}
