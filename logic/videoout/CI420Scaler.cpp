/*
 * Turns a part of an I420 picture into RGB pixels. ReducedPart clips the part, points planes at it
 * inside the caller's picture and halves them while they are at least twice the target. Convert
 * hands what is left to libswscale, while Reduce packs it into a caller's buffer. The planes in
 * between own nothing: they point into the picture or into m_halved, so they hold only while the
 * picture lives and until the next conversion of the same scaler.
 */
#include "CI420Scaler.h"

#include <QImage>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

CI420Scaler::~CI420Scaler()
{
    // A scaler that never converted still has a null context, which sws_freeContext accepts.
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

using Planes = CI420Scaler::Planes;

// Each target pixel is the rounded average of the 2x2 source pixels it covers; an odd last
// column or row of the source is averaged with itself.
void HalvePlane(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight, uint8_t* target,
                int targetWidth, int targetHeight)
{
    // Columns with a right neighbour in the source. A luma width of 10 has 5 chroma columns,
    // halved to 3: pairs is 2, and the third column averages source column 4 with the row below
    // only.
    const int pairs = std::min(targetWidth, sourceWidth / 2);
    for (int row = 0; row < targetHeight; ++row) {
        const uint8_t* const upper = source + qint64(2 * row) * sourceStride;
        const uint8_t* const lower = 2 * row + 1 < sourceHeight ? upper + sourceStride : upper;
        uint8_t* const out = target + qint64(row) * targetWidth;
        // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, where
        // plain truncation would give 10.
        for (int x = 0; x < pairs; ++x)
            out[x] = uint8_t((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) >> 2);
        for (int x = pairs; x < targetWidth; ++x)
            out[x] = uint8_t((upper[2 * x] + lower[2 * x] + 1) >> 1);
    }
}

// Halves the planes into the buffer (grown only when too small) and points them there.
void Halve(Planes& planes, std::vector<uchar>& buffer)
{
    // An odd luma width or height loses its last column or row here (7 becomes 3). Chroma sizes
    // are derived from the halved luma, so the result is again a well-formed I420 layout.
    const int width = planes.width / 2;
    const int height = planes.height / 2;
    const int chromaWidth = I420Picture::ChromaWidth(width);
    const int chromaHeight = I420Picture::ChromaHeight(height);
    const size_t lumaSize = size_t(width) * height;
    const size_t chromaSize = size_t(chromaWidth) * chromaHeight;
    // Growing the buffer moves its contents, so the planes being read must not lie in it;
    // ReducedPart alternates two buffers for that.
    if (buffer.size() < lumaSize + 2 * chromaSize)
        buffer.resize(lumaSize + 2 * chromaSize);
    uint8_t* const targets[3] = {buffer.data(), buffer.data() + lumaSize, buffer.data() + lumaSize + chromaSize};
    HalvePlane(planes.data[0], planes.stride[0], planes.width, planes.height, targets[0], width, height);
    for (int plane = 1; plane < 3; ++plane)
        HalvePlane(planes.data[plane], planes.stride[plane], I420Picture::ChromaWidth(planes.width),
                   I420Picture::ChromaHeight(planes.height), targets[plane], chromaWidth, chromaHeight);
    // Replaced only now, because both HalvePlane steps above still read the old pointers, strides
    // and sizes.
    planes = Planes{{targets[0], targets[1], targets[2]}, {width, chromaWidth, chromaWidth}, width, height};
}

} // namespace

CI420Scaler::Planes CI420Scaler::ReducedPart(const I420Picture& picture, const VideoRect* source, const QSize& target)
{
    const VideoRect part = VideoRect::ClippedSource(source, picture.width, picture.height);
    Planes planes;
    planes.width = part.right - part.left;
    planes.height = part.bottom - part.top;
    if (!picture.IsValid() || planes.width <= 0 || planes.height <= 0)
        return Planes{};

    // The part starts at even coordinates, so its chroma starts at exactly half of them; its
    // rows read ceil(width / 2) chroma bytes, which never pass the end of a chroma row.
    const int chromaStride = I420Picture::ChromaWidth(picture.width);
    // For a part at left 10, top 4 of a picture 352 wide, the chroma stride is 176 and the offset
    // 2 * 176 + 5 = 357.
    const qint64 chromaOffset = qint64(part.top / 2) * chromaStride + part.left / 2;
    planes.data[0] = picture.y + qint64(part.top) * picture.width + part.left;
    planes.data[1] = picture.u + chromaOffset;
    planes.data[2] = picture.v + chromaOffset;
    planes.stride[0] = picture.width;
    planes.stride[1] = chromaStride;
    planes.stride[2] = chromaStride;
    // From 1920x1080 to 480x270 this halves twice, through 960x540, writing m_halved[0] and then
    // m_halved[1]. A 0x0 target would keep the condition true forever, so both callers turn empty
    // targets away first.
    for (int next = 0; planes.width >= 2 * target.width() && planes.height >= 2 * target.height(); next ^= 1)
        Halve(planes, m_halved[next]);
    return planes;
}

// The returned picture points into the caller's buffer, which must neither be resized nor freed
// while the picture is used.
I420Picture CI420Scaler::Reduce(const I420Picture& picture, const VideoRect* source, const QSize& target,
                                std::vector<uchar>& into)
{
    if (target.isEmpty())
        return I420Picture{};
    const Planes planes = ReducedPart(picture, source, target);
    const qint64 size = I420Picture::FrameSize(planes.width, planes.height);
    if (size <= 0)
        return I420Picture{};
    if (into.size() < static_cast<size_t>(size))
        into.resize(static_cast<size_t>(size));
    const I420Picture packed = I420Picture::FromPacked(into.data(), planes.width, planes.height);
    const int widths[3] = {planes.width, I420Picture::ChromaWidth(planes.width), I420Picture::ChromaWidth(planes.width)};
    const int heights[3] = {planes.height, I420Picture::ChromaHeight(planes.height),
                            I420Picture::ChromaHeight(planes.height)};
    // FromPacked hands out const pointers, but they point into the caller's writable buffer.
    uchar* const targets[3] = {const_cast<uchar*>(packed.y), const_cast<uchar*>(packed.u), const_cast<uchar*>(packed.v)};
    for (int plane = 0; plane < 3; ++plane) {
        // Copied row by row, since a part that was not halved keeps the stride of the whole
        // picture, which can be wider than the part.
        for (int row = 0; row < heights[plane]; ++row)
            std::memcpy(targets[plane] + qint64(row) * widths[plane],
                        planes.data[plane] + qint64(row) * planes.stride[plane], static_cast<size_t>(widths[plane]));
    }
    return packed;
}

bool CI420Scaler::Convert(const I420Picture& picture, const VideoRect* source, QImage& target)
{
    // The non-const bits() detaches an image that shares its pixels, so other copies of it stay
    // unchanged.
    return !target.isNull() && Convert(picture, source, target.bits(), target.bytesPerLine(), target.size(), target.format());
}

bool CI420Scaler::Convert(const I420Picture& picture, const VideoRect* source, uchar* bits, qsizetype bytesPerLine,
                          const QSize& size, QImage::Format format)
{
    const AVPixelFormat targetFormat = TargetFormat(format);
    if (!bits || size.isEmpty() || targetFormat == AV_PIX_FMT_NONE)
        return false;
    const Planes planes = ReducedPart(picture, source, size);
    if (planes.width <= 0 || planes.height <= 0)
        return false;

    // Fast bilinear: what is left to scale is less than halving, where the plain filter is as
    // good as the wider one and costs a third less.
    m_pContext = sws_getCachedContext(m_pContext, planes.width, planes.height, AV_PIX_FMT_YUV420P, size.width(),
                                      size.height(), targetFormat, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    // On failure the old context is already freed and the member is null, so the next call starts
    // with a new one.
    if (!m_pContext)
        return false;
    // libswscale takes arrays of up to four planes; I420 fills three, and packed RGB only the
    // first.
    const uint8_t* const sources[4] = {planes.data[0], planes.data[1], planes.data[2], nullptr};
    const int strides[4] = {planes.stride[0], planes.stride[1], planes.stride[2], 0};
    uint8_t* const targetPlanes[4] = {bits, nullptr, nullptr, nullptr};
    const int targetStrides[4] = {static_cast<int>(bytesPerLine), 0, 0, 0};
    return sws_scale(m_pContext, sources, strides, 0, planes.height, targetPlanes, targetStrides) > 0;
}
