#include "CI420Scaler.h"

#include <QImage>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

CI420Scaler::~CI420Scaler()
{
    sws_freeContext(m_pContext);
}

namespace {

AVPixelFormat TargetFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return AV_PIX_FMT_RGB32; // native-endian 0xffRRGGBB words, as Qt keeps them
    case QImage::Format_RGB888:
        return AV_PIX_FMT_RGB24;
    default:
        return AV_PIX_FMT_NONE;
    }
}

VideoRect ClippedSource(const I420Picture& picture, const VideoRect* source)
{
    VideoRect part{0, 0, picture.width, picture.height};
    if (source) {
        part.left = std::clamp(source->left, 0, picture.width) & ~1;
        part.top = std::clamp(source->top, 0, picture.height) & ~1;
        part.right = std::clamp(source->right, 0, picture.width);
        part.bottom = std::clamp(source->bottom, 0, picture.height);
    }
    return part;
}

} // namespace

bool CI420Scaler::Convert(const I420Picture& picture, const VideoRect* source, QImage& target)
{
    const AVPixelFormat targetFormat = TargetFormat(target.format());
    if (!picture.IsValid() || target.isNull() || targetFormat == AV_PIX_FMT_NONE)
        return false;
    const VideoRect part = ClippedSource(picture, source);
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    if (partWidth <= 0 || partHeight <= 0)
        return false;

    m_pContext = sws_getCachedContext(m_pContext, partWidth, partHeight, AV_PIX_FMT_YUV420P, target.width(),
                                      target.height(), targetFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pContext)
        return false;

    // The part starts at even coordinates, so its chroma starts at exactly half of them; its
    // rows read ceil(partWidth / 2) chroma bytes, which never pass the end of a chroma row.
    const int chromaStride = I420Picture::ChromaWidth(picture.width);
    const qint64 chromaOffset = qint64(part.top / 2) * chromaStride + part.left / 2;
    const uint8_t* const planes[4] = {picture.y + qint64(part.top) * picture.width + part.left,
                                      picture.u + chromaOffset, picture.v + chromaOffset, nullptr};
    const int strides[4] = {picture.width, chromaStride, chromaStride, 0};
    uint8_t* const targetPlanes[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    return sws_scale(m_pContext, planes, strides, 0, partHeight, targetPlanes, targetStrides) > 0;
}
