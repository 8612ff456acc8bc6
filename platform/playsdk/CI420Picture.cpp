#include "CI420Picture.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

size_t CI420Picture::SizeFor(int width, int height)
{
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
    return static_cast<size_t>(width) * height + 2 * chroma;
}

namespace {

bool Is420(const AVFrame* frame)
{
    return frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
}

void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * dstStride, src + static_cast<size_t>(row) * srcStride,
                    static_cast<size_t>(rowBytes));
}

} // namespace

uint8_t* CI420Picture::Bytes() const
{
    return m_shared ? m_shared->data : const_cast<uint8_t*>(m_owned.data());
}

bool CI420Picture::IsPacked(const AVFrame* frame)
{
    if (!Is420(frame) || !frame->buf[0] || frame->buf[1] || frame->width <= 0 || frame->height <= 0)
        return false;
    const int chromaWidth = (frame->width + 1) / 2;
    const size_t luma = static_cast<size_t>(frame->width) * frame->height;
    const size_t chroma = static_cast<size_t>(chromaWidth) * ((frame->height + 1) / 2);
    return frame->data[0] == frame->buf[0]->data && frame->buf[0]->size >= luma + 2 * chroma &&
           frame->linesize[0] == frame->width && frame->linesize[1] == chromaWidth &&
           frame->linesize[2] == chromaWidth && frame->data[1] == frame->data[0] + luma &&
           frame->data[2] == frame->data[1] + chroma;
}

bool CI420Picture::Assign(const AVFrame* frame, SwsContext*& sws)
{
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    width = frame->width;
    height = frame->height;
    if (IsPacked(frame)) {
        m_shared.reset(av_buffer_ref(frame->buf[0]), [](AVBufferRef* buffer) { av_buffer_unref(&buffer); });
        return m_shared != nullptr;
    }
    m_shared.reset();
    m_owned.resize(SizeFor(width, height));
    const int chromaWidth = ChromaWidth();
    const int chromaHeight = ChromaHeight();
    if (Is420(frame)) {
        CopyPlane(Y(), width, frame->data[0], frame->linesize[0], width, height);
        CopyPlane(U(), chromaWidth, frame->data[1], frame->linesize[1], chromaWidth, chromaHeight);
        CopyPlane(V(), chromaWidth, frame->data[2], frame->linesize[2], chromaWidth, chromaHeight);
        return true;
    }
    sws = sws_getCachedContext(sws, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    uint8_t* planes[4] = {Y(), U(), V(), nullptr};
    int strides[4] = {width, chromaWidth, chromaWidth, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, height, planes, strides);
    return true;
}

void CI420Picture::MakeWritable()
{
    if (!m_shared)
        return;
    const uint8_t* const bytes = m_shared->data;
    m_owned.assign(bytes, bytes + SizeFor(width, height));
    m_shared.reset();
}
