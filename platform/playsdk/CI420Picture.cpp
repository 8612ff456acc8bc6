#include "CI420Picture.h"

extern "C" {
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

void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * dstStride, src + static_cast<size_t>(row) * srcStride,
                    static_cast<size_t>(rowBytes));
}

} // namespace

bool CI420Picture::Assign(const AVFrame* frame, SwsContext*& sws)
{
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    width = frame->width;
    height = frame->height;
    data.resize(SizeFor(width, height));
    const int chromaWidth = ChromaWidth();
    const int chromaHeight = ChromaHeight();
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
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
