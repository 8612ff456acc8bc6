/*
 * Draws the test pattern picture by picture, sends each one through libavcodec and collects the
 * packets as the frames of a clip. The encoder is opened once; then sending and draining
 * alternate, and a final flush takes out what the encoder still holds. The result is accepted only
 * with the exact frame count and a key frame in front, so that it can be repeated from its start.
 */
#include "H264ClipEncoder.h"

#include "AvPointers.h"
#include "TestPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <memory>

namespace {

const AVCodec* FindEncoder(bool h265)
{
    // H.265 has no second choice: without libx265 this gives null and Encode fails. H.264 falls
    // back to libavcodec's default encoder for it.
    if (h265)
        return avcodec_find_encoder_by_name("libx265");
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    return avcodec_find_encoder(AV_CODEC_ID_H264);
}

// Moves every packet the encoder has ready into the clip.
bool Drain(AVCodecContext* context, AVPacket* packet, EncodedClip* clip)
{
    for (;;) {
        const int result = avcodec_receive_packet(context, packet);
        // Neither code is a failure: EAGAIN means the encoder wants another picture first, EOF
        // that the flush is complete.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        EncodedFrame frame;
        // The bytes are copied, so the packet can be released and used again for the next round.
        frame.data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
        frame.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        clip->frames.push_back(std::move(frame));
        av_packet_unref(packet);
    }
}

} // namespace

bool H264ClipEncoder::Encode(const ClipKey& key, EncodedClip* clip, QString* error)
{
    const AVCodec* codec = FindEncoder(key.h265);
    if (!codec) {
        *error = QStringLiteral("this libavcodec has no encoder for the stream");
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    Yuv420Picture picture(key.width, key.height);
    // Sizes come from the picture rather than the key, so context, frame and clip agree with the
    // planes that are drawn.
    context->width = picture.Width();
    context->height = picture.Height();
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, kFramesPerSecond};
    context->framerate = AVRational{kFramesPerSecond, 1};
    context->gop_size = kGopFrames;
    context->max_b_frames = 0;
    // One thread per clip: clips are encoded side by side on the pool instead.
    context->thread_count = 1;
    // Private options have to be set before the encoder is opened. Their results are ignored, so a
    // fallback encoder that lacks one still runs, and the check at the end judges its output.
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "crf", "26", 0);
    // Parameter sets on every key frame, and key frames only where the GOP says.
    if (key.h265)
        av_opt_set(context->priv_data, "x265-params",
                   "log-level=none:repeat-headers=1:scenecut=0:keyint=25:min-keyint=25:bframes=0:pools=none", 0);
    else
        av_opt_set(context->priv_data, "x264-params", "repeat-headers=1:scenecut=0:keyint=25:min-keyint=25", 0);
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        *error = QStringLiteral("cannot open the H.264 encoder %1").arg(QString::fromLatin1(codec->name));
        return false;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = picture.Width();
    frame->height = picture.Height();

    clip->width = picture.Width();
    clip->height = picture.Height();
    clip->frames.clear();
    for (int index = 0; index < kLoopFrames; ++index) {
        TestPattern::Draw(&picture, key.device_id, key.channel, key.stream, index, kLoopFrames);
        for (int plane = 0; plane < 3; ++plane) {
            // The frame only points at the picture's planes. With no reference-counted buffer
            // behind them, libavcodec copies the pixels on sending, so the next Draw can overwrite
            // the picture.
            frame->data[plane] = picture.Plane(plane);
            frame->linesize[plane] = picture.Stride(plane);
        }
        frame->pts = index;
        // Pictures 0 and 25 of the 50 are forced to be intra pictures, in step with the GOP
        // length.
        frame->pict_type = index % kGopFrames == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(context.get(), frame.get()) < 0 || !Drain(context.get(), packet.get(), clip)) {
            *error = QStringLiteral("the H.264 encoder failed");
            return false;
        }
    }
    // A null frame ends the input; Drain then runs until EOF and collects any delayed packets.
    if (avcodec_send_frame(context.get(), nullptr) < 0 || !Drain(context.get(), packet.get(), clip)) {
        *error = QStringLiteral("the H.264 encoder failed");
        return false;
    }
    // Frames gathered before a failure stay in the clip, so only a true result makes it usable.
    if (static_cast<int>(clip->frames.size()) != kLoopFrames || !clip->frames.front().key) {
        *error = QStringLiteral("the H.264 encoder returned %1 frames").arg(clip->frames.size());
        return false;
    }
    return true;
}
