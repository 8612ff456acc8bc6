/*
 * Makes encoded test video, turns it into the records a player takes, and decodes it with
 * libavcodec for checksums to compare against. Encode splits each buffer from NyTestStream into
 * header fields and payload, and its frames, in decode order, feed both PlayFrame and
 * ReferenceMd5. A record only points into its frame's bytes, so the frame must outlive it.
 */
#include "CorvTestStreams.h"

#include "NyStreamFormat.h"
#include "NyTestStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/md5.h>
}

#include <cstring>

std::vector<CorvTestFrame> CorvTestStreams::Encode(const CorvTestStreamSpec& spec)
{
    NyTestStreamSpec ny;
    // Only 1 selects H.265; any other encType gives H.264.
    ny.codec = spec.encType == 1 ? NY_CODEC_H265 : NY_CODEC_H264;
    ny.width = spec.width;
    ny.height = spec.height;
    ny.frames = spec.frames;
    ny.fps = 25;
    ny.keyInterval = spec.keyInterval;
    ny.textured = spec.textured;
    ny.bFrames = spec.bFrames;
    ny.start_ms = static_cast<int64_t>(spec.start_ms);
    std::vector<CorvTestFrame> frames;
    std::vector<int64_t> decodeTimes_ms;
    const std::vector<std::vector<uint8_t>> encoded = NyTestStream::EncodeFrames(ny, &decodeTimes_ms);
    for (size_t i = 0; i < encoded.size(); ++i) {
        // Each encoded buffer begins with this header. It is copied out, as a byte buffer need not
        // be aligned for the struct, and the payload starts right behind it.
        NyFrameHeader header{};
        std::memcpy(&header, encoded[i].data(), sizeof(header));
        CorvTestFrame frame;
        frame.bytes.assign(encoded[i].begin() + sizeof(header), encoded[i].end());
        frame.key = header.type == NY_FRAME_KEY;
        frame.encType = spec.encType;
        frame.timeStamp_ms = header.pts_ms;
        frame.decodeTime_ms = static_cast<uint64_t>(decodeTimes_ms[i]);
        frames.push_back(std::move(frame));
    }
    return frames;
}

Corv_Play_Frame CorvTestStreams::PlayFrame(CorvTestFrame& frame, uint64_t timeStamp_ms)
{
    Corv_Play_Frame record{};
    // No copy is made: changing or destroying frame.bytes leaves the record with a dangling
    // pointer.
    record.data = frame.bytes.data();
    record.size = static_cast<int32_t>(frame.bytes.size());
    record.isVideo = 1;
    record.keyFrame = frame.key ? 1 : 0;
    record.encType = frame.encType;
    record.timeStamp = timeStamp_ms;
    // Shown at 1080 and decoded at 1000 gives 80. The frame's own times are used, so another
    // timeStamp_ms does not change the offset. It must fit 16 bits, at most 32767 ms.
    record.compositionOffset_ms = static_cast<int16_t>(frame.timeStamp_ms - frame.decodeTime_ms);
    return record;
}

Corv_Play_Frame CorvTestStreams::EndOfStream(int encType)
{
    // The zeroed record has null data and size 0; only the video flag and the codec are filled in.
    Corv_Play_Frame record{};
    record.isVideo = 1;
    record.encType = encType;
    return record;
}

std::string CorvTestStreams::Md5(const uint8_t* data, size_t size)
{
    uint8_t digest[16] = {};
    av_md5_sum(digest, data, size);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        // High half first: 0xD5 becomes "d5".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

namespace {

void Drain(AVCodecContext* context, AVFrame* picture, std::vector<std::string>& md5s)
{
    while (avcodec_receive_frame(context, picture) == 0) {
        // Alignment 1 packs the rows without padding, so the sum does not depend on the decoder's
        // line size. A 320x240 picture takes 115200 bytes.
        const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, picture->width, picture->height, 1);
        std::vector<uint8_t> packed(static_cast<size_t>(size));
        av_image_copy_to_buffer(packed.data(), size, picture->data, picture->linesize, AV_PIX_FMT_YUV420P,
                                picture->width, picture->height, 1);
        md5s.push_back(CorvTestStreams::Md5(packed.data(), packed.size()));
        av_frame_unref(picture);
    }
}

} // namespace

std::vector<std::string> CorvTestStreams::ReferenceMd5(const std::vector<CorvTestFrame>& frames)
{
    std::vector<std::string> md5s;
    if (frames.empty())
        return md5s;
    const AVCodec* codec = avcodec_find_decoder(frames[0].encType == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return md5s;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    for (const CorvTestFrame& frame : frames) {
        // Allocates the payload plus the padding libavcodec requires behind its input, which
        // frame.bytes does not have.
        av_new_packet(packet, static_cast<int>(frame.bytes.size()));
        std::memcpy(packet->data, frame.bytes.data(), frame.bytes.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        // Taking out every ready picture after each packet keeps the decoder able to accept the
        // next one.
        Drain(context, picture, md5s);
    }
    // A null packet starts the flush, which releases pictures still held back for reordering;
    // without it the last sums could be missing.
    avcodec_send_packet(context, nullptr);
    Drain(context, picture, md5s);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return md5s;
}

std::vector<uint8_t> CorvTestStreams::Alaw(int samples)
{
    std::vector<uint8_t> codes(static_cast<size_t>(samples));
    // Eight samples of 0xD4, then eight of 0xD5: a period of 16 samples, or 500 Hz at G.711's 8000
    // samples per second.
    for (int i = 0; i < samples; ++i)
        codes[static_cast<size_t>(i)] = (i / 8) % 2 ? 0xD5 : 0xD4;
    return codes;
}
