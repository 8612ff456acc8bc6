/*
 * Holds an I420 picture either as a reference to a decoded frame or as packed bytes of its own.
 * Assign keeps a reference when the planes lie back to back, or would but for U, and otherwise
 * copies or converts. m_frame tells which form is in use, and Plane follows it. MakeWritable
 * changes a reference into own bytes, while UsePacked gives its user one continuous block in
 * either form.
 */
#include "CI420Picture.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

// Odd sizes round the chroma up: 5x3 has two chroma planes of 3x2, so 15 + 12 = 27 bytes.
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

// Goes row by row because the decoder's rows may be longer than the picture is wide; the padding
// is left behind.
void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * dstStride, src + static_cast<size_t>(row) * srcStride,
                    static_cast<size_t>(rowBytes));
}

} // namespace

// Index 0 is Y, 1 is U and 2 is V. In own bytes a 4x2 picture has U at offset 8 and V at 10.
uint8_t* CI420Picture::Plane(int index) const
{
    if (m_frame)
        return m_frame->data[index];
    uint8_t* const luma = const_cast<uint8_t*>(m_owned.data());
    const size_t luma_bytes = static_cast<size_t>(width) * height;
    const size_t chroma_bytes = static_cast<size_t>(ChromaWidth()) * ChromaHeight();
    return index == 0 ? luma : luma + luma_bytes + (index == 2 ? chroma_bytes : 0);
}

// True when one buffer holds all three planes without padding or gaps. At 640x480, U must start
// 307200 bytes after Y, and V 76800 bytes after U. Cropped rows at the bottom would lie between Y
// and U, so they rule this out.
bool CI420Picture::IsPacked(const AVFrame* frame)
{
    if (!Is420(frame) || !frame->buf[0] || frame->buf[1] || frame->width <= 0 || frame->height <= 0 ||
        frame->crop_bottom != 0)
        return false;
    const int chromaWidth = (frame->width + 1) / 2;
    const size_t luma = static_cast<size_t>(frame->width) * frame->height;
    const size_t chroma = static_cast<size_t>(chromaWidth) * ((frame->height + 1) / 2);
    return frame->data[0] == frame->buf[0]->data && frame->buf[0]->size >= luma + 2 * chroma &&
           frame->linesize[0] == frame->width && frame->linesize[1] == chromaWidth &&
           frame->linesize[2] == chromaWidth && frame->data[1] == frame->data[0] + luma &&
           frame->data[2] == frame->data[1] + chroma;
}

// True when Y and V share a buffer, with V where the packed picture of the shown height has it,
// and U is in a buffer of its own. For 1920x1088 with 8 rows cropped, V must start at 2073600 +
// 518400 = 2592000.
bool CI420Picture::IsPackedButU(const AVFrame* frame)
{
    const int shownHeight = frame->height - static_cast<int>(frame->crop_bottom);
    if (!Is420(frame) || !frame->buf[0] || !frame->buf[1] || frame->buf[2] || frame->width <= 0 ||
        frame->crop_bottom == 0 || frame->crop_top != 0 || frame->crop_left != 0 || frame->crop_right != 0 ||
        shownHeight <= 0 || frame->height % 2 != 0 || shownHeight % 2 != 0 || frame->width % 2 != 0)
        return false;
    const int chromaWidth = frame->width / 2;
    const size_t luma = static_cast<size_t>(frame->width) * shownHeight;
    const size_t chroma = static_cast<size_t>(chromaWidth) * (shownHeight / 2);
    // The decoder fills the hidden rows too. Its 1088 luma rows take 2088960 bytes and must end
    // before V, and both chroma buffers need room for 544 rows.
    const size_t decodedLuma = static_cast<size_t>(frame->width) * frame->height;
    const size_t decodedChroma = static_cast<size_t>(chromaWidth) * (frame->height / 2);
    return frame->data[0] == frame->buf[0]->data && frame->data[1] == frame->buf[1]->data &&
           frame->linesize[0] == frame->width && frame->linesize[1] == chromaWidth &&
           frame->linesize[2] == chromaWidth && frame->data[2] == frame->data[0] + luma + chroma &&
           decodedLuma <= luma + chroma && frame->buf[0]->size >= luma + chroma + decodedChroma &&
           frame->buf[1]->size >= decodedChroma;
}

bool CI420Picture::Assign(const AVFrame* frame, SwsContext*& sws)
{
    const int shownHeight = frame->height - static_cast<int>(frame->crop_bottom);
    if (frame->width <= 0 || shownHeight <= 0)
        return false;
    width = frame->width;
    height = shownHeight;
    const bool packedButU = IsPackedButU(frame);
    if (packedButU || IsPacked(frame)) {
        // The clone adds a reference to the buffers without copying samples, and the deleter drops
        // it when the last holder goes. A failed clone leaves null, hence the test below.
        m_frame.reset(av_frame_clone(frame), [](AVFrame* shared) { av_frame_free(&shared); });
        m_hiddenRows_bytes = packedButU ? static_cast<size_t>(width) * frame->crop_bottom : 0;
        return m_frame != nullptr;
    }
    // Must go first: while m_frame is set, the plane pointers lead into that frame and not into
    // m_owned.
    m_frame.reset();
    m_hiddenRows_bytes = 0;
    m_owned.resize(SizeFor(width, height));
    const int chromaWidth = ChromaWidth();
    const int chromaHeight = ChromaHeight();
    if (Is420(frame)) {
        CopyPlane(Y(), width, frame->data[0], frame->linesize[0], width, height);
        CopyPlane(U(), chromaWidth, frame->data[1], frame->linesize[1], chromaWidth, chromaHeight);
        CopyPlane(V(), chromaWidth, frame->data[2], frame->linesize[2], chromaWidth, chromaHeight);
        return true;
    }
    // Reuses the context while size and format stay the same, and otherwise frees it and stores a
    // new one in the caller's pointer. The size does not change here, only the pixel format.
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
    if (!m_frame)
        return;
    const size_t luma_bytes = static_cast<size_t>(width) * height;
    const size_t chroma_bytes = static_cast<size_t>(ChromaWidth()) * ChromaHeight();
    // Filled through a local vector, since the planes are still read from the frame until m_frame
    // is reset below.
    std::vector<uint8_t> owned(luma_bytes + 2 * chroma_bytes);
    std::memcpy(owned.data(), Y(), luma_bytes);
    std::memcpy(owned.data() + luma_bytes, U(), chroma_bytes);
    std::memcpy(owned.data() + luma_bytes + chroma_bytes, V(), chroma_bytes);
    m_owned.swap(owned);
    m_frame.reset();
    m_hiddenRows_bytes = 0;
}

// Gives up the reference so that the decoder can reuse its buffers, leaving an empty picture. A
// picture with its own bytes is kept as it is.
void CI420Picture::ReleaseShared()
{
    if (!m_frame)
        return;
    m_frame.reset();
    m_owned.clear();
    m_hiddenRows_bytes = 0;
    width = 0;
    height = 0;
    pts_ms = 0;
}

// The pointer handed to use is good for a packed read only until use returns, because the gap is
// then restored.
void CI420Picture::UsePacked(const std::function<void(const uint8_t* data)>& use)
{
    if (m_hiddenRows_bytes == 0) {
        use(Y());
        return;
    }
    // The gap runs from the end of the shown luma to V and is exactly as large as U: at 1920x1080,
    // 518400 bytes from offset 2073600.
    uint8_t* const gap = Y() + static_cast<size_t>(width) * height;
    // U overwrites the hidden luma rows, from which the decoder may still predict later pictures,
    // so they are saved and put back. For 8 rows of 1920 that is 15360 bytes.
    m_hiddenRowsSaved.assign(gap, gap + m_hiddenRows_bytes);
    std::memcpy(gap, U(), static_cast<size_t>(ChromaWidth()) * ChromaHeight());
    use(Y());
    std::memcpy(gap, m_hiddenRowsSaved.data(), m_hiddenRows_bytes);
}
