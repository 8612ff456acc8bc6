/*
 * Saves a picture as a JPEG or BMP file. Both writers first have swscale convert the I420 planes
 * into a frame of the format they need, then build the whole file in memory and write it in one
 * go. An empty picture, a failed conversion or a failed write gives false.
 */
#include "CPictureWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <vector>

namespace {

constexpr int kJpegQuality = 3; // MJPEG quantiser: 2 best, 31 worst

bool WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // The file is closed whether or not the write succeeded, and a failing close counts as failure
    // because buffered bytes may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

// Converts the picture into a freshly allocated frame of the given format.
AVFrame* Convert(const CI420Picture& picture, AVPixelFormat format)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = picture.width;
    frame->height = picture.height;
    // Alignment 0 lets libavutil choose the row alignment, so rows of the result may be longer
    // than the pixels in them; readers have to step by linesize.
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    SwsContext* sws = sws_getContext(picture.width, picture.height, AV_PIX_FMT_YUV420P, picture.width, picture.height,
                                     format, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        av_frame_free(&frame);
        return nullptr;
    }
    const uint8_t* planes[4] = {picture.Y(), picture.U(), picture.V(), nullptr};
    // The source planes are tightly packed, so each stride is just the plane's width.
    const int strides[4] = {picture.width, picture.ChromaWidth(), picture.ChromaWidth(), 0};
    sws_scale(sws, planes, strides, 0, picture.height, frame->data, frame->linesize);
    sws_freeContext(sws);
    return frame;
}

} // namespace

bool CPictureWriter::WriteJpeg(const CI420Picture& picture, const std::string& path)
{
    if (picture.IsEmpty())
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = picture.width;
    context->height = picture.height;
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->time_base = AVRational{1, 25};
    // Constant-quality mode: the encoder takes its quantiser from the frame's quality, set below
    // in lambda units.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    AVFrame* frame = Convert(picture, AV_PIX_FMT_YUVJ420P);
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    // A failed conversion leaves frame null; it is tested here so that all paths share the cleanup
    // below.
    if (frame && avcodec_open2(context, codec, nullptr) >= 0) {
        frame->quality = FF_QP2LAMBDA * kJpegQuality;
        if (avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0)
            written = WriteAll(path, packet->data, static_cast<size_t>(packet->size));
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return written;
}

bool CPictureWriter::WriteBmp(const CI420Picture& picture, const std::string& path)
{
    if (picture.IsEmpty())
        return false;
    AVFrame* frame = Convert(picture, AV_PIX_FMT_BGR24);
    if (!frame)
        return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // row of 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(picture.height);
    const uint32_t headerBytes = 14 + 40;
    std::vector<uint8_t> file(headerBytes + pixelBytes, 0);
    auto put16 = [&file](size_t at, uint32_t value) {
        file[at] = static_cast<uint8_t>(value);
        file[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    // BMP fields are little-endian, so the low half goes first whatever the machine's byte order.
    auto put32 = [&put16](size_t at, uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, headerBytes + pixelBytes);
    put32(10, headerBytes);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(picture.width));
    put32(22, static_cast<uint32_t>(picture.height)); // positive: rows bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int row = 0; row < picture.height; ++row) {
        // The first row in the file is the picture's last; the padding after each row keeps the
        // zeros the vector was filled with.
        const uint8_t* source = frame->data[0] + static_cast<size_t>(picture.height - 1 - row) * frame->linesize[0];
        std::copy(source, source + picture.width * 3, file.begin() + headerBytes + static_cast<size_t>(row) * rowBytes);
    }
    av_frame_free(&frame);
    return WriteAll(path, file.data(), file.size());
}
