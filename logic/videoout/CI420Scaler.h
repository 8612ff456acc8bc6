#pragma once

#include "I420Picture.h"
#include "VideoRect.h"

#include <QImage>

#include <cstdint>
#include <vector>

struct SwsContext;

// Converts an I420 picture, or a part of it, to an RGB picture of another size with libswscale.
// A part at least twice the target's size in both directions is first halved (2x2 averages),
// as often as that holds: libswscale's scaling costs several times its plain conversion, which
// is all that is left when the halved part matches the target, as a 4CIF or 1080p picture in a
// window of a quarter of its sides does. Buffers and the context are kept from one picture to
// the next. Not thread-safe: one conversion at a time per scaler.
class CI420Scaler
{
public:
    CI420Scaler() = default;
    ~CI420Scaler();
    CI420Scaler(const CI420Scaler&) = delete;
    CI420Scaler& operator=(const CI420Scaler&) = delete;

    // Fills target (already sized; QImage::Format_RGB32 or Format_RGB888) with the source part of
    // the picture stretched over it. The part is clipped to the picture and its left and top are
    // taken down to even pixels, so the chroma planes line up. False when the picture or the
    // target is unusable or the clipped part is empty.
    bool Convert(const I420Picture& picture, const VideoRect* source, QImage& target);
    // The same into pixels of another owner (a window's backing store): rows of bytesPerLine.
    bool Convert(const I420Picture& picture, const VideoRect* source, uchar* bits, qsizetype bytesPerLine,
                 const QSize& size, QImage::Format format);
    // The first half of a conversion for a later Convert of a target of that size, for a caller
    // that keeps the picture and converts on another thread: the part clipped and halved as
    // Convert would, packed into `into` (grown only when too small). Its planes, or an invalid
    // picture when the part or the target is empty.
    I420Picture Reduce(const I420Picture& picture, const VideoRect* source, const QSize& target,
                       std::vector<uchar>& into);

    // Three planes with their row lengths; the chroma planes are ceil(width / 2) x ceil(height / 2).
    struct Planes
    {
        const uint8_t* data[3] = {nullptr, nullptr, nullptr};
        int stride[3] = {0, 0, 0};
        int width = 0;
        int height = 0;
    };

private:
    // The clipped part, halved while at least twice the target; empty when the part is.
    Planes ReducedPart(const I420Picture& picture, const VideoRect* source, const QSize& target);

    SwsContext* m_pContext = nullptr;
    // The halved planes, packed; two, so a part can be halved again from the other.
    std::vector<uchar> m_halved[2];
};
