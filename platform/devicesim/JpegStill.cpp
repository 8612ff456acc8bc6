/*
 * Draws one picture of a channel's test pattern and runs it through libavcodec's MJPEG encoder,
 * whose single packet is the whole JPEG image. Each failure it detects gives an empty array
 * without a reason.
 */
#include "JpegStill.h"

#include "AvPointers.h"
#include "H264ClipEncoder.h"
#include "TestPattern.h"

namespace {

constexpr int kMainStream = 0;

} // namespace

QByteArray JpegStill::Encode(int device_id, int channel, int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec || width <= 0 || height <= 0)
        return {};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return {};
    Yuv420Picture picture(width, height);
    // Position 0 with the clips' own loop length passes the same pattern arguments as the first
    // frame of a main-stream clip.
    TestPattern::Draw(&picture, device_id, channel, kMainStream, 0, H264ClipEncoder::kLoopFrames);
    context->width = picture.Width();
    context->height = picture.Height();
    // Full-range 4:2:0, the form JPEG viewers expect.
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->color_range = AVCOL_RANGE_JPEG;
    context->time_base = AVRational{1, H264ClipEncoder::kFramesPerSecond};
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = picture.Width();
    frame->height = picture.Height();
    for (int plane = 0; plane < 3; ++plane) {
        frame->data[plane] = picture.Plane(plane);
        frame->linesize[plane] = picture.Stride(plane);
    }
    frame->pts = 0;
    // The null frame right after the picture ends the input, so the encoder gives out its packet
    // without waiting for more pictures.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0)
        return {};
    if (avcodec_receive_packet(context.get(), packet.get()) < 0)
        return {};
    // The array takes its own copy, since the packet does not outlive this call.
    return QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
}
